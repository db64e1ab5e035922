// Text boxes on a canvas surface; see text_canvas.h.
#include "render2d/text_canvas.h"

#include <algorithm>

#include "render2d/text_drawing.h"
#include "render2d/texture_text_surface.h"

namespace {

// One axis of a box clipped to [0, limit): the start moves in from a negative edge, the end
// is cut at the limit, and a box that ends up with no room gets length 0.
void ClipSpan(int* start, int* length, int limit) {
    std::int64_t s = *start;
    std::int64_t e = s + *length;
    s = std::clamp<std::int64_t>(s, 0, std::max(limit, 0));
    e = std::clamp<std::int64_t>(e, s, std::max(limit, 0));
    *start = static_cast<int>(s);
    *length = static_cast<int>(e - s);
}

}  // namespace

TextCanvas::~TextCanvas() {
    Release();
}

void TextCanvas::SetSurface(std::unique_ptr<TextSurface> surface) {
    surface_ = std::move(surface);
    texture_handle_ = -1;
}

void TextCanvas::SetTexture(int handle) {
    SetSurface(std::make_unique<TextureTextSurface>(handle));
    texture_handle_ = handle;
}

int TextCanvas::AddBox(int x, int y, int w, int h, int size, const char* face) {
    TextBox box;
    box.x = x;
    box.y = y;
    box.w = w;
    box.h = h;
    ClipSpan(&box.x, &box.w, surface_ ? surface_->Width() : 0);
    ClipSpan(&box.y, &box.h, surface_ ? surface_->Height() : 0);
    box.size = size;
    box.face = face;
    boxes_.push_back(std::move(box));
    return static_cast<int>(boxes_.size()) - 1;
}

const TextBox* TextCanvas::Box(int index) const {
    if (index < 0 || index >= BoxCount()) return nullptr;
    return &boxes_[static_cast<std::size_t>(index)];
}

void TextCanvas::ClearBox(const TextBox& box) {
    if (surface_) surface_->FillRect(box.x, box.y, box.w, box.h, 0, 0, 0, 0);
}

void TextCanvas::SetText(int index, const char* text, std::uint8_t r, std::uint8_t g,
                         std::uint8_t b, int italic, int underline, int strikeout) {
    if (index < 0 || index >= BoxCount()) return;
    TextBox& box = boxes_[static_cast<std::size_t>(index)];
    if (!text) {
        ClearBox(box);
        box.text.clear();
        return;
    }
    box.text = text;
    box.r = r;
    box.g = g;
    box.b = b;
    box.italic = italic;
    box.underline = underline;
    box.strikeout = strikeout;
    ClearBox(box);
    // A box clipped away entirely draws nothing, not even at the canvas edge it was moved to.
    if (!surface_ || box.w <= 0 || box.h <= 0) return;
    DrawTextLines(*surface_, box.x, box.y, box.text, box.w, box.h, r, g, b, box.size, box.face,
                  italic, underline, strikeout);
}

void TextCanvas::Redraw() {
    for (const TextBox& box : boxes_) {
        ClearBox(box);
        if (!surface_ || box.text.empty() || box.w <= 0 || box.h <= 0) continue;
        DrawTextWrapped(*surface_, box.x, box.y, box.text, box.w, box.h, box.r, box.g, box.b,
                        box.size, box.face, box.italic, box.underline, box.strikeout);
    }
}

void TextCanvas::SetFont(const char* face) {
    for (TextBox& box : boxes_) box.face = face;
}

void TextCanvas::Clear() {
    boxes_.clear();
}

void TextCanvas::Release() {
    Clear();
    surface_.reset();
    texture_handle_ = -1;
}
