// The clears and draws a device was given since it last drew, kept as plain bytes: each entry
// holds every input it is drawn from (states, matrices, surfaces and the number of the
// texture's contents, vertex numbers and vertex bytes), so two lists with equal bytes draw
// equal pixels onto equal surfaces.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/d3d8.h"
#include "platform/d3d8/software_surface.h"

namespace platform::d3d8 {

struct ClearInputs {
    SoftwareSurface* target;
    SoftwareSurface* depth;
    D3DVIEWPORT8 viewport;
    DWORD flags;
    D3DCOLOR color;
    float z;
    DWORD rectCount;  // 0: the whole viewport; otherwise the rectangles follow
};

struct DrawInputs {
    const SoftwareSurface* texture;  // level 0 of stage 0's texture, or null
    SoftwareSurface* target;
    SoftwareSurface* depth;
    std::uint64_t textureVersion;  // the texture's ContentVersion when it was drawn
    D3DMATRIX worldViewProj;       // zero for pre-transformed vertices
    D3DVIEWPORT8 viewport;
    DWORD fvf;
    DWORD alphaTestEnable, alphaFunc, alphaRef, alphaBlendEnable, srcBlend, destBlend;
    DWORD zEnable, zFunc, zWriteEnable, textureFactor, shadeMode, cullMode;
    DWORD colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2, addressU, addressV;
    // Three vertex numbers per triangle follow (kSkippedTriangle for one that is not drawn),
    // then the bytes of `vertices` vertices of vertexSize bytes each.
    std::uint32_t primitives;
    std::uint32_t vertices;
    std::uint32_t vertexSize;
};

// Equal bytes must mean equal inputs: no padding may carry stray bytes.
static_assert(sizeof(ClearInputs) == 2 * sizeof(void*) + sizeof(D3DVIEWPORT8) + 4 * 4);
static_assert(sizeof(DrawInputs) ==
              3 * sizeof(void*) + 8 + sizeof(D3DMATRIX) + sizeof(D3DVIEWPORT8) + 24 * 4);

constexpr std::uint32_t kSkippedTriangle = 0xFFFFFFFFu;

class DrawList {
  public:
    void AddClear(const ClearInputs& in, const D3DRECT* rects);
    // Room for a draw's corners (3 per primitive) and vertex bytes, to be filled before the
    // next entry is added.
    void AddDraw(const DrawInputs& in, std::uint32_t** corners, std::uint8_t** vertexBytes);

    bool Empty() const { return bytes_.empty(); }
    std::size_t Size() const { return bytes_.size(); }
    bool Uses(const SoftwareSurface& surface) const;
    bool SameAs(const DrawList& other) const {
        return bytes_.size() == other.bytes_.size() &&
               std::memcmp(bytes_.data(), other.bytes_.data(), bytes_.size()) == 0;
    }
    // True when the list begins with a clear of its whole target, and of the whole depth buffer
    // unless no entry reads or writes depths: what it draws then does not depend on what the
    // surfaces held, and drawing it twice gives what drawing it once gave.
    bool DrawsWholeFrame() const { return wholeClear_ && (depthCleared_ || !touchesDepth_); }
    // The surfaces of the first clear (null when the list has none).
    SoftwareSurface* Target() const { return target_; }
    SoftwareSurface* Depth() const { return depth_; }

    void Clear();

    // Calls clear(inputs, rects) and draw(inputs, corners, vertexBytes) for each entry in order.
    template <typename ClearFn, typename DrawFn>
    void ForEach(ClearFn clear, DrawFn draw) const;

  private:
    enum class Kind : std::uint32_t { kClear, kDraw };
    struct Header {
        Kind kind;
        std::uint32_t bytes;  // of the whole entry, header included, a multiple of 8
    };
    std::uint8_t* Append(Kind kind, std::size_t payload);
    void Use(const SoftwareSurface* surface);

    std::vector<std::uint8_t> bytes_;
    std::vector<const SoftwareSurface*> uses_;
    SoftwareSurface* target_ = nullptr;
    SoftwareSurface* depth_ = nullptr;
    bool wholeClear_ = false, depthCleared_ = false, touchesDepth_ = false;
};

template <typename ClearFn, typename DrawFn>
void DrawList::ForEach(ClearFn clear, DrawFn draw) const {
    std::size_t at = 0;
    while (at < bytes_.size()) {
        Header h;
        std::memcpy(&h, bytes_.data() + at, sizeof h);
        const std::uint8_t* body = bytes_.data() + at + sizeof h;
        if (h.kind == Kind::kClear) {
            ClearInputs in;
            std::memcpy(&in, body, sizeof in);
            clear(in, reinterpret_cast<const D3DRECT*>(body + sizeof in));
        } else {
            DrawInputs in;
            std::memcpy(&in, body, sizeof in);
            const auto* corners = reinterpret_cast<const std::uint32_t*>(body + sizeof in);
            draw(in, corners, reinterpret_cast<const std::uint8_t*>(corners + 3 * in.primitives));
        }
        at += h.bytes;
    }
}

}  // namespace platform::d3d8
