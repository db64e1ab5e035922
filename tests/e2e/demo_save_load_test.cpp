// The demo game's window buttons and its save, load and configuration screens played through
// velmora-replay: the bar's save button saves the first chapter into two slots at two lines,
// its load button opens the load screen, whose rows show both saves with the dates their files
// were written and the chapter from their headers, and a click on the second row goes on from
// its line; the title's load button opens the same screen; the bar's configuration button
// opens the configuration screen over the story; after a load the bar's skip button still
// runs over the lines already read.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <string>
#include <tuple>
#include <utility>

#include "demo_game_fixture.h"

namespace {

using demo_test::PixelAt;

// The title's start button; clicks on the story go to the middle of the screen. The bar's save
// and load buttons sit at (469, 350) and (526, 350), the configuration button at (583, 350),
// 56 x 22; the screens' rows at (120, 110),
// 44 apart, 400 x 40.
constexpr char kSaveOnLineTwo[] =
    "240 move 320 288\n250 press mouse left\n251 release mouse left\n"
    "252 move 320 200\n400 press mouse left\n401 release mouse left\n"   // line 2
    "460 move 497 361\n461 press mouse left\n462 release mouse left\n"   // save
    "530 move 300 130\n531 press mouse left\n532 release mouse left\n";  // into slot 0
constexpr char kSaveOnLineThreeThenLoad[] =
    "540 move 320 200\n600 press mouse left\n601 release mouse left\n"  // line 3
    "700 move 497 361\n701 press mouse left\n702 release mouse left\n"  // save
    "770 move 300 174\n771 press mouse left\n772 release mouse left\n"  // into slot 1
    "780 move 320 200\n800 press mouse left\n801 release mouse left\n"  // line 4
    "900 move 554 361\n901 press mouse left\n902 release mouse left\n"  // load
    "940 move 630 20\n"
    "970 move 300 174\n971 press mouse left\n972 release mouse left\n";  // slot 1
constexpr char kLineTwo[] = "\"「カイ、遅いよ。もう電車、行っちゃった」\\n\"";
constexpr char kLineThree[] = "\"「ごめん。でも、見せたいものがあるんだ」\\n\"";

constexpr int kListX = 120, kListY = 110, kRowStep = 44;
// Left edges of the digits in a row, ones first within each field, as game/system/slot_rows.vcs
// places them, and their count per field: slot, year, month, day, hour, minute, second.
constexpr int kDigitX[16] = {28,  10,  116, 98,  80,  62,  158, 140,
                             200, 182, 250, 232, 292, 274, 334, 316};
constexpr int kChapterX = 372;

// The seven-segment digit of buttons.tga whose 16 x 24 cell is at (x, y); -1 when the cell
// holds no digit.
int DigitAt(const platform::DecodedImage& shot, int x, int y) {
    constexpr int kCentres[7][2] = {{8, 2}, {13, 7}, {13, 16}, {8, 21}, {2, 16}, {2, 7}, {8, 11}};
    constexpr int kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    int lit = 0;
    for (int s = 0; s < 7; ++s) {
        const demo_test::Rgb c = PixelAt(shot, x + kCentres[s][0], y + kCentres[s][1]);
        if (c.r > 200 && c.g > 200 && c.b > 170) lit |= 1 << s;
    }
    for (int d = 0; d < 10; ++d) {
        if (kSegments[d] == lit) return d;
    }
    return -1;
}

// The number of digit positions [from, from + n) of a row, ones first; -1 when one is missing.
int NumberAt(const platform::DecodedImage& shot, int row, int from, int n) {
    int value = 0;
    for (int k = n - 1; k >= 0; --k) {
        const int d = DigitAt(shot, kListX + kDigitX[from + k], kListY + kRowStep * row + 8);
        if (d < 0) return -1;
        value = value * 10 + d;
    }
    return value;
}

class DemoSaveLoadTest : public DemoGameTest {};

TEST_F(DemoSaveLoadTest, TwoSavesFromTheBarAreListedWithTheirDatesAndTheSecondLoads) {
    e2e::ProgramResult result =
        Play(std::string(kSaveOnLineTwo) + kSaveOnLineThreeThenLoad,
             {"--frames", "1100", "--shot", "890:" + game_.File("before.png"), "--shot",
              "960:" + game_.File("load.png"), "--shot", "1090:" + game_.File("after.png")});
    ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_EQ(Dumped("fatal_error"), "null,");

    platform::DecodedImage shot;
    ASSERT_TRUE(LoadShot("load.png", &shot));
    for (int slot = 0; slot < 2; ++slot) {
        SCOPED_TRACE(slot);
        struct stat st;
        ASSERT_EQ(stat(game_.File("save_00" + std::to_string(slot) + ".sav").c_str(), &st), 0);
        std::tm local{};
        ASSERT_NE(localtime_r(&st.st_mtime, &local), nullptr);
        EXPECT_EQ(NumberAt(shot, slot, 0, 2), slot);
        EXPECT_EQ(NumberAt(shot, slot, 2, 4), local.tm_year + 1900);
        EXPECT_EQ(NumberAt(shot, slot, 6, 2), local.tm_mon + 1);
        EXPECT_EQ(NumberAt(shot, slot, 8, 2), local.tm_mday);
        EXPECT_EQ(NumberAt(shot, slot, 10, 2), local.tm_hour);
        EXPECT_EQ(NumberAt(shot, slot, 12, 2), local.tm_min);
        EXPECT_EQ(NumberAt(shot, slot, 14, 2), local.tm_sec);
        EXPECT_EQ(DigitAt(shot, kListX + kChapterX, kListY + kRowStep * slot + 8), 1);
    }
    // The empty slots show their number and nothing else.
    for (int slot = 2; slot < 6; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(NumberAt(shot, slot, 0, 2), slot);
        EXPECT_EQ(NumberAt(shot, slot, 2, 4), -1);
        EXPECT_EQ(DigitAt(shot, kListX + kChapterX, kListY + kRowStep * slot + 8), -1);
    }

    // The loaded game shows the street again, as it was before the load screen opened.
    platform::DecodedImage before, after;
    ASSERT_TRUE(LoadShot("before.png", &before));
    ASSERT_TRUE(LoadShot("after.png", &after));
    for (const auto& [x, y] : {std::pair{5, 100}, std::pair{600, 250}, std::pair{40, 200}}) {
        const demo_test::Rgb b = PixelAt(before, x, y), a = PixelAt(after, x, y);
        EXPECT_EQ(std::tuple(b.r, b.g, b.b), std::tuple(a.r, a.g, a.b)) << x << ", " << y;
    }

    // The second save was made on the third line; the game read on to the fourth before the
    // load brought it back.
    const std::string story = Dumped("story");
    EXPECT_NE(story.find(std::string("\"text\": ") + kLineThree), std::string::npos) << story;
    EXPECT_NE(story.find("\"history\": 3,"), std::string::npos) << story;
    EXPECT_NE(story.find("\"window\": \"wait_click\""), std::string::npos) << story;
}

TEST_F(DemoSaveLoadTest, TheTitlesLoadButtonGoesOnWithASavedGameOrBackToTheMenu) {
    // A first run saves on the second line into slot 0 and stops.
    ASSERT_EQ(Play(kSaveOnLineTwo, {"--frames", "560"}).exit_code, 0);
    ASSERT_NE(game_.Read("save_000.sav"), "");

    // The load screen from the title (its load button at (220, 314), 200 x 36): a click on the
    // empty row 1 does nothing, a right click goes back to the menu, whose load button opens
    // the screen again; row 0 then loads the save, which goes on at its line.
    e2e::ProgramResult result = Play(
        "240 move 320 330\n250 press mouse left\n251 release mouse left\n"
        "300 move 300 174\n301 press mouse left\n302 release mouse left\n"
        "320 press mouse right\n321 release mouse right\n"
        "360 move 320 330\n370 press mouse left\n371 release mouse left\n"
        "420 move 300 130\n421 press mouse left\n422 release mouse left\n"
        "430 move 320 200\n",
        {"--frames", "600", "--shot", "290:" + game_.File("screen.png"), "--shot",
         "350:" + game_.File("menu.png")});
    ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_EQ(Dumped("fatal_error"), "null,");
    // The screen's panel covers the title's sky, and is gone after the right click.
    platform::DecodedImage screen, menu;
    ASSERT_TRUE(LoadShot("screen.png", &screen));
    ASSERT_TRUE(LoadShot("menu.png", &menu));
    EXPECT_LT(PixelAt(screen, 100, 60).r, 100);
    EXPECT_GT(PixelAt(menu, 100, 60).r, 150);
    const std::string story = Dumped("story");
    EXPECT_NE(story.find(std::string("\"text\": ") + kLineTwo), std::string::npos) << story;
    EXPECT_NE(story.find("\"history\": 2,"), std::string::npos) << story;
}

TEST_F(DemoSaveLoadTest, TheBarsConfigurationButtonChangesASettingAndTheStoryGoesOn) {
    // On the second line: the configuration button, the music's step cell 3, the back button,
    // then a click on the story.
    e2e::ProgramResult result = Play(
        "240 move 320 288\n250 press mouse left\n251 release mouse left\n"
        "252 move 320 200\n400 press mouse left\n401 release mouse left\n"
        "460 move 611 361\n461 press mouse left\n462 release mouse left\n"
        "530 move 309 102\n531 press mouse left\n532 release mouse left\n"
        "600 move 480 410\n601 press mouse left\n602 release mouse left\n"
        "640 move 320 200\n700 press mouse left\n701 release mouse left\n",
        {"--frames", "800", "--shot", "560:" + game_.File("config.png")});
    ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_EQ(Dumped("fatal_error"), "null,");
    EXPECT_NE(Dumped("config").find("\"BGMVolume\":3,"), std::string::npos) << Dumped("config");
    const std::string story = Dumped("story");
    EXPECT_NE(story.find(std::string("\"text\": ") + kLineThree), std::string::npos) << story;
    // The screen's music gauge is 3/10 of 218 pixels wide, blue, in front of the story.
    platform::DecodedImage shot;
    ASSERT_TRUE(LoadShot("config.png", &shot));
    EXPECT_GT(PixelAt(shot, 240 + 62, 121).b, 150);
    EXPECT_LT(PixelAt(shot, 240 + 68, 121).b, 120);
}

TEST_F(DemoSaveLoadTest, AfterALoadTheBarsSkipRunsOverTheReadLines) {
    // Saved on the second line, read on past the fourth, then the save loaded from the bar and
    // the bar's skip button (at (269, 361)) pressed on the second line again.
    e2e::ProgramResult result =
        Play(std::string(kSaveOnLineTwo) +
                 "540 move 320 200\n600 press mouse left\n601 release mouse left\n"  // line 3
                 "650 press mouse left\n651 release mouse left\n"                    // line 4
                 "700 press mouse left\n701 release mouse left\n"                    // past it
                 "760 move 554 361\n761 press mouse left\n762 release mouse left\n"  // load
                 "830 move 300 130\n831 press mouse left\n832 release mouse left\n"  // slot 0
                 "900 move 269 361\n901 press mouse left\n902 release mouse left\n"  // skip
                 "903 move 320 200\n",
             {"--frames", "1000"});
    ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_EQ(Dumped("fatal_error"), "null,");
    // Skipping went over lines three and four into the way down, and stopped at its first
    // line, which was not read yet.
    const std::string story = Dumped("story");
    EXPECT_NE(story.find("\"file\": \"crossroads.bin\""), std::string::npos) << story;
    EXPECT_NE(story.find("\"window\": \"wait_click\""), std::string::npos) << story;
    EXPECT_NE(story.find("\"play_mode\": 0, \"history\": 5,"), std::string::npos) << story;
}

}  // namespace
