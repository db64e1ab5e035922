// Keyboard and mouse devices.
#include "frame/input_device.h"

#include <cstring>

#include "frame/app_framework.h"
#include "frame/direct_input.h"
#include "platform/win_window.h"

void InputDevice::Release() {
    if (!device_) return;
    device_->Unacquire();
    device_->Release();
    device_ = nullptr;
    acquired_ = 0;
}

int InputDevice::Acquire() {
    if (acquired_ || !device_) return 1;
    // Acquiring a device that is acquired already answers a success code other than DI_OK;
    // it is acquired all the same.
    acquired_ = SUCCEEDED(device_->Acquire()) ? 1 : 0;
    return 1;
}

void InputDevice::Reacquire() {
    acquired_ = 0;
    Acquire();
}

int InputDevice::CreateDevice(HWND hwnd, REFGUID guid, const DIDATAFORMAT& format) {
    if (device_) return 1;
    IDirectInputDevice8A* device = nullptr;
    if (FAILED(CreateInputDevice(guid, &device, nullptr)) || !device) return 0;
    if (FAILED(device->SetDataFormat(&format)) ||
        FAILED(device->SetCooperativeLevel(hwnd, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND))) {
        device->Release();
        return 0;
    }
    device_ = device;
    acquired_ = 0;
    AddInputDevice(this);
    Acquire();
    return 1;
}

int KeyboardDevice::Create(HWND hwnd) {
    return CreateDevice(hwnd, GUID_SysKeyboard, c_dfDIKeyboard);
}

void KeyboardDevice::Poll() {
    if (acquired_) {
        if (SUCCEEDED(device_->GetDeviceState(sizeof keys_, keys_))) return;
        // Lost or failed: keys kept from an earlier read would stay held for ever.
        acquired_ = 0;
    }
    Acquire();
    std::memset(keys_, 0, sizeof keys_);
}

int MouseDevice::Create(HWND hwnd) {
    return CreateDevice(hwnd, GUID_SysMouse, c_dfDIMouse);
}

void MouseDevice::Poll() {
    DIMOUSESTATE state{};
    if (acquired_ && FAILED(device_->GetDeviceState(sizeof state, &state))) {
        state = DIMOUSESTATE{};
        acquired_ = 0;
    }
    if (!acquired_) Acquire();

    // In full screen the client area starts at the screen origin, so the conversion is the
    // identity there and applies in both modes.
    POINT point;
    if (GetCursorPos(&point) && ScreenToClient(GetAppHwnd(), &point)) {
        x_ = point.x;
        y_ = point.y;
        if (x_ < clamp_.left) x_ = clamp_.left;
        if (y_ < clamp_.top) y_ = clamp_.top;
        if (x_ >= clamp_.right) x_ = clamp_.right - 1;
        if (y_ >= clamp_.bottom) y_ = clamp_.bottom - 1;
    }

    BYTE now = 0;
    for (int i = 0; i < 4; ++i) {
        if (state.rgbButtons[i] & 0x80) now |= static_cast<BYTE>(1 << i);
    }
    pressed_ = static_cast<BYTE>(now & ~buttons_);
    buttons_ = now;
}

void MouseDevice::SetPosition(int32_t x, int32_t y) {
    POINT point = {x, y};
    ClientToScreen(GetAppHwnd(), &point);
    SetCursorPos(point.x, point.y);
}
