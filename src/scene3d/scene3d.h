// The 3D layer's start-up: the device's release callback and the eight skinning vertex shaders.
#pragma once

namespace Scene3D {

// Registers ReleaseAll with the device, then loads every skinning shader; a missing or refused
// file leaves its handle at -1.
void Init();

}  // namespace Scene3D
