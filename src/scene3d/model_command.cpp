// Device state of a model command.
#include "scene3d/model_command.h"

#include "graphics/render_state_lists.h"
#include "scene3d/transform.h"

// Sets the fixed model states first, so that the command's own culling and light win where they
// overlap, then leaves the world matrix for the slot's sphere test and draw.
void ModelCommand::Draw() {
    if (!Graphics::Device()) return;
    Graphics::ApplyRenderStates(Graphics::ModelCommandRenderStates, 2);
    Graphics::ApplyTextureStageStates(0, Graphics::ModelCommandStageStates, 4);
    ApplyCull(cull);
    ApplyLight(light);
    BuildWorld();
    if (billboard == 0) {
        SharedTransform.Compose();
    } else if (billboard == 1) {
        SharedTransform.ComposeBillboard();
    }
}

// With a blend of 0.25 the pose is three quarters frame a and one quarter frame b.
void ModelCommand::GetFrames(std::int32_t* a, std::int32_t* b, float* t) const {
    *a = frame_a;
    *b = frame_b;
    *t = blend;
}
