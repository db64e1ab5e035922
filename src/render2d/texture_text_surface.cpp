// Text pixels into a texture-table texture; see texture_text_surface.h.
#include "render2d/texture_text_surface.h"

#include "graphics/texture_formats.h"
#include "graphics/texture_table.h"

namespace {

// A glyph row in one texture layout, byte for byte what PutPixel writes for each pixel.
template <typename Layout>
void PutRow(std::uint8_t* p, std::uint8_t r, std::uint8_t g, std::uint8_t b,
            const std::uint8_t* alphas, int count) {
    for (int i = 0; i < count; ++i, p += Layout::kBytes) {
        const std::uint32_t value = Layout::Put(r, g, b, alphas[i]);
        for (int k = 0; k < Layout::kBytes; ++k) p[k] = static_cast<std::uint8_t>(value >> (8 * k));
    }
}

}  // namespace

int TextureTextSurface::Width() const {
    int width = 0;
    int height = 0;
    TextureTable::RequestedSize(handle_, &width, &height);
    return width;
}

int TextureTextSurface::Height() const {
    int width = 0;
    int height = 0;
    TextureTable::RequestedSize(handle_, &width, &height);
    return height;
}

std::uint8_t* TextureTextSurface::Lock(int* pitch) {
    Texture* texture = TextureTable::Get(handle_);
    if (!texture) return nullptr;
    BYTE* bits = texture->Lock(pitch);
    if (bits) locked_ = texture;
    return bits;
}

void TextureTextSurface::Unlock() {
    if (locked_) locked_->Unlock();
    locked_ = nullptr;
}

void TextureTextSurface::PutSpan(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                 const std::uint8_t* alphas, int count, std::uint8_t* bits,
                                 int pitch) {
    if (!locked_) return;
    // The typewriter redraws a whole box per character: rows, not a virtual call per pixel.
    std::uint8_t* row = bits + static_cast<std::ptrdiff_t>(y) * pitch;
    switch (locked_->ClassFormat()) {
        case D3DFMT_A8R8G8B8:
            PutArgbRow(row + x * 4, r, g, b, alphas, count);
            return;
        case D3DFMT_A1R5G5B5:
            PutRow<texture_layout::A1R5G5B5>(row + x * 2, r, g, b, alphas, count);
            return;
        default:
            for (int i = 0; i < count; ++i)
                locked_->PutPixel(x + i, y, r, g, b, alphas[i], bits, pitch);
    }
}

void TextureTextSurface::FillRect(int x, int y, int width, int height, std::uint8_t r,
                                  std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    // Only the part on the texture: a box on the canvas edge must not reach past it.
    const ClippedRect c = ClipRect(x, y, width, height, Width(), Height());
    if (c.Empty()) return;
    TextureTable::FillRect(handle_, c.x0, c.y0, c.x1 - c.x0, c.y1 - c.y0, r, g, b, a);
}
