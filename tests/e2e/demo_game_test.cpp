// The demo game played headless through velmora-replay: the title fades in, cross-fades to
// dawn, shows its menu and quits through the orderly close when its quit button is clicked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/demo_game_fixture.h"
#include "e2e/program_runner.h"

namespace {

using demo_test::PixelAt;
using demo_test::Rgb;
using e2e::ProgramResult;

// The quit button is the menu's fourth, 200 x 36 at (220, 402).
constexpr char kQuitAt250[] = "240 move 320 420\n250 press mouse left\n251 release mouse left\n";

TEST_F(DemoGameTest, ClickOnTheQuitButtonQuitsTheGameCleanly) {
    ProgramResult result = Play(kQuitAt250, {"--frames", "600"});
    ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
    // The button sees the click in frame 250; the script jumps to its target and quits in the
    // next.
    EXPECT_EQ(Dumped("frames"), "251,");
    EXPECT_EQ(Dumped("fatal_error"), "null,");
    EXPECT_EQ(FirstGameVariable(), 1);
    EXPECT_NE(Dumped("config").find("\"DemoFinished\":1"), std::string::npos) << Dumped("config");
    EXPECT_NE(Dumped("flags").find("\"ReadedFlags\":[0]"), std::string::npos) << Dumped("flags");
}

TEST_F(DemoGameTest, HeldButtonsAndRightClicksDoNotPressTheQuitButton) {
    // The left button goes down over the quit button before the menu is up and stays down; a
    // right click comes while the menu waits.
    ProgramResult result = Play(
        "90 move 320 420\n100 press mouse left\n250 press mouse right\n"
        "251 release mouse right\n",
        {"--frames", "320"});
    ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_EQ(Dumped("frames"), "320,");
    EXPECT_EQ(FirstGameVariable(), 0);
}

// The 16-bit back buffer keeps 5 or 6 bits of each channel.
void ExpectNear(Rgb got, Rgb want, const char* where) {
    EXPECT_NEAR(got.r, want.r, 9) << where;
    EXPECT_NEAR(got.g, want.g, 9) << where;
    EXPECT_NEAR(got.b, want.b, 9) << where;
}

TEST_F(DemoGameTest, TitleFadesInFromBlackAndCrossFadesToDawnUnderTheCursor) {
    ProgramResult result = Play(
        kQuitAt250, {"--frames", "600", "--shot", "20:" + game_.File("black.png"), "--shot",
                     "31:" + game_.File("covered.png"), "--shot", "61:" + game_.File("half.png"),
                     "--shot", "245:" + game_.File("dawn.png")});
    ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
    platform::DecodedImage black, covered, half, dawn;
    for (auto [name, image] : {std::pair{"black.png", &black}, std::pair{"covered.png", &covered},
                               std::pair{"half.png", &half}, std::pair{"dawn.png", &dawn}}) {
        ASSERT_TRUE(LoadShot(name, image)) << name;
    }
    ExpectNear(PixelAt(black, 320, 100), {0, 0, 0}, "before the script starts");
    // The script's first frame: the title is up, under colour layer 0 at full black.
    ExpectNear(PixelAt(covered, 500, 110), {0, 0, 0}, "covered moon");
    // Thirty of the sixty fade steps: the layer's alpha is 127, the moon shows at about half.
    ExpectNear(PixelAt(half, 500, 110), {250 * 128 / 255, 240 * 128 / 255, 200 * 128 / 255},
               "moon half way");
    // Dawn sky at the top left, the darkened caption band left of the caption, the green hills.
    ExpectNear(PixelAt(dawn, 10, 20), {245, 154, 96}, "sky");
    ExpectNear(PixelAt(dawn, 100, 250), {(250 - 62) / 3, (150 + 50) / 3, (90 + 83) / 3}, "band");
    const Rgb hill = PixelAt(dawn, 320, 470);
    EXPECT_GT(hill.g, hill.r + 40);
    // The game's cursor at the pointer (320, 420), over the quit button: the arrow's fill.
    ExpectNear(PixelAt(dawn, 322, 430), {255, 220, 120}, "cursor");
}

}  // namespace
