// Window classes and windows: each top-level window is one SDL window, hidden until
// ShowWindow. Handles are numbers that are never reused, so a message posted to a window that
// has gone cannot reach a newer one.
#include "platform/window/window_table.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/text_encoding.h"
#include "platform/win_error.h"
#include "platform/window/main_window.h"
#include "platform/window/message_queue.h"
#include "platform/window/sdl_events.h"
#include "platform/window/x11_watch.h"

namespace platform {

namespace {

// GetSystemMetrics reports these same values, so an outer size that a caller builds from the
// metrics comes back from ClientSizeFor as the client size it wanted.
constexpr int kCaptionHeight = 19;
constexpr int kDialogFrame = 3;

struct ClassRecord {
    WNDPROC procedure;
};

// Guards the class and window maps. It is not recursive: FindWindowRecord takes it, so neither
// that nor anything that calls it may run while it is held.
std::mutex& TableLock() {
    static std::mutex lock;
    return lock;
}

std::map<std::string, ClassRecord>& Classes() {
    static std::map<std::string, ClassRecord> classes;
    return classes;
}

std::map<HWND, std::unique_ptr<WindowRecord>>& Windows() {
    static std::map<HWND, std::unique_ptr<WindowRecord>> windows;
    return windows;
}

// Handles go up by 4 from here: 0x10000, 0x10004 and so on. The number is not part of any pointer,
// so it says nothing about where a record lives.
uintptr_t next_handle = 0x10000;
HWND main_window = nullptr;
// Set at the first attempt, so a failure is remembered as well as a success.
bool video_tried = false;
bool video_ready = false;
bool full_screen = false;

void OnCloseSignal(int) {
    NoteCloseSignal();
}

void InstallCloseSignals() {
    // The flags stay zero, so the handler remains installed after a signal and a second one asks
    // for closing again.
    struct sigaction action {};
    action.sa_handler = OnCloseSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

// The client area that an outer size leaves with the given style.
SIZE ClientSizeFor(DWORD style, int width, int height) {
    // WS_CAPTION is made of two bits, so the whole mask is compared; a style with only the border
    // bit has no frame here. An outer 646x505 leaves 640x480: 646 - 6 and 505 - 19 - 6.
    if ((style & WS_CAPTION) == WS_CAPTION) {
        return {width - 2 * kDialogFrame, height - kCaptionHeight - 2 * kDialogFrame};
    }
    return {width, height};
}

// The frame is on the left and above, with the caption under the top frame: an outer corner at
// 100,100 puts the client area at 103,122.
POINT ClientOriginFor(DWORD style, int x, int y) {
    if ((style & WS_CAPTION) == WS_CAPTION)
        return {x + kDialogFrame, y + kCaptionHeight + kDialogFrame};
    return {x, y};
}

// Whether SDL_VIDEODRIVER (a comma-separated list) names the driver.
bool DriverAskedFor(const char* driver) {
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (!asked || !driver) return false;
    const std::size_t length = std::strlen(driver);
    // For "wayland,dummy" and the driver "dummy", the first entry differs in length (7 against 5),
    // p moves past the comma and the second entry matches. Comparing lengths first keeps a mere
    // prefix from matching.
    for (const char* p = asked; *p;) {
        const char* end = std::strchr(p, ',');
        const std::size_t n = end ? static_cast<std::size_t>(end - p) : std::strlen(p);
        if (n == length && SDL_strncasecmp(p, driver, n) == 0) return true;
        if (!end) break;
        p = end + 1;
    }
    return false;
}

// SDL falls back to a driver that shows nothing when no display answers; the game would then
// run unseen until killed. Such drivers serve only runs that ask for them (tests, the replay).
bool ShowsWindows(const char* driver) {
    if (!driver) return false;
    const bool invisible =
        std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0;
    return !invisible || DriverAskedFor(driver);
}

POINT Centred(SIZE size) {
    // On a 1920x1080 desktop a 640x480 window goes to 640,300. A size larger than the desktop
    // gives negative coordinates.
    return {(GetSystemMetrics(SM_CXSCREEN) - size.cx) / 2,
            (GetSystemMetrics(SM_CYSCREEN) - size.cy) / 2};
}

// Floor division: points left of or above the picture stay negative, to be clamped.
int FloorDiv(long long a, long long b) {
    // C++ division rounds towards zero, so -1 / 2 gives 0. The remainder and the differing signs
    // then take one off, giving -1. The divisor must not be zero; the callers see to that.
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return static_cast<int>(q);
}

// The size SDL reports now, which differs from client_size when full screen or maximised. Without
// a live SDL window or a usable answer it is the size as created. The record handed out is null
// when there is no main window.
SIZE MainWindowSize(const WindowRecord** record_out) {
    WindowRecord* record = FindWindowRecord(main_window);
    *record_out = record;
    SIZE size = record ? record->client_size : SIZE{0, 0};
    if (SDL_Window* sdl = LiveSdlWindow(record)) {
        int w = 0, h = 0;
        SDL_GetWindowSize(sdl, &w, &h);
        if (w > 0 && h > 0) size = SIZE{w, h};
    }
    return size;
}

}  // namespace

bool EnsureSdlVideo() {
    if (video_tried) return video_ready;
    video_tried = true;
    InstallCloseSignals();
    // Has to be set before SDL starts, or SDL would put its own handlers for SIGINT and SIGTERM in
    // place.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    video_ready = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    // Which driver SDL picked is known only after it has started, so an unwanted one is shut down
    // again here and video counts as failed.
    if (video_ready && !ShowsWindows(SDL_GetCurrentVideoDriver())) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        video_ready = false;
    }
    return video_ready;
}

bool IsSdlVideoReady() {
    return video_ready;
}

WindowRecord* FindWindowRecord(HWND window) {
    // The lock covers the lookup only; the pointer is used after it is released. Records are held
    // by unique_ptr, so other windows coming and going do not move them, and a pointer stays good
    // until DestroyWindow takes its record out.
    std::lock_guard<std::mutex> guard(TableLock());
    auto it = Windows().find(window);
    return it == Windows().end() ? nullptr : it->second.get();
}

bool IsWindowAlive(HWND window) {
    return FindWindowRecord(window) != nullptr;
}

HWND WindowForSdlId(Uint32 sdl_window_id) {
    std::lock_guard<std::mutex> guard(TableLock());
    for (auto& [handle, record] : Windows()) {
        // Child windows have no SDL window and are passed over.
        if (record->sdl && SDL_GetWindowID(record->sdl) == sdl_window_id) return handle;
    }
    return nullptr;
}

HWND GetMainWindowHandle() {
    return main_window;
}

SDL_Window* GetMainSdlWindow() {
    return LiveSdlWindow(FindWindowRecord(main_window));
}

// Stays at the size as created while the SDL window is full screen or maximised; 0x0 without a
// main window.
SIZE GetMainClientSize() {
    WindowRecord* record = FindWindowRecord(main_window);
    return record ? record->client_size : SIZE{0, 0};
}

bool SetMainWindowFullScreen(bool on) {
    WindowRecord* record = FindWindowRecord(main_window);
    SDL_Window* sdl = LiveSdlWindow(record);
    if (!sdl) return false;
    if (on) {
        SDL_Rect bounds;
        // SDL gives a negative index when it cannot tell the display; the first display is used
        // then.
        if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(sdl)), &bounds) != 0) {
            return false;
        }
        // Without a window manager nobody acts on the full-screen request, and the window
        // would keep its size while SDL believes it covers the display: cover it ourselves.
        SDL_SetWindowBordered(sdl, SDL_FALSE);
        SDL_SetWindowPosition(sdl, bounds.x, bounds.y);
        SDL_SetWindowSize(sdl, bounds.w, bounds.h);
        SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        // Leaving full screen comes first, so that a refusal returns before border, size, position
        // or the flag has been touched.
        if (SDL_SetWindowFullscreen(sdl, 0) != 0) return false;
        SDL_SetWindowBordered(sdl, SDL_TRUE);
        SDL_SetWindowSize(sdl, record->client_size.cx, record->client_size.cy);
        const POINT at = Centred(record->client_size);
        SDL_SetWindowPosition(sdl, at.x, at.y);
    }
    full_screen = on;
    return true;
}

bool IsMainWindowFullScreen() {
    // The flag alone is not enough: DestroyWindow leaves it as it was, and it is cleared when the
    // next top-level window is created.
    return full_screen && GetMainSdlWindow() != nullptr;
}

ViewRect FitClientArea(int area_width, int area_height) {
    const SIZE client = GetMainClientSize();
    // With no client size there is no aspect to keep, so the whole area is given back, negative
    // sizes as zero. This also keeps the divisions below from dividing by zero.
    if (client.cx <= 0 || client.cy <= 0 || area_width <= 0 || area_height <= 0) {
        return {0, 0, std::max(area_width, 0), std::max(area_height, 0)};
    }
    ViewRect view;
    // Compared as cross products, so that an exact fit stays exact.
    if (static_cast<long long>(area_width) * client.cy <=
        static_cast<long long>(area_height) * client.cx) {
        // The width is the limit. For a 640x480 client in 800x1000, 800 * 480 is below 1000 * 640,
        // so the view is 800 wide and 480 * 800 / 640 = 600 high, with bars of 200 above and
        // below.
        view.w = area_width;
        view.h = static_cast<int>(static_cast<long long>(client.cy) * area_width / client.cx);
    } else {
        // The height is the limit. In 1920x1080 the same client becomes 640 * 1080 / 480 = 1440
        // wide and 1080 high, with bars of 240 at the sides.
        view.h = area_height;
        view.w = static_cast<int>(static_cast<long long>(client.cx) * area_height / client.cy);
    }
    view.x = (area_width - view.w) / 2;
    view.y = (area_height - view.h) / 2;
    return view;
}

POINT ClientFromWindowPoint(POINT p) {
    const WindowRecord* record = nullptr;
    const SIZE size = MainWindowSize(&record);
    if (!record) return p;
    const ViewRect view = FitClientArea(size.cx, size.cy);
    // A very thin area can round one side of the view to zero: 640x480 fitted into a width of 1
    // gets a height of 480 / 640 = 0. It would be a divisor below.
    if (view.w <= 0 || view.h <= 0) return p;
    // With a 640x480 client in 1920x1080, window x 240 gives 0, while 239 gives -1 instead of
    // falling onto the first column. Points over the bars therefore come out below zero or at the
    // client size and beyond; nothing is clamped here.
    return {FloorDiv(static_cast<long long>(p.x - view.x) * record->client_size.cx, view.w),
            FloorDiv(static_cast<long long>(p.y - view.y) * record->client_size.cy, view.h)};
}

POINT WindowFromClientPoint(POINT p) {
    const WindowRecord* record = nullptr;
    const SIZE size = MainWindowSize(&record);
    if (!record || record->client_size.cx <= 0 || record->client_size.cy <= 0) return p;
    // In 1920x1080, client x 10 gives 240 + 21 * 1440 / 1280 = 263, and the way back takes 23 *
    // 640 / 1440 = 10.
    const ViewRect view = FitClientArea(size.cx, size.cy);
    // The middle of the client pixel, so that the way back lands on the same pixel.
    return {view.x + FloorDiv((2LL * p.x + 1) * view.w, 2LL * record->client_size.cx),
            view.y + FloorDiv((2LL * p.y + 1) * view.h, 2LL * record->client_size.cy)};
}

void NoteLostWindows() {
    X11Losses losses = TakeX11Losses();
    if (!losses.connection_lost && losses.windows.empty()) return;
    // Only noted under the lock and acted on after it: PostMessageA checks the window through the
    // same table lock and would block on it.
    bool main_lost = false;
    {
        std::lock_guard<std::mutex> guard(TableLock());
        for (auto& [handle, record] : Windows()) {
            // A window already marked is skipped, so its loss asks for closing once even if it is
            // reported again.
            if (!record->sdl || record->lost) continue;
            // Asked now: SDL makes a new X window when a renderer needs another kind.
            const unsigned long x11 = X11WindowOf(record->sdl);
            // A lost connection takes every SDL window with it; otherwise the X window's id must
            // be among the lost ones, and an id of 0 matches none.
            const bool gone = losses.connection_lost ||
                              (x11 != 0 && std::find(losses.windows.begin(), losses.windows.end(),
                                                     x11) != losses.windows.end());
            if (!gone) continue;
            record->lost = true;
            if (handle == main_window) main_lost = true;
        }
    }
    // As from the close button: the game closes in order, with nothing left to show.
    if (main_lost) PostMessageA(main_window, kCloseRequestMessage, 0, 0);
}

}  // namespace platform

using platform::FindWindowRecord;
using platform::WindowRecord;

WORD RegisterClassExA(const WNDCLASSEXA* window_class) {
    if (!window_class || !window_class->lpszClassName || !window_class->lpfnWndProc ||
        window_class->cbSize != sizeof(WNDCLASSEXA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard<std::mutex> guard(platform::TableLock());
    // An existing class keeps its procedure, as emplace does not overwrite. Names are compared
    // with exact case.
    auto [it, added] = platform::Classes().emplace(
        window_class->lpszClassName, platform::ClassRecord{window_class->lpfnWndProc});
    if (!added) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return 0;
    }
    // The count after adding, so not zero for the first class. CreateWindowExA finds classes by
    // name, so callers need this only as a sign of success.
    return static_cast<WORD>(platform::Classes().size());
}

HWND CreateWindowExA(DWORD, LPCSTR class_name, LPCSTR window_name, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU, HINSTANCE, LPVOID) {
    WNDPROC procedure = nullptr;
    {
        std::lock_guard<std::mutex> guard(platform::TableLock());
        auto it = class_name ? platform::Classes().find(class_name) : platform::Classes().end();
        // The procedure is copied into the window, so replacing it later with GWL_WNDPROC affects
        // that window alone.
        if (it != platform::Classes().end()) procedure = it->second.procedure;
    }
    if (!procedure) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    auto record = std::make_unique<WindowRecord>();
    record->procedure = procedure;
    record->style = static_cast<LONG_PTR>(style);
    record->parent = parent;
    record->client_size = platform::ClientSizeFor(style, width, height);
    record->client_origin = platform::ClientOriginFor(style, x, y);
    // A window with a parent is only a record: it starts no video and never becomes the main
    // window.
    if (!parent) {
        if (!platform::EnsureSdlVideo()) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        std::string caption = platform::Cp932ToUtf8(window_name ? window_name : "");
        // SDL centres the window whatever x and y say; those live on only in client_origin. The
        // size is at least 1 each way because taking off the frame can leave zero or less.
        record->sdl =
            SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             std::max<int>(1, record->client_size.cx),
                             std::max<int>(1, record->client_size.cy), SDL_WINDOW_HIDDEN);
        if (!record->sdl) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        platform::StartX11Watch(record->sdl);
    }
    // Taken only now, so that SDL and X11 calls run without the lock. The record enters the table
    // complete, and the window procedure is sent no message about the creation.
    std::lock_guard<std::mutex> guard(platform::TableLock());
    HWND handle = reinterpret_cast<HWND>(platform::next_handle);
    platform::next_handle += 4;
    record->handle = handle;
    if (!parent) {
        platform::main_window = handle;
        // A new SDL window starts out windowed, whatever the previous main window was.
        platform::full_screen = false;
    }
    platform::Windows()[handle] = std::move(record);
    return handle;
}

BOOL DestroyWindow(HWND window) {
    WindowRecord* record = FindWindowRecord(window);
    if (!record) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The procedure may call DestroyWindow again while it handles WM_DESTROY; without this flag
    // the two would call each other endlessly.
    if (record->destroying) return TRUE;
    record->destroying = true;
    // Both messages go out while the record is still in the table, since SendMessageA finds the
    // procedure there and the procedure may still read its user data.
    SendMessageA(window, WM_DESTROY, 0, 0);
    SendMessageA(window, WM_NCDESTROY, 0, 0);
    // Takes the record over so that it outlives its table entry and the SDL window can be
    // destroyed after the lock is released. Messages still queued for the handle are dropped by
    // PeekMessageA.
    std::unique_ptr<WindowRecord> dead;
    {
        std::lock_guard<std::mutex> guard(platform::TableLock());
        auto it = platform::Windows().find(window);
        dead = std::move(it->second);
        platform::Windows().erase(it);
        if (platform::main_window == window) platform::main_window = nullptr;
    }
    // A lost window is left to SDL as it is: destroying it waits for the server's answer
    // about a window (or a connection) that is no longer there.
    if (SDL_Window* sdl = platform::LiveSdlWindow(dead.get())) SDL_DestroyWindow(sdl);
    return TRUE;
}

BOOL IsWindow(HWND window) {
    return platform::IsWindowAlive(window) ? TRUE : FALSE;
}

BOOL ShowWindow(HWND window, int command) {
    WindowRecord* record = FindWindowRecord(window);
    if (!record) return FALSE;
    // The style bit is the record of visibility, so the answer is the state before this call even
    // without an SDL window.
    bool was_visible = (record->style & WS_VISIBLE) != 0;
    SDL_Window* sdl = platform::LiveSdlWindow(record);
    if (command == SW_HIDE) {
        record->style &= ~static_cast<LONG_PTR>(WS_VISIBLE);
        if (sdl) SDL_HideWindow(sdl);
    } else {
        record->style |= WS_VISIBLE;
        if (sdl) {
            // Shown for every command but SW_HIDE, and before minimising or restoring, which then
            // act on a window that is no longer hidden.
            SDL_ShowWindow(sdl);
            if (command == SW_MINIMIZE || command == SW_SHOWMINIMIZED) SDL_MinimizeWindow(sdl);
            if (command == SW_RESTORE) SDL_RestoreWindow(sdl);
        }
    }
    return was_visible ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND window) {
    return platform::IsWindowAlive(window) ? TRUE : FALSE;
}

LONG_PTR SetWindowLongA(HWND window, int index, LONG_PTR value) {
    WindowRecord* record = FindWindowRecord(window);
    if (!record) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // Zero is also a valid previous value. Success does not clear the last error, so a caller that
    // must tell the two apart clears it beforehand.
    LONG_PTR previous = 0;
    switch (index) {
        case GWL_USERDATA:
            previous = record->user_data;
            record->user_data = value;
            break;
        case GWL_STYLE:
            // Visibility is ShowWindow's business.
            previous = record->style;
            // client_size is not worked out again: a caption added or removed here changes only
            // the outer rectangle that GetWindowRect derives.
            record->style = (value & ~static_cast<LONG_PTR>(WS_VISIBLE)) |
                            (previous & static_cast<LONG_PTR>(WS_VISIBLE));
            break;
        case GWL_WNDPROC:
            previous = reinterpret_cast<LONG_PTR>(record->procedure);
            // A null procedure is ignored, because SendMessageA calls it without a check.
            if (value) record->procedure = reinterpret_cast<WNDPROC>(value);
            break;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            break;
    }
    return previous;
}

LONG_PTR GetWindowLongA(HWND window, int index) {
    WindowRecord* record = FindWindowRecord(window);
    if (!record) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    switch (index) {
        case GWL_USERDATA:
            return record->user_data;
        case GWL_STYLE:
            return record->style;
        case GWL_WNDPROC:
            return reinterpret_cast<LONG_PTR>(record->procedure);
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
    }
}

// Position, size and order are not applied; the result only tells whether the window exists.
BOOL SetWindowPos(HWND window, HWND, int, int, int, int, UINT) {
    return platform::IsWindowAlive(window) ? TRUE : FALSE;
}

// The size as created, also in full screen, so the caller's coordinates stay the same while the
// picture is scaled.
BOOL GetClientRect(HWND window, RECT* rect) {
    WindowRecord* record = FindWindowRecord(window);
    if (!record || !rect) return FALSE;
    *rect = RECT{0, 0, record->client_size.cx, record->client_size.cy};
    return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
    WindowRecord* record = FindWindowRecord(window);
    if (!record || !rect) return FALSE;
    // The reverse of ClientSizeFor and ClientOriginFor: a framed 640x480 client at 103,122 gives
    // 100,100 to 746,605, which is 646x505 again. It comes from the record, not from where SDL has
    // put the window.
    const bool framed = (record->style & WS_CAPTION) == WS_CAPTION;
    const LONG frame = framed ? platform::kDialogFrame : 0;
    const LONG caption = framed ? platform::kCaptionHeight : 0;
    const POINT origin = record->client_origin;
    *rect =
        RECT{origin.x - frame, origin.y - caption - frame,
             origin.x + record->client_size.cx + frame, origin.y + record->client_size.cy + frame};
    return TRUE;
}

BOOL IsIconic(HWND window) {
    WindowRecord* record = FindWindowRecord(window);
    SDL_Window* sdl = platform::LiveSdlWindow(record);
    if (!sdl) return FALSE;
    return (SDL_GetWindowFlags(sdl) & SDL_WINDOW_MINIMIZED) ? TRUE : FALSE;
}

int GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXSCREEN:
        case SM_CYSCREEN: {
            SDL_DisplayMode mode{};
            // May be asked before any window exists, so it starts SDL video itself. If that or the
            // query fails, both axes use 1024x768, so width and height still belong together.
            if (!platform::EnsureSdlVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0) {
                mode.w = 1024;
                mode.h = 768;
            }
            return index == SM_CXSCREEN ? mode.w : mode.h;
        }
        case SM_CYCAPTION:
            return platform::kCaptionHeight;
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME:
            return platform::kDialogFrame;
        default:
            return 0;
    }
}

// Icons and cursors are never drawn by the layer; any non-null handle will do.
HICON LoadIconA(HINSTANCE, LPCSTR name) {
    // Setting the lowest bit makes the handle non-null even for a null name.
    return reinterpret_cast<HICON>(reinterpret_cast<uintptr_t>(name) | 1);
}

HCURSOR LoadCursorA(HINSTANCE, LPCSTR name) {
    return reinterpret_cast<HCURSOR>(reinterpret_cast<uintptr_t>(name) | 1);
}
