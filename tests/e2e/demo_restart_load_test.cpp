// A game saved from the demo's window bar comes back after the program is restarted: the
// first run saves at the third line and ends; the second loads the save from the title and
// shows the same line on the same screen, pixel for pixel.
#include <gtest/gtest.h>

#include <string>

#include "demo_game_fixture.h"

namespace {

using demo_test::PixelAt;

// The title's start button, two clicks on to the third line, then the bar's save button at
// (469, 350) and the save screen's first row at (120, 110). The pointer goes back to the
// middle of the screen, where both runs leave it for their screenshots.
constexpr char kSaveAtTheThirdLine[] =
    "240 move 320 288\n250 press mouse left\n251 release mouse left\n"
    "252 move 320 200\n400 press mouse left\n401 release mouse left\n"
    "600 press mouse left\n601 release mouse left\n"
    "700 move 497 361\n701 press mouse left\n702 release mouse left\n"
    "770 move 300 130\n771 press mouse left\n772 release mouse left\n780 move 320 200\n";
// The title's load button, then the load screen's first row.
constexpr char kLoadFromTheTitle[] =
    "240 move 320 332\n250 press mouse left\n251 release mouse left\n"
    "290 move 300 130\n291 press mouse left\n292 release mouse left\n293 move 320 200\n";

TEST_F(DemoGameTest, ASavedLineComesBackOnTheSameScreenAfterARestart) {
    e2e::ProgramResult result =
        Play(kSaveAtTheThirdLine, {"--frames", "850", "--shot", "690:" + game_.File("saved.png")});
    ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
    ASSERT_FALSE(game_.Read("save_000.sav").empty());
    const std::string saved = Dumped("story");
    ASSERT_NE(saved.find("\"history\": 3,"), std::string::npos) << saved;

    result =
        Play(kLoadFromTheTitle, {"--frames", "400", "--shot", "390:" + game_.File("loaded.png")});
    ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_EQ(Dumped("fatal_error"), "null,");
    EXPECT_EQ(Dumped("story"), saved);

    platform::DecodedImage before, after;
    ASSERT_TRUE(LoadShot("saved.png", &before));
    ASSERT_TRUE(LoadShot("loaded.png", &after));
    // The shot is of the story: the text is on its panel.
    int ink = 0;
    for (int y = 384; y < 460; ++y) {
        for (int x = 40; x < 560; ++x) ink += PixelAt(after, x, y).r > 200 ? 1 : 0;
    }
    EXPECT_GT(ink, 100);
    int differing = 0;
    for (std::size_t i = 0; i < before.pixels.size(); ++i) {
        differing += before.pixels[i] != after.pixels[i] ? 1 : 0;
    }
    EXPECT_EQ(differing, 0);
}

}  // namespace
