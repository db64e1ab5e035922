// Inside the platform layer: the posted-message queue behind PeekMessageA.
#pragma once

#include <SDL.h>

#include "platform/win_window.h"

namespace platform {

// The orderly close request, as posted for the close button and termination signals.
constexpr UINT kCloseRequestMessage = WM_APP + 1;

// Async-signal-safe: the next pump posts the close request (0x8001) to the main window.
void NoteCloseSignal();
// Drops every posted message and a posted quit.
void ResetMessageQueue();
// The cursor follows the mouse events that the pump processes.
void NoteCursorEvent(const SDL_Event& event);

}  // namespace platform
