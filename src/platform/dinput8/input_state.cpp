// Input state fed from SDL events.
#include "platform/dinput8/input_state.h"

#include <SDL.h>

#include <cstring>

#include "platform/dinput8/key_map.h"
#include "platform/window/sdl_events.h"

namespace platform {
namespace {

// SDL button numbers to our bits: left, right, middle, first extra.
BYTE ButtonBit(Uint8 button) {
    // The bit number is also the button's index in button_presses and rgbButtons, so the middle
    // button, 0x04, is index 2.
    switch (button) {
        case SDL_BUTTON_LEFT:
            return 0x01;
        case SDL_BUTTON_RIGHT:
            return 0x02;
        case SDL_BUTTON_MIDDLE:
            return 0x04;
        case SDL_BUTTON_X1:
            return 0x08;
        // Further buttons give no bit, so pressing or releasing them changes neither the button
        // mask nor a press count.
        default:
            return 0;
    }
}

}  // namespace

InputState& GetInputState() {
    static InputState state;
    return state;
}

void StartTrackingInput() {
    // The static initialiser runs on the first call only. A second registration would handle each
    // event twice and double the wheel steps and press counts.
    static const int observer = AddSdlEventObserver(HandleInputEvent);
    (void)observer;
}

void HandleInputEvent(const SDL_Event& event) {
    InputState& s = GetInputState();
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Code 0 means an unmapped key and is skipped, so entry 0 of both key tables stays
            // zero.
            if (BYTE dik = DikFromScancode(event.key.keysym.scancode)) {
                s.keys[dik] = event.type == SDL_KEYDOWN ? 0x80 : 0;
                // Auto-repeat sends further key-down events. Counting them would make a held key,
                // once released, read as down for one more read.
                if (event.type == SDL_KEYDOWN && !event.key.repeat) ++s.key_presses[dik];
            }
            break;
        case SDL_MOUSEMOTION:
            s.cursor_x = event.motion.x;
            s.cursor_y = event.motion.y;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.type == SDL_MOUSEBUTTONDOWN) {
                const BYTE bit = ButtonBit(event.button.button);
                s.mouse_buttons |= bit;
                for (int i = 0; i < 4; ++i) {
                    if (bit >> i & 1) ++s.button_presses[i];
                }
            } else {
                s.mouse_buttons &= static_cast<BYTE>(~ButtonBit(event.button.button));
            }
            break;
        case SDL_MOUSEWHEEL:
            // Never reset here; each mouse device subtracts the total it saw last.
            s.wheel += event.wheel.y;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Without focus keys and buttons read as up; their releases may never come.
                s.focused = false;
                // A loss and regain between two reads leaves focused true, so only this count
                // shows a device that it happened.
                ++s.focus_losses;
                std::memset(s.keys, 0, sizeof s.keys);
                s.mouse_buttons = 0;
            } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                s.focused = true;
            }
            break;
        default:
            break;
    }
}

}  // namespace platform
