// Stand-in until this subsystem is built.
// Lights of the 3D layer; the 2D game only ever switches lighting off.
#pragma once

namespace LightTable {
void DisableLighting();
}
