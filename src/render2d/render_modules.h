// Stand-in until this subsystem is built.
// Objects updated and drawn once per frame in ascending priority.
#pragma once

namespace RenderModules {
void UpdateAll();
void DrawAll();
}  // namespace RenderModules
