// Xlib's error and I/O-error handlers. They may run inside any Xlib call, so they only note
// what happened; the event pump acts on it between calls.
#include "platform/window/x11_watch.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>

namespace platform {
namespace {

std::mutex& LossLock() {
    static std::mutex lock;
    return lock;
}

std::vector<unsigned long>& LostWindows() {
    static std::vector<unsigned long> windows;
    return windows;
}

std::atomic<bool> connection_lost{false};
bool error_reported = false;

void NoteLostWindow(unsigned long window) {
    std::lock_guard<std::mutex> guard(LossLock());
    auto& lost = LostWindows();
    if (std::find(lost.begin(), lost.end(), window) == lost.end()) lost.push_back(window);
}

int OnXError(Display*, XErrorEvent* error) {
    // A request on a window that has gone is how a destroyed window usually shows first.
    if (error->error_code == BadWindow || error->error_code == BadDrawable) {
        NoteLostWindow(error->resourceid);
    }
    if (!error_reported) {
        error_reported = true;
        std::fprintf(stderr, "X error %d (request %d.%d) ignored\n", error->error_code,
                     error->request_code, error->minor_code);
    }
    return 0;
}

int OnXIoError(Display*) {
    connection_lost = true;
    return 0;
}

// Returning keeps the process alive; Xlib then treats the display as dead.
void OnXIoErrorExit(Display*, void*) {
    connection_lost = true;
}

}  // namespace

unsigned long X11WindowOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return 0;
    }
    return info.info.x11.window;
}

void StartX11Watch(SDL_Window* any_window) {
    static bool started = false;
    if (started || !any_window) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(any_window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    started = true;
    XSetErrorHandler(OnXError);
    XSetIOErrorHandler(OnXIoError);
    XSetIOErrorExitHandler(info.info.x11.display, OnXIoErrorExit, nullptr);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void NoteX11Event(const SDL_Event& event) {
    if (event.type != SDL_SYSWMEVENT || !event.syswm.msg ||
        event.syswm.msg->subsystem != SDL_SYSWM_X11) {
        return;
    }
    const XEvent& x = event.syswm.msg->msg.x11.event;
    if (x.type == DestroyNotify) NoteLostWindow(x.xdestroywindow.window);
}

X11Losses TakeX11Losses() {
    X11Losses losses;
    losses.connection_lost = connection_lost;
    std::lock_guard<std::mutex> guard(LossLock());
    losses.windows.swap(LostWindows());
    return losses;
}

}  // namespace platform
