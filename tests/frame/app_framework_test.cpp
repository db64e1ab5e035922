/*
 * Runs a framework object through start-up, its message loop and closing on a virtual clock, with
 * messages, window events and display requests injected at chosen frame numbers. The probe
 * listener and the overridden shutdown methods append to one shared trace, so a test can compare
 * the order of steps across window and application. Hooks, injected events and the frame limit
 * have to be in place before Run(), which returns only once the application has closed or refused
 * to start. The fixture clears the trace and the host session before each test.
 */
#include "frame/app_framework.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "frame/app_identity.h"
#include "frame/input_snapshot.h"
#include "platform/host_seam.h"
#include "platform/win_window.h"

namespace {

std::vector<std::string> trace;

// Answers 0 to every message, so it watches the close sequence without consuming anything that the
// framework still has to handle.
struct Probe : MessageListener {
    LRESULT OnMessage(HWND, UINT message, WPARAM, LPARAM) override {
        switch (message) {
            case 0x8001:
                trace.push_back("close request");
                break;
            case WM_SYSCOMMAND:
                trace.push_back("WM_SYSCOMMAND");
                break;
            case WM_CLOSE:
                trace.push_back("WM_CLOSE");
                break;
            case WM_DESTROY:
                trace.push_back("WM_DESTROY");
                break;
            case WM_NCDESTROY:
                trace.push_back("WM_NCDESTROY");
                break;
            default:
                break;
        }
        return 0;
    }
};

class TestApp : public DirectX8API {
  public:
    void OnStart() override {
        DirectX8API::OnStart();
        Window().Create(GetAppInstance(), GetAppName(), 640, 480, 1, nullptr);
        // The listener is added once the window exists, so messages sent during creation never
        // reach the trace.
        AddWindowListener(&probe_);
        ShowCursor(0);
        // The hook runs with a live window but before the first frame, which lets a test fail
        // during start-up.
        if (on_start) on_start(*this);
        Timer().SetFps(60);
    }
    int Frame() override {
        // Crossing the host's frame boundary is what fires frame hooks and injected events, so
        // they run before this frame is counted.
        platform::host::FrameBoundary();
        ++frames;
        return 0;
    }
    void OnEnd() override {
        trace.push_back("OnEnd");
        DirectX8API::OnEnd();
    }
    void ShutdownDevices() override {
        // The entry is written before the base call, so the trace shows when shutdown began, ahead
        // of anything that call causes.
        trace.push_back("ShutdownDevices");
        DirectX8API::ShutdownDevices();
        // SendMessageA runs the window procedure at once on the same thread, so this WM_CLOSE
        // arrives in the middle of the close path, before OnEnd.
        if (nested_close) SendMessageA(GetAppHwnd(), WM_CLOSE, 0, 0);
    }

    std::function<void(TestApp&)> on_start;
    bool nested_close = false;
    int frames = 0;

  private:
    Probe probe_;
};

class AppFrameworkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array.
        char pattern[] = "/tmp/velmora_app_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        lock_folder_ = pattern;
        platform::host::SetLockFolder(lock_folder_);
        platform::host::ResetSession();
        platform::host::UseVirtualClock();
        ClearFatalError();
        trace.clear();
        // The counter outlives the single test, giving each its own window class and mutex name,
        // such as FrameworkTest1 and FrameworkTest1Mutex.
        static int serial = 0;
        std::string name = "FrameworkTest" + std::to_string(++serial);
        SetAppInfo(nullptr, name, name + "Mutex");
    }
    void TearDown() override {
        platform::host::ResetSession();
        platform::host::UseRealClock();
        platform::host::SetLockFolder("");
        // TearDown also runs when mkdtemp failed in SetUp; the folder name is then empty and rm
        // gets no path to remove.
        std::system(("rm -rf " + lock_folder_).c_str());
    }
    std::string lock_folder_;
};

TEST_F(AppFrameworkTest, ConstructionLeavesAZeroMessageAndNoPendingMode) {
    TestApp app;
    EXPECT_EQ(GetDirectX8API(), &app);
    EXPECT_EQ(app.Message().message, 0u);
    EXPECT_EQ(app.Message().wParam, 0u);
    EXPECT_EQ(app.PendingDisplayMode(), DirectX8API::kNoDisplayMode);
    EXPECT_EQ(IsAppRunning(), 0);
}

TEST_F(AppFrameworkTest, CloseRequestRunsTheClosePathOnce) {
    TestApp app;
    platform::host::AddFrameHook([](std::uint64_t frame) {
        if (frame == 3) {
            PostMessageA(GetAppHwnd(), 0x8001, 0, 0);
            PostMessageA(GetAppHwnd(), 0x8001, 0, 0);  // after the request: nothing
        }
    });
    EXPECT_EQ(app.Run(), 1);
    // The requests are posted from within the third frame, which still completes and counts; the
    // loop handles them before a fourth begins.
    EXPECT_EQ(app.frames, 3);
    EXPECT_EQ(app.Message().message, WM_QUIT);
    EXPECT_EQ(app.Message().wParam, 0u);
    // Both requests come before WM_SYSCOMMAND because both were queued by the time the first was
    // handled, and the command it leads to joins the queue behind them. The window goes last,
    // after the devices and OnEnd.
    EXPECT_EQ(trace, (std::vector<std::string>{"close request", "close request", "WM_SYSCOMMAND",
                                               "ShutdownDevices", "OnEnd", "WM_CLOSE", "WM_DESTROY",
                                               "WM_NCDESTROY"}));
    EXPECT_EQ(GetAppHwnd(), nullptr);
    EXPECT_EQ(IsAppRunning(), 0);
}

TEST_F(AppFrameworkTest, FrameLimitClosesThroughTheSamePath) {
    TestApp app;
    platform::host::SetFrameLimit(10);
    app.Run();
    EXPECT_EQ(app.frames, 10);
    EXPECT_EQ(trace.front(), "close request");
    // Index 3 holds only if there was a single request: close request, WM_SYSCOMMAND,
    // ShutdownDevices, OnEnd.
    EXPECT_EQ(trace[3], "OnEnd");
}

TEST_F(AppFrameworkTest, OnlyTheLastFatalErrorIsShownAndTheExitCodeIsOne) {
    TestApp app;
    app.on_start = [](TestApp&) {
        FatalError("first failure", 3);
        FatalError("second failure", -7);
    };
    // ShowCursor returns the counter after the change, so raising it and subtracting 1 reads the
    // old value: from 0 it returns 1, giving 0. The call that follows undoes the step.
    int cursor_before = ::ShowCursor(TRUE) - 1;
    ::ShowCursor(FALSE);
    ::testing::internal::CaptureStderr();
    app.Run();
    std::string shown = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(shown.find("second failure\n\nError Code [-7]"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("first failure"), std::string::npos);
    EXPECT_EQ(app.frames, 0);  // the close was requested during start-up
    // The exit code is carried by the quit message: 1 after a fatal error, 0 after an ordinary
    // close.
    EXPECT_EQ(app.Message().wParam, 1u);
    // The game had hidden the system cursor; the box brought it back.
    EXPECT_EQ(::ShowCursor(FALSE) + 1, cursor_before);
    ::ShowCursor(TRUE);
}

TEST_F(AppFrameworkTest, ASecondCloseWhileClosingIsSwallowed) {
    TestApp app;
    app.nested_close = true;
    platform::host::SetFrameLimit(2);
    app.Run();
    // The nested WM_CLOSE would show between ShutdownDevices and OnEnd if it got as far as the
    // listeners.
    EXPECT_EQ(trace, (std::vector<std::string>{"close request", "WM_SYSCOMMAND", "ShutdownDevices",
                                               "OnEnd", "WM_CLOSE", "WM_DESTROY", "WM_NCDESTROY"}));
}

TEST_F(AppFrameworkTest, MinimisedWindowRunsNoFramesButAppliesAPendingMode) {
    TestApp app;
    uint8_t pending_while_minimised = 0;
    platform::host::InjectWindowEvent(3, platform::host::WindowEvent::kMinimize);
    platform::host::AddFrameHook([&](std::uint64_t frame) {
        if (frame == 3) RequestDisplayMode(1);
        if (frame == 6) pending_while_minimised = app.PendingDisplayMode();
    });
    platform::host::InjectWindowEvent(10, platform::host::WindowEvent::kRestore);
    // The limit counts host frames, including the waits while minimised, so it is larger than the
    // number of Frame() calls.
    platform::host::SetFrameLimit(15);
    app.Run();
    // Frames 1-3 run, 4-10 are waits of the minimised window, 11-15 run again.
    EXPECT_EQ(app.frames, 8);
    // By frame 6 the request made in frame 3 is no longer pending although Frame() has not run
    // since, so the loop itself takes it up.
    EXPECT_EQ(pending_while_minimised, DirectX8API::kNoDisplayMode);
}

// Without a device every mode change is refused: the toggle must not claim full screen.
TEST_F(AppFrameworkTest, ARefusedModeChangeLeavesTheToggleAtTheModeInForce) {
    TestApp app;
    // Starting at -1, a value the test never expects, makes it fail if the hook does not get to
    // frame 3.
    int32_t flag_after = -1;
    platform::host::AddFrameHook([&](std::uint64_t frame) {
        if (frame == 2) {
            ScreenModeFlag = 1;
            ToggleScreenMode();
        }
        // Read one frame after the toggle, so that the loop has had its turn to try the change and
        // be refused.
        if (frame == 3) flag_after = ScreenModeFlag;
    });
    platform::host::SetFrameLimit(3);
    app.Run();
    EXPECT_EQ(flag_after, 1);
    EXPECT_EQ(app.PendingDisplayMode(), DirectX8API::kNoDisplayMode);
}

TEST_F(AppFrameworkTest, ActivationCallsTheCallbacksInOrder) {
    TestApp app;
    std::vector<int> calls;
    app.AddActivateCallback([&] { calls.push_back(1); });
    app.AddActivateCallback([&] { calls.push_back(2); });
    platform::host::InjectWindowEvent(2, platform::host::WindowEvent::kFocusLost);
    platform::host::InjectWindowEvent(3, platform::host::WindowEvent::kFocusGained);
    platform::host::SetFrameLimit(5);
    app.Run();
    // Two focus changes came in but each callback ran once, so losing the focus does not call
    // them.
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
}

TEST_F(AppFrameworkTest, SecondInstanceIsRefusedWithoutAWindow) {
    // The handle must stay open until Run() has returned, since the existing mutex is what makes
    // the application a second instance.
    HANDLE holder = CreateMutexA(nullptr, TRUE, GetAppMutexName().c_str());
    TestApp app;
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(GetAppHwnd(), nullptr);
    // The refusal comes before the close path too: neither ShutdownDevices nor OnEnd was called.
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(app.Message().wParam, 0u);
    CloseHandle(holder);
}

TEST_F(AppFrameworkTest, CursorStateMovesTheSystemCounterOneStepAtMost) {
    TestApp app;
    int start = ::ShowCursor(TRUE) - 1;
    ::ShowCursor(FALSE);
    app.ShowCursor(1);  // already shown: no change
    EXPECT_EQ(::ShowCursor(TRUE) - 1, start);
    ::ShowCursor(FALSE);
    app.ShowCursor(0);
    app.ShowCursor(0);
    // Two hides in a row lower the counter by one step only, so the single show below is enough to
    // bring it back to the start.
    EXPECT_EQ(::ShowCursor(TRUE) - 1, start - 1);
    ::ShowCursor(FALSE);
    app.ShowCursor(1);
    EXPECT_EQ(::ShowCursor(TRUE) - 1, start);
    ::ShowCursor(FALSE);
}

}  // namespace
