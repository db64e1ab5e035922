// Builds 24-bit BMP files in memory for tests and benchmarks that need pictures to load.
#pragma once

#include <cstdint>
#include <vector>

namespace test_support {

// A 24-bit bottom-up BMP of w x h whose pixel (x, y) is colour(x, y) as 0xRRGGBB.
template <typename Fn>
std::vector<std::uint8_t> Bmp24(int w, int h, Fn colour) {
    const int row_bytes = (w * 3 + 3) & ~3;
    const std::uint32_t size = 54 + row_bytes * h;
    std::vector<std::uint8_t> b(size, 0);
    auto put32 = [&](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    put32(22, h);
    b[26] = 1;
    b[28] = 24;
    put32(34, row_bytes * h);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = &b[54 + (h - 1 - y) * row_bytes];
        for (int x = 0; x < w; ++x) {
            const std::uint32_t c = colour(x, y);
            row[x * 3] = c & 255;
            row[x * 3 + 1] = (c >> 8) & 255;
            row[x * 3 + 2] = (c >> 16) & 255;
        }
    }
    return b;
}

}  // namespace test_support
