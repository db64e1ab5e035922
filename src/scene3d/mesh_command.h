// A triangle list from the caller's memory (render queue type 3), drawn with the caller's
// shader or vertex format, states and 16-bit indices. The memory must outlive the frame.
#pragma once

#include "scene3d/object3d_command.h"

class MeshCommand : public Object3DCommand {
  public:
    // Shader, culling, light, placement (composed, not set on the device), the state lists and
    // index count / 3 triangles with whatever texture the queue bound for the sheet.
    void Draw() override;

    const void* vertex_data = nullptr;
    const WORD* index_data = nullptr;
    std::int32_t vertex_count = 0;
    std::int32_t index_count = 0;
    std::int32_t stride = 0;
    std::int32_t sheet = -1;  // -1: no texture
    ShadedState shading;
};
