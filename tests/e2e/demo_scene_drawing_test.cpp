// How the demo game's screens are drawn, seen in velmora-replay screenshots: the story's
// full-screen overlay fades over its background, hiding the window keeps the scene, the text
// line ends at its box, and the title caption's band is the title's alone.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "demo_game_fixture.h"

namespace {

using demo_test::PixelAt;
using demo_test::Rgb;

// The title's start button, then clicks every 50 frames at the middle of the screen, which
// read the first chapter and take the shopping street, the lantern and the pier.
std::string StartAndClick(int clicks) {
    std::string input =
        "240 move 320 288\n250 press mouse left\n251 release mouse left\n252 move 320 200\n";
    for (int i = 0; i < clicks; ++i) {
        const int frame = 400 + 50 * i;
        input += std::to_string(frame) + " press mouse left\n" + std::to_string(frame + 1) +
                 " release mouse left\n";
    }
    return input;
}

class DemoSceneDrawingTest : public DemoGameTest {
  protected:
    Rgb Shot(int frame, int x, int y) const {
        platform::DecodedImage image;
        EXPECT_TRUE(LoadShot(std::to_string(frame) + ".png", &image)) << frame;
        return image.pixels.empty() ? Rgb{-1, -1, -1} : PixelAt(image, x, y);
    }
};

TEST_F(DemoSceneDrawingTest, TheOverlayFadesShowOverTheStorysBackground) {
    // The street comes out of black over frames 251 to 281; after the way down it is the
    // overlay in front of the shore and fades out over it from frame 1055 to 1115.
    const int frames[] = {266, 300, 1080, 1130};
    std::vector<std::string> extra = {"--frames", "1140"};
    for (const int frame : frames) {
        extra.push_back("--shot");
        extra.push_back(std::to_string(frame) + ":" + game_.File(std::to_string(frame) + ".png"));
    }
    const e2e::ProgramResult result = Play(StartAndClick(14), extra);
    ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_EQ(Dumped("fatal_error"), "null,");

    // The evening sky of the street and the night sky of the shore.
    const Rgb street = Shot(300, 320, 50), shore = Shot(1130, 320, 50);
    ASSERT_GT(street.r, 200);
    ASSERT_LT(shore.r, 40);
    const Rgb from_black = Shot(266, 320, 50);
    EXPECT_GT(from_black.r, street.r / 4);
    EXPECT_LT(from_black.r, street.r * 3 / 4);
    const Rgb street_over_shore = Shot(1080, 320, 50);
    EXPECT_GT(street_over_shore.r, shore.r + 40);
    EXPECT_LT(street_over_shore.r, street.r - 40);
}

TEST_F(DemoSceneDrawingTest, HidingTheWindowTakesThePanelAwayButNotTheStreet) {
    // On the second line the bar's hide button at (212, 361), then a click brings it back.
    const std::string input = StartAndClick(1) +
                              "469 move 212 361\n470 press mouse left\n471 release mouse left\n"
                              "472 move 320 200\n520 press mouse left\n521 release mouse left\n";
    const e2e::ProgramResult result =
        Play(input, {"--frames", "540", "--shot", "460:" + game_.File("460.png"), "--shot",
                     "500:" + game_.File("500.png"), "--shot", "530:" + game_.File("530.png")});
    ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_NE(Dumped("story").find("\"window\": \"wait_click\""), std::string::npos)
        << Dumped("story");
    // The sky and a lit window of the street stay as they were; where the panel was, the
    // street's ground shows, and the panel is back after the click.
    for (const auto& [x, y] : {std::pair{320, 50}, std::pair{600, 250}}) {
        const Rgb shown = Shot(460, x, y), hidden = Shot(500, x, y);
        EXPECT_EQ(std::tuple(hidden.r, hidden.g, hidden.b), std::tuple(shown.r, shown.g, shown.b))
            << x << ", " << y;
    }
    EXPECT_GT(Shot(500, 320, 450).r, Shot(460, 320, 450).r + 30);
    EXPECT_EQ(Shot(530, 320, 450).r, Shot(460, 320, 450).r);
}

TEST_F(DemoSceneDrawingTest, TheTextEndsInItsBoxAndTheCaptionsBandStaysOnTheTitle) {
    ASSERT_EQ(Play(StartAndClick(0), {"--frames", "420", "--shot", "230:" + game_.File("230.png"),
                                      "--shot", "410:" + game_.File("410.png")})
                  .exit_code,
              0);
    // The first line, typed whole, fills its box to x 520; nothing of it shows past the box.
    platform::DecodedImage line;
    ASSERT_TRUE(LoadShot("410.png", &line));
    int in_box = 0, past_box = 0;
    for (int y = 384; y < 430; ++y) {
        for (int x = 40; x < 610; ++x) {
            if (PixelAt(line, x, y).r > 200) ++(x < 540 ? in_box : past_box);
        }
    }
    EXPECT_GT(in_box, 100);
    EXPECT_EQ(past_box, 0);
    // The caption reads on a darker band of the sky...
    EXPECT_LT(Shot(230, 100, 220).r * 2, Shot(230, 100, 170).r);

    // ...which is not behind the configuration screen's translucent panel.
    ASSERT_EQ(Play("249 move 320 376\n250 press mouse left\n251 release mouse left\n",
                   {"--frames", "320", "--shot", "310:" + game_.File("310.png")})
                  .exit_code,
              0);
    EXPECT_GT(Shot(310, 550, 185).r * 4, Shot(310, 550, 175).r * 3);
}

}  // namespace
