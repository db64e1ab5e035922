// The render queue's one 3D model: an Object3DTable handle, the bounding sphere the model and
// object commands are culled by, and the skeletal animation that poses the model. Slot,
// object and animation number 0 select it; any other number selects nothing and draws nothing.
#pragma once

#include "scene3d/bounding_volume.h"
#include "scene3d/model_command.h"
#include "scene3d/object_command.h"
#include "scene3d/skin_anime.h"

class ModelSlot {
  public:
    // The queue's execution of a model command: its device state, culling by the sphere, the
    // sheet texture (-1 none) bound, then the object drawn as it is (animation -1) or posed by
    // the animation and skinned.
    void DrawModel(ModelCommand& command, int texture);
    // The queue's execution of an object command: placement, culling unless the command says
    // not to, the texture, the object's shaded preparation, the command's device state, and
    // the object drawn with the world matrix on the device.
    void DrawObject(ObjectCommand& command, int texture);

    int object = -1;
    BoundingSphere sphere;
    SkinAnime anime;
};
