// The module path: the executable's own path in Windows form, Z:\...\velmora in CP932, which
// the engine takes its base directory from. The host seam can move the folder it reports.
#pragma once

#include "platform/win_types.h"

// Copies the path with its NUL when it fits and returns its length; otherwise copies what fits
// (NUL-terminated) and returns `size`. Only the executable itself (null module) is known.
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);
