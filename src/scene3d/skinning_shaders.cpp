// The skinning shaders' files, declarations and handles.
#include "scene3d/skinning_shaders.h"

namespace Scene3D {

namespace {

// Input registers: 0 position, 1 blend weights (two bones and more), 2 bone indices, 3 normal,
// 4 texture coordinates.
constexpr DWORD kPosition = D3DVSD_REG(0, D3DVSDT_FLOAT3);
// D3DCOLOR delivers the four index bytes as floats from 0 to 1 with the first and third swapped,
// so a byte of 3 arrives as 3/255.
constexpr DWORD kIndices = D3DVSD_REG(2, D3DVSDT_D3DCOLOR);
constexpr DWORD kNormal = D3DVSD_REG(3, D3DVSDT_FLOAT3);
constexpr DWORD kTexture = D3DVSD_REG(4, D3DVSDT_FLOAT2);

// The declaration for 1 to 4 bones; one bone has no blend weights.
constexpr std::array<DWORD, kDeclarationWords> Declaration(int bones) {
    // A vertex stores one weight fewer than it has bones, so three bones read FLOAT2. The leading
    // 0 only pads the table, since one bone skips the lookup.
    constexpr DWORD kWeights[4] = {0, D3DVSDT_FLOAT1, D3DVSDT_FLOAT2, D3DVSDT_FLOAT3};
    std::array<DWORD, kDeclarationWords> d{};
    int n = 0;
    // Token order sets the offsets in the vertex, so it has to follow the vertex layout. At most
    // seven of the ten words are filled.
    d[n++] = D3DVSD_STREAM(0);
    d[n++] = kPosition;
    if (bones > 1) d[n++] = D3DVSD_REG(1, kWeights[bones - 1]);
    d[n++] = kIndices;
    d[n++] = kNormal;
    d[n++] = kTexture;
    d[n++] = D3DVSD_END();
    return d;
}

}  // namespace

const char* const SkinningShaderNames[kSkinningShaderCount] = {
    "VS_Bone1Anime.vso",     "VS_Bone2Anime.vso",     "VS_Bone3Anime.vso",
    "VS_Bone4Anime.vso",     "VS_Bone1ToonAnime.vso", "VS_Bone2ToonAnime.vso",
    "VS_Bone3ToonAnime.vso", "VS_Bone4ToonAnime.vso",
};

// Toon shaders read the same vertices, so the second half repeats the first. The order must match
// SkinningShaderNames and SkinningShaderIndex.
const std::array<DWORD, kDeclarationWords> SkinningShaderDecls[kSkinningShaderCount] = {
    Declaration(1), Declaration(2), Declaration(3), Declaration(4),
    Declaration(1), Declaration(2), Declaration(3), Declaration(4),
};

int SkinningShaderHandles[kSkinningShaderCount] = {-1, -1, -1, -1, -1, -1, -1, -1};

int SkinnedBoneCount(DWORD vertex_format) {
    switch (vertex_format) {
        case 0x1116:
            return 1;
        case 0x1118:
            return 2;
        case 0x111A:
            return 3;
        case 0x111C:
            return 4;
        default:
            return 0;
    }
}

int SkinningShaderIndex(int bones, int toon) {
    // Three bones with toon 1 give 4 + 3 - 1 = 6, the VS_Bone3ToonAnime entry. Zero bones would
    // give -1 or 3, so callers must rule that out first.
    return (toon == 1 ? 4 : 0) + bones - 1;
}

}  // namespace Scene3D
