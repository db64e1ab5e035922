// DirectInput devices over the SDL events the pump processes, driven by injected input.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/dinput8.h"
#include "platform/dinput8_hooks.h"
#include "platform/host_seam.h"
#include "platform/win_window.h"

namespace {

// Each test runs against its own window and DirectInput object. Input is injected for the coming
// frame, Step makes it arrive, and the device is read after that. Devices made by a test must be
// released in it, since TearDown expects no live interfaces.
class DirectInputLayer : public ::testing::Test {
  protected:
    // Runs once for the suite: the class is registered by name and each SetUp then creates its
    // window from it.
    static void SetUpTestSuite() {
        WNDCLASSEXA window_class{};
        window_class.cbSize = sizeof(window_class);
        window_class.lpfnWndProc = DefWindowProcA;
        window_class.lpszClassName = "VelmoraDinputTest";
        RegisterClassExA(&window_class);
    }

    void SetUp() override {
        // The session, hooks and tracked input live outside the fixture, so they are reset before
        // anything is created; otherwise a key held or a refusal set by an earlier test could
        // carry over.
        platform::host::ResetSession();
        platform::SetDirectInputTestHooks({});
        platform::ResetTrackedInput();
        window_ = CreateWindowExA(0, "VelmoraDinputTest", "Test", WS_POPUP, 0, 0, 640, 480, nullptr,
                                  nullptr, nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
        void* out = nullptr;
        ASSERT_EQ(
            DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, &out, nullptr),
            DI_OK);
        input_ = static_cast<IDirectInput8A*>(out);
    }

    void TearDown() override {
        // The object may be null if SetUp stopped early. It is released before the live count is
        // checked, because it would otherwise be counted as a leak.
        if (input_) input_->Release();
        platform::DetachVirtualJoysticks();
        EXPECT_EQ(platform::LiveDirectInputInterfaces(), 0);
        // The window outlives the devices, which were given its handle in SetCooperativeLevel.
        DestroyWindow(window_);
        platform::host::ResetSession();
        platform::ResetTrackedInput();
    }

    // The order matters: Acquire is refused until a data format is set. The device is foreground
    // and nonexclusive, so it can be lost with the window's focus. The caller releases it.
    IDirectInputDevice8A* Make(REFGUID guid, const DIDATAFORMAT& format) {
        IDirectInputDevice8A* device = nullptr;
        EXPECT_EQ(input_->CreateDevice(guid, &device, nullptr), DI_OK);
        EXPECT_EQ(device->SetDataFormat(&format), DI_OK);
        EXPECT_EQ(device->SetCooperativeLevel(window_, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND),
                  DI_OK);
        EXPECT_EQ(device->Acquire(), DI_OK);
        return device;
    }

    // The next frame boundary, with what was injected for it.
    static uint64_t Next() { return platform::host::FrameCount() + 1; }
    // Next is worked out from the frame count on each call, so inject before Step. Several
    // injections without a Step between them land in the same frame, in order.
    static void Step() { platform::host::FrameBoundary(); }

    // ASSERT_TRUE returns only from this helper. A name that isn't recognised is reported as a
    // failure, but the calling test carries on.
    static void Key(const std::string& name, bool down) {
        ASSERT_TRUE(platform::host::InjectKey(Next(), name, down)) << name;
    }

    HWND window_ = nullptr;
    IDirectInput8A* input_ = nullptr;
};

// Pairs an SDL key name, used for injecting, with the DIK code whose byte must change in the
// keyboard state.
struct KeyCase {
    const char* sdl_name;
    BYTE dik;
};

TEST_F(DirectInputLayer, KeysArriveUnderTheirKeyCodes) {
    const KeyCase cases[] = {
        {"Left Shift", DIK_LSHIFT},
        {"Right Shift", DIK_RSHIFT},
        {"Left Ctrl", DIK_LCONTROL},
        {"Right Ctrl", DIK_RCONTROL},
        {"Space", DIK_SPACE},
        {"Return", DIK_RETURN},
        {"Keypad Enter", DIK_NUMPADENTER},
        {"Up", DIK_UP},
        {"Right", DIK_RIGHT},
        {"Down", DIK_DOWN},
        {"Left", DIK_LEFT},
        {"Escape", DIK_ESCAPE},
        {"A", DIK_A},
        {"Z", DIK_Z},
        {"0", DIK_0},
        {"F1", DIK_F1},
        {"F12", DIK_F12},
        {"Backspace", DIK_BACK},
        {"Tab", DIK_TAB},
        {"Left Alt", DIK_LMENU},
        {"Right Alt", DIK_RMENU},
        {"Keypad 5", DIK_NUMPAD5},
        {"Keypad /", DIK_DIVIDE},
        {"PageDown", DIK_NEXT},
        {"Delete", DIK_DELETE},
        {"Home", DIK_HOME},
        {"CapsLock", DIK_CAPITAL},
        {"`", DIK_GRAVE},
        {"Left GUI", DIK_LWIN},
        {"PrintScreen", DIK_SYSRQ},
    };
    IDirectInputDevice8A* keyboard = Make(GUID_SysKeyboard, c_dfDIKeyboard);
    // One byte for each possible DIK code, so a code is used directly as the index.
    BYTE keys[256];
    for (const KeyCase& c : cases) {
        Key(c.sdl_name, true);
        Step();
        ASSERT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DI_OK);
        // Counting all the keys that are down catches a key that also shows up under a second
        // code, such as Keypad Enter setting Return too.
        int down = 0;
        for (BYTE k : keys) down += (k & 0x80) ? 1 : 0;
        EXPECT_EQ(keys[c.dik], 0x80) << c.sdl_name;
        EXPECT_EQ(down, 1) << c.sdl_name;
        // Each key is let go before the next case, or the count of keys down would be 2 there.
        Key(c.sdl_name, false);
        Step();
        ASSERT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DI_OK);
        EXPECT_EQ(keys[c.dik], 0) << c.sdl_name;
    }
    keyboard->Release();
}

TEST_F(DirectInputLayer, APressReleasedBeforeTheReadIsDownForThatOneRead) {
    IDirectInputDevice8A* keyboard = Make(GUID_SysKeyboard, c_dfDIKeyboard);
    IDirectInputDevice8A* mouse = Make(GUID_SysMouse, c_dfDIMouse);
    // Both events fall in one frame, so Space is already up again when the device is read. Only a
    // remembered press can make it show.
    Key("Space", true);
    Key("Space", false);
    Key("Return", true);  // held across the reads
    platform::host::InjectMouseButton(Next(), 1, true);
    platform::host::InjectMouseButton(Next(), 1, false);
    Step();
    BYTE keys[256];
    DIMOUSESTATE state;
    // The first read reports the short presses and uses them up, so the second sees Space and
    // mouse button 1 as up. Return is really held and shows in both reads.
    for (int read = 0; read < 2; ++read) {
        ASSERT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DI_OK);
        ASSERT_EQ(mouse->GetDeviceState(sizeof state, &state), DI_OK);
        EXPECT_EQ(keys[DIK_SPACE], read == 0 ? 0x80 : 0) << read;
        EXPECT_EQ(state.rgbButtons[1], read == 0 ? 0x80 : 0) << read;
        EXPECT_EQ(keys[DIK_RETURN], 0x80) << read;
        EXPECT_EQ(state.rgbButtons[0], 0) << read;
    }
    // A press made while the device could not read is not kept for it.
    keyboard->Unacquire();
    // Step processes both events while the keyboard is unacquired. Acquiring afterwards must start
    // from the real key state, not from a press remembered in the meantime.
    Key("Space", true);
    Key("Space", false);
    Step();
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    ASSERT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DI_OK);
    EXPECT_EQ(keys[DIK_SPACE], 0);
    mouse->Release();
    keyboard->Release();
}

TEST_F(DirectInputLayer, MouseButtonsAndMotion) {
    IDirectInputDevice8A* mouse = Make(GUID_SysMouse, c_dfDIMouse);
    // This first move only sets a known position. The read after it uses up its motion, so the
    // next one is measured from (100, 50).
    platform::host::InjectMouseMove(Next(), 100, 50);
    Step();
    DIMOUSESTATE state;
    ASSERT_EQ(mouse->GetDeviceState(sizeof state, &state), DI_OK);
    platform::host::InjectMouseMove(Next(), 110, 45);
    for (int button = 0; button < 4; ++button) {
        // Buttons 0, 1 and 3 go down, while button 2 gets a release with no press before it and
        // must stay up.
        platform::host::InjectMouseButton(Next(), button, button != 2);
    }
    Step();
    ASSERT_EQ(mouse->GetDeviceState(sizeof state, &state), DI_OK);
    // Motion is the change since the last read: 110 - 100 = 10 and 45 - 50 = -5.
    EXPECT_EQ(state.lX, 10);
    EXPECT_EQ(state.lY, -5);
    EXPECT_EQ(state.rgbButtons[0], 0x80);  // left
    EXPECT_EQ(state.rgbButtons[1], 0x80);  // right
    EXPECT_EQ(state.rgbButtons[2], 0);     // middle
    EXPECT_EQ(state.rgbButtons[3], 0x80);  // first extra
    platform::host::InjectMouseButton(Next(), 0, false);
    Step();
    ASSERT_EQ(mouse->GetDeviceState(sizeof state, &state), DI_OK);
    EXPECT_EQ(state.rgbButtons[0], 0);
    // The mouse hasn't moved since the last read, so the delta is 0 and the earlier 10 isn't
    // reported again.
    EXPECT_EQ(state.lX, 0);
    mouse->Release();
}

TEST_F(DirectInputLayer, FocusLossLosesForegroundDevicesUntilFocusReturns) {
    IDirectInputDevice8A* keyboard = Make(GUID_SysKeyboard, c_dfDIKeyboard);
    // The key goes down in the same frame in which focus is lost, and no release is ever injected
    // for it.
    Key("Return", true);
    platform::host::InjectWindowEvent(Next(), platform::host::WindowEvent::kFocusLost);
    Step();
    BYTE keys[256];
    // The first read after the loss reports it and the device stops being acquired, so the second
    // read gets the plain not-acquired error. Code that looks only for DIERR_INPUTLOST sees it
    // once.
    EXPECT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DIERR_INPUTLOST);
    EXPECT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DIERR_NOTACQUIRED);
    // A foreground device can't be acquired while its window lacks focus, so a caller has to keep
    // trying until focus is back.
    EXPECT_EQ(keyboard->Acquire(), DIERR_OTHERAPPHASPRIO);

    platform::host::InjectWindowEvent(Next(), platform::host::WindowEvent::kFocusGained);
    Step();
    // The device doesn't come back by itself when focus returns; it has to be acquired again.
    EXPECT_EQ(keyboard->Acquire(), DI_OK);
    ASSERT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DI_OK);
    EXPECT_EQ(keys[DIK_RETURN], 0);  // the key's release may never come: it reads as up
    keyboard->Release();
}

TEST_F(DirectInputLayer, AcquisitionAndArgumentErrors) {
    IDirectInputDevice8A* keyboard = nullptr;
    ASSERT_EQ(input_->CreateDevice(GUID_SysKeyboard, &keyboard, nullptr), DI_OK);
    EXPECT_EQ(keyboard->Acquire(), DIERR_INVALIDPARAM);  // no data format yet
    // A mouse format doesn't fit a keyboard. The refusal does no lasting harm: the right format is
    // accepted next.
    EXPECT_EQ(keyboard->SetDataFormat(&c_dfDIMouse), DIERR_INVALIDPARAM);
    EXPECT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DI_OK);
    // The flags need one choice from each pair, exclusive or nonexclusive and foreground or
    // background. Foreground alone is incomplete.
    EXPECT_EQ(keyboard->SetCooperativeLevel(window_, DISCL_FOREGROUND), DIERR_INVALIDPARAM);
    EXPECT_EQ(keyboard->SetCooperativeLevel(window_, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DI_OK);
    BYTE keys[256];
    EXPECT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DIERR_NOTACQUIRED);
    EXPECT_EQ(keyboard->Acquire(), DI_OK);
    EXPECT_EQ(keyboard->Acquire(), DI_NOEFFECT);  // a success other than DI_OK
    // The size must match the data format, which is 256 bytes for the keyboard. A shorter buffer
    // is refused, not partly filled.
    EXPECT_EQ(keyboard->GetDeviceState(16, keys), DIERR_INVALIDPARAM);
    EXPECT_EQ(keyboard->GetDeviceState(sizeof keys, nullptr), E_POINTER);
    EXPECT_EQ(keyboard->Unacquire(), DI_OK);
    EXPECT_EQ(keyboard->Unacquire(), DI_NOEFFECT);
    keyboard->Release();

    // Starts as a non-null dummy that is never dereferenced, so the null check below proves that
    // the failed call wrote to it.
    IDirectInputDevice8A* none = reinterpret_cast<IDirectInputDevice8A*>(1);
    GUID unknown = GUID_SysMouse;
    // Changing one byte gives a GUID that is no longer the system mouse.
    unknown.Data4[0] ^= 0xFF;
    EXPECT_EQ(input_->CreateDevice(unknown, &none, nullptr), DIERR_DEVICENOTREG);
    EXPECT_EQ(none, nullptr);

    void* out = nullptr;
    // Each of these calls has one wrong argument: first an older version number, then a device
    // GUID in place of the interface id.
    EXPECT_NE(DirectInput8Create(nullptr, 0x0700, IID_IDirectInput8A, &out, nullptr), DI_OK);
    EXPECT_NE(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, GUID_SysMouse, &out, nullptr),
              DI_OK);
    // The arguments of the next call are all valid, so only the hook can make it fail. The next
    // SetUp clears it.
    platform::SetDirectInputTestHooks({.refuseCreate = true});
    EXPECT_NE(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, &out, nullptr),
              DI_OK);
    EXPECT_EQ(out, nullptr);
}

// Collects instance GUIDs in the vector passed through ref. Returning DIENUM_CONTINUE keeps the
// enumeration going, so all the controllers are seen and not just the first.
BOOL CALLBACK CountControllers(const DIDEVICEINSTANCEA* instance, LPVOID ref) {
    auto* found = static_cast<std::vector<GUID>*>(ref);
    found->push_back(instance->guidInstance);
    return DIENUM_CONTINUE;
}

TEST_F(DirectInputLayer, VirtualJoysticksAreOfferedAsGameControllers) {
    // A negative result means the joystick couldn't be attached. TearDown detaches both, so they
    // don't show up in later tests.
    ASSERT_GE(platform::AttachVirtualJoystick(), 0);
    ASSERT_GE(platform::AttachVirtualJoystick(), 0);
    std::vector<GUID> found;
    ASSERT_EQ(
        input_->EnumDevices(DI8DEVCLASS_GAMECTRL, CountControllers, &found, DIEDFL_ATTACHEDONLY),
        DI_OK);
    ASSERT_EQ(found.size(), 2u);

    IDirectInputDevice8A* pad = nullptr;
    // The instance GUID from the enumeration is what picks this one joystick out of the two.
    ASSERT_EQ(input_->CreateDevice(found[0], &pad, nullptr), DI_OK);
    ASSERT_EQ(pad->SetDataFormat(&c_dfDIJoystick), DI_OK);
    ASSERT_EQ(pad->SetCooperativeLevel(window_, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DI_OK);
    DIPROPRANGE range{};
    // The header holds the size of the whole structure, its own size, the object and how the
    // object is named. By offset, object 0 is lX, the first field of DIJOYSTATE.
    range.diph = {sizeof range, sizeof range.diph, 0, DIPH_BYOFFSET};
    range.lMin = -1000;
    range.lMax = 1000;
    EXPECT_EQ(pad->SetProperty(DIPROP_RANGE, &range.diph), DI_OK);
    // Offset 8 is lZ, after the four-byte lX and lY.
    range.diph.dwObj = 8;  // only X and Y take a range
    EXPECT_EQ(pad->SetProperty(DIPROP_RANGE, &range.diph), DIERR_INVALIDPARAM);
    ASSERT_EQ(pad->Acquire(), DI_OK);
    // DI_NOEFFECT is a success code: the device needs no polling before it is read.
    EXPECT_EQ(pad->Poll(), DI_NOEFFECT);
    DIJOYSTATE state;
    ASSERT_EQ(pad->GetDeviceState(sizeof state, &state), DI_OK);
    // Only X was given a range, so its centre is the middle of -1000 to 1000, while Y rests at the
    // middle of 0 to 65535. The tolerance of 1 allows for rounding.
    EXPECT_NEAR(state.lX, 0, 1);      // centred, in the range set
    EXPECT_NEAR(state.lY, 32767, 1);  // default range 0-65535
    EXPECT_EQ(state.rgbButtons[0], 0);
    pad->Release();
}

TEST_F(DirectInputLayer, ReleasedInterfacesAreCounted) {
    // The fixture's own DirectInput object may already be counted, so the test compares with this
    // starting value instead of zero.
    const int before = platform::LiveDirectInputInterfaces();
    IDirectInputDevice8A* keyboard = nullptr;
    ASSERT_EQ(input_->CreateDevice(GUID_SysKeyboard, &keyboard, nullptr), DI_OK);
    EXPECT_EQ(platform::LiveDirectInputInterfaces(), before + 1);
    // Set after the device exists, so creation succeeds and only the cooperative level call is
    // refused. Releasing the device must still bring the count back.
    platform::SetDirectInputTestHooks({.refuseKeyboardCooperativeLevel = true});
    EXPECT_NE(keyboard->SetCooperativeLevel(window_, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DI_OK);
    keyboard->Release();
    EXPECT_EQ(platform::LiveDirectInputInterfaces(), before);
}

}  // namespace
