// A 3D object of Object3DTable (render queue type 4). Without the no-culling flag the object
// number is a model slot number and the slot's object is drawn when its bounding sphere is in
// view; with the flag it is a table handle, drawn untested. Draw sets the object's device
// state; the slot does the rest (ModelSlot::DrawObject).
#pragma once

#include "scene3d/object3d_command.h"

class ObjectCommand : public Object3DCommand {
  public:
    // Shader, culling, light and the state lists.
    void Draw() override;

    std::int32_t object = 0;
    std::int32_t no_culling = 0;
    std::int32_t sheet = -1;  // -1: no texture
    ShadedState shading;
};
