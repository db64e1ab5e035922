// The animated button: its programs in the script's code image, their codes step by step, the
// pressed animation's return to the normal state, the alpha, and programs that never end a step.
#include "controls/anim_button_control.h"

#include <string>

#include "control_fixture.h"

namespace {

// The button at (100, 100), 40 x 40, on sheet 2; its record names the programs by label.
std::string Script(const std::string& normal, const std::string& hover, const std::string& pressed,
                   const std::string& programs) {
    // The target adds one to G[0] and returns to the waiting loop, so G[0] counts the clicks that
    // reached it. The still program sets alpha 0xFF0000 and cut 9, ends its step with code 3, then
    // jumps to still + 8. That skips the two words of the alpha code, so later rounds only set the
    // cut again.
    return "'t' 1, 100, 100, button\n"
           "wait:\n yield 4\n yield 5\n"
           "target:\n ADD G[0], 1\n JMP wait\n"
           "button:\n .word 8, 5, 2, 40, 40, " +
           normal + ", " + hover + ", " + pressed + ", target\n" +
           "still:\n .word 7, 0xFF0000, 0, 9, 3, 2, still + 8\n" + programs;
}

class AnimButtonTest : public ControlTest {
  protected:
    // Parks the pointer at (400, 400), outside the button's 100 to 140 square, so the normal
    // program runs. One frame has passed on return, so the first update is already done and the
    // tests read its cut before they step further. Returns null when the script does not start.
    AnimButtonControl* Run(const std::string& source) {
        task_ = Start(source);
        if (!task_) return nullptr;
        MoveTo(400, 400);
        GameFrame();
        return Only<AnimButtonControl>(task_);
    }
    // The cuts of the next n updates.
    std::vector<std::int32_t> Cuts(AnimButtonControl* button, int n) {
        std::vector<std::int32_t> cuts;
        for (int i = 0; i < n; ++i) {
            GameFrame();
            cuts.push_back(button->CurrentCut());
        }
        return cuts;
    }

    ScriptTask* task_ = nullptr;
};

TEST_F(AnimButtonTest, WaitsAndAJumpAlternateTwoCutsEveryTenFrames) {
    // Code 0 sets the cut, 1 waits for a number of frames, 3 ends the step and 2 jumps. A wait of
    // 10 therefore shows its cut for ten updates.
    AnimButtonControl* button = Run(Script("blink", "still", "still",
                                           "blink:\n .word 0, 1, 1, 10, 3, 0, 2, 1, 10, 3, "
                                           "2, blink\n"));
    ASSERT_NE(button, nullptr);
    std::vector<std::int32_t> want = {1};  // the first update, made with the button
    for (int block = 0; block < 4; ++block) {
        // The first block has 9 because the update made in Run is already in the list: 1 + 9 + 10
        // + 10 + 10 makes the 40 cuts that 1 + 39 reads collect.
        want.insert(want.end(), block == 0 ? 9 : 10, block % 2 == 0 ? 1 : 2);
    }
    std::vector<std::int32_t> got = {button->CurrentCut()};
    const std::vector<std::int32_t> rest = Cuts(button, 39);
    got.insert(got.end(), rest.begin(), rest.end());
    EXPECT_EQ(got, want);
}

TEST_F(AnimButtonTest, LoopRepeatsItsBodyAcrossStepsAndFallsThroughForCountsOfOneOrLess) {
    struct Case {
        int count;
        std::vector<std::int32_t> cuts;
    };
    const std::vector<std::int32_t> once = {1, 1, 2, 2, 4, 4};
    // Code 5 opens the loop with its count and code 6 closes it. Each round shows cuts 1, 1, 2, 2,
    // so a count of 3 gives twelve cuts before the 4s. The body ends steps inside the loop, so the
    // rounds left must be kept between updates. Counts of 1, 0 and -5 run the body once.
    for (const Case& c : {Case{3, {1, 1, 2, 2, 1, 1, 2, 2, 1, 1, 2, 2, 4, 4}}, Case{1, once},
                          Case{0, once}, Case{-5, once}}) {
        SCOPED_TRACE(c.count);
        AnimButtonControl* button =
            Run(Script("loops", "still", "still",
                       "loops:\n .word 5, " + std::to_string(c.count) +
                           "\nbody:\n .word 0, 1, 1, 2, 3, 0, 2, 1, 2, 3, 6, 0, 4, 3\n"
                           "done:\n .word 3, 2, done\n"));
        ASSERT_NE(button, nullptr);
        std::vector<std::int32_t> got = {button->CurrentCut()};
        const std::vector<std::int32_t> rest = Cuts(button, static_cast<int>(c.cuts.size()) - 1);
        got.insert(got.end(), rest.begin(), rest.end());
        EXPECT_EQ(got, c.cuts);
        // Removes this button so that the next Run finds only its own.
        KillAllTasks();
    }
}

TEST_F(AnimButtonTest, JumpTakesAByteAddress) {
    // The jump's operand 0x100 is word 64 of the code image.
    AnimButtonControl* button = Run(Script("jump", "still", "still",
                                           "jump:\n .word 0, 1, 2, 0x100\n"
                                           " .array (0x100 - $) / 4\n"
                                           "word64:\n .word 0, 5, 3, 3\n"));
    // The .array fills the image up to byte 0x100, so the label falls on word 64. Cut 1 is never
    // seen, because a jump does not end the step and cut 5 replaces it in the same update. An
    // operand read as a word index would land at byte 0x400 instead.
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(Symbol("word64"), 0x100);
    EXPECT_EQ(button->CurrentCut(), 5);
}

TEST_F(AnimButtonTest, PressedAnimationEndsWhenAStepReturnsOneThenTheButtonGoesBack) {
    // Code 4 gives the value that the step returns. The pressed program sets cut 3, waits 5
    // frames, and then a second step returns 1.
    AnimButtonControl* button =
        Run(Script("still", "still", "pressed", "pressed:\n .word 0, 3, 1, 5, 3, 4, 1, 3\n"));
    ASSERT_NE(button, nullptr);
    GameFrame();  // the controls are enabled
    ClickAt(120, 120);
    // The click alone leaves the still program's cut in place; the pressed one shows from the next
    // frame.
    EXPECT_EQ(button->CurrentCut(), 9);
    // Six pressed updates: the first shows cut 3, the step 5 frames later returns 1.
    for (int update = 0; update < 6; ++update) {
        GameFrame();
        EXPECT_EQ(button->ModeByte(), AnimButtonControl::kModePressed) << update;
        EXPECT_EQ(button->CurrentCut(), 3) << update;
        EXPECT_EQ(button->CurrentAnimation(), AnimButtonControl::kPressed);
    }
    // Only the update after the step that returned 1 shows the normal program again. By then the
    // target has run exactly once.
    GameFrame();
    EXPECT_EQ(button->ModeByte(), AnimButtonControl::kModeUpdating);
    EXPECT_EQ(button->CurrentCut(), 9);
    EXPECT_EQ(G(0), 1);
}

TEST_F(AnimButtonTest, HoverAndNormalAnimationsRestartWhenTheStateChanges) {
    AnimButtonControl* button = Run(Script("count", "hover", "still",
                                           "count:\n .word 0, 1, 3, 0, 2, 3, 0, 3, 3, 2, count\n"
                                           "hover:\n .word 0, 6, 3, 0, 7, 3, 2, hover\n"));
    ASSERT_NE(button, nullptr);
    GameFrame();  // enabled; the normal program runs on: 1, 2
    EXPECT_EQ(button->CurrentCut(), 2);
    MoveTo(120, 120);
    // Each step lasts one update here, so the cuts show which program runs and where it is. Hover
    // begins at its first cut, 6, and wraps after 7.
    EXPECT_EQ(Cuts(button, 3), (std::vector<std::int32_t>{6, 7, 6}));
    EXPECT_EQ(button->CurrentAnimation(), AnimButtonControl::kHover);
    MoveTo(400, 400);
    // The normal program had reached cut 2. Going on from there would show 3, so the 1 proves that
    // it began again.
    EXPECT_EQ(Cuts(button, 2), (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(button->CurrentAnimation(), AnimButtonControl::kNormal);
}

TEST_F(AnimButtonTest, AlphaStartsNearlyTransparentAndItsStepStopsAtEitherEnd) {
    AnimButtonControl* button =
        Run(Script("rise", "still", "still",
                   "rise:\n .word 0, 4, 7, 0, 8, 0x400000, 3\nhold:\n .word 3, 2, hold\n"));
    ASSERT_NE(button, nullptr);
    // Code 7 sets the alpha and code 8 sets a step that is added at every update, the first
    // included: 0 + 0x400000. The step keeps working while the hold loop runs, although that loop
    // has no alpha code.
    EXPECT_EQ(button->Alpha(), 0x400000);
    std::vector<std::int32_t> alphas;
    for (int i = 0; i < 4; ++i) {
        GameFrame();
        alphas.push_back(button->Alpha());
    }
    // The third addition would reach 0x1000000 and is held at 0xFF0000.
    EXPECT_EQ(alphas, (std::vector<std::int32_t>{0x800000, 0xC00000, 0xFF0000, 0xFF0000}));
    EXPECT_EQ(CutAt(110, 110), 4);

    KillAllTasks();
    // A program without alpha codes keeps the raw alpha 255: drawn at alpha 0.
    button = Run(Script("plain", "still", "still", "plain:\n .word 0, 4, 3, 2, plain\n"));
    ASSERT_NE(button, nullptr);
    // The drawn alpha sits in bits 16 to 23 of the raw value, so a raw 255 draws as 0 even though
    // the cut is set.
    EXPECT_EQ(button->Alpha(), 255);
    EXPECT_EQ(button->CurrentCut(), 4);
    EXPECT_EQ(At(110, 110), 0u);

    KillAllTasks();
    button =
        Run(Script("fall", "still", "still",
                   "fall:\n .word 0, 4, 7, 0x100000, 8, -0x80000, 3\nhold:\n .word 3, 2, hold\n"));
    ASSERT_NE(button, nullptr);
    // The update in Run leaves 0x100000 - 0x80000 = 0x80000. The next one reaches 0, and the last
    // would go below it but is held there.
    GameFrames(2);
    EXPECT_EQ(button->Alpha(), 0);
}

TEST_F(AnimButtonTest, ProgramsThatNeverEndAStepOrLeaveTheImageStayBounded) {
    struct Case {
        const char* what;
        std::string normal, programs;
        // The cut that must still be shown after the updates; -1 means that no code ever set one.
        std::int32_t cut;
    };
    // The first program never reaches code 3, so an update has to give up by itself for GameFrame
    // to return. The others leave the image by their start address, by a jump, or by a cut code
    // whose operand would lie past the last word. Whatever cut was set before that stays.
    for (const Case& c : {
             Case{"a jump to itself", "spin", "spin:\n .word 0, 5, 2, spin\n", 5},
             Case{"an address past the image", "0x7FFFFFF0", "", -1},
             Case{"a jump past the image", "away", "away:\n .word 0, 6, 2, 0x40000000\n", 6},
             Case{"an operand past the image", "last", "last:\n .word 0, 7, 3, 0\n", 7},
         }) {
        SCOPED_TRACE(c.what);
        AnimButtonControl* button = Run(Script(c.normal, "still", "still", c.programs));
        ASSERT_NE(button, nullptr);
        // More than one update is needed for the last case: its first step ends normally, and only
        // the next one meets the code without an operand.
        GameFrames(3);
        EXPECT_EQ(button->CurrentCut(), c.cut);
        KillAllTasks();
    }
}

}  // namespace
