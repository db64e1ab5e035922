// Which of the six texture pixel formats the adapter supports, checked once at device creation;
// the row is a texture's format type (0 R8G8B8, 1 X8R8G8B8, 2 A8R8G8B8, 3 X1R5G5B5, 4 R5G6B5,
// 5 A1R5G5B5).
#pragma once

#include "platform/d3d8.h"

struct TextureFormatRow {
    D3DFORMAT format;
    int texture;       // 0/1
    int renderTarget;  // 0/1
};

constexpr int kTextureFormatTypes = 6;
extern TextureFormatRow TextureFormatTable[kTextureFormatTypes];

namespace Graphics {

// Fills the flags against the adapter format given (the check format of creation).
void CheckTextureFormats(D3DFORMAT adapterFormat);

}  // namespace Graphics
