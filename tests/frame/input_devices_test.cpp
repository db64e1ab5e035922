// DirectInput set-up, acquisition, lost reads and shut-down of the engine's input devices.
#include "frame/direct_input.h"

#include <gmock/gmock.h>

#include "frame/input_device.h"
#include "frame/shared_helpers.h"
#include "input_fixture.h"
#include "platform/text_encoding.h"

namespace {

using InputDevices = InputTest;

TEST_F(InputDevices, SetUpListsKeyboardThenMouse) {
    EXPECT_EQ(GetInputError(), "");
    EXPECT_EQ(GetPolledDeviceCount(), 2);
    EXPECT_TRUE(GetKeyboardDevice().IsAcquired());
    EXPECT_TRUE(GetMouseDevice().IsAcquired());
    EXPECT_EQ(GetJoystickCount(), 0);  // no controller attached: still set up
}

TEST_F(InputDevices, KeyCodesAboveAByteWrap) {
    Key("Space", true);
    Frame();
    EXPECT_EQ(IsKeyDown(DIK_SPACE), 1);
    EXPECT_EQ(IsKeyDown(0x100 + DIK_SPACE), 1);
    EXPECT_EQ(IsKeyDown(DIK_RETURN), 0);
}

// A read that fails for another reason than a lost device used to keep the keys of the last
// read, so a held Ctrl went on skipping for ever.
TEST_F(InputDevices, AFailedReadDropsTheKeysAndAcquiresAgain) {
    Key("Left Ctrl", true);
    Button(0, true);
    Frame();
    ASSERT_EQ(GetKeysHeld(), 1u << kKeyLeftCtrl);
    ASSERT_EQ(GetMouseDevice().GetButtons(), 0x01);

    // Unacquired behind the engine's back: the next reads fail with DIERR_NOTACQUIRED.
    GetKeyboardDevice().Interface()->Unacquire();
    GetMouseDevice().Interface()->Unacquire();
    Frame();
    EXPECT_EQ(GetKeysHeld(), 0u);
    EXPECT_EQ(GetMouseDevice().GetButtons(), 0);

    Frame();  // acquired again in the failing frame, read in this one
    EXPECT_EQ(GetKeysHeld(), 1u << kKeyLeftCtrl);
    EXPECT_EQ(IsKeyPressed(kKeyLeftCtrl), 1);
    EXPECT_EQ(GetMouseClicks(), 0x01);
}

// Acquiring a device that is acquired already answers DI_NOEFFECT; counting only DI_OK left
// every device unacquired after an activation that followed no loss, with no input for ever.
TEST_F(InputDevices, ActivationWithoutALossKeepsTheDevicesWorking) {
    Key("Return", true);
    Frame();
    ReacquireInput();
    EXPECT_TRUE(GetKeyboardDevice().IsAcquired());
    EXPECT_TRUE(GetMouseDevice().IsAcquired());
    Frames(2);
    EXPECT_EQ(GetKeysHeld(), 1u << kKeyReturn);
}

// The activation message is dispatched after the frame whose poll already acquired the
// devices again, so its re-acquisition meets acquired devices.
TEST_F(InputDevices, ActivationAfterALossKeepsTheDevicesWorking) {
    Focus(false);
    Frame();
    EXPECT_FALSE(GetKeyboardDevice().IsAcquired());
    Frames(2);  // every poll tries again and is refused while in the background
    EXPECT_FALSE(GetKeyboardDevice().IsAcquired());
    Focus(true);
    Key("Down", true);
    Frame();
    EXPECT_TRUE(GetKeyboardDevice().IsAcquired());
    EXPECT_TRUE(GetMouseDevice().IsAcquired());
    EXPECT_EQ(GetKeysHeld(), 0u);
    Frames(2);
    EXPECT_EQ(GetKeysHeld(), 1u << kKeyDown);
}

TEST_F(InputDevices, ShutdownReleasesEverything) {
    ShutdownDirectInput();
    EXPECT_EQ(platform::LiveDirectInputInterfaces(), 0);
    EXPECT_EQ(GetPolledDeviceCount(), 0);
    EXPECT_EQ(GetKeyboardDevice().Interface(), nullptr);
    UpdateInputState();  // nothing listed: no key, no crash
    EXPECT_EQ(GetKeysHeld(), 0u);
}

class InputSetUpFailures : public InputTest {
  protected:
    InputSetUpFailures() { init_ = false; }
};

TEST_F(InputSetUpFailures, NoDirectInputGivesStringNine) {
    platform::SetDirectInputTestHooks({.refuseCreate = true});
    EXPECT_EQ(InitDirectInput(nullptr, GetAppHwnd()), 0);
    std::string want;
    platform::Utf8ToCp932("DirectInput8オブジェクトの生成に失敗しました。", &want);
    EXPECT_EQ(GetInputError(), want);
    EXPECT_EQ(GetInputError(), LoadResString(9));
    EXPECT_EQ(platform::LiveDirectInputInterfaces(), 0);
}

// Interfaces made before a failing step are released, not dropped.
TEST_F(InputSetUpFailures, RefusedDevicesAreReleasedAndNotListed) {
    ASSERT_GE(platform::AttachVirtualJoystick(), 0);
    platform::SetDirectInputTestHooks({.refuseKeyboardCooperativeLevel = true,
                                       .refuseMouseCooperativeLevel = true,
                                       .refuseJoystickCooperativeLevel = true});
    EXPECT_EQ(InitDirectInput(nullptr, GetAppHwnd()), 1);  // the keyboard is not required
    EXPECT_EQ(GetMouseDevice().Create(GetAppHwnd()), 0);
    EXPECT_EQ(GetPolledDeviceCount(), 0);
    EXPECT_EQ(GetJoystickCount(), 0);
    EXPECT_EQ(platform::LiveDirectInputInterfaces(), 1);  // the DirectInput object alone
    Key("Space", true);
    Frame();
    EXPECT_EQ(GetKeysHeld(), 0u);
}

TEST_F(InputSetUpFailures, AtMostTwoControllersAreTakenAndPolled) {
    for (int i = 0; i < 3; ++i) ASSERT_GE(platform::AttachVirtualJoystick(), 0);
    ASSERT_EQ(InitDirectInput(nullptr, GetAppHwnd()), 1);
    EXPECT_EQ(GetJoystickCount(), 2);
    EXPECT_TRUE(IsJoystickAcquired(0));
    EXPECT_TRUE(IsJoystickAcquired(1));
    EXPECT_EQ(AcquireJoystick(2), 0);
    EXPECT_EQ(AcquireJoystick(-1), 0);
    EXPECT_EQ(platform::LiveDirectInputInterfaces(), 4);  // object, keyboard, two controllers

    Focus(false);
    Frame();  // the controllers' reads are lost; acquiring again is refused
    EXPECT_FALSE(IsJoystickAcquired(0));
    Focus(true);
    Frame();
    EXPECT_TRUE(IsJoystickAcquired(0));
    EXPECT_TRUE(IsJoystickAcquired(1));
}

TEST_F(InputSetUpFailures, ASecondSetUpReleasesTheFirst) {
    ASSERT_EQ(InitDirectInput(nullptr, GetAppHwnd()), 1);
    ASSERT_EQ(GetMouseDevice().Create(GetAppHwnd()), 1);
    ASSERT_EQ(InitDirectInput(nullptr, GetAppHwnd()), 1);
    EXPECT_EQ(platform::LiveDirectInputInterfaces(), 2);  // the new object and keyboard
    EXPECT_EQ(GetPolledDeviceCount(), 1);
}

}  // namespace
