// The DirectInput object, the polled device list and the game-controller slots.
#include "frame/direct_input.h"

#include <cstring>
#include <vector>

#include "frame/app_framework.h"
#include "frame/input_device.h"
#include "frame/shared_helpers.h"

namespace {

constexpr int kJoystickSlots = 2;
constexpr LONG kJoystickAxisRange = 1000;

// The acquired flag is this code's own record of the last Acquire; it decides whether a poll reads
// the controller or tries to acquire it.
struct JoystickSlot {
    IDirectInputDevice8A* device = nullptr;
    int32_t acquired = 0;
    DIJOYSTATE state = {};
};

IDirectInput8A* g_input = nullptr;
KeyboardDevice g_keyboard;
MouseDevice g_mouse;
std::vector<InputDevice*> g_devices;
JoystickSlot g_joysticks[kJoystickSlots];
int g_joystick_count = 0;
std::string g_input_error;

void ReleaseJoystick(JoystickSlot& slot) {
    // The caller must have checked that the slot has a device. Resetting the whole slot drops the
    // flag and the last state together with the pointer.
    slot.device->Release();
    slot = JoystickSlot{};
}

bool SetUpJoystick(IDirectInputDevice8A* device, HWND hwnd) {
    if (FAILED(device->SetDataFormat(&c_dfDIJoystick)) ||
        FAILED(device->SetCooperativeLevel(hwnd, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND))) {
        return false;
    }
    for (DWORD offset : {0u, 4u}) {  // the X and Y axes of DIJOYSTATE
        DIPROPRANGE range = {};
        range.diph.dwSize = sizeof range;
        range.diph.dwHeaderSize = sizeof range.diph;
        range.diph.dwObj = offset;
        range.diph.dwHow = DIPH_BYOFFSET;
        range.lMin = -kJoystickAxisRange;
        range.lMax = kJoystickAxisRange;
        // The result is ignored: a controller that refuses the range is still used, with the range
        // it has.
        device->SetProperty(DIPROP_RANGE, &range.diph);
    }
    return true;
}

}  // namespace

int InitDirectInput(HINSTANCE instance, HWND hwnd) {
    if (g_input) ShutdownDirectInput();  // a second set-up must not drop the first one's devices
    for (JoystickSlot& slot : g_joysticks) slot = JoystickSlot{};
    g_joystick_count = 0;
    g_input_error.clear();

    void* input = nullptr;
    if (FAILED(DirectInput8Create(instance, DIRECTINPUT_VERSION, IID_IDirectInput8A, &input,
                                  nullptr)) ||
        !input) {
        g_input_error = LoadResString(9);
        return 0;
    }
    g_input = static_cast<IDirectInput8A*>(input);

    // Needs g_input, because the device is created through CreateInputDevice. The result is
    // ignored, so set-up also succeeds without a keyboard.
    g_keyboard.Create(hwnd);

    // The callback only stores interfaces in the slots; data format, cooperative level and the
    // first acquisition follow in the loop below, where the window handle is at hand.
    g_input->EnumDevices(DI8DEVCLASS_GAMECTRL, EnumJoystickCallback, nullptr, DIEDFL_ATTACHEDONLY);
    for (int i = 0; i < kJoystickSlots; ++i) {
        JoystickSlot& slot = g_joysticks[i];
        if (!slot.device) continue;
        if (!SetUpJoystick(slot.device, hwnd)) {
            // Leaves a gap in the slots without lowering g_joystick_count. If slot 0 is rejected,
            // slot 1 keeps its index, which is why the other loops test the device pointer.
            ReleaseJoystick(slot);
            continue;
        }
        AcquireJoystick(i);
    }

    // Foreground devices lose their acquisition when the window goes to the background, so it is
    // renewed on activation.
    if (DirectX8API* app = GetDirectX8API()) app->AddActivateCallback(ReacquireInput);
    return 1;
}

const std::string& GetInputError() {
    return g_input_error;
}

void ShutdownDirectInput() {
    // The list does not own the device objects. Release clears their interface pointer, without
    // which a later Create would return early and build nothing.
    for (InputDevice* device : g_devices) device->Release();
    g_devices.clear();
    for (JoystickSlot& slot : g_joysticks) {
        if (!slot.device) continue;
        slot.device->Unacquire();
        ReleaseJoystick(slot);
    }
    g_joystick_count = 0;
    if (g_input) {
        g_input->Release();
        g_input = nullptr;
    }
}

void PollInput() {
    for (int i = 0; i < kJoystickSlots; ++i) {
        JoystickSlot& slot = g_joysticks[i];
        if (!slot.device) continue;
        // A slot that is not acquired spends this poll on acquiring; its first reading comes with
        // the next one.
        if (!slot.acquired) {
            AcquireJoystick(i);
            continue;
        }
        // Some controllers refresh their state only when polled, so this precedes the read.
        slot.device->Poll();
        if (slot.device->GetDeviceState(sizeof slot.state, &slot.state) == DIERR_INPUTLOST) {
            // Cleared first, because AcquireJoystick returns without acquiring while the flag is
            // set.
            slot.acquired = 0;
            AcquireJoystick(i);
        }
    }
    for (InputDevice* device : g_devices) device->Poll();
}

void ReacquireInput() {
    for (int i = 0; i < kJoystickSlots; ++i) {
        // Forces a real Acquire even where the flag still says acquired; empty slots pass through
        // unchanged.
        g_joysticks[i].acquired = 0;
        AcquireJoystick(i);
    }
    for (InputDevice* device : g_devices) device->Reacquire();
}

KeyboardDevice& GetKeyboardDevice() {
    return g_keyboard;
}
MouseDevice& GetMouseDevice() {
    return g_mouse;
}

int IsKeyDown(int code) {
    return g_keyboard.IsDown(code);
}

HRESULT CreateInputDevice(REFGUID guid, LPDIRECTINPUTDEVICE8A* device, void* outer) {
    // Before set-up and after shut-down there is no object to ask, and the Create of a keyboard or
    // mouse then answers 0.
    if (!g_input) return DIERR_NOTINITIALIZED;
    return g_input->CreateDevice(guid, device, outer);
}

void AddInputDevice(InputDevice* device) {
    g_devices.push_back(device);
}

int AcquireJoystick(int slot) {
    if (slot < 0 || slot >= kJoystickSlots) return 0;
    JoystickSlot& s = g_joysticks[slot];
    // The 1 says only that the slot number is valid, not that a controller is there or acquired;
    // IsJoystickAcquired tells that.
    if (!s.device || s.acquired) return 1;
    for (JoystickSlot& other : g_joysticks) other.state = DIJOYSTATE{};
    HRESULT r = s.device->Acquire();
    // Lost input gets one immediate second try.
    if (r == DIERR_INPUTLOST) r = s.device->Acquire();
    // Only a success counts: a refused controller is tried again at the next poll.
    s.acquired = SUCCEEDED(r) ? 1 : 0;
    return 1;
}

BOOL CALLBACK EnumJoystickCallback(const DIDEVICEINSTANCEA* instance, LPVOID) {
    // Checking the count before creating anything keeps the index below within 0 and 1.
    if (!instance || g_joystick_count >= kJoystickSlots) return DIENUM_STOP;
    IDirectInputDevice8A* device = nullptr;
    if (FAILED(CreateInputDevice(instance->guidInstance, &device, nullptr)) || !device) {
        return DIENUM_STOP;
    }
    g_joysticks[g_joystick_count++].device = device;
    // The first controller makes the count 1 and enumeration goes on; the second makes it 2 and
    // ends it.
    return g_joystick_count < kJoystickSlots ? DIENUM_CONTINUE : DIENUM_STOP;
}

int GetJoystickCount() {
    int count = 0;
    // Counts the pointers, since g_joystick_count still includes controllers rejected during
    // set-up.
    for (const JoystickSlot& slot : g_joysticks) count += slot.device ? 1 : 0;
    return count;
}

bool IsJoystickAcquired(int slot) {
    return slot >= 0 && slot < kJoystickSlots && g_joysticks[slot].acquired != 0;
}

int GetPolledDeviceCount() {
    return static_cast<int>(g_devices.size());
}
