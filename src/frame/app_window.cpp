/*
 * Turns window messages into calls on a list of listeners. Create registers the class, makes the
 * window, then stores the object in the window's user data and lists the object itself; from then
 * on AppWindowProc finds the object and Dispatch walks the list. The window's own OnMessage
 * answers 0 in every case, so it never keeps a message from later listeners. Dispatch and the list
 * functions share one lock.
 */
#include "frame/app_window.h"

#include <algorithm>

#include "frame/scoped_lock.h"
#include "platform/win_gdi.h"
#include "platform/win_window.h"

AppWindow::~AppWindow() {
    // In a destructor this virtual call resolves to AppWindow's own Detach, even for a derived
    // object.
    Detach();
}

void AppWindow::Create(HINSTANCE instance, const std::string& name, int client_width,
                       int client_height, int caption_only, HWND parent) {
    WNDCLASSEXA window_class{};
    window_class.cbSize = sizeof(window_class);
    window_class.style = CS_HREDRAW | CS_VREDRAW;
    window_class.lpfnWndProc = AppWindowProc;
    window_class.hInstance = instance;
    window_class.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    window_class.hIconSm = LoadIconA(nullptr, IDI_WINLOGO);
    window_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    window_class.lpszClassName = name.c_str();
    if (!RegisterClassExA(&window_class)) return;

    DWORD style;
    int width, height;
    if (caption_only) {
        style = WS_POPUP | WS_CAPTION;
        // Adds the frame so that the client area gets the requested size: with a dialog frame of 3
        // and a caption of 19, 640 x 480 becomes 646 x 505.
        width = client_width + 2 * GetSystemMetrics(SM_CXDLGFRAME);
        height =
            client_height + GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYDLGFRAME);
    } else {
        style = WS_OVERLAPPEDWINDOW;
        width = client_width;
        height = client_height;
    }
    int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    hwnd_ = CreateWindowExA(0, name.c_str(), name.c_str(), style, x, y, width, height, parent,
                            nullptr, instance, nullptr);
    if (!hwnd_) return;
    ShowWindow(hwnd_, SW_SHOW);
    UpdateWindow(hwnd_);
    // Messages sent while the window is created, shown and first painted arrive before this line
    // and get default handling.
    SetWindowLongA(hwnd_, GWL_USERDATA, reinterpret_cast<LONG_PTR>(this));
    AddListener(this);
}

void AppWindow::Detach() {
    RemoveListener(this);
    ClearListeners();
}

LRESULT AppWindow::Dispatch(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    // Held across the listeners: a message sent from inside one is dispatched on this thread.
    ScopedLock guard(&listeners_lock_);
    // By index: a listener may change the list while it runs.
    for (size_t i = 0; i < listeners_.size(); ++i) {
        LRESULT result = listeners_[i]->OnMessage(hwnd, message, wparam, lparam);
        if (result != 0) return result;
    }
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

LRESULT AppWindow::OnMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_DESTROY:
            ShowWindow(hwnd_, SW_HIDE);
            SetWindowLongA(hwnd_, GWL_STYLE, static_cast<LONG_PTR>(WS_POPUP));
            // The two flags make the zero position and size count for nothing; only the place in
            // the z-order changes.
            SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
            break;
        case WM_SIZE:
            if (wparam == SIZE_RESTORED) restored_ = 1;
            if (wparam == SIZE_MINIMIZED || wparam == SIZE_MAXHIDE) restored_ = 0;
            break;
        case WM_NCDESTROY:
            // WM_NCDESTROY is the last message a window gets, so the handle stays usable
            // throughout WM_DESTROY and is null from here on.
            hwnd_ = nullptr;
            break;
        default:
            break;
    }
    return 0;
}

void AppWindow::AddListener(MessageListener* listener) {
    ScopedLock guard(&listeners_lock_);
    // The list holds bare pointers and deletes nothing, so a listener must outlive its entry.
    listeners_.push_back(listener);
}

void AppWindow::RemoveListener(MessageListener* listener) {
    ScopedLock guard(&listeners_lock_);
    std::erase(listeners_, listener);
}

void AppWindow::ClearListeners() {
    ScopedLock guard(&listeners_lock_);
    listeners_.clear();
}

LRESULT CALLBACK AppWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* window = reinterpret_cast<AppWindow*>(GetWindowLongA(hwnd, GWL_USERDATA));
    if (!window) return DefWindowProcA(hwnd, message, wparam, lparam);
    return window->Dispatch(hwnd, message, wparam, lparam);
}
