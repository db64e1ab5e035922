// A framework object with its main window and DirectInput set up, stepped frame by frame on
// the virtual clock with input injected through the host seam.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "frame/app_framework.h"
#include "frame/direct_input.h"
#include "frame/input_device.h"
#include "frame/input_snapshot.h"
#include "platform/dinput8_hooks.h"
#include "platform/host_seam.h"
#include "platform/win_window.h"

class InputTest : public ::testing::Test {
  protected:
    class TestApp : public DirectX8API {
      public:
        int Frame() override { return 0; }
    };

    void SetUp() override {
        platform::host::UseVirtualClock();
        platform::host::ResetSession();
        platform::SetDirectInputTestHooks(hooks_);
        platform::ResetTrackedInput();
        KeysHeld = 0;
        KeysPressed = 0;
        ScreenModeFlag = 1;
        app_ = std::make_unique<TestApp>();
        app_->OnStart();
        // A class name may be registered only once per process.
        static int windows = 0;
        app_->Window().Create(nullptr, "VelmoraInputTest" + std::to_string(++windows), 640, 480, 1,
                              nullptr);
        ASSERT_NE(GetAppHwnd(), nullptr);
        if (!init_) return;
        ASSERT_EQ(InitDirectInput(nullptr, GetAppHwnd()), 1);
        GetMouseDevice().Create(GetAppHwnd());
        Frame();
    }

    void TearDown() override {
        ShutdownDirectInput();
        platform::DetachVirtualJoysticks();
        EXPECT_EQ(platform::LiveDirectInputInterfaces(), 0);
        DestroyWindow(GetAppHwnd());
        Drain();
        app_.reset();
        platform::host::ResetSession();
        platform::SetDirectInputTestHooks({});
        platform::ResetTrackedInput();
        platform::host::UseRealClock();
    }

    static void Drain() {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) && message.message != WM_QUIT) {
            DispatchMessageA(&message);
        }
    }

    // One frame as the game's loop runs it: the host's boundary with the input injected for
    // it, the snapshot, then the window messages that came in (activation among them).
    static void Frame() {
        platform::host::FrameBoundary();
        UpdateInputState();
        Drain();
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }

    static std::uint64_t Next() { return platform::host::FrameCount() + 1; }
    static void Key(const std::string& name, bool down) {
        ASSERT_TRUE(platform::host::InjectKey(Next(), name, down)) << name;
    }
    static void Button(int button, bool down) {
        platform::host::InjectMouseButton(Next(), button, down);
    }
    static void MoveTo(int x, int y) { platform::host::InjectMouseMove(Next(), x, y); }
    static void Focus(bool gained) {
        platform::host::InjectWindowEvent(Next(), gained ? platform::host::WindowEvent::kFocusGained
                                                         : platform::host::WindowEvent::kFocusLost);
    }

    platform::DirectInputTestHooks hooks_;
    bool init_ = true;  // set up DirectInput and the mouse in SetUp
    std::unique_ptr<TestApp> app_;
};
