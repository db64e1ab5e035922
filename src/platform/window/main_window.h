// Inside the platform layer: the SDL window behind the main window, for presenting frames and
// switching between windowed and full screen. The main window is the most recently created
// top-level window that is still alive.
#pragma once

#include <SDL.h>

#include "platform/win_types.h"

namespace platform {

HWND GetMainWindowHandle();
// Null while there is no main window.
SDL_Window* GetMainSdlWindow();
// Client size of the main window as created (640x480 for the game).
SIZE GetMainClientSize();
// Desktop full screen (the presenter scales the picture to fit, letter-boxed, and must keep
// mouse events in client coordinates, e.g. with a renderer's logical size) or the window at its
// client size. False when SDL refuses.
bool SetMainWindowFullScreen(bool full_screen);
bool IsMainWindowFullScreen();

}  // namespace platform
