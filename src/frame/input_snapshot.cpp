// The per-frame input snapshot.
#include "frame/input_snapshot.h"

#include "frame/app_framework.h"
#include "frame/direct_input.h"
#include "frame/input_device.h"
#include "frame/pointer_listener.h"
#include "platform/dinput8.h"

// Entry i feeds bit i of the masks, so the order must match InputKeyBit: DIK_UP at index 7 becomes
// kKeyUp.
const BYTE InputKeyTable[kInputKeyCount] = {
    DIK_LSHIFT,      DIK_RSHIFT, DIK_LCONTROL, DIK_RCONTROL, DIK_SPACE, DIK_RETURN,
    DIK_NUMPADENTER, DIK_UP,     DIK_RIGHT,    DIK_DOWN,     DIK_LEFT,
};

uint32_t KeysHeld = 0;
uint32_t KeysPressed = 0;
int32_t ScreenModeFlag = 0;

namespace {

int32_t g_mouse_x = 0;
int32_t g_mouse_y = 0;
BYTE g_mouse_clicks = 0;

}  // namespace

void UpdateInputState() {
    PollInput();
    const MouseDevice& mouse = GetMouseDevice();
    mouse.GetPosition(g_mouse_x, g_mouse_y);
    g_mouse_clicks = mouse.GetPressed();

    uint32_t mask = 0;
    for (int i = 0; i < kInputKeyCount; ++i) {
        if (IsKeyDown(InputKeyTable[i])) mask |= 1u << i;
    }
    // Must run before KeysHeld is overwritten. With 0x10 held before and 0x30 down now, only 0x20
    // counts as newly pressed.
    KeysPressed = mask & ~KeysHeld;
    KeysHeld = mask;

    // Last, so a listener that reads the accessors from OnPointer sees this frame's input.
    DispatchPointer(g_mouse_x, g_mouse_y);
}

void GetMousePos(int32_t& x, int32_t& y) {
    x = g_mouse_x;
    y = g_mouse_y;
}

BYTE GetMouseClicks() {
    return g_mouse_clicks;
}

uint32_t GetKeysHeld() {
    return KeysHeld;
}

int IsKeyPressed(int bit) {
    // Also keeps the shift below within the width of the mask.
    if (bit < 0 || bit >= kInputKeyCount) return 0;
    return (KeysPressed >> bit) & 1;
}

void SetMousePos(int32_t x, int32_t y) {
    GetMouseDevice().SetPosition(x, y);
}

void ToggleScreenMode() {
    ScreenModeFlag = 1 - ScreenModeFlag;
    // Flag 1 requests mode 3, flag 0 mode 1.
    RequestDisplayMode(2 * ScreenModeFlag + 1);
}
