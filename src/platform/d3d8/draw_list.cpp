/*
 * Packs clears and draws into one byte buffer, each entry being a header, a copy of its inputs and
 * its variable-length data. Adding an entry also notes the surfaces it names, whether the list
 * opens with a full clear and whether depths are touched, so those questions need no walk over the
 * bytes. Surfaces are held as bare pointers that the list does not own.
 */
#include "platform/d3d8/draw_list.h"

#include <algorithm>

namespace platform::d3d8 {

std::uint8_t* DrawList::Append(Kind kind, std::size_t payload) {
    // Rounds the entry up to a multiple of 8: a payload of 20 with the 8-byte header gives 35 & ~7
    // = 32. The returned pointer lasts until the next Append, whose resize may move the buffer.
    const std::size_t bytes = (sizeof(Header) + payload + 7) & ~std::size_t{7};
    const std::size_t at = bytes_.size();
    // Zeroed, so that the padding at the end compares equal too.
    bytes_.resize(at + bytes, 0);
    const Header h{kind, static_cast<std::uint32_t>(bytes)};
    std::memcpy(bytes_.data() + at, &h, sizeof h);
    return bytes_.data() + at + sizeof h;
}

void DrawList::Use(const SoftwareSurface* surface) {
    if (surface && std::find(uses_.begin(), uses_.end(), surface) == uses_.end()) {
        uses_.push_back(surface);
    }
}

void DrawList::AddClear(const ClearInputs& in, const D3DRECT* rects) {
    // Only the first entry can make the result independent of old pixels, so later clears leave
    // these fields alone.
    if (Empty()) {
        const D3DVIEWPORT8& vp = in.viewport;
        const LONG w = static_cast<LONG>(in.target->Width());
        const LONG h = static_cast<LONG>(in.target->Height());
        const bool wholeViewport = vp.X == 0 && vp.Y == 0 && vp.Width == in.target->Width() &&
                                   vp.Height == in.target->Height();
        // Rectangles may overhang the target, but several that cover it only together do not count
        // as whole.
        const bool wholeRects =
            in.rectCount == 0 || (in.rectCount == 1 && rects[0].x1 <= 0 && rects[0].y1 <= 0 &&
                                  rects[0].x2 >= w && rects[0].y2 >= h);
        const bool whole = wholeViewport && wholeRects;
        wholeClear_ = whole && (in.flags & D3DCLEAR_TARGET);
        // A depth buffer larger than the target keeps depths the clear does not reach.
        depthCleared_ = whole && (in.flags & D3DCLEAR_ZBUFFER) && in.depth &&
                        in.depth->Width() == in.target->Width() &&
                        in.depth->Height() == in.target->Height();
        target_ = in.target;
        depth_ = in.depth;
    }
    if (in.flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) touchesDepth_ = true;
    std::uint8_t* body = Append(Kind::kClear, sizeof in + sizeof(D3DRECT) * in.rectCount);
    std::memcpy(body, &in, sizeof in);
    if (in.rectCount) std::memcpy(body + sizeof in, rects, sizeof(D3DRECT) * in.rectCount);
    Use(in.target);
    Use(in.depth);
}

void DrawList::AddDraw(const DrawInputs& in, std::uint32_t** corners, std::uint8_t** vertexBytes) {
    if (in.zEnable && in.depth) touchesDepth_ = true;
    // Three 4-byte corner numbers per triangle, widened to size_t before multiplying: 2 triangles
    // and 4 vertices of 24 bytes take 24 + 96 bytes after the inputs.
    const std::size_t cornerBytes = std::size_t{12} * in.primitives;
    std::uint8_t* body =
        Append(Kind::kDraw, sizeof in + cornerBytes + std::size_t{in.vertices} * in.vertexSize);
    std::memcpy(body, &in, sizeof in);
    *corners = reinterpret_cast<std::uint32_t*>(body + sizeof in);
    *vertexBytes = body + sizeof in + cornerBytes;
    Use(in.texture);
    Use(in.target);
    Use(in.depth);
}

bool DrawList::Uses(const SoftwareSurface& surface) const {
    return std::find(uses_.begin(), uses_.end(), &surface) != uses_.end();
}

void DrawList::Clear() {
    bytes_.clear();
    uses_.clear();
    target_ = depth_ = nullptr;
    wholeClear_ = depthCleared_ = touchesDepth_ = false;
}

}  // namespace platform::d3d8
