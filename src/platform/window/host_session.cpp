// The frame side of the host seam: the frame counter, frame hooks, input scheduled for a
// frame, and the frame limit that closes the game through its orderly close request.
#include <map>
#include <utility>
#include <vector>

#include "platform/host_seam.h"
#include "platform/win_window.h"
#include "platform/window/main_window.h"
#include "platform/window/message_queue.h"
#include "platform/window/sdl_events.h"

namespace {

// Counts FrameBoundary calls since the start or the last ResetSession, so the first boundary is
// frame 1.
std::uint64_t frame_count = 0;
// 0 means no limit.
std::uint64_t frame_limit = 0;
std::vector<std::pair<int, platform::host::FrameHook>> hooks;
// Not set back by ResetSession, so an id from before a reset can't remove a hook added after it.
int next_hook = 1;
struct ScheduledEvent {
    SDL_Event event;
    // A motion given in client coordinates, placed through the fit in force when delivered.
    bool client_point;
};
// Keyed by frame number. Entries with equal keys keep their insertion order, so a key press and
// release injected for the same frame arrive in that order.
std::multimap<std::uint64_t, ScheduledEvent> scheduled;

Uint32 MainWindowId() {
    SDL_Window* window = platform::GetMainSdlWindow();
    return window ? SDL_GetWindowID(window) : 0;
}

}  // namespace

namespace platform {

// Motion coordinates given here are passed on unchanged, without the fit that InjectMouseMove asks
// for. The window id is overwritten on delivery.
void InjectSdlEventAtFrame(std::uint64_t frame, const SDL_Event& event) {
    scheduled.emplace(frame, ScheduledEvent{event, false});
}

}  // namespace platform

namespace platform::host {

std::uint64_t FrameCount() {
    return frame_count;
}

void SetFrameLimit(std::uint64_t frames) {
    frame_limit = frames;
}

int AddFrameHook(FrameHook hook) {
    hooks.emplace_back(next_hook, std::move(hook));
    return next_hook++;
}

void RemoveFrameHook(int id) {
    std::erase_if(hooks, [id](const auto& entry) { return entry.first == id; });
}

// Takes SDL's scancode names; an unknown name schedules nothing and gives false.
bool InjectKey(std::uint64_t frame, const std::string& key_name, bool down) {
    SDL_Scancode code = SDL_GetScancodeFromName(key_name.c_str());
    if (code == SDL_SCANCODE_UNKNOWN) return false;
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = code;
    event.key.keysym.sym = SDL_GetKeyFromScancode(code);
    InjectSdlEventAtFrame(frame, event);
    return true;
}

void InjectMouseMove(std::uint64_t frame, int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    scheduled.emplace(frame, ScheduledEvent{event, true});
}

void InjectMouseButton(std::uint64_t frame, int button, bool down) {
    // Indexed by the caller's button number: 0 left, 1 right, 2 middle, 3 first extra button. SDL
    // numbers middle before right, so the number can't be passed straight through.
    static const Uint8 kSdlButtons[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE,
                                        SDL_BUTTON_X1};
    if (button < 0 || button > 3) return;
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = kSdlButtons[button];
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    InjectSdlEventAtFrame(frame, event);
}

void InjectWindowEvent(std::uint64_t frame, WindowEvent kind) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    switch (kind) {
        case WindowEvent::kCloseButton:
            event.window.event = SDL_WINDOWEVENT_CLOSE;
            break;
        case WindowEvent::kMinimize:
            event.window.event = SDL_WINDOWEVENT_MINIMIZED;
            break;
        case WindowEvent::kRestore:
            event.window.event = SDL_WINDOWEVENT_RESTORED;
            break;
        case WindowEvent::kFocusGained:
            event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
            break;
        case WindowEvent::kFocusLost:
            event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
            break;
    }
    InjectSdlEventAtFrame(frame, event);
}

void ResetSession() {
    frame_count = 0;
    frame_limit = 0;
    hooks.clear();
    scheduled.clear();
    platform::ResetMessageQueue();
}

// The count rises before the lookup, so an event scheduled for frame 0, or for a frame already
// reached, is not delivered.
void FrameBoundary() {
    ++frame_count;
    auto [first, last] = scheduled.equal_range(frame_count);
    if (first != last && platform::IsSdlVideoReady()) {
        Uint32 window_id = MainWindowId();
        for (auto it = first; it != last; ++it) {
            SDL_Event event = it->second.event;
            // Every event kind we inject keeps its window id at the same place.
            event.window.windowID = window_id;
            if (it->second.client_point) {
                const POINT at =
                    platform::WindowFromClientPoint(POINT{event.motion.x, event.motion.y});
                event.motion.x = at.x;
                event.motion.y = at.y;
            }
            SDL_PushEvent(&event);
        }
        // Pumped here so that the injected events are handled before the hooks of the same frame
        // run.
        platform::PumpSdlEvents();
    }
    // Also drops this frame's events when SDL video was not ready; they are not carried over to a
    // later frame.
    scheduled.erase(first, last);
    // Iterates over a copy because a hook may add or remove hooks. One added now first runs at the
    // next boundary; one removed now still runs in this pass.
    auto current = hooks;
    for (auto& [id, hook] : current) hook(frame_count);
    // Tested for equality so the close request is posted once: with a limit of 3, the third call
    // posts it after that frame's hooks. A limit set at or below the current count does not
    // trigger.
    if (frame_limit != 0 && frame_count == frame_limit) {
        HWND window = platform::GetMainWindowHandle();
        if (window) PostMessageA(window, platform::kCloseRequestMessage, 0, 0);
    }
}

}  // namespace platform::host
