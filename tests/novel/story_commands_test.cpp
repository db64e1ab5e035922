// Story commands through the real window, frame by frame: overlay fades and cross-fades, colour
// layers, shake and screen offset, characters, read-flag jumps, operands out of range, and texts
// resolved against the script that holds them.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "frame/shared_helpers.h"
#include "platform/ms_crt.h"
#include "window_fixture.h"

namespace {

class StoryCommandsTest : public WindowTest {
  protected:
    SceneSettings& Scene() { return CurrentAVGState().Settings(); }
};

TEST_F(StoryCommandsTest, OverlayCrossFadeStepsThenTheTargetBecomesTheOverlay) {
    ASSERT_NE(Open("'T' 0\n 'V' 255\n 'X' 1, 4\n yield 2\n"), nullptr);
    struct Frame {
        std::int32_t overlay, target, alpha;
    };
    // The fade steps in the update that started it.
    const Frame frames[] = {{0, 1, 191}, {0, 1, 127}, {0, 1, 63}, {1, -1, 255}, {1, -1, 255}};
    for (const Frame& f : frames) {
        Step();
        EXPECT_EQ(Scene().overlay, f.overlay);
        EXPECT_EQ(Scene().cross_fade_target, f.target);
        EXPECT_EQ(Scene().overlay_alpha >> 16, f.alpha);
    }
}

TEST_F(StoryCommandsTest, OverlayAndColourFadesLandOnTheirTargetsInTheLastFrame) {
    ASSERT_NE(Open("'V' 0\n 'W' 100, 3\n ']' 1, 0\n '_' 1, 255, 5\n yield 2\n"), nullptr);
    const std::int32_t overlay[] = {33, 66, 100, 100, 100};
    const std::int32_t layer[] = {51, 102, 153, 204, 255};
    for (int i = 0; i < 5; ++i) {
        Step();
        EXPECT_EQ(Scene().overlay_alpha >> 16, overlay[i]) << "frame " << i + 1;
        EXPECT_EQ(Scene().layer_alpha[1] >> 16, layer[i]) << "frame " << i + 1;
    }
    EXPECT_EQ(Scene().overlay_alpha, 100 * 65536);
}

TEST_F(StoryCommandsTest, FadesOfNoFramesLandAtOnce) {
    struct Case {
        const char* story;
        std::int32_t overlay, target, overlay_alpha, layer_alpha;
    };
    const Case cases[] = {
        {"'V' 10\n 'W' 200, 0\n yield 2\n", 0, -1, 200, 0},
        {"'V' 10\n 'W' 200, -4\n yield 2\n", 0, -1, 200, 0},
        {"'V' 255\n 'X' 3, 0\n yield 2\n", 3, -1, 255, 0},
        {"'V' 255\n '\\\\' -1\n yield 2\n", 1, -1, 255, 0},
        {"']' 0, 5\n '_' 0, 200, 0\n yield 2\n", 0, -1, 0, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.story);
        ASSERT_NE(Open(c.story), nullptr);
        Step();
        EXPECT_EQ(Scene().overlay, c.overlay);
        EXPECT_EQ(Scene().cross_fade_target, c.target);
        EXPECT_EQ(Scene().overlay_alpha >> 16, c.overlay_alpha);
        EXPECT_EQ(Scene().layer_alpha[0] >> 16, c.layer_alpha);
        EXPECT_EQ(Scene().overlay_fade_frames, 0);
        EndStory();
        Scene() = SceneSettings{};
    }
}

TEST_F(StoryCommandsTest, OverlayAndColourLayersReachTheScreen) {
    // A white overlay at half alpha over black, and colour layer 0 in front of it in red.
    ASSERT_NE(Open("'T' 3\n 'V' 128\n yield 2\n"), nullptr);
    Step(2);
    const std::uint32_t half = render_.At(10, 10);
    EXPECT_TRUE(render_test::Near(half, 0x808080, 9)) << std::hex << half;
    EndStory();
    ASSERT_NE(Open("'T' 3\n 'V' 255\n '^' 0, 255, 0, 0\n ']' 0, 255\n yield 2\n"), nullptr);
    Step(2);
    EXPECT_TRUE(render_test::Near(render_.At(10, 10), 0xFF0000, 9))
        << std::hex << render_.At(10, 10);
}

TEST_F(StoryCommandsTest, ShakeShrinksToNothingAndEndsAtTheOrigin) {
    ASSERT_NE(Open("'Z' 30, 10, 0, 20\n yield 2\n"), nullptr);
    Step();
    EXPECT_EQ(std::abs(Scene().shake_angle_step), 20);
    for (int frame = 2; frame <= 30; ++frame) {
        Step();
        float x = 0, y = 0;
        CurrentAVGState().GetScreenOffset(x, y);
        EXPECT_EQ(y, 0.0f);
        EXPECT_LE(std::fabs(x), 10.0f - 10.0f * static_cast<float>(frame - 2) / 30.0f + 1e-3f)
            << "frame " << frame;
    }
    float x = 1, y = 1;
    CurrentAVGState().GetScreenOffset(x, y);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
}

TEST_F(StoryCommandsTest, ShakeTurnsOneWayOrTheOtherEvenWhenTheDrawReachesItsBound) {
    // Find the first direction draw (every other draw) that comes out at its bound, 2.
    RandomInt(1);  // seeds once, so that the seed below holds
    msvcrt::srand(7);
    int shakes = 0;
    for (int draw = 0;; draw += 2) {
        ++shakes;
        const int direction = msvcrt::rand();
        msvcrt::rand();
        if (direction == 32767) break;
        ASSERT_LT(draw, 1 << 22);
    }
    msvcrt::srand(7);
    ASSERT_NE(Open("MOV R0, " + std::to_string(shakes) +
                   "\nagain:\n 'Z' 30, 10, 0, 20\n ADD R0, -1\n JNZ again\n yield 2\n"),
              nullptr);
    Step();
    EXPECT_EQ(Scene().shake_angle_step, 20);
}

TEST_F(StoryCommandsTest, ALoadedSceneOfExtremeValuesFadesAndShakesWithoutOverflow) {
    ASSERT_NE(Open("'X' 1, 1\n 'W' 255, 2\n '_' 1, 255, 2\n yield 2\n"), nullptr);
    // As a damaged save could leave them: alphas far below 0, a shake turning past the limit.
    Scene().overlay_alpha = INT32_MIN;
    Scene().layer_alpha[1] = INT32_MIN;
    Scene().shake_frames = 3;
    Scene().shake_angle = INT32_MAX;
    Scene().shake_angle_step = 1;
    Step();
    EXPECT_EQ(Scene().shake_angle, 128);  // (2^31 - 1 + 1) mod 360
    Step(2);
    EXPECT_EQ(Scene().overlay, 1);
    EXPECT_EQ(Scene().overlay_alpha, 255 * 65536);
    EXPECT_EQ(Scene().layer_alpha[1], 255 * 65536);
}

TEST_F(StoryCommandsTest, ScreenOffsetsAreSignedAndClamped) {
    struct Case {
        const char* story;
        float x, y;
    };
    const Case cases[] = {
        {"'Y' -5, 7\n yield 2\n", -5.0f, 7.0f},
        {"'Y' 0x7FFFFFFF, -2147483648\n yield 2\n", 4096.0f, -4096.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.story);
        ASSERT_NE(Open(c.story), nullptr);
        Step();
        float x = 0, y = 0;
        CurrentAVGState().GetScreenOffset(x, y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EndStory();
    }
}

TEST_F(StoryCommandsTest, CharactersAreDrawnAtTheirPositionsAndDepths) {
    // Two 40 x 60 characters overlapping; the red one is nearer and covers the green one.
    render_.Put("red.bmp", test_support::Bmp24(40, 60, [](int, int) { return 0xFF0000u; }));
    render_.Put("green.bmp", test_support::Bmp24(40, 60, [](int, int) { return 0x00FF00u; }));
    MessageWindow* window = Open(
        "'`' 0, \"green.bmp\"\n '`' 1, \"red.bmp\"\n"
        "'c' 0, 100, 200\n 'c' 1, 120, 210\n 'd' 0, 10\n 'd' 1, 20\n"
        "'e' 0, 255, 0\n 'e' 1, 255, 0\n 'a' 0\n 'a' 1\n yield 2\n");
    ASSERT_NE(window, nullptr);
    Step(2);
    // Bottom centre on (x, y): green covers x 80-119, y 141-200; red x 100-139, y 151-210.
    EXPECT_EQ(render_.At(85, 145), render_.At(85, 145) & 0x00FF00);
    EXPECT_NE(render_.At(85, 145), 0u);
    EXPECT_EQ(render_.At(110, 180) & 0xFF0000, 0xFF0000u & render_.At(110, 180));
    EXPECT_NE(render_.At(110, 180) >> 16, 0u);
    EXPECT_EQ(render_.At(110, 180) & 0x00FF00, 0u);
    EXPECT_EQ(render_.At(85, 205), 0u);  // below green's bottom row
    // Hidden by window command 2 0, shown again by 2 1.
    const std::int32_t off[5] = {2, 0, 0, 0, 0};
    SendToMessageWindow(Task::kMsgWindowCommand, off, sizeof off);
    Step();
    EXPECT_EQ(render_.At(110, 180), 0u);
}

TEST_F(StoryCommandsTest, ReadFlagsJumpAndStayInsideTheirArray) {
    // G[5] collects one bit per jump taken.
    const std::string story =
        "'x' 3\n 'z' 3, a\n JMP b\n a: OR G[5], 1\n"
        "b: '{' 3, c\n OR G[5], 2\n"
        "c: 'x' 1000\n 'z' 1000, d\n OR G[5], 4\n"
        "d: '{' -1, e\n JMP f\n e: OR G[5], 8\n"
        "f: 'y' 3\n '{' 3, g\n JMP h\n g: OR G[5], 16\n"
        "h: yield 2\n";
    ASSERT_NE(Open(story), nullptr);
    Step();
    // Flag 3 set: 'z' jumps, '{' does not; 1000 and -1 read as unread; cleared 3 jumps '{'.
    EXPECT_EQ(G(5), 1 | 2 | 4 | 8 | 16);
    EXPECT_EQ(IsReaded(3), 0);
    EXPECT_EQ(IsReaded(1000), 0);
}

TEST_F(StoryCommandsTest, OperandsOutOfRangeAreIgnoredOrClamped) {
    ASSERT_NE(Open("'B' 5\n 'B' 32\n 'B' -1\n 'B' 31\n 'C' 40\n"
                   "']' 2, 100\n '^' -1, 1, 2, 3\n '_' 7, 10, 10\n"
                   "'T' 9\n 'S' 2, \"x\"\n '`' 4, \"x\"\n 'a' 7\n 'c' -1, 0, 0\n"
                   "'V' 300\n ']' 0, -20\n '^' 1, 300, -4, 128\n yield 2\n"),
              nullptr);
    Step();
    EXPECT_EQ(CurrentAVGState().GetButtonMask(), (1u << 5) | (1u << 31));
    EXPECT_EQ(Scene().overlay, 0);
    EXPECT_EQ(Scene().overlay_alpha, 255 * 65536);
    EXPECT_EQ(Scene().layer_alpha[0], 0);
    EXPECT_EQ(Scene().layer_red[1], 255);
    EXPECT_EQ(Scene().layer_green[1], 0);
    EXPECT_EQ(Scene().layer_blue[1], 128);
    EXPECT_EQ(Scene().layer_fade_frames[0], 0);
    EXPECT_EQ(Scene().layer_fade_frames[1], 0);
}

TEST_F(StoryCommandsTest, ValueCommandsClampRandomAndReachConfigurationIntegers) {
    DeclareVariableAlias(7, "Volume", 40);
    ASSERT_NE(Open("PUSH 15\n 'G' 0, 10\n POP G[5]\n PUSH -3\n 'G' 0, 10\n POP G[6]\n"
                   "'@' 100, 0\n POP G[7]\n cmd 128, 7\n POP G[8]\n PUSH 77\n cmd 129, 7\n"
                   "yield 2\n"),
              nullptr);
    Step();
    EXPECT_EQ(G(5), 10);
    EXPECT_EQ(G(6), 0);
    EXPECT_EQ(G(7), 100);
    EXPECT_EQ(G(8), 40);
    EXPECT_EQ(*GetAliasedVariable(7, 0), 77);
}

TEST_F(StoryCommandsTest, TextsAndVoicePrefixResolveAgainstTheScriptThatHeldThem) {
    // The called script's string table has other texts at the same indices.
    ASSERT_TRUE(Script("sub.bin",
                       "'J' \"second\", \"Ren\"\n yield 7\n 'K' \"third\", \"Ren\", 7\n"
                       "yield 7\n cmd 54\n"));
    TimedVoiceWindow* window =
        Open("'A' \"vp\"\n 'J' \"first\", \"Aki\"\n yield 7\n cmd 53, \"sub.bin\"\n yield 2\n");
    ASSERT_NE(window, nullptr);
    Step(2);
    EXPECT_EQ(window->FullText(), "first\n");
    Click();
    Step(2);
    EXPECT_EQ(window->FullText(), "second\n");
    EXPECT_EQ(window->ShownName(), "Ren");
    // Back to the line of the calling script.
    const std::int32_t back[5] = {0, 3, 0, 0, 0};
    SendToMessageWindow(Task::kMsgWindowCommand, back, sizeof back);
    Step();
    EXPECT_EQ(window->FullText(), "first\n");
    EXPECT_EQ(BoxText(window->NameBox()), "Aki");
    EXPECT_EQ(window->VoiceFileName(7), "vp_007.wav");
    EXPECT_EQ(window->VoiceFileName(1234), "vp_234.wav");
}

TEST_F(StoryCommandsTest, ThePairTableLoadsABackgroundAndTellsItsValue) {
    render_.Put("sky.bmp", test_support::Bmp24(32, 24, [](int, int) { return 0x3366CCu; }));
    SetNamedString(5, "sky.bmp");
    AddPairTableRow();
    AddPairTableEntry(5, 42);
    BindOutputVariable(1, 21);
    ASSERT_NE(Open("'L' 3, 3\n MOV G[6], G[21]\n 'L' 0, 0\n yield 2\n"), nullptr);
    Step();
    EXPECT_EQ(G(6), 0);  // outside the table: nothing
    EXPECT_EQ(G(21), 42);
    EXPECT_EQ(Scene().background_id, 5);
    std::int32_t w = 0, h = 0;
    render_.queue_->GetSheetSize(6, w, h);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 24);
    ClearScriptTables();
}

}  // namespace

namespace {

// Every story command takes exactly its operands: one word too few or too many and the words
// after it are read as instructions, so the marker after the command is never set.
TEST_F(StoryCommandsTest, EveryCommandTakesExactlyItsOperands) {
    struct Case {
        int op;
        int words;
        bool jumps;  // the last word is a jump target
    };
    const Case cases[] = {
        {57, 1, false},  {58, 0, false},   {59, 1, false},  {60, 0, false},  {61, 0, false},
        {62, 1, false},  {63, 1, false},   {64, 2, false},  {65, 1, false},  {66, 1, false},
        {67, 1, false},  {68, 0, false},   {69, 0, false},  {70, 1, false},  {71, 2, false},
        {72, 1, false},  {73, 1, false},   {74, 2, false},  {75, 3, false},  {76, 2, false},
        {77, 1, false},  {78, 1, false},   {79, 0, false},  {80, 1, false},  {81, 1, false},
        {82, 6, false},  {83, 2, false},   {84, 1, false},  {85, 0, false},  {86, 1, false},
        {87, 2, false},  {88, 2, false},   {89, 2, false},  {90, 4, false},  {91, 1, false},
        {92, 1, false},  {93, 2, false},   {94, 4, false},  {95, 3, false},  {96, 2, false},
        {97, 1, false},  {98, 1, false},   {99, 3, false},  {100, 2, false}, {101, 3, false},
        {102, 0, false}, {103, 1, false},  {104, 2, false}, {105, 1, false}, {106, 0, false},
        {107, 2, false}, {108, 11, false}, {109, 0, false}, {110, 0, false}, {111, 1, false},
        {112, 1, false}, {113, 0, false},  {114, 1, false}, {115, 2, false}, {116, 0, false},
        {117, 1, false}, {118, 1, false},  {119, 1, false}, {120, 1, false}, {121, 1, false},
        {122, 2, true},  {123, 2, true},   {124, 1, false}, {125, 1, false}, {126, 2, true},
        {127, 2, true},  {128, 1, false},  {129, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        // Zero operands: a word left over is read as the yield opcode and ends the run early.
        std::string line = "cmd " + std::to_string(c.op);
        for (int i = 0; i < c.words; ++i) {
            line += i + 1 == c.words && c.jumps ? ", next" : ", 0";
        }
        ASSERT_NE(Open("MOV G[5], 0\n" + line + "\nnext: MOV G[5], " + std::to_string(c.op) +
                       "\n yield 2\n"),
                  nullptr);
        Step();
        EXPECT_EQ(G(5), c.op);
        EndStory();
    }
}

}  // namespace
