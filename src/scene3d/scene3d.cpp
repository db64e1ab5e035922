// Stand-in until this subsystem is built.
#include "scene3d/scene3d.h"

namespace Scene3D {
void Init() {}
}  // namespace Scene3D
