// The eight skinning vertex shaders (one to four bones, plain and toon), their stream
// declarations and their handles in the VertexShaderTable (-1 for one that did not load).
#pragma once

#include <array>

#include "platform/d3d8.h"

namespace Scene3D {

inline constexpr int kSkinningShaderCount = 8;
inline constexpr int kDeclarationWords = 10;

extern const char* const SkinningShaderNames[kSkinningShaderCount];
// D3DVSD_STREAM (0), the input registers in order, D3DVSD_END, zero words after it.
extern const std::array<DWORD, kDeclarationWords> SkinningShaderDecls[kSkinningShaderCount];
extern int SkinningShaderHandles[kSkinningShaderCount];

// 1 to 4 for the skinned vertex formats (position, blend weights ending in four bone-index
// bytes, normal, one texture coordinate pair); 0 for any other.
int SkinnedBoneCount(DWORD vertex_format);
// The shader for 1 to 4 bones; toon 1 picks the toon shaders.
int SkinningShaderIndex(int bones, int toon);

}  // namespace Scene3D
