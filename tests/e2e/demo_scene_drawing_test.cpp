// How the demo game's screens are drawn, seen in velmora-replay screenshots: the story's
// full-screen overlay fades over its background, hiding the window keeps the scene, the text
// line ends at its box, the title caption's band is the title's alone, and the labels of the
// title, the window's bar, the save screen and the configuration screen sit centred in their
// frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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

// The bounding box of the label text in [x0, x1) x [y0, y1): white or nearly, blended over
// the dark fills; the frames' blue-grey edges, gold and the cursor are not grey enough.
struct Ink {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    bool Found() const { return right >= 0; }
    double CentreX() const { return (left + right) / 2.0; }
    double CentreY() const { return (top + bottom) / 2.0; }
};

Ink InkIn(const platform::DecodedImage& image, int x0, int y0, int x1, int y1) {
    Ink ink;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const Rgb c = PixelAt(image, x, y);
            if (c.r <= 150 || c.g <= 150 || c.b <= 150 || std::abs(c.b - c.r) > 30) continue;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    }
    return ink;
}

// The label of a frame at (x, y), w x h: found in the frame and the space around it up to
// `margin`, inside the frame's border, and centred on the frame within 1.5 pixels.
void ExpectLabelCentredIn(const platform::DecodedImage& image, int x, int y, int w, int h,
                          int margin, const char* what) {
    SCOPED_TRACE(what);
    const Ink ink = InkIn(image, x - margin, y - margin, x + w + margin, y + h + margin);
    ASSERT_TRUE(ink.Found());
    EXPECT_GE(ink.left, x + 2);
    EXPECT_LE(ink.right, x + w - 3);
    EXPECT_GE(ink.top, y + 2);
    EXPECT_LE(ink.bottom, y + h - 3);
    EXPECT_NEAR(ink.CentreX(), x + (w - 1) / 2.0, 1.5);
    EXPECT_NEAR(ink.CentreY(), y + (h - 1) / 2.0, 1.5);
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

TEST_F(DemoSceneDrawingTest, TheBarsLabelsFitTheirFramesInOneSizeAndTheFramesAreClosed) {
    // A first run reads the first two lines, so that the second run shows the skip button on
    // the first line; then the backlog's button shows its next button.
    ASSERT_EQ(Play(StartAndClick(2), {"--frames", "560"}).exit_code, 0);
    const std::string input =
        StartAndClick(2) + "559 move 383 361\n560 press mouse left\n561 release mouse left\n";
    ASSERT_EQ(Play(input, {"--frames", "610", "--shot", "398:" + game_.File("398.png"), "--shot",
                           "600:" + game_.File("600.png")})
                  .exit_code,
              0);
    constexpr int kBarX = 184, kBarY = 350, kStep = 57, kW = 56, kH = 22;
    const struct {
        int frame;
        std::vector<int> buttons;  // hide, skip, auto, log, next, save, load, configuration
    } shots[] = {{398, {0, 1, 2, 5, 6, 7}}, {600, {0, 2, 3, 4, 5, 6, 7}}};
    for (const auto& shot : shots) {
        platform::DecodedImage image;
        ASSERT_TRUE(LoadShot(std::to_string(shot.frame) + ".png", &image));
        for (const int button : shot.buttons) {
            SCOPED_TRACE("frame " + std::to_string(shot.frame) + ", button " +
                         std::to_string(button));
            const int x = kBarX + kStep * button;
            // Up to the next frame, so that a label running into it counts as outside.
            ExpectLabelCentredIn(image, x, kBarY, kW, kH, 0, "label");
            const Ink ink = InkIn(image, x, kBarY, x + kW, kBarY + kH);
            EXPECT_LE(ink.bottom - ink.top + 1, 13) << "one size, the bar's";
            // The border runs along each cut corner.
            for (const auto& [cx, cy] : {std::pair{1, 2}, std::pair{kW - 2, 2},
                                         std::pair{1, kH - 3}, std::pair{kW - 2, kH - 3}}) {
                EXPECT_GT(PixelAt(image, x + cx, kBarY + cy).r, 150) << cx << ", " << cy;
            }
        }
    }
}

TEST_F(DemoSceneDrawingTest, CaptionsAndButtonLabelsOfTheMenusAreCentred) {
    // The title, then the save screen from the bar on the first line.
    ASSERT_EQ(Play(StartAndClick(0) + "459 move 497 361\n460 press mouse left\n"
                                      "461 release mouse left\n",
                   {"--frames", "520", "--shot", "230:" + game_.File("230.png"), "--shot",
                    "510:" + game_.File("510.png")})
                  .exit_code,
              0);
    platform::DecodedImage title, save;
    ASSERT_TRUE(LoadShot("230.png", &title));
    ASSERT_TRUE(LoadShot("510.png", &save));
    // The caption in the middle of its band, x 80 to 560 and y 180 to 260.
    const Ink caption = InkIn(title, 80, 180, 560, 260);
    ASSERT_TRUE(caption.Found());
    EXPECT_NEAR(caption.CentreX(), 319.5, 2);
    EXPECT_NEAR(caption.CentreY(), 219.5, 3);
    // The save screen's caption over the middle of its panel (x 90 to 550), and the back
    // button's label inside its frame of the bar's.
    const Ink save_caption = InkIn(save, 100, 50, 540, 105);
    ASSERT_TRUE(save_caption.Found());
    EXPECT_NEAR(save_caption.CentreX(), 319.5, 2);
    ExpectLabelCentredIn(save, 464, 396, 56, 22, 6, "back");

    // The configuration screen's font options, each 120 x 32.
    ASSERT_EQ(Play("249 move 320 376\n250 press mouse left\n251 release mouse left\n",
                   {"--frames", "320", "--shot", "310:" + game_.File("310.png")})
                  .exit_code,
              0);
    platform::DecodedImage config;
    ASSERT_TRUE(LoadShot("310.png", &config));
    ExpectLabelCentredIn(config, 240, 340, 120, 32, 0, "gothic");
    ExpectLabelCentredIn(config, 380, 340, 120, 32, 0, "mincho");
}

}  // namespace
