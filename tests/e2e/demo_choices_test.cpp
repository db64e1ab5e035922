// The demo game's detour of choices played through velmora-replay: the first chapter's text
// choice, its image choice and the town map, each taken both ways; the dump shows the game
// variables each way sets and the read flags of the lines it passed, and the frames show the
// lit frame under the mouse, the lantern's picture and the map cursor over a destination.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "demo_game_fixture.h"

namespace {

using demo_test::PixelAt;

// The game variables of the route, the gift and the place (game/system/choice_layout.vcs).
constexpr int kRouteVariable = 20;

struct Way {
    const char* name;
    int choice_x, choice_y;  // the text choice
    int image_x, image_y;    // the image choice
    int map_x, map_y;        // the destination
    int value;               // each decision's variable
    const char* flags;       // the detour's read flags
};

// The title's start button, then clicks every 40 frames; the text menu takes the click of
// frame 680, the image menu that of 880 and the map that of 960, so the pointer moves on
// to the next decision's place right after each.
std::string Input(const Way& way) {
    std::string input = "240 move 320 288\n250 press mouse left\n251 release mouse left\n";
    input += "252 move " + std::to_string(way.choice_x) + " " + std::to_string(way.choice_y) + "\n";
    input += "700 move " + std::to_string(way.image_x) + " " + std::to_string(way.image_y) + "\n";
    input += "900 move " + std::to_string(way.map_x) + " " + std::to_string(way.map_y) + "\n";
    for (int frame = 400; frame < 1100; frame += 40) {
        input += std::to_string(frame) + " press mouse left\n" + std::to_string(frame + 1) +
                 " release mouse left\n";
    }
    return input;
}

using DemoChoicesTest = DemoGameTest;

TEST_F(DemoChoicesTest, EachWayThroughTheChoicesAndTheMapSetsItsVariables) {
    const Way ways[] = {
        {"slope, lantern, pier", 320, 170, 280, 188, 144, 352, 1, "30,31,33,34,36]"},
        {"shopping street, shell, shrine", 320, 214, 392, 188, 496, 128, 2, "30,32,33,35,37]"},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        const e2e::ProgramResult result =
            Play(Input(way),
                 {"--frames", "1100", "--shot", "676:" + game_.File("menu.png"), "--shot",
                  "876:" + game_.File("image.png"), "--shot", "958:" + game_.File("map.png")});
        ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
        EXPECT_EQ(Dumped("fatal_error"), "null,");
        const std::vector<int> variables = GameVariables();
        ASSERT_GT(variables.size(), static_cast<std::size_t>(kRouteVariable + 2));
        for (int i = 0; i < 3; ++i) EXPECT_EQ(variables[kRouteVariable + i], way.value) << i;
        EXPECT_NE(Dumped("flags").find(way.flags), std::string::npos) << Dumped("flags");
        // Back in the chapter, on the shore.
        EXPECT_NE(Dumped("story").find("\"file\": \"chapter1.bin\""), std::string::npos)
            << Dumped("story");

        // The frame of the text choice under the mouse is lit, the other's dark; their left
        // ends stand beside the text boxes.
        platform::DecodedImage shot;
        ASSERT_TRUE(LoadShot("menu.png", &shot));
        const int lit = way.choice_y == 170 ? 170 : 214, dark = way.choice_y == 170 ? 214 : 170;
        EXPECT_GT(PixelAt(shot, 190, lit).r, 150);
        EXPECT_LT(PixelAt(shot, 190, dark).r, 100);
        // The lantern is drawn where its entry stands, fully lit under the mouse and a little
        // see-through, on its first frame, otherwise.
        ASSERT_TRUE(LoadShot("image.png", &shot));
        const demo_test::Rgb lantern = PixelAt(shot, 260, 200);
        EXPECT_GT(lantern.r, way.value == 1 ? 205 : 150) << lantern.r;
        EXPECT_LT(lantern.r, way.value == 1 ? 256 : 190) << lantern.r;
        EXPECT_LT(lantern.b, 150);
        // Over a destination the cursor is the gold arrow.
        ASSERT_TRUE(LoadShot("map.png", &shot));
        const demo_test::Rgb cursor = PixelAt(shot, way.map_x + 2, way.map_y + 12);
        EXPECT_GT(cursor.r, 230);
        EXPECT_GT(cursor.g, 180);
        EXPECT_LT(cursor.b, 100);
        // Each way reads the detour afresh.
        std::filesystem::remove(game_.File("cfg.cfg"));
    }
}

}  // namespace
