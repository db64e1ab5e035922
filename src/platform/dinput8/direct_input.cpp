// DirectInput8Create and the DirectInput object: the system keyboard and mouse, and the SDL
// joysticks attached at enumeration as game controllers.
#include <SDL.h>

#include <cstring>
#include <new>

#include "platform/dinput8.h"
#include "platform/dinput8/input_state.h"
#include "platform/dinput8/interface_count.h"
#include "platform/dinput8/sdl_input_device.h"
#include "platform/dinput8_hooks.h"

// Hands out the DirectInput object and, through it, the keyboard, mouse and joystick devices.
// DirectInput8Create checks its arguments, starts the event tracking and makes the object;
// CreateDevice then picks the device class by GUID. Joysticks have no fixed GUID: EnumDevices
// starts SDL's joystick subsystem and builds a GUID from each SDL index, and CreateDevice accepts
// such a GUID only from an object that has started the subsystem this way.
const GUID IID_IDirectInput8A = {
    0x56454C31, 0x4449, 0x0008, {'V', 'E', 'L', 'M', 'D', 'I', '8', 'A'}};
const GUID GUID_SysKeyboard = {
    0x56454C31, 0x4449, 0x0001, {'V', 'E', 'L', 'M', 'K', 'E', 'Y', 'B'}};
const GUID GUID_SysMouse = {0x56454C31, 0x4449, 0x0002, {'V', 'E', 'L', 'M', 'M', 'O', 'U', 'S'}};
const GUID DIPROP_RANGE = {0x56454C31, 0x4449, 0x0100, {'V', 'E', 'L', 'M', 'R', 'N', 'G', 'E'}};

const DIDATAFORMAT c_dfDIKeyboard = {256};
const DIDATAFORMAT c_dfDIMouse = {sizeof(DIMOUSESTATE)};
const DIDATAFORMAT c_dfDIJoystick = {sizeof(DIJOYSTATE)};

namespace {

// Joystick instances: Data1 marks them, Data2 holds the SDL device index.
constexpr DWORD kJoystickMark = 0x56454C4A;

// Comparing raw bytes works because a GUID's fields of 4, 2, 2 and 8 bytes leave no padding
// between them.
bool SameGuid(REFGUID a, REFGUID b) {
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

// Only Data2 varies, so the GUID names a position in SDL's device list and not a physical stick:
// index 1 may mean another stick after one is plugged in or removed.
GUID JoystickGuid(int index) {
    GUID g = {kJoystickMark, static_cast<WORD>(index), 0, {'V', 'E', 'L', 'M', 'J', 'O', 'Y', 0}};
    return g;
}

class DirectInput8 final : public IDirectInput8A {
  public:
    DirectInput8() { platform::CountInterfaceCreated(); }
    ~DirectInput8() override { platform::CountInterfaceReleased(); }

    ULONG Release() override {
        // SDL counts the starts of a subsystem, so this must pair with the one successful start in
        // EnumDevices; quitting without it would drop a start made elsewhere.
        if (joysticks_initialised_) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        delete this;
        return 0;
    }

    // The caller owns the new device and ends it with Release. Once the pointer check has passed,
    // every failure leaves *device null.
    HRESULT CreateDevice(REFGUID guid, LPDIRECTINPUTDEVICE8A* device, void* outer) override {
        if (!device) return E_POINTER;
        *device = nullptr;
        if (outer) return DIERR_INVALIDPARAM;
        platform::SdlInputDevice* created = nullptr;
        if (SameGuid(guid, GUID_SysKeyboard)) {
            created = new (std::nothrow) platform::SdlKeyboardDevice;
        } else if (SameGuid(guid, GUID_SysMouse)) {
            created = new (std::nothrow) platform::SdlMouseDevice;
        } else if (guid.Data1 == kJoystickMark && SameGuid(guid, JoystickGuid(guid.Data2)) &&
                   joysticks_initialised_ && guid.Data2 < SDL_NumJoysticks()) {
            // The GUID was rebuilt from its own Data2 and matched as a whole, so one that merely
            // shares the mark in Data1 does not get here.
            auto* joystick = new (std::nothrow) platform::SdlJoystickDevice(guid.Data2);
            // A constructor cannot return a failure, so whether SDL opened the stick is asked
            // afterwards; Release deletes the unusable device.
            if (joystick && !joystick->IsOpen()) {
                joystick->Release();
                return DIERR_DEVICENOTREG;
            }
            created = joystick;
        } else {
            return DIERR_DEVICENOTREG;
        }
        if (!created) return DIERR_OUTOFMEMORY;
        *device = created;
        return DI_OK;
    }

    HRESULT EnumDevices(DWORD devClass, LPDIENUMDEVICESCALLBACKA callback, LPVOID ref,
                        DWORD) override {
        if (!callback) return DIERR_INVALIDPARAM;
        // Other classes, DI8DEVCLASS_ALL included, succeed without a single callback.
        if (devClass != DI8DEVCLASS_GAMECTRL) return DI_OK;
        // Started at most once per object. A failed start looks like an empty list to the caller
        // and is tried again at the next call.
        if (!joysticks_initialised_) {
            joysticks_initialised_ = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
            if (!joysticks_initialised_) return DI_OK;
        }
        const int count = SDL_NumJoysticks();
        for (int i = 0; i < count; ++i) {
            // The zero fill also ends the names: strncpy below copies at most 259 of 260 bytes and
            // adds no terminator to a longer name.
            DIDEVICEINSTANCEA instance{};
            instance.dwSize = sizeof instance;
            instance.guidInstance = JoystickGuid(i);
            instance.guidProduct = instance.guidInstance;
            instance.dwDevType = DI8DEVCLASS_GAMECTRL;
            if (const char* name = SDL_JoystickNameForIndex(i)) {
                std::strncpy(instance.tszInstanceName, name, sizeof instance.tszInstanceName - 1);
                std::strncpy(instance.tszProductName, name, sizeof instance.tszProductName - 1);
            }
            if (callback(&instance, ref) == DIENUM_STOP) break;
        }
        return DI_OK;
    }

  private:
    bool joysticks_initialised_ = false;
};

}  // namespace

HRESULT WINAPI DirectInput8Create(HINSTANCE, DWORD version, REFIID iid, LPVOID* out, void* outer) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return DIERR_INVALIDPARAM;
    if (version != DIRECTINPUT_VERSION) return DIERR_OLDDIRECTINPUTVERSION;
    if (!SameGuid(iid, IID_IDirectInput8A)) return DIERR_NOINTERFACE;
    if (platform::GetDirectInputTestHooks().refuseCreate) return DIERR_NOTINITIALIZED;
    // Events are only recorded from here on, so this has to happen before a device can be made and
    // read.
    platform::StartTrackingInput();
    auto* input = new (std::nothrow) DirectInput8;
    if (!input) return DIERR_OUTOFMEMORY;
    *out = static_cast<IDirectInput8A*>(input);
    return DI_OK;
}
