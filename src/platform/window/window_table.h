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
    bool lost = false;  // destroyed from outside: SDL must not touch it again
};

// The record's SDL window while it can still be used, else null.
inline SDL_Window* LiveSdlWindow(const WindowRecord* record) {
    return record && !record->lost ? record->sdl : nullptr;
}

// Null when the window is not alive.
WindowRecord* FindWindowRecord(HWND window);
bool IsWindowAlive(HWND window);
HWND WindowForSdlId(Uint32 sdl_window_id);

// Marks windows destroyed from outside as lost; a lost main window gets the orderly close
// request (0x8001), as from its close button. Run by the pump between SDL calls.
void NoteLostWindows();

}  // namespace platform
