// Stand-in until this subsystem is built.
// The input snapshot taken at the start of every frame, and the screen-mode flag.
#pragma once

#include <cstdint>

extern uint32_t KeysHeld;
// 1 windowed, 0 full screen.
extern int32_t ScreenModeFlag;

void UpdateInputState();
