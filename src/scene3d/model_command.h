// An animated model of the render queue's model slot (type 1). Its Draw sets the model's device
// state and placement; the slot does the culling, posing and drawing (ModelSlot::DrawModel).
#pragma once

#include "scene3d/object3d_command.h"

class ModelCommand : public Object3DCommand {
  public:
    // Model states and culling, the light, and the world matrix in SharedTransform (billboard
    // flag 0 plain, 1 facing the camera, any other value leaves it as it was).
    void Draw() override;
    void GetFrames(std::int32_t* a, std::int32_t* b, float* t) const;

    std::int32_t slot = 0;
    std::int32_t sheet = -1;      // -1: no texture
    std::int32_t animation = -1;  // -1: not animated
    std::int32_t frame_a = 0;
    std::int32_t frame_b = 0;
    float blend = 0.0f;  // 0 shows frame a, 1 frame b
    std::int32_t light = -1;
    std::int32_t billboard = 0;
    std::int32_t cull = 0;
};
