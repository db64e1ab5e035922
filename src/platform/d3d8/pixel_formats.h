// The pixel layouts the software device stores: six colour formats for textures and image
// surfaces, 32-bit render targets and the 16-bit depth buffer. Texels are read as 0xAARRGGBB,
// with alpha 255 for formats that have none.
#pragma once

#include <cstdint>

#include "platform/d3d8.h"

namespace platform::d3d8 {

// Bytes per pixel of a colour or depth format the device stores; 0 for any other format.
int BytesPerPixel(D3DFORMAT format);

// One of the six texture formats.
bool IsTextureFormat(D3DFORMAT format);

// A format a render target may have.
inline bool IsRenderTargetFormat(D3DFORMAT format) {
    return format == D3DFMT_X8R8G8B8 || format == D3DFMT_A8R8G8B8;
}

inline bool IsDepthFormat(D3DFORMAT format) {
    return format == D3DFMT_D16 || format == D3DFMT_D16_LOCKABLE;
}

// Converts count texels of a row in the given texture format to 0xAARRGGBB.
void ReadTexelsArgb(D3DFORMAT format, const std::uint8_t* row, int count, std::uint32_t* out);

// One texel at column x of a row.
std::uint32_t ReadTexelArgb(D3DFORMAT format, const std::uint8_t* row, int x);

}  // namespace platform::d3d8
