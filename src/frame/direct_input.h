// DirectInput set-up and shut-down, the devices polled every frame (keyboard, then mouse) and
// up to two game controllers, which are polled although nothing reads them.
#pragma once

#include <string>

#include "platform/dinput8.h"

class InputDevice;
class KeyboardDevice;
class MouseDevice;

// 0 when the DirectInput object cannot be made (GetInputError then tells why). Creates the
// keyboard device (without it no key reads as down) and the attached controllers.
int InitDirectInput(HINSTANCE instance, HWND hwnd);
// "" when there was no error.
const std::string& GetInputError();
// Releases every device, the controllers and the DirectInput object.
void ShutdownDirectInput();
// Once per frame: the controllers, then every listed device in order.
void PollInput();
// On activation of the application: every controller and device acquired anew.
void ReacquireInput();

// The global devices; the mouse's interface is created by the application's start-up.
KeyboardDevice& GetKeyboardDevice();
MouseDevice& GetMouseDevice();
// 1 while the key is down at the last poll of the keyboard.
int IsKeyDown(int code);

// IDirectInput8A::CreateDevice on the global DirectInput object.
HRESULT CreateInputDevice(REFGUID guid, LPDIRECTINPUTDEVICE8A* device, void* outer);
// Appends a created device to the polled list (devices do so themselves).
void AddInputDevice(InputDevice* device);
// 0 for a slot outside 0-1; otherwise 1, after acquiring the slot's controller if needed.
int AcquireJoystick(int slot);
BOOL CALLBACK EnumJoystickCallback(const DIDEVICEINSTANCEA* instance, LPVOID context);

// Test views of the controller slots.
int GetJoystickCount();
bool IsJoystickAcquired(int slot);
int GetPolledDeviceCount();
