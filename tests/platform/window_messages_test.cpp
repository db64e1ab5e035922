/*
 * Drives the window and message queue layer through the Win32 calls and checks what reaches a
 * recording window procedure. Each test gets a fresh window and a reset host session. Input
 * arrives by posting, by injected host events, by signals or from another thread; Drain then
 * dispatches it, and the procedure notes it in a shared list before default handling. What Drain
 * returns are the queued messages, while the list also shows those sent directly to the window.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "platform/host_seam.h"
#include "platform/win_window.h"

namespace {

struct Seen {
    HWND window;
    UINT message;
    WPARAM wparam;
};
// Global because the window procedure is a plain function with no access to the fixture.
std::vector<Seen> seen;

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // Recorded before the default handling, which can send further messages to this procedure.
    // Recording afterwards would list WM_CLOSE ahead of the WM_SYSCOMMAND that caused it.
    seen.push_back({window, message, wparam});
    return DefWindowProcA(window, message, wparam, lparam);
}

class WindowMessages : public ::testing::Test {
  protected:
    // Runs once for the whole suite, since registering the same class name again fails.
    static void SetUpTestSuite() {
        WNDCLASSEXA window_class{};
        window_class.cbSize = sizeof(window_class);
        window_class.lpfnWndProc = RecordingProc;
        window_class.lpszClassName = "VelmoraTestWindow";
        ASSERT_NE(RegisterClassExA(&window_class), 0);
    }

    void SetUp() override {
        platform::host::ResetSession();
        // Emptied before the window is created, so tests that compare the whole list also rely on
        // creation recording nothing.
        seen.clear();
        // The outer size is the wanted 640 x 480 client area plus a frame on each side and one
        // caption in height.
        window_ = CreateWindowExA(
            0, "VelmoraTestWindow", "Test", WS_POPUP | WS_CAPTION, 10, 20,
            640 + 2 * GetSystemMetrics(SM_CXDLGFRAME),
            480 + GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYDLGFRAME), nullptr,
            nullptr, nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
    }

    void TearDown() override {
        // A test may have destroyed the window already.
        if (IsWindow(window_)) DestroyWindow(window_);
        platform::host::ResetSession();
    }

    // Dispatches everything pending; returns the messages dispatched.
    std::vector<UINT> Drain() {
        std::vector<UINT> messages;
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            // WM_QUIT stays pending even when peeked with PM_REMOVE, so without this the loop
            // would not end.
            if (message.message == WM_QUIT) break;
            messages.push_back(message.message);
            DispatchMessageA(&message);
        }
        return messages;
    }

    HWND window_ = nullptr;
};

TEST_F(WindowMessages, RegisteringAClassTwiceFails) {
    WNDCLASSEXA window_class{};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = RecordingProc;
    window_class.lpszClassName = "VelmoraTestWindow";
    EXPECT_EQ(RegisterClassExA(&window_class), 0);
    EXPECT_EQ(
        CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
        nullptr);
}

TEST_F(WindowMessages, ClientAreaIsTheOuterSizeLessTheCaptionFrame) {
    RECT client{};
    ASSERT_TRUE(GetClientRect(window_, &client));
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
    // Window position, plus frame and caption, plus (5, 7); the conversion must leave just (5, 7).
    POINT point{10 + GetSystemMetrics(SM_CXDLGFRAME) + 5,
                20 + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYDLGFRAME) + 7};
    ASSERT_TRUE(ScreenToClient(window_, &point));
    EXPECT_EQ(point.x, 5);
    EXPECT_EQ(point.y, 7);
}

TEST_F(WindowMessages, PostedMessagesArriveInOrderThenQuitStays) {
    PostMessageA(window_, WM_APP + 5, 1, 0);
    PostMessageA(window_, WM_APP + 6, 2, 0);
    PostQuitMessage(3);
    MSG message;
    // PM_NOREMOVE leaves the message queued, so the next peek has to return the same one.
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(message.message, WM_APP + 5u);
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_APP + 5u);
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_APP + 6u);
    // Two passes show that PM_REMOVE does not use up the quit message.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(message.message, WM_QUIT);
        EXPECT_EQ(message.wParam, 3u);
    }
    // Returns at once because the quit is still pending; if it had been removed, this call could
    // block.
    EXPECT_TRUE(WaitMessage());
}

TEST_F(WindowMessages, SysCommandCloseBecomesCloseThenDestroy) {
    PostMessageA(window_, WM_SYSCOMMAND, SC_CLOSE, 0);
    PostMessageA(window_, WM_APP + 9, 0, 0);  // dropped: the window is gone by then
    // WM_CLOSE and the two destroy messages are sent directly during the dispatch of
    // WM_SYSCOMMAND, so they show up in the list below but not here.
    EXPECT_EQ(Drain(), std::vector<UINT>{WM_SYSCOMMAND});
    std::vector<UINT> order;
    for (const Seen& s : seen) order.push_back(s.message);
    EXPECT_EQ(order, (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
    EXPECT_FALSE(IsWindow(window_));
    EXPECT_FALSE(PostMessageA(window_, WM_APP, 0, 0));
    EXPECT_EQ(SendMessageA(window_, WM_APP, 0, 0), 0);
}

TEST_F(WindowMessages, WindowLongsHoldPointers) {
    // Static storage gives a real address to store, and the full pointer has to come back uncut.
    static int anchor;
    auto pointer = reinterpret_cast<LONG_PTR>(&anchor);
    EXPECT_EQ(SetWindowLongA(window_, GWL_USERDATA, pointer), 0);
    EXPECT_EQ(GetWindowLongA(window_, GWL_USERDATA), pointer);
    SetWindowLongA(window_, GWL_STYLE, WS_POPUP);
    // The visible bit is masked out, so the result does not depend on whether a style change keeps
    // it.
    EXPECT_EQ(GetWindowLongA(window_, GWL_STYLE) & ~LONG_PTR{WS_VISIBLE}, LONG_PTR{WS_POPUP});
}

struct SdlCase {
    const char* name;
    platform::host::WindowEvent event;
    UINT message;
    WPARAM wparam;
};

TEST_F(WindowMessages, WindowEventsBecomeMessages) {
    using platform::host::WindowEvent;
    const SdlCase cases[] = {
        {"close button", WindowEvent::kCloseButton, WM_APP + 1, 0},
        {"minimise", WindowEvent::kMinimize, WM_SIZE, SIZE_MINIMIZED},
        {"restore", WindowEvent::kRestore, WM_SIZE, SIZE_RESTORED},
        {"focus", WindowEvent::kFocusGained, WM_ACTIVATEAPP, 1},
        {"focus lost", WindowEvent::kFocusLost, WM_ACTIVATEAPP, 0},
    };
    for (const SdlCase& c : cases) {
        // Clears what the previous case left in the session. The window survives the reset, as the
        // handle check below requires.
        platform::host::ResetSession();
        seen.clear();
        platform::host::InjectWindowEvent(1, c.event);
        // The injected event is turned into a message by this boundary or the drain after it, so
        // the checks wait for both.
        platform::host::FrameBoundary();
        Drain();
        ASSERT_EQ(seen.size(), 1u) << c.name;
        EXPECT_EQ(seen[0].window, window_) << c.name;
        EXPECT_EQ(seen[0].message, c.message) << c.name;
        EXPECT_EQ(seen[0].wparam, c.wparam) << c.name;
    }
}

TEST_F(WindowMessages, TerminationSignalsPostTheCloseRequest) {
    for (int signal_number : {SIGTERM, SIGINT}) {
        seen.clear();
        // raise returns after the handler has run. No frame boundary follows, so draining alone
        // must deliver the request.
        std::raise(signal_number);
        Drain();
        ASSERT_EQ(seen.size(), 1u) << signal_number;
        EXPECT_EQ(seen[0].message, WM_APP + 1u);
    }
}

TEST_F(WindowMessages, FrameLimitPostsTheCloseRequestAfterTheLastFrame) {
    platform::host::SetFrameLimit(3);
    std::vector<std::uint64_t> frames;
    platform::host::AddFrameHook([&](std::uint64_t frame) { frames.push_back(frame); });
    // With a limit of 3, boundaries 1 and 2 must leave the queue empty and the third posts the
    // request. The hook sees frame numbers that start at 1.
    for (int i = 0; i < 2; ++i) platform::host::FrameBoundary();
    EXPECT_TRUE(Drain().empty());
    platform::host::FrameBoundary();
    EXPECT_EQ(Drain(), std::vector<UINT>{WM_APP + 1});
    EXPECT_EQ(frames, (std::vector<std::uint64_t>{1, 2, 3}));
}

TEST_F(WindowMessages, InjectedMouseMovesTheCursor) {
    platform::host::InjectMouseMove(1, 100, 50);
    EXPECT_FALSE(platform::host::InjectKey(1, "NoSuchKey", true));
    EXPECT_TRUE(platform::host::InjectKey(1, "Return", true));
    platform::host::FrameBoundary();
    POINT point{};
    GetCursorPos(&point);
    // The injected position is relative to the client area, so the screen position is converted
    // back before comparing.
    ScreenToClient(window_, &point);
    EXPECT_EQ(point.x, 100);
    EXPECT_EQ(point.y, 50);
}

TEST_F(WindowMessages, WaitMessageWakesForAMessagePostedFromAnotherThread) {
    std::thread poster([this] {
        // The delay gives the main thread time to enter WaitMessage first, so the post has to wake
        // it.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        PostMessageA(window_, WM_APP + 3, 0, 0);
    });
    EXPECT_TRUE(WaitMessage());
    EXPECT_EQ(Drain(), std::vector<UINT>{WM_APP + 3});
    // Reached even when a check above fails, because EXPECT does not leave the test; destroying a
    // thread that is still joinable would end the program.
    poster.join();
}

TEST_F(WindowMessages, CursorCounterMovesByOne) {
    // ShowCursor returns the new count, so one less is the count before the call. From 0 the
    // results are 1, 0, -1 and 0, which leaves the counter as it was found.
    int start = ShowCursor(TRUE) - 1;
    EXPECT_EQ(ShowCursor(FALSE), start);
    EXPECT_EQ(ShowCursor(FALSE), start - 1);
    EXPECT_EQ(ShowCursor(TRUE), start);
}

TEST_F(WindowMessages, MessageBoxWritesUtf8ToStandardErrorWithoutBlocking) {
    ::testing::internal::CaptureStderr();
    // "エラー" and "失敗" in Shift-JIS.
    EXPECT_EQ(
        MessageBoxA(window_, "\x8e\xb8\x94\x73 [1]", "\x83\x47\x83\x89\x81\x5b", MB_ICONERROR),
        IDOK);
    std::string text = ::testing::internal::GetCapturedStderr();
    // The caption is printed first although it is passed after the text, and both are converted
    // from CP932.
    EXPECT_EQ(text, "エラー\n失敗 [1]\n");
}

}  // namespace
