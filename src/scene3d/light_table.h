// The lights of the 3D layer by handle, and Direct3D lighting itself: the game switches
// lighting off at start-up and every frame, so Current is null while it runs.
#pragma once

#include "scene3d/light.h"

namespace LightTable {

void EnableLighting();
void DisableLighting();

// Takes ownership; the handle, or -1 for a null light.
int Add(Light* light);
// Null for a negative index, one past the end or an empty slot.
Light* Get(int index);
// Applies the light at index to the device slot and makes it current; nothing for a bad index.
void Select(int index, int slot);
// Null while lighting is off (or there is no device), else the current light if any.
Light* Current();
// Lighting off, then every light deleted; the current index stays.
void Clear();

}  // namespace LightTable
