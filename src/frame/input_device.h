// Stand-in until this subsystem is built.
// The mouse device.
#pragma once

#include <cstdint>

#include "platform/win_types.h"

class MouseDevice {
  public:
    // 1 when the device is up.
    int Create(HWND hwnd);
    // Places the system cursor at a client point of the main window.
    void SetPosition(int32_t x, int32_t y);
};
