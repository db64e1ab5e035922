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
// Full screen (a borderless window over the whole display, also asked of a window manager as
// its full screen, so it fills the screen with or without one) or the window at its client
// size. False when SDL refuses.
bool SetMainWindowFullScreen(bool full_screen);
bool IsMainWindowFullScreen();

// Where the client area's picture lies in an area of the main window's current size: scaled to
// fit with its aspect kept, centred, the rest left as bars. Full screen, a window manager's own
// full screen and a maximised window all show it so.
struct ViewRect {
    int x = 0, y = 0, w = 0, h = 0;
};
ViewRect FitClientArea(int area_width, int area_height);
// Between the main window's coordinates (SDL's mouse events and warps) and client coordinates.
POINT ClientFromWindowPoint(POINT window_point);
POINT WindowFromClientPoint(POINT client_point);

}  // namespace platform
