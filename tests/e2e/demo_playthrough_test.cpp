// The whole demo game played through velmora-replay as a player would: the configuration
// screen (music quieter, text faster), the first chapter read with the typewriter, clicks,
// the backlog, hiding the window, the right-click pause and auto, a save into the first slot,
// the choices and the map to the pier, the second chapter up to the last firework, then the
// save loaded from the window, the read lines skipped with Ctrl, the other choices and the
// shrine to the end, and the title's quit. Runs cut short at the steps below check the state
// dumped there; the whole run checks its screenshots and its sound.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "demo_game_fixture.h"
#include "e2e/captured_wave.h"

namespace {

using demo_test::PixelAt;

// Places on the 640 x 480 screen: the title's buttons, the configuration screen's cells
// (20 apart from x 240; music in the row at y 90, text speed at 240) and back button, the
// window's bar at y 350 (hide, skip, auto, log, next, save, load), the save-slot rows, the
// choices and the map's destinations.
struct Point {
    int x, y;
};
constexpr Point kStart{320, 288}, kConfig{320, 376}, kQuit{320, 420};
constexpr Point kMusicTwo{289, 102}, kTextSpeedOne{269, 252}, kConfigBack{480, 410};
constexpr Point kHide{212, 361}, kAuto{326, 361}, kLog{383, 361}, kNext{440, 361};
constexpr Point kSave{497, 361}, kLoad{554, 361}, kFirstSlot{300, 130};
constexpr Point kSlope{320, 170}, kStreet{320, 214}, kShell{392, 188}, kShrine{496, 128};
constexpr Point kPier{144, 352}, kStory{320, 200};

class Input {
  public:
    void Move(int frame, Point p) {
        Add(frame, "move " + std::to_string(p.x) + " " + std::to_string(p.y));
    }
    void Click(int frame, const char* button = "left") {
        Add(frame, std::string("press mouse ") + button);
        Add(frame + 1, std::string("release mouse ") + button);
    }
    void ClickAt(int frame, Point p) {
        Move(frame - 1, p);
        Click(frame);
    }
    void ClicksEvery(int from, int to, int spacing) {
        for (int frame = from; frame < to; frame += spacing) Click(frame);
    }
    void Key(int frame, bool down, const char* name) {
        Add(frame, std::string(down ? "press" : "release") + " key " + name);
    }
    std::string Text() const {
        std::vector<std::pair<int, std::string>> sorted = lines_;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::string text;
        for (const auto& [frame, action] : sorted)
            text += std::to_string(frame) + " " + action + "\n";
        return text;
    }

  private:
    void Add(int frame, std::string action) { lines_.push_back({frame, std::move(action)}); }
    std::vector<std::pair<int, std::string>> lines_;
};

std::string Playthrough() {
    Input in;
    in.ClickAt(250, kConfig);
    in.ClickAt(280, kMusicTwo);
    in.ClickAt(300, kTextSpeedOne);
    in.ClickAt(320, kConfigBack);
    in.ClickAt(340, kStart);
    in.Move(342, kStory);
    in.Click(430);  // on to Mio's voiced line
    in.Click(500);  // and to Kai's
    in.ClickAt(560, kLog);
    in.ClickAt(600, kNext);
    in.ClickAt(640, kHide);
    in.Move(641, kStory);
    in.Click(680);  // the window comes back
    in.Click(720, "right");
    in.Click(760);  // out of the pause
    in.ClickAt(800, kSave);
    in.ClickAt(860, kFirstSlot);
    in.ClickAt(900, kAuto);
    in.Move(901, kStory);
    // Auto reads on to the first choice; then clicks every 40 frames take the slope, the
    // lantern under the same place, and the pier.
    in.Move(1302, kSlope);
    in.Move(1480, kPier);
    in.ClicksEvery(1310, 4930, 40);
    in.ClickAt(4960, kLoad);
    in.ClickAt(5020, kFirstSlot);
    in.Key(5040, true, "Left Ctrl");
    in.Key(5090, false, "Left Ctrl");
    in.Move(5091, kStreet);
    in.Move(5141, kShell);
    in.Move(5225, kShrine);
    in.ClicksEvery(5100, 10340, 40);
    in.ClickAt(10440, kQuit);
    return in.Text();
}

constexpr int kQuitFrame = 10441;
constexpr int kGameVariables = 20;  // the route, the keepsake and the place, 1 or 2 each

struct Step {
    const char* name;
    int frames;
    std::vector<std::string> in_story;  // pieces of the dumped story
    std::vector<std::string> in_flags;  // pieces of the dumped flags
    int decisions;                      // the value of the three decisions' variables
};

class DemoPlaythroughTest : public DemoGameTest {
  protected:
    // Each run starts afresh, with the music beside the game: no read flags, no saves.
    e2e::ProgramResult PlayFresh(const std::vector<std::string>& extra) {
        for (const char* music : {"bgm_title.ogg", "bgm_config.ogg", "bgm_chapter.ogg"}) {
            e2e::InstallProgram(music, game_);
        }
        for (const auto& entry : std::filesystem::directory_iterator(game_.Path())) {
            const std::string name = entry.path().filename().string();
            if (name == "cfg.cfg" || name.rfind("save_", 0) == 0) std::filesystem::remove(entry);
        }
        return Play(Playthrough(), extra);
    }
    void ExpectDecisions(int value) const {
        const std::vector<int> variables = GameVariables();
        ASSERT_GT(variables.size(), static_cast<std::size_t>(kGameVariables + 2));
        for (int i = 0; i < 3; ++i) EXPECT_EQ(variables[kGameVariables + i], value) << i;
    }
};

TEST_F(DemoPlaythroughTest, EachStepShowsWhereTheStoryIs) {
    const Step steps[] = {
        // At one frame a character, as set, nine frames into the line.
        {"the typewriter types Mio's line",
         440,
         {"\"file\": \"chapter1.bin\"", "\"window\": \"typing\"", "\"name\": \"ミオ\"",
          "\"text\": \"「カイ、遅いよ。\"}"},
         {},
         0},
        {"the backlog shows her line again", 590, {"\"history\": 3", "\"name\": \"ミオ\""}, {}, 0},
        {"the window is hidden", 670, {"\"window\": \"hidden\""}, {}, 0},
        {"the right-click pause runs", 750, {"\"mode\": 12"}, {}, 0},
        {"auto reads on", 1000, {"\"play_mode\": 2", "\"history\": 4"}, {"10,11,12]"}, 0},
        {"the second chapter at the pier, past the last firework",
         4940,
         {"\"file\": \"chapter2.bin\""},
         {"\"CGShowFlags\":[0]",
          "36,40,41,42,43,44,45,46,47,65,66,67,68,69,70,71,72,85,86,87,88,89,90,91,92,93,94,"
          "107,108,109,110,111,112,113,114,115,116,117,118,119,120,121,122,123,124,125,126,"
          "127,128,129,130,131,141,142,143,144,145,146,147,148,149,150,151,181]"},
         1},
        // The save was made before any decision; Ctrl passes the read lines up to the choice.
        {"the loaded save, skipped to the first choice",
         5060,
         {"\"file\": \"crossroads.bin\"", "\"window\": \"choices\"", "\"history\": 5"},
         {},
         0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const e2e::ProgramResult result = PlayFresh({"--frames", std::to_string(step.frames)});
        ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
        EXPECT_EQ(Dumped("fatal_error"), "null,");
        const std::string story = Dumped("story"), flags = Dumped("flags");
        for (const std::string& piece : step.in_story) {
            EXPECT_NE(story.find(piece), std::string::npos) << piece << " in " << story;
        }
        for (const std::string& piece : step.in_flags) {
            EXPECT_NE(flags.find(piece), std::string::npos) << piece << " in " << flags;
        }
        ExpectDecisions(step.decisions);
    }
}

TEST_F(DemoPlaythroughTest, TheWholeGameEndsAtTheShrineAndQuitsFromTheTitle) {
    std::vector<std::string> extra = {"--frames", "11800", "--audio", game_.File("run.wav")};
    const int shots[] = {230, 310, 630, 670, 710, 750, 4930, 10420};
    for (const int frame : shots) {
        extra.push_back("--shot");
        extra.push_back(std::to_string(frame) + ":" + game_.File(std::to_string(frame) + ".png"));
    }
    const e2e::ProgramResult result = PlayFresh(extra);
    ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_EQ(Dumped("fatal_error"), "null,");
    EXPECT_EQ(Dumped("frames"), std::to_string(kQuitFrame) + ",");
    // The second way: the street, the shell, the shrine; the whole game has been read but
    // the pier's lines after the firework and the lantern's.
    ExpectDecisions(2);
    const std::string flags = Dumped("flags");
    EXPECT_NE(flags.find("\"CGShowFlags\":[0]"), std::string::npos) << flags;
    EXPECT_NE(flags.find("36,37,40,41,42,43,44,45,46,47,51,52,53,54,55,56,57,58,59,61,62,63,64,"
                         "65,66,67,68,69,70,71,72,73,74,75,76,77,78,79,80,81,82,83,84,85,86,"
                         "87,88,89,90,91,92,93,94,99,100,101,102,103,104,105,106,107,108,109,"
                         "110,111,112,113,114,115,116,117,118,119,120,121,122,123,124,125,126,"
                         "127,128,129,130,131,132,133,134,135,136,137,138,139,140,141,142,143,"
                         "144,145,146,147,148,149,150,151,162,163,164,165,166,167,168,169,170,"
                         "171,172,173,174,175,176,177,178,179,181,182,183,184,185,186]"),
              std::string::npos)
        << flags;
    const std::string config = Dumped("config");
    EXPECT_NE(config.find("\"BGMVolume\":2"), std::string::npos) << config;
    EXPECT_NE(config.find("\"MsgSpeed\":1"), std::string::npos) << config;
    EXPECT_TRUE(game_.Exists("save_000.sav"));
    EXPECT_NE(Dumped("story").find("\"text\": \"――おわり\\n\""), std::string::npos)
        << Dumped("story");

    platform::DecodedImage title, config_screen, shown, hidden, back, paused, firework, end;
    ASSERT_TRUE(LoadShot("230.png", &title));
    ASSERT_TRUE(LoadShot("310.png", &config_screen));
    ASSERT_TRUE(LoadShot("630.png", &shown));
    ASSERT_TRUE(LoadShot("670.png", &hidden));
    ASSERT_TRUE(LoadShot("710.png", &back));
    ASSERT_TRUE(LoadShot("750.png", &paused));
    ASSERT_TRUE(LoadShot("4930.png", &firework));
    ASSERT_TRUE(LoadShot("10420.png", &end));
    // The music gauge is two tenths of its 218 pixels.
    EXPECT_GT(PixelAt(config_screen, 240 + 40, 121).b, 150);
    EXPECT_LT(PixelAt(config_screen, 240 + 48, 121).b, 120);
    // Hiding takes the dark panel away from the street, and it comes back.
    EXPECT_GT(PixelAt(hidden, 320, 450).r, PixelAt(shown, 320, 450).r + 20);
    EXPECT_EQ(PixelAt(back, 320, 450).r, PixelAt(shown, 320, 450).r);
    // The right-click pause dims the sky.
    EXPECT_LT(PixelAt(paused, 320, 50).r * 10, PixelAt(back, 320, 50).r * 6);
    // The last firework: a ray of its gold burst.
    const demo_test::Rgb ray = PixelAt(firework, 361, 140);
    EXPECT_GT(ray.r, 200);
    EXPECT_GT(ray.g, 150);
    EXPECT_LT(ray.b, 150);
    // Back on the title, the keepsake's light frame stands beside the menu, whose start button
    // is drawn as at the first title.
    const demo_test::Rgb frame = PixelAt(end, 26, 328);
    EXPECT_NEAR(frame.r, 240, 8);
    EXPECT_NEAR(frame.g, 230, 8);
    EXPECT_NEAR(frame.b, 200, 8);
    for (const int x : {230, 300, 400}) {
        EXPECT_EQ(PixelAt(end, x, 275).r, PixelAt(title, x, 275).r) << x;
        EXPECT_EQ(PixelAt(end, x, 275).b, PixelAt(title, x, 275).b) << x;
    }
    EXPECT_NE(PixelAt(title, 26, 328).r, frame.r) << "the keepsake was there before it was won";

    // The sound: quiet music under the story, Mio's voice well above it on her line, and
    // silence in the frame after the quit.
    e2e::Wave wave;
    ASSERT_TRUE(e2e::ReadWave(game_.Read("run.wav"), &wave));
    const double music = e2e::LoudnessOfFrames(wave, 600, 650);
    EXPECT_GT(music, 50.0);
    EXPECT_GT(e2e::LoudnessOfFrames(wave, 432, 480), 4 * music);
    EXPECT_GT(e2e::LoudnessOfFrames(wave, 100, 200), 300.0) << "the title's music";
    ASSERT_EQ(wave.samples.size(), 2 * static_cast<std::size_t>(kQuitFrame + 1) * wave.rate / 60);
    EXPECT_EQ(e2e::LoudnessOfFrames(wave, kQuitFrame, kQuitFrame + 1), 0.0);
}

}  // namespace
