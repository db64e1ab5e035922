// Text pixels into a texture-table texture; see texture_text_surface.h.
#include "render2d/texture_text_surface.h"

#include "graphics/texture_table.h"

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

void TextureTextSurface::PutPixel(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                  std::uint8_t a, std::uint8_t* bits, int pitch) {
    if (locked_) locked_->PutPixel(x, y, r, g, b, a, bits, pitch);
}

void TextureTextSurface::FillRect(int x, int y, int width, int height, std::uint8_t r,
                                  std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    // Only the part on the texture: a box on the canvas edge must not reach past it.
    const ClippedRect c = ClipRect(x, y, width, height, Width(), Height());
    if (c.Empty()) return;
    TextureTable::FillRect(handle_, c.x0, c.y0, c.x1 - c.x0, c.y1 - c.y0, r, g, b, a);
}
