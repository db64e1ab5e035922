// Stand-in until this subsystem is built.
#include "render2d/render_modules.h"

namespace RenderModules {
void UpdateAll() {}
void DrawAll() {}
}  // namespace RenderModules
