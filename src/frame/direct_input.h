// Stand-in until this subsystem is built.
// DirectInput set-up and shut-down, and the global mouse device.
#pragma once

#include <string>

#include "platform/win_types.h"

class MouseDevice;

// 0 when DirectInput cannot be set up; GetInputError then tells why.
int InitDirectInput(HINSTANCE instance, HWND hwnd);
const std::string& GetInputError();
void ShutdownDirectInput();
MouseDevice& GetMouseDevice();
