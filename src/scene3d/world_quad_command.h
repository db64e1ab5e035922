// A textured quad placed in world space and turned to face the camera (render queue type 0):
// four untransformed vertices, top-left, top-right, bottom-left, bottom-right.
#pragma once

#include "scene3d/object3d_command.h"

// Position, colour, one texture coordinate pair: 24 bytes a vertex.
constexpr DWORD kWorldVertexFormat = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct WorldVertex {
    float x, y, z;
    D3DCOLOR color;
    float u, v;
};
static_assert(sizeof(WorldVertex) == 24);

class WorldQuadCommand : public Object3DCommand {
  public:
    // Billboard placement, the quad and blend states, lighting and culling off, two triangles
    // with whatever texture the queue bound for the sheet.
    void Draw() override;

    WorldVertex vertices[4] = {};
    std::int32_t sheet = -1;  // -1: no texture
};
