// Host seam of the DirectInput layer, for tests and velmora-replay (the game never uses it):
// hooks that make DirectInput fail where the engine must survive it, a count of live
// interfaces to show that failures release what they created, and virtual joysticks.
#pragma once

#include "platform/win_types.h"

namespace platform {

struct DirectInputTestHooks {
    // DirectInput8Create fails.
    bool refuseCreate = false;
    // SetCooperativeLevel fails on the keyboard, the mouse or game controllers.
    bool refuseKeyboardCooperativeLevel = false;
    bool refuseMouseCooperativeLevel = false;
    bool refuseJoystickCooperativeLevel = false;
};

// Replaces the hooks; every later call sees them.
void SetDirectInputTestHooks(const DirectInputTestHooks& hooks);
const DirectInputTestHooks& GetDirectInputTestHooks();

// Forgets every key and button held and the pointer motion, and gives the window focus back:
// a fresh start for the next run in the same process.
void ResetTrackedInput();

// DirectInput objects and devices created and not yet released.
int LiveDirectInputInterfaces();

// Attaches a virtual SDL joystick (2 axes, 4 buttons) that enumeration offers as a game
// controller; answers its SDL device index, or -1. DetachVirtualJoysticks removes them all.
int AttachVirtualJoystick();
void DetachVirtualJoysticks();

}  // namespace platform
