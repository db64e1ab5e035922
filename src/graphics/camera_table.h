// Cameras by handle, and the handle of the main camera that every frame applies as the view.
#pragma once

#include "graphics/camera.h"

namespace CameraTable {

// -1 when no camera could be made.
int Create();
// Null for a handle that names no camera.
Camera* Get(int handle);
// Nothing for an invalid handle.
void Apply(int handle);
void Clear();

}  // namespace CameraTable

extern int MainCameraHandle;
