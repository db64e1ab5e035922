// The keyboard, mouse and focus state that the DirectInput devices sample, kept from the SDL
// events the platform layer processes (real or injected alike).
#pragma once

#include <cstdint>

#include "platform/win_types.h"

union SDL_Event;

namespace platform {

struct InputState {
    BYTE keys[256] = {};     // by DIK code, 0x80 while down
    BYTE mouse_buttons = 0;  // bit 0 left, 1 right, 2 middle, 3 first extra
    // Presses counted as they come, so that a reader sees a press released before its read.
    uint32_t key_presses[256] = {};
    uint32_t button_presses[4] = {};
    LONG cursor_x = 0;  // last pointer position seen in events, for the relative motion
    LONG cursor_y = 0;
    LONG wheel = 0;             // accumulated wheel steps
    bool focused = true;        // a window without focus events (dummy driver) counts as focused
    uint32_t focus_losses = 0;  // counts focus losses, so a device sees one between two reads
};

InputState& GetInputState();

// Updates the state from one event; every other event is ignored.
void HandleInputEvent(const SDL_Event& event);

// Starts keeping the state from the platform's event pump (once; later calls do nothing).
void StartTrackingInput();

}  // namespace platform
