// The 3D layer's release callback of the device.
#include "scene3d/scene3d_release.h"

#include "graphics/camera_table.h"
#include "scene3d/light_table.h"
#include "scene3d/object3d_table.h"
#include "scene3d/skinning_shaders.h"

namespace Scene3D {

void ReleaseAll() {
    Object3DTable::Clear();
    CameraTable::Clear();
    LightTable::Clear();
    // The device's shader table is emptied next; a handle kept past it would name another
    // shader once the table fills again.
    for (int& handle : SkinningShaderHandles) handle = -1;
}

}  // namespace Scene3D
