// The demo game's first chapter read through velmora-replay: the title's start button opens the
// message window, clicks read the chapter line by line, and a second reading with Ctrl held
// skips exactly the lines that the first one read. Read flags live in cfg.cfg, which the game's
// folder keeps from one run to the next.
#include <gtest/gtest.h>

#include <string>

#include "demo_game_fixture.h"

namespace {

using demo_test::PixelAt;

// The start button, then the pointer to the middle of the screen.
constexpr char kStart[] =
    "240 move 320 288\n250 press mouse left\n251 release mouse left\n"
    "252 move 320 200\n";
constexpr char kLastLine[] = "\"――おわり\\n\"";

// Clicks every `spacing` frames from frame `from` on, `count` of them.
std::string Clicks(int from, int spacing, int count) {
    std::string input;
    for (int i = 0; i < count; ++i) {
        const int frame = from + i * spacing;
        input += std::to_string(frame) + " press mouse left\n" + std::to_string(frame + 1) +
                 " release mouse left\n";
    }
    return input;
}

class DemoStoryTest : public DemoGameTest {
  protected:
    // The read flags of the chapter, 10 to 19, that the dump lists.
    std::string ReadFlags() const { return Dumped("flags"); }
    std::string Story() const { return Dumped("story"); }
};

TEST_F(DemoStoryTest, ClicksReadBothChaptersToTheLastLine) {
    e2e::ProgramResult result =
        Play(std::string(kStart) + Clicks(400, 50, 156),
             {"--frames", "8300", "--shot", "700:" + game_.File("mid.png")});
    ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_EQ(Dumped("fatal_error"), "null,");
    // The clicks at the pointer's place take the shopping street, the lantern and, off the map's
    // destinations, the pier, which the second chapter then plays at.
    EXPECT_NE(ReadFlags().find("\"ReadedFlags\":[10,11,12,13,14,15,16,17,18,19,20,21,22,23,"
                               "24,25,26,27,28,29,30,32,33,34,36,40,41,42,43,44,45,46,47,"
                               "48,49,50,60,62,63,64,65,66,67,68,69,70,71,72,81,82,83,84,"
                               "85,86,87,88,89,90,91,92,93,94,95,96,97,98,103,104,105,106,107,"
                               "108,109,110,111,112,113,114,115,116,117,118,119,120,121,122,"
                               "123,124,125,126,127,128,129,130,131,132,133,134,135,136,137,"
                               "138,139,140,141,142,143,144,145,146,147,148,149,150,151,152,"
                               "153,154,155,156,157,158,159,160,161,180,181,186]"),
              std::string::npos)
        << ReadFlags();
    const std::string story = Story();
    EXPECT_NE(story.find("\"file\": \"chapter2.bin\""), std::string::npos) << story;
    // The second chapter's voice prefix emptied the history: its seventy-four lines remain.
    EXPECT_NE(story.find("\"history\": 74"), std::string::npos) << story;
    EXPECT_NE(story.find(std::string("\"text\": ") + kLastLine), std::string::npos) << story;

    // Mid-chapter the panel is in front of the street and the text is on it.
    platform::DecodedImage shot;
    ASSERT_TRUE(LoadShot("mid.png", &shot));
    int ink = 0;
    for (int y = 384; y < 460; ++y) {
        for (int x = 40; x < 560; ++x) ink += PixelAt(shot, x, y).r > 200 ? 1 : 0;
    }
    EXPECT_GT(ink, 100);
}

TEST_F(DemoStoryTest, CtrlSkipsExactlyTheLinesTheFirstReadingRead) {
    // The first reading stops partway, at the frame limit, before the chapter's first choice.
    ASSERT_EQ(Play(std::string(kStart) + Clicks(400, 50, 4), {"--frames", "700"}).exit_code, 0);
    const std::string first = ReadFlags();
    int read = 0;
    while (first.find(std::to_string(10 + read)) != std::string::npos) ++read;
    ASSERT_GT(read, 1) << first;
    ASSERT_LT(read, 10) << first;

    // The second holds Ctrl from the start: the read lines go by at once, and the reading
    // stops, waiting, on the first line the first reading did not pass.
    ASSERT_EQ(
        Play(std::string(kStart) + "245 press key Left Ctrl\n", {"--frames", "500"}).exit_code, 0);
    const std::string second = Story();
    EXPECT_NE(second.find("\"window\": \"wait_click\""), std::string::npos) << second;
    EXPECT_NE(second.find("\"history\": " + std::to_string(read + 1)), std::string::npos)
        << "read before: " << read << ", " << second;
    EXPECT_EQ(ReadFlags(), first);

    // With every line read, Ctrl carries the whole chapter to its end and on into the second;
    // only the choices and the map wait for their clicks.
    ASSERT_EQ(Play(std::string(kStart) + Clicks(300, 50, 69), {"--frames", "3900"}).exit_code, 0);
    ASSERT_NE(ReadFlags().find(",19,"), std::string::npos) << ReadFlags();
    ASSERT_EQ(Play(std::string(kStart) + "245 press key Left Ctrl\n" + Clicks(300, 20, 12),
                   {"--frames", "600"})
                  .exit_code,
              0);
    EXPECT_NE(Story().find("\"file\": \"chapter2.bin\""), std::string::npos) << Story();
}

TEST_F(DemoStoryTest, TheRightClickMenuPausesTheStoryAndAClickReturnsToIt) {
    const std::string input = std::string(kStart) + Clicks(400, 60, 2) +
                              "600 press mouse right\n601 release mouse right\n" +
                              Clicks(700, 60, 1);
    // While the menu is up the screen is dimmed and the window takes no input.
    ASSERT_EQ(Play(input, {"--frames", "640", "--shot", "620:" + game_.File("menu.png")}).exit_code,
              0);
    const std::string held = Story();
    EXPECT_NE(held.find("\"window\": \"none\""), std::string::npos) << held;
    platform::DecodedImage menu;
    ASSERT_TRUE(LoadShot("menu.png", &menu));
    EXPECT_LT(PixelAt(menu, 320, 40).r, 140);
    const std::size_t at = held.find("\"history\": ");
    ASSERT_NE(at, std::string::npos);
    const std::string history = held.substr(at, held.find(',', at) - at);

    // The click ends the menu; the story is back on the same line, waiting.
    ASSERT_EQ(Play(input, {"--frames", "760"}).exit_code, 0);
    const std::string back = Story();
    EXPECT_NE(back.find("\"window\": \"wait_click\""), std::string::npos) << back;
    EXPECT_NE(back.find(history), std::string::npos) << history << " " << back;
}

}  // namespace
