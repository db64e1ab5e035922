// Stand-in until this subsystem is built.
// Cameras by handle, and the main camera that every frame applies as the view.
#pragma once

class Camera {
  public:
    void SetEye(float x, float y, float z);
    void SetDirection(float x, float y, float z);
    void SetUp(float x, float y, float z);
    void Update();
};

namespace CameraTable {

// -1 when no camera could be made.
int Create();
// Null for a handle that names no camera.
Camera* Get(int handle);
void Apply(int handle);

}  // namespace CameraTable

extern int MainCameraHandle;
