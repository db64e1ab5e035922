// Stand-in until this subsystem is built.
#include "frame/input_device.h"

#include "frame/app_framework.h"
#include "platform/win_window.h"

int MouseDevice::Create(HWND) {
    return 1;
}

void MouseDevice::SetPosition(int32_t x, int32_t y) {
    POINT point{x, y};
    ClientToScreen(GetAppHwnd(), &point);
    SetCursorPos(point.x, point.y);
}
