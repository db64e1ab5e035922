// Stand-in until this subsystem is built.
// The 3D layer's start-up: its skinning vertex shaders.
#pragma once

namespace Scene3D {
void Init();
}
