// Blend states and placement of the draw commands.
#include "render2d/draw_command.h"

#include "graphics/graphics.h"
#include "graphics/render_state_lists.h"
#include "scene3d/transform.h"

D3DCOLOR PackColor(int a, int r, int g, int b) {
    // Values wrap rather than clamp: 300 becomes 44 and -1 becomes 255.
    auto c = [](int v) { return static_cast<D3DCOLOR>(v) & 0xFF; };
    return (c(a) << 24) | (c(r) << 16) | (c(g) << 8) | c(b);
}

void DrawCommand::ApplyBlendStates() const {
    // The mode indexes BlendStates directly, so this test also keeps other values from reading
    // outside the two lists used here.
    if (blend_mode_ == 0 || blend_mode_ == 1) {
        Graphics::ApplyRenderStates(Graphics::BlendStates[blend_mode_], 4);
    }
}

void TransformedDrawCommand::SetPosition(float x, float y, float z) {
    position_[0] = x;
    position_[1] = y;
    position_[2] = z;
}

// Whichever of SetRotation and SetOrientation was called last decides what BuildWorld uses; the
// other's values stay stored but unread.
void TransformedDrawCommand::SetRotation(float yaw, float pitch, float roll) {
    rotation_[0] = yaw;
    rotation_[1] = pitch;
    rotation_[2] = roll;
    rotation_mode_ = 0;
}

void TransformedDrawCommand::SetOrientation(float dir_x, float dir_y, float dir_z, float up_x,
                                            float up_y, float up_z) {
    direction_[0] = dir_x;
    direction_[1] = dir_y;
    direction_[2] = dir_z;
    up_[0] = up_x;
    up_[1] = up_y;
    up_[2] = up_z;
    rotation_mode_ = 1;
}

void TransformedDrawCommand::SetScale(float x, float y, float z) {
    scale_[0] = x;
    scale_[1] = y;
    scale_[2] = z;
}

// SharedTransform is one object for all commands, so each build replaces the placement loaded by
// the one before. A command's world must therefore be used before another command is built.
void TransformedDrawCommand::BuildWorld() {
    Transform& t = SharedTransform;
    t.Reset();
    t.SetPosition(position_[0], position_[1], position_[2]);
    // Any other mode sets no rotation and leaves what Reset put there.
    if (rotation_mode_ == 0) {
        t.SetYawPitchRoll(rotation_[0], rotation_[1], rotation_[2]);
    } else if (rotation_mode_ == 1) {
        t.SetOrientation(direction_[0], direction_[1], direction_[2], up_[0], up_[1], up_[2]);
    }
    t.SetScale(scale_[0], scale_[1], scale_[2]);
}
