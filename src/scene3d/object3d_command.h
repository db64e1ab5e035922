// The base of the render queue's four 3D command types: a placement like every command's, a
// sort key from the view depth, and the device set-up their draw paths share.
#pragma once

#include <cstdint>

#include "graphics/graphics.h"
#include "graphics/vertex_shader_constants.h"
#include "render2d/draw_command.h"

class Object3DCommand : public TransformedDrawCommand {
  public:
    // Shader modes of the mesh and object commands.
    enum ShaderMode : std::int32_t { kShaderHandle = 0, kShaderFormat = 1 };

    // The position's depth in view space, kept as an integer key; nothing orders by it.
    virtual void ComputeSortKey();
    std::int32_t SortKey() const { return sort_key_; }

    // Culling: counter-clockwise triangles for a flag of 1, none otherwise.
    static void ApplyCull(std::int32_t cull);
    // Light -1 switches lighting off; any other index switches it on and selects that light
    // into device slot 0.
    static void ApplyLight(std::int32_t light);

  private:
    std::int32_t sort_key_ = 0;
};

// What the mesh and object commands draw with; the caller's lists must outlive the frame.
struct ShadedState {
    // Mode 0: the VertexShaderTable handle with the constant records; mode 1: the shader as a
    // vertex format code; any other mode sets neither. Then culling and the light.
    void ApplyShaderCullLight() const;
    void ApplyStateLists() const;

    std::int32_t shader = 0;
    std::int32_t shader_mode = Object3DCommand::kShaderFormat;
    std::int32_t light = -1;
    std::int32_t cull = 0;
    const VertexShaderConstantRecord* constants = nullptr;
    const Graphics::StatePair* render_states = nullptr;
    std::int32_t render_state_count = 0;
    const Graphics::StatePair* stage_states = nullptr;
    std::int32_t stage_state_count = 0;
};
