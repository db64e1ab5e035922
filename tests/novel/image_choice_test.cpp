// Image choices: the animation programs step by step, programs that never end or leave the code
// image, hover and the chosen and not-chosen animations in a live menu, and an animation that
// goes on after its story frame has loaded another file.
#include <gtest/gtest.h>

#include <string>

#include "choice_fixture.h"
#include "script/vcp_machine.h"

namespace {

class ImageChoiceProgram : public ::testing::Test {
  protected:
    // A code image of the source, an item on it and the word index of the label.
    void Load(const std::string& source) {
        vcpasm::AssembleResult assembled = vcpasm::AssembleText(source, "anim.vcs");
        ASSERT_TRUE(assembled.ok) << (assembled.errors.empty() ? "" : assembled.errors[0]);
        ASSERT_EQ(machine_.LoadImage(assembled.image.data(), assembled.image.size()), 1);
        symbols_ = assembled.symbols;
        item_.SetScriptMachine(machine_);
    }
    std::int32_t At(const std::string& label) {
        return static_cast<std::int32_t>(symbols_.at(label));
    }

    VCPMachine machine_;
    ImageChoiceItem item_{nullptr};
    std::map<std::string, std::int64_t> symbols_;
};

TEST_F(ImageChoiceProgram, EachStepReadsUpToItsEnd) {
    Load(
        "anim: .word 1, 3, 2, 10, 8, 255, 0\n"  // sheet 3, cut 10, alpha 255
        " .word 2, 11, 3, 3, 0\n"               // cut 11, then two steps of nothing
        " .word 9, -0x400000, 2, 12, 0\n"       // alpha down by 64 a step, cut 12
        " .word 9, 0, 6, 2, 2, 20, 0\n"         // a loop of two rounds from cut 20
        " .word 2, 21, 7, 0\n"                  // cut 21, then back to cut 20 once
        " .word 99, 5, 1, 4, end\n"             // 99 is skipped; result 1; jump
        " .word 2, 66, 0\n"
        "end: .word 2, 30, 0\n");
    item_.SetAnimations(At("anim"), 0, 0, 0);
    item_.StartAnimation(ImageChoiceItem::kNormal);
    struct Step {
        std::int32_t cut, alpha, result;
    } steps[] = {{10, 255, 0}, {11, 255, 0}, {11, 255, 0}, {11, 255, 0}, {12, 191, 0},
                 {20, 191, 0}, {20, 191, 0}, {21, 191, 0}, {30, 191, 1}, {30, 191, 0}};
    int n = 0;
    for (const Step& s : steps) {
        ++n;
        EXPECT_EQ(item_.StepAlpha(), s.result) << "step " << n;
        EXPECT_EQ(item_.Sheet(), 3) << "step " << n;
        EXPECT_EQ(item_.Cut(), s.cut) << "step " << n;
        EXPECT_EQ(item_.Alpha(), s.alpha << 16) << "step " << n;
    }
}

TEST_F(ImageChoiceProgram, TheAlphaStaysBetweenNoneAndFull) {
    struct Case {
        const char* program;
        std::int32_t alpha;
    } cases[] = {
        {".word 8, 300, 0\n", 255},
        {".word 8, 250, 9, 0x7FFFFFFF, 0\n", 255},
        {".word 8, 10, 9, -0x7FFFFFFF, 0\n", 0},
        {".word 8, -1, 0\n", 0},
        {".word 8, 0x10000, 0\n", 0},  // shifted out of 32 bits
    };
    for (const Case& c : cases) {
        Load(std::string("anim: ") + c.program);
        item_.SetAnimations(At("anim"), 0, 0, 0);
        item_.StartAnimation(ImageChoiceItem::kNormal);
        item_.StepAlpha();
        EXPECT_EQ(item_.Alpha(), c.alpha << 16) << c.program;
        item_.StepAlpha();
        EXPECT_EQ(item_.Alpha(), c.alpha << 16) << c.program;
    }
}

TEST_F(ImageChoiceProgram, ProgramsThatNeverEndOrLeaveTheCodeEndTheirStep) {
    struct Case {
        const char* program;
        std::int32_t cut;
    } cases[] = {
        {"anim: .word 2, 5\n again: .word 4, again\n", 5},  // jumps forever
        {"anim: .word 2, 5, 6, 0x7FFFFFFF, 7\n", 5},        // loops forever
        {"anim: .word 2, 5, 4, 0x7FFFFFF0\n", 5},           // jumps past the code
        {"anim: .word 2, 5, 4, -4\n", 5},                   // and far past it
        {"anim: .word 2, 5, 1, 2, 2\n", 5},                 // an operand past the end
        {"anim: .word 2, 5, 1, 2, 77\n", 5},                // no end: stops at the last
    };
    for (const Case& c : cases) {
        Load(c.program);
        item_.SetAnimations(At("anim"), 0, 0, 0);
        item_.StartAnimation(ImageChoiceItem::kNormal);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(item_.StepAlpha(), 0) << c.program;
        EXPECT_EQ(item_.Cut(), c.cut) << c.program;
    }
    // A start outside the code draws what the item had and reads nothing.
    item_.SetAnimations(-4, 0, 0, 0);
    item_.StartAnimation(ImageChoiceItem::kNormal);
    EXPECT_EQ(item_.StepAlpha(), 0);
}

// The normal animation draws cut 0 and the hover one cut 1; the chosen one shows cut 3 for six
// steps and ends with cut 4; the other shows cut 9 and ends in its second step.
const char kImageMenu[] =
    "'f'\n 'g' 0\n 'l' picked, 100, 100, 50, 40, 5, 6, normal, hover, chosen, other\n"
    " 'l' passed, 300, 100, 50, 40, 0, 0, normal, hover, chosen, other\n yield 4\n"
    "picked: MOV G[5], 1\n cmd 52, \"next.bin\"\n"
    "passed: MOV G[5], 2\n yield 2\n"
    "normal: .word 1, 2, 2, 0, 8, 255, 0\n"
    "hover: .word 2, 1, 0\n"
    "chosen: .word 2, 3, 3, 6, 0, 2, 4, 5, 1, 0\n"
    "other: .word 2, 9, 0, 5, 1, 0\n";

class ImageChoiceMenu : public ChoiceTest {
  protected:
    ImageChoiceItem* Item(MessageWindow* window, std::int32_t index) {
        for (ChoiceItem* item : Items(window)) {
            if (item->Index() == index) return dynamic_cast<ImageChoiceItem*>(item);
        }
        return nullptr;
    }
};

TEST_F(ImageChoiceMenu, HoverStartsItsAnimationUntilTheChoiceIsTaken) {
    MessageWindow* window = Show(kImageMenu);
    ASSERT_NE(window, nullptr);
    ImageChoiceItem* first = Item(window, 0);
    ASSERT_NE(first, nullptr);
    std::int32_t x = 0, y = 0;
    first->GetPos(x, y);
    EXPECT_EQ(x, 100);  // image choices stand where their entries say, not at the menu
    EXPECT_EQ(y, 100);
    EXPECT_EQ(first->Cut(), 0);
    PointAt(101, 101);
    EXPECT_EQ(first->Cut(), 1);
    PointAt(150, 140);  // the far corner is an edge
    EXPECT_EQ(first->Cut(), 0);
    PointAt(149, 139);
    EXPECT_EQ(first->Cut(), 1);
    ClickAt(120, 120);
    ASSERT_EQ(Item(window, 0), first);
    EXPECT_TRUE(first->IsChosen());
    EXPECT_EQ(first->Cut(), 3);
    // Leaving and coming back does not restart the chosen animation.
    PointAt(5, 5);
    PointAt(120, 120);
    EXPECT_EQ(first->Cut(), 3);
    EXPECT_EQ(G(5), 1);
}

TEST_F(ImageChoiceMenu, AnItemThatOpensUnderTheMouseStartsHovered) {
    MoveTo(320, 120);
    Step();
    MessageWindow* window = Show(kImageMenu);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(Item(window, 1), nullptr);
    EXPECT_EQ(Item(window, 0)->Cut(), 0);
    EXPECT_EQ(Item(window, 1)->Cut(), 1);
}

TEST_F(ImageChoiceMenu, TheChosenAndTheOtherItemEndWithTheirAnimations) {
    MessageWindow* window = Show(kImageMenu);
    ASSERT_NE(window, nullptr);
    ClickAt(320, 120);
    // The item passed over ended in its second step; the chosen one waits its six.
    EXPECT_EQ(Item(window, 0), nullptr);
    ImageChoiceItem* second = Item(window, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Cut(), 3);
    Step(3);
    ASSERT_EQ(Item(window, 1), second);
    EXPECT_EQ(second->Cut(), 3);
    Step(2);
    EXPECT_EQ(Item(window, 1), nullptr);
    EXPECT_EQ(G(5), 2);
}

// The click's jump loads another file into the story frame that held the animations, or
// returns from that frame, which is then gone; the chosen item goes on reading its own program,
// not whatever took the place of its code.
TEST_F(ImageChoiceMenu, AnAnimationOutlivesItsStoryFrame) {
    std::string next = "yield 2\n";
    for (int i = 0; i < 60; ++i) next += ".word 2, 77, 0\n";
    struct Case {
        const char* what;
        std::string story;
        const char* top_after;
    } cases[] = {
        {"a file loaded in its place", kImageMenu, "next.bin"},
        // The menu is a called file whose choice returns to its caller.
        {"a return", "cmd 53, \"menu.bin\"\n yield 2\n", "story.bin"},
    };
    const std::string jump = "cmd 52, \"next.bin\"";
    std::string menu = kImageMenu;
    menu.replace(menu.find(jump), jump.size(), "cmd 54");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Script("next.bin", next));
        ASSERT_TRUE(Script("menu.bin", menu));
        MessageWindow* window = Show(c.story);
        ASSERT_NE(window, nullptr);
        ClickAt(120, 120);
        ImageChoiceItem* first = Item(window, 0);
        ASSERT_NE(first, nullptr);
        std::vector<std::int32_t> cuts;
        for (int i = 0; i < 10 && Item(window, 0) == first; ++i) {
            cuts.push_back(first->Cut());
            Step();
        }
        EXPECT_EQ(Item(window, 0), nullptr);
        EXPECT_EQ(cuts, std::vector<std::int32_t>(5, 3));
        ASSERT_NE(CurrentNovelFiles().Top(), nullptr);
        EXPECT_EQ(CurrentNovelFiles().Top()->Name(), c.top_after);
        EndStory();
    }
}

}  // namespace
