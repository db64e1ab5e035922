// Host seam of the file family, for tests and velmora-replay only (the game never calls it):
// which folder the game takes for its executable's.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Makes GetModuleFileNameA report the executable as lying in `folder` (a POSIX path, UTF-8;
// relative to the working directory when not absolute), and calls the module-path listener so
// that what was derived from the old path is derived again. An empty folder restores the real
// one.
void SetHostExecutableFolder(std::string_view folder);

// The one function called after every SetHostExecutableFolder (the engine's base directory
// registers itself here).
using ModulePathListener = void (*)();
void SetModulePathListener(ModulePathListener listener);

}  // namespace platform
