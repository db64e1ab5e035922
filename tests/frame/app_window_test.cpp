/*
 * Sends messages straight to a real window and checks how they are passed to listeners, how size
 * changes and closing alter the window object, and where the client area lands on screen.
 * SendMessageA returns after the window procedure has finished, so results can be checked on the
 * next line without a message loop. The fixture makes a new window under a new class name for each
 * test, while the key listener test calls its listeners directly and needs no window.
 */
#include "frame/app_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/key_down_listener.h"
#include "platform/host_seam.h"
#include "platform/win_window.h"

namespace {

// Reacts to the one private test message and answers 0 to the rest, so the window's own traffic
// neither fills the log nor gets consumed. The log is borrowed and must outlive the recorder.
struct Recorder : MessageListener {
    Recorder(std::vector<std::string>* log, std::string name, LRESULT answer = 0)
        : log(log), name(std::move(name)), answer(answer) {}
    LRESULT OnMessage(HWND, UINT message, WPARAM, LPARAM) override {
        if (message == WM_APP + 7) log->push_back(name);
        return message == WM_APP + 7 ? answer : 0;
    }
    std::vector<std::string>* log;
    std::string name;
    LRESULT answer;
};

class AppWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::host::ResetSession();
        static int serial = 0;
        window_.Create(nullptr, "AppWindowTest" + std::to_string(++serial), 640, 480, 1, nullptr);
        ASSERT_NE(window_.Handle(), nullptr);
    }
    void TearDown() override {
        // The close test has already destroyed its window and the handle is then null, for which
        // IsWindow answers false.
        if (IsWindow(window_.Handle())) DestroyWindow(window_.Handle());
    }
    AppWindow window_;
};

TEST_F(AppWindowTest, ListenersInOrderUntilOneConsumes) {
    std::vector<std::string> log;
    Recorder first(&log, "first"), consumer(&log, "consumer", 42), last(&log, "last");
    window_.AddListener(&first);
    window_.AddListener(&consumer);
    window_.AddListener(&last);
    // A non-zero answer ends the round and becomes the result of SendMessageA, so "last" is not
    // called.
    EXPECT_EQ(SendMessageA(window_.Handle(), WM_APP + 7, 0, 0), 42);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "consumer"}));

    log.clear();
    window_.RemoveListener(&consumer);
    window_.AddListener(&first);  // twice: called twice
    EXPECT_EQ(SendMessageA(window_.Handle(), WM_APP + 7, 0, 0), 0);
    // Removing the consumer left first and last; the second entry for first was appended behind
    // them.
    EXPECT_EQ(log, (std::vector<std::string>{"first", "last", "first"}));

    log.clear();
    window_.RemoveListener(&first);  // both entries
    SendMessageA(window_.Handle(), WM_APP + 7, 0, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"last"}));
    // The window keeps pointers to these local recorders, and TearDown destroys it after they are
    // gone, which sends further messages. The list has to be empty by then.
    window_.ClearListeners();
}

TEST_F(AppWindowTest, SizeMessagesDriveTheRestoredFlag) {
    const struct {
        WPARAM kind;
        // The order of the steps matters: maximizing leaves the flag as it was, so it reads 0
        // after SIZE_MAXHIDE but 1 after SIZE_RESTORED.
        uint8_t restored;
    } steps[] = {{SIZE_MINIMIZED, 0}, {SIZE_RESTORED, 1}, {SIZE_MAXHIDE, 0},
                 {SIZE_MAXIMIZED, 0}, {SIZE_RESTORED, 1}, {SIZE_MAXIMIZED, 1}};
    for (const auto& step : steps) {
        SendMessageA(window_.Handle(), WM_SIZE, step.kind, 0);
        EXPECT_EQ(window_.IsRestored(), step.restored) << step.kind;
    }
}

TEST_F(AppWindowTest, CaptionOnlyWindowIsCentredWithA640By480ClientArea) {
    RECT client{};
    ASSERT_TRUE(GetClientRect(window_.Handle(), &client));
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
    int outer_width = 640 + 2 * GetSystemMetrics(SM_CXDLGFRAME);
    int outer_height = 480 + GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYDLGFRAME);
    POINT origin{0, 0};
    ClientToScreen(window_.Handle(), &origin);
    // The frame is added back because the outer window is centred, not the client area. On a
    // screen 1024 wide with a frame of 3, the outer width is 646, its left edge 189 and the
    // client's 192.
    EXPECT_EQ(origin.x,
              (GetSystemMetrics(SM_CXSCREEN) - outer_width) / 2 + GetSystemMetrics(SM_CXDLGFRAME));
    EXPECT_EQ(origin.y, (GetSystemMetrics(SM_CYSCREEN) - outer_height) / 2 +
                            GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYDLGFRAME));
    EXPECT_EQ(GetWindowLongA(window_.Handle(), GWL_STYLE) & (WS_POPUP | WS_CAPTION | WS_SYSMENU),
              LONG_PTR{WS_POPUP | WS_CAPTION});  // no system menu, so no close box
}

TEST_F(AppWindowTest, CloseDestroysTheWindowAndForgetsTheHandle) {
    // Kept in a local because the window object drops its handle while closing.
    HWND handle = window_.Handle();
    SendMessageA(handle, WM_CLOSE, 0, 0);
    EXPECT_EQ(window_.Handle(), nullptr);
    EXPECT_FALSE(IsWindow(handle));
}

TEST(KeyDownListenerTest, KeyDownReachesOnKeyDownOnly) {
    struct Keys : KeyDownListener {
        LRESULT OnKeyDown(WPARAM key) override { return static_cast<LRESULT>(key) + 1; }
    } keys;
    // The answer 0x42 is the key plus 1, which shows that OnKeyDown received the key and that its
    // result is passed back.
    EXPECT_EQ(keys.OnMessage(nullptr, WM_KEYDOWN, 0x41, 0), 0x42);
    EXPECT_EQ(keys.OnMessage(nullptr, WM_KEYUP, 0x41, 0), 0);
    AppKeyListener app_keys;
    // The application's own key listener answers 0 for this key, leaving the message to later
    // listeners.
    EXPECT_EQ(app_keys.OnMessage(nullptr, WM_KEYDOWN, 0x41, 0), 0);
}

}  // namespace
