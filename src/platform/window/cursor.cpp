// The system cursor: its display counter, and its position as the mouse events of the pump
// left it. "Screen" coordinates put each window's client area where the window was placed;
// the main window's picture may be scaled (full screen), so its points pass through the fit.
#include <mutex>

#include "platform/window/main_window.h"
#include "platform/window/message_queue.h"
#include "platform/window/sdl_events.h"
#include "platform/window/window_table.h"

namespace {

std::mutex cursor_lock;
POINT cursor_position{};
int display_counter = 0;

POINT OriginOf(HWND window) {
    platform::WindowRecord* record = platform::FindWindowRecord(window);
    return record ? record->client_origin : POINT{0, 0};
}

}  // namespace

namespace platform {

void NoteCursorEvent(const SDL_Event& event) {
    if (event.type != SDL_MOUSEMOTION) return;
    // A warp without mouse focus (the dummy driver) reports no window: it was the main one's.
    HWND window = event.motion.windowID ? WindowForSdlId(event.motion.windowID) : nullptr;
    if (!window) window = GetMainWindowHandle();
    POINT point{event.motion.x, event.motion.y};
    if (window == GetMainWindowHandle()) point = ClientFromWindowPoint(point);
    const POINT origin = OriginOf(window);
    std::lock_guard<std::mutex> guard(cursor_lock);
    cursor_position = POINT{origin.x + point.x, origin.y + point.y};
}

}  // namespace platform

int ShowCursor(BOOL show) {
    display_counter += show ? 1 : -1;
    if (platform::IsSdlVideoReady())
        SDL_ShowCursor(display_counter >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return display_counter;
}

BOOL GetCursorPos(POINT* point) {
    if (!point) return FALSE;
    std::lock_guard<std::mutex> guard(cursor_lock);
    *point = cursor_position;
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    {
        std::lock_guard<std::mutex> guard(cursor_lock);
        cursor_position = POINT{x, y};
    }
    // In both modes: a pointer left where it was would jump back at its next real motion.
    SDL_Window* window = platform::GetMainSdlWindow();
    if (window) {
        const POINT origin = OriginOf(platform::GetMainWindowHandle());
        const POINT at = platform::WindowFromClientPoint(POINT{x - origin.x, y - origin.y});
        SDL_WarpMouseInWindow(window, at.x, at.y);
    }
    return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point) {
    if (!point || !platform::IsWindowAlive(window)) return FALSE;
    POINT origin = OriginOf(window);
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

BOOL ClientToScreen(HWND window, POINT* point) {
    if (!point || !platform::IsWindowAlive(window)) return FALSE;
    POINT origin = OriginOf(window);
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}
