// The main window on a real X server without a window manager: full screen fills the screen
// with the picture scaled and letter-boxed, the pointer is read and warped through the same
// fit, and a window made bigger from outside shows the picture the same way. A still frame,
// which the device does not draw again, is shown again wherever the window lost or resized it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "graphics/graphics.h"
#include "platform/win_window.h"
#include "support/xvfb_server.h"

namespace {

constexpr char kCaption[] = "VelmoraX11Test";
constexpr std::uint32_t kRed = 0xFF0000, kBlue = 0x0000FF;

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return DefWindowProcA(window, message, wparam, lparam);
}

class RealWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!server_.Running()) GTEST_SKIP() << "Xvfb could not be started";
        // Before SDL starts: every test runs in a process of its own.
        server_.UseInThisProcess();
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = PlainProc;
        wc.lpszClassName = kCaption;
        RegisterClassExA(&wc);
        window_ = CreateWindowExA(
            0, kCaption, kCaption, WS_POPUP | WS_CAPTION, 317, 250,
            640 + 2 * GetSystemMetrics(SM_CXDLGFRAME),
            480 + GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYDLGFRAME), nullptr,
            nullptr, nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
        ShowWindow(window_, SW_SHOW);
        ASSERT_EQ(Graphics::Create(window_, 3, 640, 480, D3DFMT_R5G6B5, D3DFMT_D16), 0)
            << Graphics::LastError();
    }
    void TearDown() override {
        Graphics::Destroy();
        if (window_ && IsWindow(window_)) DestroyWindow(window_);
    }

    // Frames of a red left half and a blue right half, with the server's answers pumped in
    // between, until the window has settled. A still frame begins with the frame's own clear
    // of the whole screen, so the device recognises it and draws it only once; otherwise the
    // two halves are cleared on their own and each frame is drawn.
    void ShowFrames(bool still = false) {
        for (int i = 0; i < 20; ++i) {
            MSG message;
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
            ASSERT_GE(Graphics::BeginFrame(0, 0, 0), 0);
            const D3DRECT left{0, 0, 320, 480}, right{320, 0, 640, 480};
            Graphics::Device()->Clear(still ? 0 : 1, still ? nullptr : &left, D3DCLEAR_TARGET,
                                      0xFF000000u | kRed, 1.0f, 0);
            Graphics::Device()->Clear(1, &right, D3DCLEAR_TARGET, 0xFF000000u | kBlue, 1.0f, 0);
            Graphics::EndFrame();
            usleep(20000);
        }
    }

    std::string WindowId() {
        const std::string id = Xdotool(std::string("search --name ") + kCaption);
        return id.substr(0, id.find('\n'));
    }

    std::string Xdotool(const std::string& arguments) {
        std::string out;
        server_.Run("xdotool " + arguments, &out);
        return out;
    }

    POINT ClientCursor() {
        POINT p{};
        GetCursorPos(&p);
        ScreenToClient(window_, &p);
        return p;
    }

    test_support::XvfbServer server_;
    HWND window_ = nullptr;
};

struct Enlarging {
    const char* name;
    bool ours;   // our full screen, or the window resized to the screen from outside
    bool still;  // the same frame, recognised and not drawn again, before and after
};

class FillsTheScreen : public RealWindow, public ::testing::WithParamInterface<Enlarging> {};

// The 1280x1024 screen holds the 640x480 picture scaled by 2: 1280x960, bars of 32 rows.
TEST_P(FillsTheScreen, ScaledLetterBoxedAndThePointerFollowsTheFit) {
    const bool still = GetParam().still;
    ShowFrames(still);
    if (GetParam().ours) {
        ASSERT_EQ(Graphics::ChangeMode(1), 0);
        EXPECT_EQ(Graphics::IsFullScreen(), 1);
    } else {
        const std::string id = WindowId();
        ASSERT_FALSE(id.empty());
        Xdotool("windowmove " + id + " 0 0");
        Xdotool("windowsize " + id + " 1280 1024");
    }
    ShowFrames(still);
    const test_support::ScreenShot shot = test_support::TakeScreenShot(server_);
    ASSERT_EQ(shot.width, 1280) << "xwd could not read the screen";
    ASSERT_EQ(shot.height, 1024);
    const struct {
        int x, y;
        std::uint32_t colour;
    } probes[] = {{4, 4, 0},          {1275, 1020, 0},  {4, 31, 0},        {4, 32, kRed},
                  {100, 100, kRed},   {639, 991, kRed}, {640, 500, kBlue}, {1275, 40, kBlue},
                  {1279, 991, kBlue}, {700, 992, 0}};
    for (const auto& probe : probes) {
        EXPECT_EQ(shot.At(probe.x, probe.y), probe.colour) << probe.x << "," << probe.y;
    }

    // A real motion lands on the client pixel under it; a warp lands in the middle of the
    // screen pixels that show the client pixel.
    Xdotool("mousemove 101 133");
    ShowFrames();
    POINT read = ClientCursor();
    EXPECT_EQ(read.x, 50);
    EXPECT_EQ(read.y, 50);
    POINT target{320, 240};
    ClientToScreen(window_, &target);
    SetCursorPos(target.x, target.y);
    ShowFrames();
    EXPECT_EQ(Xdotool("getmouselocation --shell").substr(0, 14), "X=641\nY=513\nSC");
    read = ClientCursor();
    EXPECT_EQ(read.x, 320);
    EXPECT_EQ(read.y, 240);
}

INSTANTIATE_TEST_SUITE_P(Ways, FillsTheScreen,
                         ::testing::Values(Enlarging{"OurFullScreen", true, false},
                                           Enlarging{"ResizedFromOutside", false, false},
                                           Enlarging{"OurFullScreenOfAStillFrame", true, true},
                                           Enlarging{"AStillFrameResizedFromOutside", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RealWindow, BackFromFullScreenTheWindowHasItsClientSizeAndTheWarpIsOneToOne) {
    ShowFrames();
    ASSERT_EQ(Graphics::ChangeMode(1), 0);
    ShowFrames();
    ASSERT_EQ(Graphics::ChangeMode(3), 0);
    ShowFrames();
    const std::string geometry = Xdotool("getwindowgeometry " + WindowId());
    EXPECT_NE(geometry.find("Geometry: 640x480"), std::string::npos) << geometry;
    POINT target{10, 20};
    ClientToScreen(window_, &target);
    SetCursorPos(target.x, target.y);
    ShowFrames();
    const POINT read = ClientCursor();
    EXPECT_EQ(read.x, 10);
    EXPECT_EQ(read.y, 20);
}

// Unmapped, the window loses what it showed; mapped again, the still frame is shown again.
TEST_F(RealWindow, AStillFrameComesBackWhenTheWindowIsMappedAgain) {
    ShowFrames(true);
    const std::string id = WindowId();
    ASSERT_FALSE(id.empty());
    Xdotool("windowunmap --sync " + id);
    ShowFrames(true);
    Xdotool("windowmap --sync " + id);
    ShowFrames(true);
    const test_support::ScreenShot shot = test_support::TakeScreenShot(server_);
    ASSERT_EQ(shot.width, 1280) << "xwd could not read the screen";
    POINT origin{0, 0};
    ClientToScreen(window_, &origin);
    EXPECT_EQ(shot.At(origin.x + 10, origin.y + 10), kRed);
    EXPECT_EQ(shot.At(origin.x + 630, origin.y + 470), kBlue);
}

}  // namespace
