// The process-wide render-module list, in ascending priority; modules of equal priority keep
// their registration order. The list owns nothing.
#pragma once

class RenderModule;

namespace RenderModules {

// A module already in the list stays where it is.
void Insert(RenderModule* module);
// Takes the module out of the list (its destructor does this).
void Remove(RenderModule* module);
// Update of every module, in list order: before the tasks run.
void UpdateAll();
// Draw of every module, in list order: between the device's frame begin and end.
void DrawAll();

}  // namespace RenderModules
