// Pixel layouts of the D3DX loaders' destination surfaces.
#include "platform/d3dx/pixel_store.h"

namespace platform {

// Packs ARGB words into 4, 3, 2 or 1 bytes per pixel. StoreBytesPerPixel gives StorePixels both
// the number of bytes to write and the step to the next pixel, so a format added to one switch
// must be added to the other.
int StoreBytesPerPixel(D3DFORMAT format) {
    switch (format) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
            return 4;
        case D3DFMT_R8G8B8:
            return 3;
        case D3DFMT_R5G6B5:
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5:
        case D3DFMT_A4R4G4B4:
            return 2;
        case D3DFMT_A8:
            return 1;
        default:
            return 0;
    }
}

void StorePixels(D3DFORMAT format, const std::uint32_t* argb, int count, std::uint8_t* row) {
    for (int i = 0; i < count; ++i) {
        const std::uint32_t c = argb[i];
        const std::uint32_t a = c >> 24, r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
        std::uint32_t v = 0;
        switch (format) {
            case D3DFMT_A8R8G8B8:
                v = c;
                break;
            case D3DFMT_X8R8G8B8:
                // The unused byte is set to 255 whatever the source alpha was.
                v = c | 0xFF000000u;
                break;
            case D3DFMT_R8G8B8:
                // Written directly, blue first; continue skips the shared writer below.
                row[i * 3] = static_cast<std::uint8_t>(b);
                row[i * 3 + 1] = static_cast<std::uint8_t>(g);
                row[i * 3 + 2] = static_cast<std::uint8_t>(r);
                continue;
            case D3DFMT_R5G6B5:
                // 0xFFFF8040 has r 255, g 128, b 64, which become 31, 32 and 8, giving 0xFC08.
                v = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
                break;
            case D3DFMT_X1R5G5B5:
                v = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
                break;
            case D3DFMT_A1R5G5B5:
                v = ((a >> 7) << 15) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
                break;
            case D3DFMT_A4R4G4B4:
                v = ((a >> 4) << 12) | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4);
                break;
            case D3DFMT_A8:
                row[i] = static_cast<std::uint8_t>(a);
                continue;
            default:
                // An unknown format ends the call at the first pixel with the row untouched.
                return;
        }
        const int bytes = StoreBytesPerPixel(format);
        // Low byte first on any host: 0xFC08 is stored as 08 FC.
        for (int k = 0; k < bytes; ++k)
            row[i * bytes + k] = static_cast<std::uint8_t>(v >> (8 * k));
    }
}

}  // namespace platform
