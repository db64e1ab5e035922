// Writes 0xAARRGGBB pixels into a locked surface row in its own format, as the D3DX loaders
// store decoded pictures: colour bits truncated, the one-bit alpha set from 128 up.
#pragma once

#include <cstdint>

#include "platform/d3d8.h"

namespace platform {

// Bytes of one pixel of a format the loaders can write; 0 for any other.
int StoreBytesPerPixel(D3DFORMAT format);

// Writes count pixels; the format must be one StoreBytesPerPixel knows.
void StorePixels(D3DFORMAT format, const std::uint32_t* argb, int count, std::uint8_t* row);

}  // namespace platform
