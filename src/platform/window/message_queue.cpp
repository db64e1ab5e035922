// The posted-message queue and the SDL event pump. SDL events are drained first, through the
// observers, then turned into the window messages the engine expects.
#include "platform/window/message_queue.h"

#include <csignal>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/host_seam.h"
#include "platform/win_time.h"
#include "platform/window/main_window.h"
#include "platform/window/sdl_events.h"
#include "platform/window/window_table.h"
#include "platform/window/x11_watch.h"

namespace platform {

namespace {

// Guards the queue and the quit state. It is not recursive, so nothing that posts may run while it
// is held. Where both locks are needed, this one is taken before the window table's, as in
// PeekMessageA.
std::mutex& QueueLock() {
    static std::mutex lock;
    return lock;
}

std::deque<MSG>& Queue() {
    static std::deque<MSG> queue;
    return queue;
}

// Kept outside the queue so that PeekMessageA can report a quit after the messages that are still
// waiting.
bool quit_posted = false;
int quit_code = 0;
// Written from a signal handler, hence the one plain type that a handler may portably set.
volatile std::sig_atomic_t close_signalled = 0;

std::vector<std::pair<int, SdlEventObserver>>& Observers() {
    static std::vector<std::pair<int, SdlEventObserver>> observers;
    return observers;
}
int next_observer = 1;

bool HasPosted() {
    std::lock_guard<std::mutex> guard(QueueLock());
    return quit_posted || !Queue().empty();
}

void PostToWindow(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // PostMessageA accepts a null window and would queue the message for nobody, so events of
    // unknown SDL windows stop here.
    if (window) PostMessageA(window, message, wparam, lparam);
}

// WM_SIZE carries only the state in wparam. Its lparam is zero, so a window procedure cannot read
// a size from it.
void TranslateWindowEvent(const SDL_WindowEvent& event) {
    HWND window = WindowForSdlId(event.windowID);
    switch (event.event) {
        case SDL_WINDOWEVENT_CLOSE:
            PostToWindow(window, kCloseRequestMessage, 0, 0);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            PostToWindow(window, WM_SIZE, SIZE_MINIMIZED, 0);
            break;
        case SDL_WINDOWEVENT_RESTORED:
            PostToWindow(window, WM_SIZE, SIZE_RESTORED, 0);
            break;
        case SDL_WINDOWEVENT_MAXIMIZED:
            PostToWindow(window, WM_SIZE, SIZE_MAXIMIZED, 0);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            PostToWindow(window, WM_ACTIVATEAPP, 1, 0);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            PostToWindow(window, WM_ACTIVATEAPP, 0, 0);
            break;
        default:
            break;
    }
}

void Translate(const SDL_Event& event) {
    NoteCursorEvent(event);
    NoteX11Event(event);
    if (event.type == SDL_WINDOWEVENT) {
        TranslateWindowEvent(event.window);
    } else if (event.type == SDL_QUIT) {
        PostToWindow(GetMainWindowHandle(), kCloseRequestMessage, 0, 0);
    }
}

// A null window matches every message, and a range of 0 to 0 means no range at all.
bool InFilter(const MSG& message, HWND window, UINT first, UINT last) {
    if (window && message.hwnd != window) return false;
    if (first == 0 && last == 0) return true;
    return message.message >= first && message.message <= last;
}

}  // namespace

void NoteCloseSignal() {
    close_signalled = 1;
}

void ResetMessageQueue() {
    std::lock_guard<std::mutex> guard(QueueLock());
    Queue().clear();
    quit_posted = false;
    quit_code = 0;
    close_signalled = 0;
}

int AddSdlEventObserver(SdlEventObserver observer) {
    // Ids count up from 1 and are not reused, so a stale id removes nothing.
    Observers().emplace_back(next_observer, std::move(observer));
    return next_observer++;
}

void RemoveSdlEventObserver(int id) {
    std::erase_if(Observers(), [id](const auto& entry) { return entry.first == id; });
}

void PumpSdlEvents() {
    if (close_signalled) {
        // Cleared before posting: a signal that arrives in between sets it again and is served by
        // the next pump.
        close_signalled = 0;
        PostToWindow(GetMainWindowHandle(), kCloseRequestMessage, 0, 0);
    }
    if (!IsSdlVideoReady()) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // A copy: an observer may add or remove observers.
        auto observers = Observers();
        for (auto& [id, observer] : observers) observer(event);
        Translate(event);
    }
    // Comes last but still inside the pump, so a close request posted here is found by the
    // PeekMessageA that is running.
    NoteLostWindows();
}

}  // namespace platform

BOOL PeekMessageA(MSG* message, HWND window, UINT first, UINT last, UINT remove) {
    if (!message) return FALSE;
    // Pumping posts messages, which takes the queue lock, so it has to finish before the lock is
    // taken below.
    platform::PumpSdlEvents();
    std::lock_guard<std::mutex> guard(platform::QueueLock());
    auto& queue = platform::Queue();
    for (auto it = queue.begin(); it != queue.end();) {
        // Messages of destroyed windows are dropped on the way, even those that the filter would
        // pass over.
        if (it->hwnd && !platform::IsWindowAlive(it->hwnd)) {
            it = queue.erase(it);
            continue;
        }
        if (platform::InFilter(*it, window, first, last)) {
            *message = *it;
            if (remove & PM_REMOVE) queue.erase(it);
            return TRUE;
        }
        ++it;
    }
    // Reached only when no queued message matches. The flag stays set whatever PM_REMOVE says, so
    // later calls report the quit again until ResetMessageQueue. The window filter does not hide
    // it, but a range without WM_QUIT does.
    if (platform::quit_posted &&
        ((first == 0 && last == 0) || (first <= WM_QUIT && WM_QUIT <= last))) {
        *message = MSG{nullptr, WM_QUIT,       static_cast<WPARAM>(platform::quit_code),
                       0,       timeGetTime(), POINT{}};
        return TRUE;
    }
    return FALSE;
}

BOOL TranslateMessage(const MSG*) {
    return FALSE;
}

LRESULT DispatchMessageA(const MSG* message) {
    // A message without a window, such as WM_QUIT, has no procedure to go to.
    if (!message || !message->hwnd) return 0;
    return SendMessageA(message->hwnd, message->message, message->wParam, message->lParam);
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (window && !platform::IsWindowAlive(window)) return FALSE;
    POINT cursor{};
    GetCursorPos(&cursor);
    std::lock_guard<std::mutex> guard(platform::QueueLock());
    platform::Queue().push_back(MSG{window, message, wparam, lparam, timeGetTime(), cursor});
    return TRUE;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    platform::WindowRecord* record = platform::FindWindowRecord(window);
    if (!record) return 0;
    // Runs on the caller's thread with no lock held, so the procedure may itself post, send or
    // destroy the window.
    return record->procedure(window, message, wparam, lparam);
}

void PostQuitMessage(int exit_code) {
    std::lock_guard<std::mutex> guard(platform::QueueLock());
    platform::quit_posted = true;
    platform::quit_code = exit_code;
}

BOOL WaitMessage() {
    for (;;) {
        platform::PumpSdlEvents();
        if (platform::HasPosted()) return TRUE;
        if (platform::host::IsVirtualClock()) {
            // Nothing can arrive on its own in a scripted run: let the script's next frame in.
            Sleep(16);
            platform::host::FrameBoundary();
            continue;
        }
        if (platform::IsSdlVideoReady()) {
            // With a null pointer SDL leaves the event queued for the next pump. The 10 ms limit
            // lets a close signal or a message posted meanwhile be noticed.
            SDL_WaitEventTimeout(nullptr, 10);
        } else {
            Sleep(10);
        }
    }
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_SYSCOMMAND:
            // The low four bits are masked off because Windows uses them itself: 0xF063 still
            // counts as SC_CLOSE (0xF060).
            if ((wparam & 0xFFF0) == SC_CLOSE) SendMessageA(window, WM_CLOSE, 0, 0);
            return 0;
        case WM_CLOSE:
            // A procedure that wants to refuse closing must keep WM_CLOSE from getting here.
            DestroyWindow(window);
            return 0;
        default:
            return 0;
    }
}
