// The three kinds of DirectInput device over the tracked input state: keyboard, mouse and an
// SDL joystick. They share acquisition: a foreground device is lost when the window loses
// focus after it was acquired, and cannot be acquired while the window has no focus. A key or
// button pressed since the last read reads as down even when it was released again, so a
// click shorter than a frame counts once; held ones read as they are.
#pragma once

#include <cstdint>

#include "platform/dinput8.h"

struct _SDL_Joystick;

namespace platform {

class SdlInputDevice : public IDirectInputDevice8A {
  public:
    ULONG Release() override;
    HRESULT SetDataFormat(const DIDATAFORMAT* format) override;
    HRESULT SetCooperativeLevel(HWND hwnd, DWORD flags) override;
    HRESULT SetProperty(REFGUID property, const DIPROPHEADER* header) override;
    HRESULT Acquire() override;
    HRESULT Unacquire() override;
    HRESULT Poll() override;
    HRESULT GetDeviceState(DWORD size, LPVOID data) override;

  protected:
    explicit SdlInputDevice(const DIDATAFORMAT& format);
    ~SdlInputDevice() override;
    // Whether the test hooks refuse this kind's cooperative level.
    virtual bool CooperativeLevelRefused() const = 0;
    // Fills the state of the device's format; called only while acquired.
    virtual void ReadState(void* data) = 0;
    virtual void OnAcquired() {}

  private:
    const DIDATAFORMAT& format_;
    bool format_set_ = false;
    DWORD cooperative_flags_ = DISCL_NONEXCLUSIVE | DISCL_BACKGROUND;
    bool acquired_ = false;
    uint32_t focus_losses_at_acquire_ = 0;
};

class SdlKeyboardDevice final : public SdlInputDevice {
  public:
    SdlKeyboardDevice() : SdlInputDevice(c_dfDIKeyboard) {}

  private:
    void ReadState(void* data) override;
    void OnAcquired() override;
    bool CooperativeLevelRefused() const override;

    uint32_t presses_read_[256] = {};
};

class SdlMouseDevice final : public SdlInputDevice {
  public:
    SdlMouseDevice() : SdlInputDevice(c_dfDIMouse) {}

  private:
    void ReadState(void* data) override;
    void OnAcquired() override;
    bool CooperativeLevelRefused() const override;

    void TakeMotion();

    LONG last_x_ = 0, last_y_ = 0, last_wheel_ = 0;
    uint32_t presses_read_[4] = {};
};

class SdlJoystickDevice final : public SdlInputDevice {
  public:
    // Opens the SDL joystick of this device index; IsOpen tells whether that worked.
    explicit SdlJoystickDevice(int device_index);
    ~SdlJoystickDevice() override;
    bool IsOpen() const { return joystick_ != nullptr; }

    HRESULT SetProperty(REFGUID property, const DIPROPHEADER* header) override;
    HRESULT Poll() override;

  private:
    void ReadState(void* data) override;
    bool CooperativeLevelRefused() const override;

    _SDL_Joystick* joystick_ = nullptr;
    LONG range_min_[2] = {0, 0};  // X and Y; the other axes keep the default range
    LONG range_max_[2] = {65535, 65535};
};

}  // namespace platform
