// The demo game in a real X11 window (Xvfb, no window manager): what the server shows of the
// title screen, of the configuration screen after one click, and of the same screen in full
// screen, is pixel for pixel what velmora-replay's screenshots of those frames hold. Full
// screen is scaled twice over and letter-boxed on the 1280 x 1024 screen, and the pointer is
// mapped through the same fit: the game's cursor is drawn where the pointer stands and a click
// there reaches the button under it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "demo_game_fixture.h"
#include "e2e/game_window.h"
#include "support/xvfb_server.h"

namespace {

using demo_test::PixelAt;
using test_support::ScreenShot;

// The pointer rests at (600, 40), over no control; the title's config button is at (320, 376)
// and the configuration screen's full-screen button at (200, 410).
constexpr char kTitleThenConfig[] =
    "1 move 600 40\n"
    "400 move 320 376\n401 press mouse left\n402 release mouse left\n403 move 600 40\n";
constexpr int kTitleShotFrame = 390, kConfigShotFrame = 560;
// The title's animated config button breathes, so it is left out of the title's comparison.
constexpr int kGlowLeft = 220, kGlowTop = 358, kGlowRight = 420, kGlowBottom = 394;

// Pixels of the 640 x 480 game picture shown at (left, top) on the screen, each scale x scale
// screen pixels, that differ from the screenshot; the glow button is skipped when asked.
int Differences(const ScreenShot& screen, int left, int top, int scale,
                const platform::DecodedImage& shot, bool skip_glow) {
    int differing = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            if (skip_glow && x >= kGlowLeft && x < kGlowRight && y >= kGlowTop && y < kGlowBottom) {
                continue;
            }
            const std::uint32_t c = screen.At(left + x * scale, top + y * scale);
            const demo_test::Rgb want = PixelAt(shot, x, y);
            if (static_cast<int>(c >> 16) != want.r ||
                static_cast<int>((c >> 8) & 0xFF) != want.g ||
                static_cast<int>(c & 0xFF) != want.b) {
                ++differing;
            }
        }
    }
    return differing;
}

class DemoRealWindowTest : public DemoGameTest {
  protected:
    void Xdotool(const std::string& arguments) {
        std::string ignored;
        server_.Run("xdotool " + arguments + " 2>&1", &ignored);
    }
    // Takes screenshots of the server until the picture at (left, top) matches the replay's
    // shot or twenty seconds have gone by; the differing pixels of the last one. The pointer is
    // put at the screen point (px, py) before each, moving a pixel away and back so that the
    // game hears of it even if the first move came before its window took the pointer.
    int SettleOn(int left, int top, int scale, int px, int py, const platform::DecodedImage& shot,
                 bool skip_glow) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        int differing = -1;
        do {
            Xdotool("mousemove " + std::to_string(px + 1) + " " + std::to_string(py) +
                    " mousemove " + std::to_string(px) + " " + std::to_string(py) + " sleep 0.1");
            const ScreenShot screen = test_support::TakeScreenShot(server_);
            if (screen.width < left + 640 * scale || screen.height < top + 480 * scale) {
                differing = -1;
            } else {
                differing = Differences(screen, left, top, scale, shot, skip_glow);
            }
            if (differing == 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        } while (std::chrono::steady_clock::now() < deadline);
        return differing;
    }

    test_support::XvfbServer server_;
};

TEST_F(DemoRealWindowTest, TheServerShowsTheReplaysFramesInTheWindowAndInFullScreen) {
    if (!server_.Running()) GTEST_SKIP() << "Xvfb could not be started";

    // The frames to expect, from the headless run.
    ASSERT_EQ(Play(kTitleThenConfig,
                   {"--frames", std::to_string(kConfigShotFrame + 1), "--shot",
                    std::to_string(kTitleShotFrame) + ":" + game_.File("title.png"), "--shot",
                    std::to_string(kConfigShotFrame) + ":" + game_.File("config.png")})
                  .exit_code,
              0);
    platform::DecodedImage title, config;
    ASSERT_TRUE(LoadShot("title.png", &title));
    ASSERT_TRUE(LoadShot("config.png", &config));

    // The real game, from a folder of its own.
    e2e::ScratchFolder folder, temp;
    const std::string velmora = e2e::InstallProgram("velmora", folder);
    for (const char* file : {"demo.adf", "bgm_title.ogg", "bgm_config.ogg", "bgm_chapter.ogg"}) {
        e2e::InstallProgram(file, folder);
    }
    e2e::Program program(velmora, {}, server_.Environment(), temp.Path());
    ASSERT_TRUE(program.Start());
    // SDL may swap its first X window for another: the window is looked up until it stays.
    // Its place on the screen, once it is 640 x 480 (again).
    const auto window_place = [&] {
        e2e::WindowPlace place;
        for (int attempt = 0; attempt < 50 && place.width != 640; ++attempt) {
            place = e2e::PlaceOfWindow(server_, e2e::WaitForGameWindow(server_, program));
            if (place.width != 640) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return place;
    };
    e2e::WindowPlace place = window_place();
    ASSERT_EQ(place.width, 640) << "the game never showed its window";
    ASSERT_EQ(place.height, 480);
    const auto at = [&](int x, int y) {
        return std::to_string(place.x + x) + " " + std::to_string(place.y + y);
    };
    EXPECT_EQ(SettleOn(place.x, place.y, 1, place.x + 600, place.y + 40, title, true), 0)
        << "the title screen";

    // One click on the config button.
    Xdotool("mousemove " + at(320, 376) + " click 1 sleep 0.1");
    EXPECT_EQ(SettleOn(place.x, place.y, 1, place.x + 600, place.y + 40, config, false), 0)
        << "the config screen";

    // Full screen: 640 x 480 twice over is 1280 x 960, with black bars of 32 rows above and
    // below. The pointer goes to where (600, 40) of the game is shown.
    Xdotool("mousemove " + at(200, 410) + " click 1 sleep 0.5");
    EXPECT_EQ(SettleOn(0, 32, 2, 1200, 112, config, false), 0)
        << "the config screen in full screen";
    const ScreenShot screen = test_support::TakeScreenShot(server_);
    ASSERT_EQ(screen.width, 1280);
    for (const int y : {0, 31, 992, 1023}) {
        for (const int x : {0, 640, 1279}) {
            EXPECT_EQ(screen.At(x, y), 0u) << x << ", " << y;
        }
    }

    // A click where the full-screen button is shown reaches it: the game is a window again.
    Xdotool("mousemove 400 852 click 1 sleep 0.5");
    place = window_place();
    ASSERT_EQ(place.width, 640) << "still full screen";
    EXPECT_EQ(SettleOn(place.x, place.y, 1, place.x + 600, place.y + 40, config, false), 0)
        << "back in the window";

    // Back to the title, and its quit button ends the game in order.
    Xdotool("mousemove " + at(480, 410) + " click 1 sleep 1 mousemove " + at(320, 420) +
            " click 1");
    e2e::ProgramResult result;
    ASSERT_TRUE(program.Wait(10000, &result)) << "still running after its quit button";
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_TRUE(folder.Exists("cfg.cfg"));
}

}  // namespace
