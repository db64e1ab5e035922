// Keyboard, mouse and joystick devices sampling the tracked input state.
#include "platform/dinput8/sdl_input_device.h"

#include <SDL.h>

#include <cstring>

#include "platform/dinput8/input_state.h"
#include "platform/dinput8/interface_count.h"
#include "platform/dinput8_hooks.h"

namespace platform {

// Implements the acquire and read cycle that the keyboard, mouse and joystick devices share.
// SetDataFormat must come before Acquire, and Acquire before GetDeviceState, which checks for lost
// focus and lets the subclass fill the buffer in ReadState. Keyboard and mouse devices never
// change the shared input state: each remembers the counts or positions of its last read and
// reports what differs, so one device's read takes nothing from another. The joystick asks SDL for
// its values directly.
SdlInputDevice::SdlInputDevice(const DIDATAFORMAT& format) : format_(format) {
    CountInterfaceCreated();
}

SdlInputDevice::~SdlInputDevice() {
    CountInterfaceReleased();
}

ULONG SdlInputDevice::Release() {
    delete this;
    return 0;
}

HRESULT SdlInputDevice::SetDataFormat(const DIDATAFORMAT* format) {
    // Compares addresses, not contents: a copy of the right format is refused.
    if (format != &format_) return DIERR_INVALIDPARAM;
    if (acquired_) return DIERR_OTHERAPPHASPRIO;
    format_set_ = true;
    return DI_OK;
}

HRESULT SdlInputDevice::SetCooperativeLevel(HWND, DWORD flags) {
    if (CooperativeLevelRefused()) return DIERR_INVALIDPARAM;
    const DWORD sharing = flags & (DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE);
    const DWORD ground = flags & (DISCL_FOREGROUND | DISCL_BACKGROUND);
    // Exactly one flag of each pair must be set: 0x05 (exclusive, foreground) passes, while 0x03
    // has both sharing flags and is refused. The old level stays in force after a refusal.
    if (sharing != DISCL_EXCLUSIVE && sharing != DISCL_NONEXCLUSIVE) return DIERR_INVALIDPARAM;
    if (ground != DISCL_FOREGROUND && ground != DISCL_BACKGROUND) return DIERR_INVALIDPARAM;
    cooperative_flags_ = flags;
    return DI_OK;
}

HRESULT SdlInputDevice::SetProperty(REFGUID, const DIPROPHEADER* header) {
    return header ? DIERR_INVALIDPARAM : E_POINTER;
}

HRESULT SdlInputDevice::Acquire() {
    if (!format_set_) return DIERR_INVALIDPARAM;
    const InputState& s = GetInputState();
    const bool foreground = (cooperative_flags_ & DISCL_FOREGROUND) != 0;
    // A foreground device that lost focus since its last Acquire still has acquired_ set until it
    // is read, so it must go on and be acquired afresh instead of returning here.
    if (acquired_ && !(foreground && s.focus_losses != focus_losses_at_acquire_)) {
        return DI_NOEFFECT;
    }
    if (foreground && !s.focused) {
        acquired_ = false;
        return DIERR_OTHERAPPHASPRIO;
    }
    acquired_ = true;
    // Without the new count the next GetDeviceState would report the same loss again.
    focus_losses_at_acquire_ = s.focus_losses;
    OnAcquired();
    return DI_OK;
}

HRESULT SdlInputDevice::Unacquire() {
    if (!acquired_) return DI_NOEFFECT;
    acquired_ = false;
    return DI_OK;
}

HRESULT SdlInputDevice::Poll() {
    return acquired_ ? DI_NOEFFECT : DIERR_NOTACQUIRED;
}

HRESULT SdlInputDevice::GetDeviceState(DWORD size, LPVOID data) {
    if (!acquired_) return DIERR_NOTACQUIRED;
    // Comparing counts also catches a focus loss that has already ended. Clearing acquired_ makes
    // DIERR_INPUTLOST appear once, with DIERR_NOTACQUIRED after it until Acquire succeeds.
    if ((cooperative_flags_ & DISCL_FOREGROUND) &&
        GetInputState().focus_losses != focus_losses_at_acquire_) {
        acquired_ = false;
        return DIERR_INPUTLOST;
    }
    if (!data) return E_POINTER;
    if (size != format_.dwSize) return DIERR_INVALIDPARAM;
    ReadState(data);
    return DI_OK;
}

bool SdlKeyboardDevice::CooperativeLevelRefused() const {
    return GetDirectInputTestHooks().refuseKeyboardCooperativeLevel;
}

bool SdlMouseDevice::CooperativeLevelRefused() const {
    return GetDirectInputTestHooks().refuseMouseCooperativeLevel;
}

bool SdlJoystickDevice::CooperativeLevelRefused() const {
    return GetDirectInputTestHooks().refuseJoystickCooperativeLevel;
}

// Presses made while the device was not acquired are not kept for it.
void SdlKeyboardDevice::OnAcquired() {
    std::memcpy(presses_read_, GetInputState().key_presses, sizeof presses_read_);
}

void SdlKeyboardDevice::ReadState(void* data) {
    const InputState& s = GetInputState();
    auto* keys = static_cast<BYTE*>(data);
    for (int i = 0; i < 256; ++i) {
        // A key tapped between two reads has keys[i] back at 0, but its count went from, say, 4 to
        // 5, so it reads 0x80 once; the next read finds equal counts and gives 0. Testing for
        // inequality keeps working when the counter wraps.
        keys[i] = s.key_presses[i] != presses_read_[i] ? 0x80 : s.keys[i];
        presses_read_[i] = s.key_presses[i];
    }
}

void SdlMouseDevice::TakeMotion() {
    const InputState& s = GetInputState();
    last_x_ = s.cursor_x;
    last_y_ = s.cursor_y;
    last_wheel_ = s.wheel;
}

void SdlMouseDevice::OnAcquired() {
    // Takes the current position as the start, so movement made before acquiring does not arrive
    // as one jump.
    TakeMotion();
    std::memcpy(presses_read_, GetInputState().button_presses, sizeof presses_read_);
}

void SdlMouseDevice::ReadState(void* data) {
    const InputState& s = GetInputState();
    DIMOUSESTATE state{};
    // Net movement between reads: from 100 to 130 and back to 120 gives 20.
    state.lX = s.cursor_x - last_x_;
    state.lY = s.cursor_y - last_y_;
    state.lZ = s.wheel - last_wheel_;
    for (int i = 0; i < 4; ++i) {
        const bool pressed = s.button_presses[i] != presses_read_[i];
        state.rgbButtons[i] = pressed || ((s.mouse_buttons >> i) & 1) ? 0x80 : 0;
        presses_read_[i] = s.button_presses[i];
    }
    // Must follow the subtractions above, which would otherwise all give zero.
    TakeMotion();
    std::memcpy(data, &state, sizeof state);
}

SdlJoystickDevice::SdlJoystickDevice(int device_index)
    : SdlInputDevice(c_dfDIJoystick), joystick_(SDL_JoystickOpen(device_index)) {}

SdlJoystickDevice::~SdlJoystickDevice() {
    if (joystick_) SDL_JoystickClose(joystick_);
}

HRESULT SdlJoystickDevice::SetProperty(REFGUID property, const DIPROPHEADER* header) {
    if (!header) return E_POINTER;
    // Both sizes are checked before the cast below, which reads lMin and lMax beyond the header.
    if (std::memcmp(&property, &DIPROP_RANGE, sizeof(GUID)) != 0 ||
        header->dwSize != sizeof(DIPROPRANGE) || header->dwHeaderSize != sizeof(DIPROPHEADER)) {
        return DIERR_INVALIDPARAM;
    }
    const auto* range = reinterpret_cast<const DIPROPRANGE*>(header);
    if (range->lMin >= range->lMax) return DIERR_INVALIDPARAM;
    // Object offsets 0 and 4 are the X and Y axes of DIJOYSTATE.
    if (header->dwHow != DIPH_BYOFFSET || (header->dwObj != 0 && header->dwObj != 4)) {
        return DIERR_INVALIDPARAM;
    }
    // Offset 0 gives index 0 for X, offset 4 gives index 1 for Y.
    const int axis = header->dwObj / 4;
    range_min_[axis] = range->lMin;
    range_max_[axis] = range->lMax;
    return DI_OK;
}

HRESULT SdlJoystickDevice::Poll() {
    const HRESULT r = SdlInputDevice::Poll();
    // Refreshes SDL's joystick values, and only for an acquired device, for which the base class
    // returns DI_NOEFFECT.
    if (r == DI_NOEFFECT) SDL_JoystickUpdate();
    return r;
}

void SdlJoystickDevice::ReadState(void* data) {
    DIJOYSTATE state{};
    const auto scale = [](Sint16 v, LONG lo, LONG hi) {
        // Shifts the SDL value to 0..65535 and stretches that over lo..hi. With -1000..1000,
        // -32768 gives -1000, 0 gives 0 and 32767 gives 1000.
        return static_cast<LONG>(lo + (static_cast<int64_t>(v) + 32768) * (hi - lo) / 65535);
    };
    LONG* axes[] = {&state.lX, &state.lY, &state.lZ, &state.lRx, &state.lRy, &state.lRz};
    const int axis_count = joystick_ ? SDL_JoystickNumAxes(joystick_) : 0;
    for (int i = 0; i < 6; ++i) {
        // An axis the stick lacks counts as 0 and so reads as the middle of its range, 32768 for
        // 0..65535.
        const Sint16 v = i < axis_count ? SDL_JoystickGetAxis(joystick_, i) : 0;
        const LONG lo = i < 2 ? range_min_[i] : 0;
        const LONG hi = i < 2 ? range_max_[i] : 65535;
        *axes[i] = scale(v, lo, hi);
    }
    // Zero would mean a hat pushed up, so the centred value has to be written explicitly.
    for (DWORD& pov : state.rgdwPOV) pov = 0xFFFFFFFFu;
    const int buttons = joystick_ ? SDL_JoystickNumButtons(joystick_) : 0;
    // rgbButtons has 32 entries; buttons beyond them are dropped.
    for (int i = 0; i < buttons && i < 32; ++i) {
        state.rgbButtons[i] = SDL_JoystickGetButton(joystick_, i) ? 0x80 : 0;
    }
    std::memcpy(data, &state, sizeof state);
}

}  // namespace platform
