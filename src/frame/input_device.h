// The keyboard and mouse as DirectInput devices, read once per frame. A device that is lost or
// not acquired tries to acquire again at every poll and reads as all keys and buttons up.
#pragma once

#include <cstdint>

#include "platform/dinput8.h"

class InputDevice {
  public:
    InputDevice() = default;
    // Leaves the interface alone: ShutdownDirectInput releases it.
    virtual ~InputDevice() = default;

    InputDevice(const InputDevice&) = delete;
    InputDevice& operator=(const InputDevice&) = delete;

    // Unacquire and release the interface, when there is one.
    virtual void Release();
    // Creates the interface, lists the device for polling and acquires it; 0 on failure.
    virtual int Create(HWND hwnd) = 0;
    virtual void Poll() = 0;

    // Tries to acquire unless acquired already; always 1.
    int Acquire();
    // Forgets the acquisition and acquires again (on activation of the application).
    void Reacquire();

    bool IsAcquired() const { return acquired_ != 0; }
    IDirectInputDevice8A* Interface() const { return device_; }

  protected:
    // Create with the given device and data format, non-exclusive and foreground.
    int CreateDevice(HWND hwnd, REFGUID guid, const DIDATAFORMAT& format);

    IDirectInputDevice8A* device_ = nullptr;
    int32_t acquired_ = 0;
};

class KeyboardDevice final : public InputDevice {
  public:
    int Create(HWND hwnd) override;
    void Poll() override;

    // 1 while the key of (code AND 0xFF) is down at the last poll.
    int IsDown(int code) const { return (keys_[code & 0xFF] & 0x80) ? 1 : 0; }

  private:
    BYTE keys_[256] = {};
};

class MouseDevice final : public InputDevice {
  public:
    int Create(HWND hwnd) override;
    // Position from the system cursor (also while not acquired), clamped to the clamp
    // rectangle; buttons from the device, with the ones newly down in pressed.
    void Poll() override;

    // Moves the system cursor to this client point; the position changes at the next poll.
    void SetPosition(int32_t x, int32_t y);
    void GetPosition(int32_t& x, int32_t& y) const {
        x = x_;
        y = y_;
    }
    BYTE GetPressed() const { return pressed_; }
    BYTE GetButtons() const { return buttons_; }

  private:
    int32_t x_ = 0, y_ = 0;
    BYTE buttons_ = 0;
    BYTE pressed_ = 0;
    // Right and bottom exclusive.
    RECT clamp_ = {0, 0, 640, 480};
};
