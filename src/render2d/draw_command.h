// The bases of everything the render queue draws: a drawable, a command with a blend mode
// (0 additive, 1 alpha blending), and a command with a 3D placement that is loaded into the
// shared transform when the command is built.
#pragma once

#include <cstdint>

#include "platform/d3d8.h"

// Pre-transformed, coloured, one texture coordinate pair: 28 bytes a vertex.
constexpr DWORD kScreenVertexFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct QuadVertex {
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
};
static_assert(sizeof(QuadVertex) == 28);

// 0xAARRGGBB of the low byte of each component (colours are bytes; higher bits are dropped).
D3DCOLOR PackColor(int a, int r, int g, int b);

class Drawable {
  public:
    virtual ~Drawable() = default;
    virtual void Draw() = 0;
};

class DrawCommand : public Drawable {
  public:
    void SetBlendMode(std::int32_t mode) { blend_mode_ = mode; }
    std::int32_t BlendMode() const { return blend_mode_; }

  protected:
    // The blend list of the mode; any other mode sets no blend states.
    void ApplyBlendStates() const;

    std::int32_t blend_mode_ = 1;
};

class TransformedDrawCommand : public DrawCommand {
  public:
    virtual void SetPosition(float x, float y, float z);
    // Also selects rotation mode 0.
    virtual void SetRotation(float yaw, float pitch, float roll);
    // Also selects rotation mode 1.
    virtual void SetOrientation(float dir_x, float dir_y, float dir_z, float up_x, float up_y,
                                float up_z);
    virtual void SetScale(float x, float y, float z);
    // Loads the placement into SharedTransform.
    virtual void BuildWorld();

    float PositionZ() const { return position_[2]; }

  protected:
    float position_[3] = {};
    float rotation_[3] = {};
    float direction_[3] = {};
    float up_[3] = {};
    float scale_[3] = {1.0f, 1.0f, 1.0f};
    std::int32_t rotation_mode_ = 0;
};
