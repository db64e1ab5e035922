// Texel decoding of the six texture formats; 5- and 6-bit channels widen by bit replication so
// that full intensity stays 255.
#include "platform/d3d8/pixel_formats.h"

#include <cstring>

namespace platform::d3d8 {
namespace {

// The top bits refill the low ones, so 16 becomes 128 | 4 = 132 and 0 stays 0.
inline std::uint32_t Widen5(std::uint32_t v) {
    return (v << 3) | (v >> 2);
}
// Here 32 becomes 128 | 2 = 130.
inline std::uint32_t Widen6(std::uint32_t v) {
    return (v << 2) | (v >> 4);
}

// Builds the value low byte first from single bytes, so p needs no alignment.
inline std::uint16_t Load16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Bit 15 is ignored and alpha is left 0; the caller supplies it.
inline std::uint32_t Rgb555(std::uint32_t v) {
    return (Widen5((v >> 10) & 31) << 16) | (Widen5((v >> 5) & 31) << 8) | Widen5(v & 31);
}

}  // namespace

// Depth formats have a size here although IsTextureFormat refuses them.
int BytesPerPixel(D3DFORMAT format) {
    switch (format) {
        case D3DFMT_R8G8B8:
            return 3;
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
            return 4;
        case D3DFMT_R5G6B5:
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5:
        case D3DFMT_D16:
        case D3DFMT_D16_LOCKABLE:
            return 2;
        default:
            return 0;
    }
}

bool IsTextureFormat(D3DFORMAT format) {
    switch (format) {
        case D3DFMT_R8G8B8:
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
        case D3DFMT_R5G6B5:
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5:
            return true;
        default:
            return false;
    }
}

std::uint32_t ReadTexelArgb(D3DFORMAT format, const std::uint8_t* row, int x) {
    switch (format) {
        case D3DFMT_A8R8G8B8: {
            std::uint32_t v;
            std::memcpy(&v, row + x * 4, 4);
            return v;
        }
        case D3DFMT_X8R8G8B8: {
            std::uint32_t v;
            std::memcpy(&v, row + x * 4, 4);
            // The unused top byte may hold anything, so alpha is forced to 255.
            return v | 0xFF000000u;
        }
        case D3DFMT_R8G8B8: {
            // The bytes lie in memory as blue, green, red.
            const std::uint8_t* p = row + x * 3;
            return 0xFF000000u | (p[2] << 16) | (p[1] << 8) | p[0];
        }
        case D3DFMT_R5G6B5: {
            std::uint32_t v = Load16(row + x * 2);
            // Red needs no mask because v has only 16 bits: 0xF800 gives 0xFFFF0000.
            return 0xFF000000u | (Widen5(v >> 11) << 16) | (Widen6((v >> 5) & 63) << 8) |
                   Widen5(v & 31);
        }
        case D3DFMT_X1R5G5B5:
            return 0xFF000000u | Rgb555(Load16(row + x * 2));
        case D3DFMT_A1R5G5B5: {
            std::uint32_t v = Load16(row + x * 2);
            // The single alpha bit becomes 0 or 255: 0xFC00 gives 0xFFFF0000, while 0x7C00 gives
            // 0x00FF0000.
            return ((v & 0x8000) ? 0xFF000000u : 0u) | Rgb555(v);
        }
        default:
            // Any other format reads as opaque white without touching the row.
            return 0xFFFFFFFFu;
    }
}

// Gives the same texels as calling ReadTexelArgb for columns 0 to count - 1, but copies the 32-bit
// formats in one block because their memory layout already matches the result. The out buffer
// needs room for count values and must not overlap the row.
void ReadTexelsArgb(D3DFORMAT format, const std::uint8_t* row, int count, std::uint32_t* out) {
    if (format == D3DFMT_A8R8G8B8) {
        std::memcpy(out, row, static_cast<size_t>(count) * 4);
        return;
    }
    if (format == D3DFMT_X8R8G8B8) {
        std::memcpy(out, row, static_cast<size_t>(count) * 4);
        for (int i = 0; i < count; ++i) out[i] |= 0xFF000000u;
        return;
    }
    for (int i = 0; i < count; ++i) out[i] = ReadTexelArgb(format, row, i);
}

}  // namespace platform::d3d8
