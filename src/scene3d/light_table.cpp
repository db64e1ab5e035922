// Stand-in until this subsystem is built.
#include "scene3d/light_table.h"

namespace LightTable {
void DisableLighting() {}
}  // namespace LightTable
