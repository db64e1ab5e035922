// Inside the platform layer: the SDL event pump that PeekMessageA and WaitMessage run. Other
// families see every event it processes (the input state is kept from them, so injected
// events count like real ones) and may inject their own events at a frame.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>

namespace platform {

// SDL video and events, initialised once (signal handlers of our own: SIGTERM and SIGINT
// become the close request). False when no video driver works.
bool EnsureSdlVideo();
bool IsSdlVideoReady();

using SdlEventObserver = std::function<void(const SDL_Event&)>;
// Observers are called on the main thread, in the order added, before the event becomes a
// window message.
int AddSdlEventObserver(SdlEventObserver observer);
void RemoveSdlEventObserver(int id);

// Runs every waiting SDL event through the observers and into the message queue.
void PumpSdlEvents();

// Pushed into SDL's queue at the boundary of the given frame (and pumped at once).
void InjectSdlEventAtFrame(std::uint64_t frame, const SDL_Event& event);

}  // namespace platform
