// Stand-in until this subsystem is built.
#include "graphics/camera_table.h"

int MainCameraHandle = -1;

namespace {
Camera main_camera;
}

void Camera::SetEye(float, float, float) {}
void Camera::SetDirection(float, float, float) {}
void Camera::SetUp(float, float, float) {}
void Camera::Update() {}

namespace CameraTable {

int Create() {
    return 0;
}

Camera* Get(int handle) {
    return handle == 0 ? &main_camera : nullptr;
}

void Apply(int) {}

}  // namespace CameraTable
