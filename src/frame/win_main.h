// The game's entry point: identity, then the application object runs until the quit message;
// its wParam is the exit code (1 after a fatal error).
#pragma once

#include "platform/win_types.h"

int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show);

// The game's title: window class, caption and application name.
inline constexpr char kGameTitle[] = "Velmora";
inline constexpr char kInstanceMutexName[] = "VelmoraInstance";
