/*
 * Drives the program from one thread: Run empties the message queue, then uses each idle pass to
 * apply a requested display mode, run a frame or sleep. A close request stops the frames at once
 * and travels through the queue as a window message, until OnMessage calls Close, whose quit
 * message ends Run. The free functions reach the framework through one pointer that the
 * constructor sets and the destructor clears; without it they do nothing or return null or 0.
 */
#include "frame/app_framework.h"

#include "audio/direct_sound.h"
#include "frame/app_identity.h"
#include "frame/com_init_guard.h"
#include "frame/direct_input.h"
#include "frame/input_snapshot.h"
#include "frame/shared_helpers.h"
#include "graphics/graphics.h"
#include "platform/text_encoding.h"
#include "platform/win_error.h"
#include "platform/win_handle.h"
#include "platform/win_sync.h"
#include "platform/win_time.h"
#include "platform/win_window.h"

namespace {

constexpr int kDesktop24BitFormat = 20;  // D3DFMT_R8G8B8
constexpr UINT kDisplayModeUnsupportedText = 8;

DirectX8API* framework = nullptr;

// MessageBoxA takes text in an ANSI code page, so the caption is converted on first use and kept.
const std::string& ErrorCaption() {
    static const std::string caption = [] {
        std::string sjis;
        platform::Utf8ToCp932("エラー", &sjis);
        return sjis;
    }();
    return caption;
}

}  // namespace

DirectX8API::DirectX8API() {
    framework = this;
}

// Also covers the paths on which OnEnd has not run; after OnEnd the handle is already null and the
// release does nothing.
DirectX8API::~DirectX8API() {
    ReleaseInstanceMutex();
    framework = nullptr;
}

void DirectX8API::OnStart() {
    // Asks for 1 ms timer resolution; OnEnd must give it back with the same value.
    timeBeginPeriod(1);
    AddWindowListener(this);
    running_ = 1;
}

// Graphics reports failure with a negative number, sound and input with 0. A failure returns at
// once and leaves the devices already made in place; ShutdownDevices is what takes them down.
int DirectX8API::InitDevices(int mode, int width, int height, int full_screen_format,
                             int depth_format) {
    HWND hwnd = window_.Handle();
    if (Graphics::Create(hwnd, mode, width, height, full_screen_format, depth_format) < 0) {
        FatalError(Graphics::LastError(), 0);
        return 0;
    }
    if (InitDirectSound(hwnd) == 0) {
        FatalError(GetSoundError(), 0);
        return 0;
    }
    if (InitDirectInput(GetAppInstance(), hwnd) == 0) {
        FatalError(GetInputError(), 0);
        return 0;
    }
    ComInitGuard::Init();
    return 1;
}

int DirectX8API::Run() {
    if (!AcquireInstanceMutex()) return 0;
    OnStart();
    // A display mode requested before the loop starts is dropped here.
    pending_display_mode_ = kNoDisplayMode;
    for (;;) {
        if (PeekMessageA(&message_, nullptr, 0, 0, PM_REMOVE)) {
            // The result is 1 whatever the exit code; the code itself stays in the wParam of
            // message_, which Message() gives out.
            if (message_.message == WM_QUIT) return 1;
            TranslateMessage(&message_);
            DispatchMessageA(&message_);
            continue;
        }
        // After a close request no more frames run, and the loop only polls for the messages that
        // finish the close.
        if (IsAppRunning() != 1) continue;
        if (pending_display_mode_ != kNoDisplayMode) {
            // Each request is tried once, also while minimised.
            if (Graphics::ChangeMode(pending_display_mode_) < 0 &&
                Graphics::DisplayFormat() == kDesktop24BitFormat) {
                FatalError(LoadResString(kDisplayModeUnsupportedText), 0);
            }
            // A refused mode leaves the previous one in force: the toggle follows the device.
            ScreenModeFlag = Graphics::IsFullScreen() ? 0 : 1;
            // Clearing the request keeps a refused mode from being tried again on every pass. This
            // pass runs no frame; the next idle one can.
            pending_display_mode_ = kNoDisplayMode;
        } else if (window_.IsRestored()) {
            Frame();
            timer_.WaitFrame();
        } else {
            // A window that is not restored needs no frames, so the thread sleeps until a message
            // arrives.
            WaitMessage();
        }
    }
}

void DirectX8API::OnEnd() {
    timeEndPeriod(1);
    ReleaseInstanceMutex();
}

void DirectX8API::RequestClose() {
    // Clearing the flag first also makes OnMessage ignore further close request messages. The
    // default handling of SC_CLOSE then sends WM_CLOSE, which leads to Close.
    running_ = 0;
    PostMessageA(window_.Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
}

void DirectX8API::ShutdownDevices() {
    ComInitGuard::Release();
    ShutdownDirectInput();
    ShutdownDirectSound();
    Graphics::Destroy();
}

void DirectX8API::Close(HWND owner) {
    // Must be set before the message box opens, because the box runs its own message loop and can
    // deliver another WM_CLOSE.
    closing_ = true;
    running_ = 0;
    ShutdownDevices();
    const FatalErrorRecord& error = GetFatalError();
    if (error.pending == 1) {
        // The game hides the system cursor to draw its own; the box needs it back.
        ShowCursor(1);
        MessageBoxA(owner, FatalErrorBoxText().c_str(), ErrorCaption().c_str(),
                    MB_ICONERROR | MB_OK);
    }
    OnEnd();
    // Posted last, since Run returns as soon as it takes this message from the queue.
    PostQuitMessage(error.pending == 1 ? 1 : 0);
}

LRESULT DirectX8API::OnMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_CLOSE:
            // A second close while the first is still in progress (the box is up) is swallowed,
            // so the path runs once and the window outlives the box.
            if (closing_) return 1;
            Close(hwnd);
            break;
        case WM_ACTIVATEAPP:
            if (wparam != 0) {
                for (size_t i = 0; i < activate_callbacks_.size(); ++i) activate_callbacks_[i]();
            }
            break;
        case kCloseRequestMessage:
            if (running_ == 1) RequestClose();
            break;
        default:
            break;
    }
    return 0;
}

// The Windows call counts up and down, so it is made only on a change of state: hide, hide, show
// lowers the counter once and raises it once. Any value other than 1 hides.
void DirectX8API::ShowCursor(int show) {
    if (show == 1) {
        if (cursor_shown_ == 0) ::ShowCursor(TRUE);
        cursor_shown_ = 1;
    } else {
        if (cursor_shown_ == 1) ::ShowCursor(FALSE);
        cursor_shown_ = 0;
    }
}

int DirectX8API::AcquireInstanceMutex() {
    instance_mutex_ = CreateMutexA(nullptr, TRUE, GetAppMutexName().c_str());
    // CreateMutexA succeeds even when the name exists, so only the last error tells a second
    // instance apart, and nothing may reset it between the two calls.
    return GetLastError() == ERROR_ALREADY_EXISTS ? 0 : 1;
}

void DirectX8API::ReleaseInstanceMutex() {
    if (!instance_mutex_) return;
    ReleaseMutex(instance_mutex_);
    CloseHandle(instance_mutex_);
    instance_mutex_ = nullptr;
}

void DirectX8API::AddActivateCallback(std::function<void()> callback) {
    activate_callbacks_.push_back(std::move(callback));
}

DirectX8API* GetDirectX8API() {
    return framework;
}

AppWindow* GetAppWindow() {
    return framework ? &framework->Window() : nullptr;
}

HWND GetAppHwnd() {
    return framework ? framework->Window().Handle() : nullptr;
}

int IsAppRunning() {
    return framework && framework->Running() ? 1 : 0;
}

void AddWindowListener(MessageListener* listener) {
    if (framework) framework->Window().AddListener(listener);
}

void RequestAppClose() {
    if (framework) framework->RequestClose();
}

void RequestDisplayMode(int mode) {
    // There is one slot, so a later request replaces an earlier one still waiting. The value 255
    // is kNoDisplayMode and so cancels a request.
    if (framework) framework->SetPendingDisplayMode(static_cast<uint8_t>(mode));
}
