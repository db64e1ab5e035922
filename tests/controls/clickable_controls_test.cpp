// The button, the step selector and the option list under a script waiting for them: their
// looks frame by frame and the integers their clicks write.
#include <climits>

#include "control_fixture.h"
#include "controls/button_control.h"
#include "controls/option_list_control.h"
#include "controls/step_selector_control.h"

namespace {

using control_test::kSheet;

// A click goes to target, which counts in G[0] and waits again.
constexpr const char* kWaitingScript =
    "wait:\n yield 4\n yield 5\n"
    "target:\n ADD G[0], 1\n JMP wait\n";

class ClickableControlsTest : public ControlTest {
  protected:
    // The control made under a waiting script, which then waits with it enabled.
    template <class T>
    T* Waiting(const std::vector<std::int32_t>& words, std::int32_t x, std::int32_t y) {
        task_ = Start(kWaitingScript);
        if (!task_) return nullptr;
        std::vector<std::int32_t> record = words;
        for (std::int32_t& w : record) {
            if (w == kTarget) w = Symbol("target");
        }
        auto* control = dynamic_cast<T*>(Create(task_, 1, x, y, record));
        EXPECT_NE(control, nullptr);
        GameFrames(2);
        return control;
    }

    // Stands for the script's target address in a record.
    static constexpr std::int32_t kTarget = INT_MIN + 7;
    ScriptTask* task_ = nullptr;
};

TEST_F(ClickableControlsTest, ButtonShowsHoverOnTheClickThenPressedForEightUpdates) {
    // Normal cut 0, hover 1, pressed 2.
    auto* button = Waiting<ButtonControl>({0, 5, kSheet, 40, 40, 0, 1, 2, kTarget}, 100, 100);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(CutAt(110, 110), 0);
    HoverAt(120, 120);
    EXPECT_EQ(CutAt(110, 110), 1);
    ClickAt(120, 120);
    EXPECT_EQ(button->CurrentCut(), 1);
    EXPECT_EQ(CutAt(110, 110), 1);
    for (int update = 1; update <= ButtonControl::kPressedFrames; ++update) {
        GameFrame();
        EXPECT_EQ(CutAt(110, 110), 2) << update;
    }
    EXPECT_EQ(G(0), 1);
    // The script waits again and the mouse is still over the button.
    GameFrame();
    EXPECT_EQ(CutAt(110, 110), 1);
    HoverAt(300, 300);
    EXPECT_EQ(CutAt(110, 110), 0);
    EXPECT_EQ(G(0), 1);
}

TEST_F(ClickableControlsTest, ButtonPressedLookOutlastsTheOwnersDisable) {
    task_ = Start(
        "yield 4\n"
        "target:\n MOV G[0], 1\n yield 5\n");
    ASSERT_NE(task_, nullptr);
    auto* button = dynamic_cast<ButtonControl*>(
        Create(task_, 1, 100, 100, {0, 5, kSheet, 40, 40, 0, 1, 2, Symbol("target")}));
    ASSERT_NE(button, nullptr);
    GameFrames(2);
    ClickAt(120, 120);
    GameFrame();
    EXPECT_EQ(button->IsEnabled(), 0);
    GameFrames(ButtonControl::kPressedFrames - 1);
    EXPECT_EQ(CutAt(110, 110), 2);
    GameFrame();  // disabled: back to the normal cut though the mouse is over it
    EXPECT_EQ(CutAt(110, 110), 0);
}

// Cells 24 x 24, 24 apart to the right, at (100, 300); base cut 0, step cut 1; bound to G[3].
std::vector<std::int32_t> StepSelector(std::int32_t maximum) {
    return {4, 5, kSheet, 0, 0, 1, 3, maximum, 1, 0, 24, 24, 24, 0};
}

TEST_F(ClickableControlsTest, StepSelectorDrawsOneStepCutPerUnitUpToTheMaximum) {
    ASSERT_NE(Waiting<StepSelectorControl>(StepSelector(5), 100, 300), nullptr);
    struct Case {
        std::int32_t value;
        int steps;
    };
    for (const Case c :
         {Case{3, 3}, Case{9, 5}, Case{5, 5}, Case{0, 0}, Case{-2, 0}, Case{INT_MAX, 5}}) {
        SetG(3, c.value);
        GameFrame();
        EXPECT_EQ(CutAt(110, 310), 0) << c.value;
        for (int k = 1; k <= 6; ++k) {
            // The right part of cell k, past the overlap of the 32-pixel cut before it.
            EXPECT_EQ(CutAt(100 + 24 * k + 30, 310), k <= c.steps ? 1 : -1)
                << c.value << " cell " << k;
        }
    }
}

TEST_F(ClickableControlsTest, StepSelectorClickSetsTheCellAndBordersHitNeither) {
    auto* selector = Waiting<StepSelectorControl>(StepSelector(5), 100, 300);
    ASSERT_NE(selector, nullptr);
    SetG(3, 1);
    struct Case {
        int x;
        std::int32_t value;  // after the click
    };
    for (const Case c : {Case{100 + 4 * 24 + 12, 4}, Case{100 + 12, 0}, Case{100 + 5 * 24 + 1, 5},
                         Case{100 + 24, 5},          // the border of cells 0 and 1
                         Case{100 + 6 * 24 + 5, 5},  // no cell 6
                         Case{100 + 2 * 24 + 23, 2}}) {
        ClickAndRelease(c.x, 312);
        EXPECT_EQ(G(3), c.value) << c.x;
    }
    EXPECT_EQ(G(0), 0);      // no event
    ClickAt(100 + 12, 300);  // the top edge
    EXPECT_EQ(G(3), 2);
}

TEST_F(ClickableControlsTest, StepSelectorWithAHugeMaximumStaysBounded) {
    // One-pixel steps: a loop over every cell up to INT_MAX would never end.
    auto* selector = Waiting<StepSelectorControl>(
        {4, 5, kSheet, 0, 0, 1, 3, INT_MAX, 1, 0, 24, 24, 1, 0}, 0, 300);
    ASSERT_NE(selector, nullptr);
    SetG(3, INT_MAX);
    ClickAndRelease(630, 312);
    EXPECT_EQ(G(3), 607);  // the first cell that holds x 630: 607 < 630 < 607 + 24
    ClickAt(630, 400);     // below every cell
    EXPECT_EQ(G(3), 607);
    SetG(3, INT_MAX);
    GameFrame();
    EXPECT_EQ(CutAt(200, 310), 1);
}

// Three items 60 x 40, stacked 40 apart at (300, 100), bound to G[4]: item 0 cuts 3, 4, 5,
// item 1 cuts 6, 7, 8, item 2 has no cuts at all.
std::vector<std::int32_t> OptionList(std::int32_t target) {
    return {9,  5, kSheet, 0, 0,  1,  4, 3,  target, 3,  4,  5,  60, 40, 0,
            40, 6, 7,      8, 60, 40, 0, 40, -1,     -1, -1, 60, 40, 0,  40};
}

TEST_F(ClickableControlsTest, OptionListShowsSelectedOverHoverOverNormal) {
    ASSERT_NE(Waiting<OptionListControl>(OptionList(kTarget), 300, 100), nullptr);
    struct Case {
        std::int32_t value;
        int hover_y;  // -1: the mouse is elsewhere
        int cuts[3];
    };
    for (const Case c :
         {Case{1, -1, {3, 8, -1}}, Case{0, 110, {5, 6, -1}}, Case{1, 110, {4, 8, -1}},
          Case{2, 150, {3, 7, -1}}, Case{3, -1, {3, 6, -1}}, Case{-1, 190, {3, 6, -1}}}) {
        SetG(4, c.value);
        HoverAt(310, c.hover_y == -1 ? 400 : c.hover_y);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(CutAt(305, 105 + 40 * i), c.cuts[i]) << c.value << " item " << i;
        }
    }
}

TEST_F(ClickableControlsTest, OptionListClickReportsThenSelectsAndBordersHitNeither) {
    auto* list = Waiting<OptionListControl>(OptionList(kTarget), 300, 100);
    ASSERT_NE(list, nullptr);
    SetG(4, 0);
    ClickAt(320, 185);  // item 2, which draws nothing
    EXPECT_EQ(G(4), 2);
    GameFrame();
    EXPECT_EQ(G(0), 1);
    GameFrame();                // waiting again
    ClickAndRelease(320, 140);  // the border of items 0 and 1
    EXPECT_EQ(G(4), 2);
    ClickAndRelease(300, 120);  // the left edge
    EXPECT_EQ(G(4), 2);
    ClickAt(359, 120);
    EXPECT_EQ(G(4), 0);
    GameFrame();
    EXPECT_EQ(G(0), 2);
}

}  // namespace
