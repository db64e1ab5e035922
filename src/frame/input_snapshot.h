// The input snapshot taken once per frame before any task runs: mouse position and newly
// pressed buttons, eleven keys held and newly pressed; then the pointer dispatch. Every task of
// a frame reads the same input through these accessors. Also the screen-mode toggle.
#pragma once

#include <cstdint>

#include "platform/win_types.h"

// Bits of the key masks.
enum InputKeyBit : int {
    kKeyLeftShift = 0,
    kKeyRightShift = 1,
    kKeyLeftCtrl = 2,
    kKeyRightCtrl = 3,
    kKeySpace = 4,
    kKeyReturn = 5,
    kKeyNumpadEnter = 6,
    kKeyUp = 7,
    kKeyRight = 8,
    kKeyDown = 9,
    kKeyLeft = 10,
    kInputKeyCount = 11,
};
constexpr uint32_t kShiftKeyMask = 0x3;
constexpr uint32_t kCtrlKeyMask = 0xC;

// The DIK code of each key bit.
extern const BYTE InputKeyTable[kInputKeyCount];

// Keys down this frame, and those of them that were not down the frame before.
extern uint32_t KeysHeld;
extern uint32_t KeysPressed;
// 1 windowed, 0 full screen. Flipped by each request; once the loop has tried the change it
// shows the mode in force, so a refused change does not leave the toggle out of step.
extern int32_t ScreenModeFlag;

void UpdateInputState();

void GetMousePos(int32_t& x, int32_t& y);
// Buttons newly down this frame: bit 0 left, 1 right, 2 middle, 3 the fourth button.
BYTE GetMouseClicks();
uint32_t GetKeysHeld();
// 1 when key bit `bit` went down this frame; 0 for any bit outside 0-10.
int IsKeyPressed(int bit);
// Moves the system cursor to the client point; the snapshot shows it from the next frame.
void SetMousePos(int32_t x, int32_t y);
// Flips ScreenModeFlag and asks for display mode 3 (windowed) or 1 (full screen).
void ToggleScreenMode();
