// Text pixels in memory; see memory_text_surface.h.
#include "render2d/memory_text_surface.h"

#include <algorithm>

// A negative side counts as 0 and gives an empty surface. Every pixel starts as transparent black.
MemoryTextSurface::MemoryTextSurface(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      bytes_(static_cast<std::size_t>(width_) * height_ * 4, 0) {}

// Rows are packed without padding, and the pointer is to the surface's own storage, so writes show
// at once in Pixel.
std::uint8_t* MemoryTextSurface::Lock(int* pitch) {
    *pitch = width_ * 4;
    return bytes_.data();
}

// Nothing is clipped here: the caller must keep the whole span inside the bitmap that bits and
// pitch describe.
void MemoryTextSurface::PutSpan(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                const std::uint8_t* alphas, int count, std::uint8_t* bits,
                                int pitch) {
    PutArgbRow(bits + static_cast<std::ptrdiff_t>(y) * pitch + x * 4, r, g, b, alphas, count);
}

void MemoryTextSurface::FillRect(int x, int y, int width, int height, std::uint8_t r,
                                 std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    // The clipped bounds are half-open, so x1 - x0 is the number of pixels in a row.
    const ClippedRect c = ClipRect(x, y, width, height, width_, height_);
    if (c.Empty()) return;
    const std::uint32_t pixel =
        (std::uint32_t{a} << 24) | (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
    const std::size_t pitch = static_cast<std::size_t>(width_) * 4;
    for (int row = c.y0; row < c.y1; ++row) {
        FillArgbRow(bytes_.data() + row * pitch + static_cast<std::size_t>(c.x0) * 4, pixel,
                    c.x1 - c.x0);
    }
}

// Rebuilds 0xAARRGGBB from bytes stored blue first. On a surface 10 wide, pixel (3, 2) starts at
// byte (2 * 10 + 3) * 4 = 92. Outside the surface the result is 0, the same as for a transparent
// black pixel.
std::uint32_t MemoryTextSurface::Pixel(int x, int y) const {
    if (x < 0 || x >= width_ || y < 0 || y >= height_) return 0;
    const std::uint8_t* p = bytes_.data() + (static_cast<std::size_t>(y) * width_ + x) * 4;
    return (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) |
           p[0];
}
