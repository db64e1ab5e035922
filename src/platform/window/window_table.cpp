// Window classes and windows: each top-level window is one SDL window, hidden until
// ShowWindow. Handles are numbers that are never reused, so a message posted to a window that
// has gone cannot reach a newer one.
#include "platform/window/window_table.h"

#include <algorithm>
#include <csignal>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/text_encoding.h"
#include "platform/win_error.h"
#include "platform/window/main_window.h"
#include "platform/window/message_queue.h"
#include "platform/window/sdl_events.h"

namespace platform {

namespace {

constexpr int kCaptionHeight = 19;
constexpr int kDialogFrame = 3;

struct ClassRecord {
    WNDPROC procedure;
};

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

uintptr_t next_handle = 0x10000;
HWND main_window = nullptr;
bool video_tried = false;
bool video_ready = false;
bool full_screen = false;

void OnCloseSignal(int) {
    NoteCloseSignal();
}

void InstallCloseSignals() {
    struct sigaction action {};
    action.sa_handler = OnCloseSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

// The client area that an outer size leaves with the given style.
SIZE ClientSizeFor(DWORD style, int width, int height) {
    if ((style & WS_CAPTION) == WS_CAPTION) {
        return {width - 2 * kDialogFrame, height - kCaptionHeight - 2 * kDialogFrame};
    }
    return {width, height};
}

POINT ClientOriginFor(DWORD style, int x, int y) {
    if ((style & WS_CAPTION) == WS_CAPTION)
        return {x + kDialogFrame, y + kCaptionHeight + kDialogFrame};
    return {x, y};
}

}  // namespace

bool EnsureSdlVideo() {
    if (video_tried) return video_ready;
    video_tried = true;
    InstallCloseSignals();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    video_ready = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    return video_ready;
}

bool IsSdlVideoReady() {
    return video_ready;
}

WindowRecord* FindWindowRecord(HWND window) {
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
        if (record->sdl && SDL_GetWindowID(record->sdl) == sdl_window_id) return handle;
    }
    return nullptr;
}

HWND GetMainWindowHandle() {
    return main_window;
}

SDL_Window* GetMainSdlWindow() {
    WindowRecord* record = FindWindowRecord(main_window);
    return record ? record->sdl : nullptr;
}

SIZE GetMainClientSize() {
    WindowRecord* record = FindWindowRecord(main_window);
    return record ? record->client_size : SIZE{0, 0};
}

bool SetMainWindowFullScreen(bool on) {
    WindowRecord* record = FindWindowRecord(main_window);
    if (!record || !record->sdl) return false;
    if (SDL_SetWindowFullscreen(record->sdl, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        return false;
    }
    if (!on) SDL_SetWindowSize(record->sdl, record->client_size.cx, record->client_size.cy);
    full_screen = on;
    return true;
}

bool IsMainWindowFullScreen() {
    return full_screen && GetMainSdlWindow() != nullptr;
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
    auto [it, added] = platform::Classes().emplace(
        window_class->lpszClassName, platform::ClassRecord{window_class->lpfnWndProc});
    if (!added) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return 0;
    }
    return static_cast<WORD>(platform::Classes().size());
}

HWND CreateWindowExA(DWORD, LPCSTR class_name, LPCSTR window_name, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU, HINSTANCE, LPVOID) {
    WNDPROC procedure = nullptr;
    {
        std::lock_guard<std::mutex> guard(platform::TableLock());
        auto it = class_name ? platform::Classes().find(class_name) : platform::Classes().end();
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
    if (!parent) {
        if (!platform::EnsureSdlVideo()) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        std::string caption = platform::Cp932ToUtf8(window_name ? window_name : "");
        record->sdl =
            SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             std::max<int>(1, record->client_size.cx),
                             std::max<int>(1, record->client_size.cy), SDL_WINDOW_HIDDEN);
        if (!record->sdl) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
    }
    std::lock_guard<std::mutex> guard(platform::TableLock());
    HWND handle = reinterpret_cast<HWND>(platform::next_handle);
    platform::next_handle += 4;
    record->handle = handle;
    if (!parent) {
        platform::main_window = handle;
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
    if (record->destroying) return TRUE;
    record->destroying = true;
    SendMessageA(window, WM_DESTROY, 0, 0);
    SendMessageA(window, WM_NCDESTROY, 0, 0);
    std::unique_ptr<WindowRecord> dead;
    {
        std::lock_guard<std::mutex> guard(platform::TableLock());
        auto it = platform::Windows().find(window);
        dead = std::move(it->second);
        platform::Windows().erase(it);
        if (platform::main_window == window) platform::main_window = nullptr;
    }
    if (dead->sdl) SDL_DestroyWindow(dead->sdl);
    return TRUE;
}

BOOL IsWindow(HWND window) {
    return platform::IsWindowAlive(window) ? TRUE : FALSE;
}

BOOL ShowWindow(HWND window, int command) {
    WindowRecord* record = FindWindowRecord(window);
    if (!record) return FALSE;
    bool was_visible = (record->style & WS_VISIBLE) != 0;
    if (command == SW_HIDE) {
        record->style &= ~static_cast<LONG_PTR>(WS_VISIBLE);
        if (record->sdl) SDL_HideWindow(record->sdl);
    } else {
        record->style |= WS_VISIBLE;
        if (record->sdl) {
            SDL_ShowWindow(record->sdl);
            if (command == SW_MINIMIZE || command == SW_SHOWMINIMIZED)
                SDL_MinimizeWindow(record->sdl);
            if (command == SW_RESTORE) SDL_RestoreWindow(record->sdl);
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
    LONG_PTR previous = 0;
    switch (index) {
        case GWL_USERDATA:
            previous = record->user_data;
            record->user_data = value;
            break;
        case GWL_STYLE:
            // Visibility is ShowWindow's business.
            previous = record->style;
            record->style = (value & ~static_cast<LONG_PTR>(WS_VISIBLE)) |
                            (previous & static_cast<LONG_PTR>(WS_VISIBLE));
            break;
        case GWL_WNDPROC:
            previous = reinterpret_cast<LONG_PTR>(record->procedure);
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

BOOL SetWindowPos(HWND window, HWND, int, int, int, int, UINT) {
    return platform::IsWindowAlive(window) ? TRUE : FALSE;
}

BOOL GetClientRect(HWND window, RECT* rect) {
    WindowRecord* record = FindWindowRecord(window);
    if (!record || !rect) return FALSE;
    *rect = RECT{0, 0, record->client_size.cx, record->client_size.cy};
    return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
    WindowRecord* record = FindWindowRecord(window);
    if (!record || !rect) return FALSE;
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
    if (!record || !record->sdl) return FALSE;
    return (SDL_GetWindowFlags(record->sdl) & SDL_WINDOW_MINIMIZED) ? TRUE : FALSE;
}

int GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXSCREEN:
        case SM_CYSCREEN: {
            SDL_DisplayMode mode{};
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
    return reinterpret_cast<HICON>(reinterpret_cast<uintptr_t>(name) | 1);
}

HCURSOR LoadCursorA(HINSTANCE, LPCSTR name) {
    return reinterpret_cast<HCURSOR>(reinterpret_cast<uintptr_t>(name) | 1);
}
