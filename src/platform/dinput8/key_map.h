// The key-code map of the keyboard device: SDL scancodes to DIK_* codes.
#pragma once

#include "platform/win_types.h"

namespace platform {

// 0 for a scancode that has no key code.
BYTE DikFromScancode(int scancode);

}  // namespace platform
