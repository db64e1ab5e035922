// Test hooks of the DirectInput layer.
#include <SDL.h>

#include <vector>

#include "platform/dinput8/input_state.h"
#include "platform/dinput8/interface_count.h"
#include "platform/dinput8_hooks.h"

namespace platform {
namespace {

DirectInputTestHooks g_hooks;
int g_live_interfaces = 0;
std::vector<SDL_JoystickID> g_virtual_joysticks;

}  // namespace

void SetDirectInputTestHooks(const DirectInputTestHooks& hooks) {
    g_hooks = hooks;
}
const DirectInputTestHooks& GetDirectInputTestHooks() {
    return g_hooks;
}

void ResetTrackedInput() {
    // The loss count goes on, so devices acquired before still see losses they missed.
    InputState& s = GetInputState();
    const uint32_t losses = s.focus_losses;
    // Replacing the whole state clears everything in one step, which is why the loss count has to
    // be saved before it and put back after it.
    s = InputState{};
    s.focus_losses = losses;
}

void CountInterfaceCreated() {
    ++g_live_interfaces;
}
void CountInterfaceReleased() {
    --g_live_interfaces;
}
int LiveDirectInputInterfaces() {
    return g_live_interfaces;
}

// Each success keeps one reference on SDL's joystick subsystem, which SDL counts, and
// DetachVirtualJoysticks gives it back. A failed attach returns its reference at once.
int AttachVirtualJoystick() {
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return -1;
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 0);
    if (index < 0) {
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        return -1;
    }
    // The instance ID is kept because a device index can shift when another joystick goes away.
    g_virtual_joysticks.push_back(SDL_JoystickGetDeviceInstanceID(index));
    return index;
}

void DetachVirtualJoysticks() {
    for (SDL_JoystickID id : g_virtual_joysticks) {
        // The index is looked up afresh for each ID, since the detach before it may have
        // renumbered the rest.
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == id) {
                SDL_JoystickDetachVirtual(i);
                break;
            }
        }
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    g_virtual_joysticks.clear();
}

}  // namespace platform
