// Vertex shader constants for the 3D layer: one register range, or an array of records ended by
// a record whose count is 0.
#pragma once

#include "platform/d3d8.h"

struct VertexShaderConstantRecord {
    int reg;
    int count;  // 4-float constants, at most 4; 0 ends the array
    float data[16];
};

namespace Graphics {

HRESULT SetVertexShaderConstant(DWORD reg, const void* data, DWORD count);
// 0 at the ending record, or the first failing code.
HRESULT SetVertexShaderConstants(const VertexShaderConstantRecord* records);

}  // namespace Graphics
