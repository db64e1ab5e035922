// Inside the platform layer: the live windows. Windows are made, used and destroyed on the main
// thread; only the liveness test (for PostMessageA) is safe from other threads.
#pragma once

#include <SDL.h>

#include "platform/win_window.h"

namespace platform {

struct WindowRecord {
    HWND handle = nullptr;
    WNDPROC procedure = nullptr;
    LONG_PTR user_data = 0;
    LONG_PTR style = 0;
    HWND parent = nullptr;
    SDL_Window* sdl = nullptr;
    POINT client_origin{};  // in screen coordinates
    SIZE client_size{};
    bool destroying = false;
};

// Null when the window is not alive.
WindowRecord* FindWindowRecord(HWND window);
bool IsWindowAlive(HWND window);
HWND WindowForSdlId(Uint32 sdl_window_id);

}  // namespace platform
