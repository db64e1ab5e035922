// The demo game played headless through velmora-replay: the title fades in, cross-fades to
// dawn, waits for a new left click and quits through the orderly close.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/program_runner.h"
#include "platform/d3dx/image_decoder.h"

namespace {

using e2e::ProgramResult;
using e2e::ScratchFolder;

class DemoGameTest : public ::testing::Test {
  protected:
    // Plays the game in a folder of its own with the input script; the dump is kept.
    ProgramResult Play(const std::string& input, const std::vector<std::string>& extra) {
        e2e::InstallProgram("demo.adf", game_);
        game_.Write("input.txt", input);
        std::vector<std::string> args = {"--game",  game_.Path(),
                                         "--input", game_.File("input.txt"),
                                         "--dump",  game_.File("dump.json")};
        args.insert(args.end(), extra.begin(), extra.end());
        return e2e::Run(e2e::BuiltProgram("velmora-replay"), args, {}, temp_.Path(), 60000);
    }
    // The text of the dump between "key": and the end of its value's line.
    std::string Dumped(const std::string& key) const {
        const std::string dump = game_.Read("dump.json");
        const std::size_t at = dump.find("\"" + key + "\": ");
        if (at == std::string::npos) return "";
        const std::size_t from = at + key.size() + 4;
        return dump.substr(from, dump.find('\n', from) - from);
    }
    int FirstGameVariable() const { return std::atoi(Dumped("game_variables").c_str() + 1); }

    ScratchFolder game_, temp_;
};

constexpr char kClickAt250[] = "240 move 320 300\n250 press mouse left\n251 release mouse left\n";

TEST_F(DemoGameTest, NewLeftClickOnTheTitleQuitsTheGameCleanly) {
    ProgramResult result = Play(kClickAt250, {"--frames", "600"});
    ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
    // The click is seen in frame 250; the script runs on and quits in the next.
    EXPECT_EQ(Dumped("frames"), "251,");
    EXPECT_EQ(Dumped("fatal_error"), "null,");
    EXPECT_EQ(FirstGameVariable(), 1);
    EXPECT_NE(Dumped("config").find("\"DemoFinished\":1"), std::string::npos) << Dumped("config");
    EXPECT_NE(Dumped("flags").find("\"ReadedFlags\":[0]"), std::string::npos) << Dumped("flags");
}

TEST_F(DemoGameTest, HeldButtonsAndRightClicksDoNotEndTheClickWait) {
    // The left button goes down before the wait and stays down; a right click comes during it.
    ProgramResult result =
        Play("100 press mouse left\n250 press mouse right\n251 release mouse right\n",
             {"--frames", "320"});
    ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_EQ(Dumped("frames"), "320,");
    EXPECT_EQ(FirstGameVariable(), 0);
}

struct Rgb {
    int r, g, b;
};

Rgb PixelAt(const platform::DecodedImage& image, int x, int y) {
    const std::uint32_t c = image.pixels[static_cast<std::size_t>(y) * image.width + x];
    return {static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF),
            static_cast<int>(c & 0xFF)};
}

// The 16-bit back buffer keeps 5 or 6 bits of each channel.
void ExpectNear(Rgb got, Rgb want, const char* where) {
    EXPECT_NEAR(got.r, want.r, 9) << where;
    EXPECT_NEAR(got.g, want.g, 9) << where;
    EXPECT_NEAR(got.b, want.b, 9) << where;
}

TEST_F(DemoGameTest, TitleFadesInFromBlackAndCrossFadesToDawnUnderTheCursor) {
    ProgramResult result = Play(
        kClickAt250, {"--frames", "600", "--shot", "20:" + game_.File("black.png"), "--shot",
                      "31:" + game_.File("covered.png"), "--shot", "61:" + game_.File("half.png"),
                      "--shot", "245:" + game_.File("dawn.png")});
    ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
    platform::DecodedImage black, covered, half, dawn;
    for (auto [name, image] : {std::pair{"black.png", &black}, std::pair{"covered.png", &covered},
                               std::pair{"half.png", &half}, std::pair{"dawn.png", &dawn}}) {
        const std::string bytes = game_.Read(name);
        ASSERT_TRUE(platform::DecodeImage(bytes.data(), bytes.size(), false, image)) << name;
        ASSERT_EQ(image->width, 640u);
        ASSERT_EQ(image->height, 480u);
    }
    ExpectNear(PixelAt(black, 320, 100), {0, 0, 0}, "before the script starts");
    // The script's first frame: the title is up, under colour layer 0 at full black.
    ExpectNear(PixelAt(covered, 500, 110), {0, 0, 0}, "covered moon");
    // Thirty of the sixty fade steps: the layer's alpha is 127, the moon shows at about half.
    ExpectNear(PixelAt(half, 500, 110), {250 * 128 / 255, 240 * 128 / 255, 200 * 128 / 255},
               "moon half way");
    // Dawn sky at the top left, the darkened caption band, the green hills.
    ExpectNear(PixelAt(dawn, 10, 20), {245, 154, 96}, "sky");
    ExpectNear(PixelAt(dawn, 300, 220), {(250 - 55) / 3, (150 + 44) / 3, (90 + 73) / 3}, "band");
    const Rgb hill = PixelAt(dawn, 320, 470);
    EXPECT_GT(hill.g, hill.r + 40);
    // The game's cursor at the pointer (320, 300): the arrow's fill a few pixels in.
    ExpectNear(PixelAt(dawn, 322, 310), {255, 220, 120}, "cursor");
}

}  // namespace
