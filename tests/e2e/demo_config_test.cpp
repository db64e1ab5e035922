// The demo game's configuration screen played through velmora-replay: the animated button of
// the title menu opens it, clicks on step cells change a volume and the text speed, the back
// button returns to the menu and the quit button ends the game; cfg.cfg keeps the settings,
// and the next run shows them.
#include <string>

#include "e2e/demo_game_fixture.h"

namespace {

// Menu: the animated configuration button at (220, 358) and quit at (220, 402), 200 x 36.
// Screen: step cells 18 x 24, 20 apart from x 240, in the rows at y 90 (music volume) and
// 240 (text speed); gauges 27 below their row; the back button at (380, 392).
constexpr char kOpenConfigAt250[] =
    "240 move 320 376\n250 press mouse left\n251 release mouse left\n";
constexpr char kChangeMusicAndTextSpeed[] =
    "270 move 309 102\n280 press mouse left\n281 release mouse left\n"  // music cell 3
    "290 move 329 252\n300 press mouse left\n301 release mouse left\n"  // text speed cell 4
    "302 move 620 20\n";                                                // out of the way
constexpr char kBackThenQuitFrom310[] =
    "310 move 480 410\n320 press mouse left\n321 release mouse left\n"
    "330 move 320 420\n340 press mouse left\n341 release mouse left\n";

using demo_test::PixelAt;

class DemoConfigTest : public DemoGameTest {
  protected:
    // The music gauge is 3/10 of 218 pixels wide (65), blue; the text-speed gauge is at its
    // maximum, the full gold bar of 98 pixels.
    void ExpectChangedGauges(const platform::DecodedImage& shot) {
        const demo_test::Rgb music_in = PixelAt(shot, 240 + 62, 121),
                             music_out = PixelAt(shot, 240 + 68, 121);
        EXPECT_GT(music_in.b, 150);
        EXPECT_LT(music_out.b, 120);
        const demo_test::Rgb speed_in = PixelAt(shot, 240 + 95, 271),
                             speed_out = PixelAt(shot, 240 + 101, 271);
        EXPECT_GT(speed_in.r, 180);
        EXPECT_LT(speed_in.b, speed_in.r - 60);
        EXPECT_LT(speed_out.r, 120);
    }
    std::string Config() const { return Dumped("config"); }
};

TEST_F(DemoConfigTest, ChangedVolumeAndTextSpeedAreKeptForTheNextRun) {
    e2e::ProgramResult first =
        Play(std::string(kOpenConfigAt250) + kChangeMusicAndTextSpeed + kBackThenQuitFrom310,
             {"--frames", "600", "--shot", "305:" + game_.File("changed.png")});
    ASSERT_EQ(first.exit_code, 0) << first.out << first.err;
    EXPECT_EQ(Dumped("frames"), "341,");
    EXPECT_EQ(Dumped("fatal_error"), "null,");
    EXPECT_EQ(Config(),
              "{\"BGMVolume\":3,\"VoiceVolume\":8,\"SEVolume\":8,\"MsgSpeed\":4,"
              "\"AutoMsgSpeed\":2,\"FontStyle\":0,\"DemoFinished\":1},");
    platform::DecodedImage changed;
    ASSERT_TRUE(LoadShot("changed.png", &changed));
    ExpectChangedGauges(changed);

    // The second run opens the screen, leaves it unchanged and quits.
    e2e::ProgramResult second =
        Play(std::string(kOpenConfigAt250) +
                 "280 move 480 410\n290 press mouse left\n291 release mouse left\n"
                 "300 move 320 420\n310 press mouse left\n311 release mouse left\n",
             {"--frames", "600", "--shot", "270:" + game_.File("restored.png")});
    ASSERT_EQ(second.exit_code, 0) << second.out << second.err;
    EXPECT_EQ(Dumped("frames"), "311,");
    EXPECT_NE(Config().find("\"BGMVolume\":3"), std::string::npos) << Config();
    EXPECT_NE(Config().find("\"MsgSpeed\":4"), std::string::npos) << Config();
    platform::DecodedImage restored;
    ASSERT_TRUE(LoadShot("restored.png", &restored));
    ExpectChangedGauges(restored);
}

TEST_F(DemoConfigTest, FontStyleOptionAndRightClickLeaveTheScreen) {
    // Mincho, the second option at (380, 340); then a right click goes back to the menu.
    e2e::ProgramResult result =
        Play(std::string(kOpenConfigAt250) +
                 "270 move 440 356\n280 press mouse left\n281 release mouse left\n"
                 "290 press mouse right\n291 release mouse right\n"
                 "300 move 320 420\n310 press mouse left\n311 release mouse left\n",
             {"--frames", "600"});
    ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_EQ(Dumped("frames"), "311,");
    EXPECT_NE(Config().find("\"FontStyle\":1"), std::string::npos) << Config();
    EXPECT_NE(Config().find("\"BGMVolume\":8"), std::string::npos) << Config();
}

}  // namespace
