// The 3D layer's release callback of the device.
#include "scene3d/scene3d_release.h"

#include "graphics/camera_table.h"
#include "scene3d/light_table.h"
#include "scene3d/object3d_table.h"

namespace Scene3D {

void ReleaseAll() {
    Object3DTable::Clear();
    CameraTable::Clear();
    LightTable::Clear();
}

}  // namespace Scene3D
