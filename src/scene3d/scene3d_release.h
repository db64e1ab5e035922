// Emptying the 3D layer when the device goes away at shut-down.
#pragma once

namespace Scene3D {

// Deletes every 3D object, camera and light (lighting off), emptying their tables, and forgets
// the skinning shaders the device is about to delete.
void ReleaseAll();

}  // namespace Scene3D
