// Rectangle clipping and pixel rows shared by the text surfaces; see text_surface.h.
#include "render2d/text_surface.h"

#include <algorithm>
#include <cstring>

// The rows are hot and simple; -O2 alone does not vectorise loops of unknown length.
#pragma GCC optimize("O3")

ClippedRect ClipRect(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height,
                     int area_width, int area_height) {
    ClippedRect r;
    if (width <= 0 || height <= 0) return r;
    r.x0 = static_cast<int>(std::clamp<std::int64_t>(x, 0, area_width));
    r.y0 = static_cast<int>(std::clamp<std::int64_t>(y, 0, area_height));
    r.x1 = static_cast<int>(std::clamp<std::int64_t>(x + width, 0, area_width));
    r.y1 = static_cast<int>(std::clamp<std::int64_t>(y + height, 0, area_height));
    return r;
}

// clang calls clones only from where it sees them declared; it builds only the fuzz targets,
// which have AVX2 on throughout.
#if defined(__clang__)
#define ROW_WITH_AVX2_CLONE
#else
#define ROW_WITH_AVX2_CLONE __attribute__((target_clones("avx2", "default")))
#endif

// With AVX2 eight alphas widen to eight pixels in one step; glyph rows are short, so the
// plain SSE2 widening costs more than it saves.
ROW_WITH_AVX2_CLONE void PutArgbRow(std::uint8_t* p, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                    const std::uint8_t* alphas, int count) {
    const std::uint32_t rgb = (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
    for (int i = 0; i < count; ++i) {
        const std::uint32_t pixel = rgb | (std::uint32_t{alphas[i]} << 24);
        std::memcpy(p + 4 * i, &pixel, 4);  // little-endian: B, G, R, A
    }
}

void FillArgbRow(std::uint8_t* p, std::uint32_t pixel, int count) {
    if (count <= 0) return;
    // Clearing to transparent black (any value of four equal bytes) is the C library's memset.
    if (pixel == (pixel & 0xFFu) * 0x01010101u) {
        std::memset(p, static_cast<int>(pixel & 0xFFu), static_cast<std::size_t>(count) * 4);
        return;
    }
    for (int i = 0; i < count; ++i) std::memcpy(p + 4 * i, &pixel, 4);
}
