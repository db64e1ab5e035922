// The control base under a waiting script: the strict hit test, the order of the pointer
// dispatch, the commands and the show/enable stack, the drawing offset, the depth key, the
// click event, and records that must make no control.
#include "controls/script_control.h"

#include <climits>
#include <cstring>

#include "control_fixture.h"
#include "controls/button_control.h"
#include "controls/display_controls.h"
#include "controls/step_selector_control.h"

namespace {

using control_test::kSheet;

// Waits for its controls; a click goes to target, which counts in G[0] and waits again.
constexpr const char* kWaitingScript =
    "wait:\n yield 4\n MOV G[1], 1\n yield 5\n"
    "target:\n ADD G[0], 1\n JMP wait\n";

// A button record: the header, then normal, hover and pressed cut and the target.
std::vector<std::int32_t> ButtonRecord(std::int32_t priority, std::int32_t w, std::int32_t h,
                                       std::int32_t target) {
    // The cuts are fixed at 0, 1 and 2, so a test can read the button's state from the picture: a
    // drawn cut of 1 means hovered, 0 means neither hovered nor pressed.
    return {0, priority, kSheet, w, h, 0, 1, 2, target};
}

// Records every control event before the script task acts on it.
class RecordingScriptTask : public ScriptTask {
  public:
    using ScriptTask::ScriptTask;
    // An event of another size is still recorded, but as all zeros, so the length of events counts
    // every call. The copy is taken before the base class runs and does not depend on what it
    // makes of the event.
    int OnControlEvent(const void* data, std::uint16_t size) override {
        ControlEvent event = {};
        if (size == sizeof event) std::memcpy(&event, data, sizeof event);
        events.push_back(event);
        return ScriptTask::OnControlEvent(data, size);
    }
    std::vector<ControlEvent> events;
};

class ScriptControlTest : public ControlTest {
  protected:
    // The script task with its controls made before its first frame, then run into the control
    // wait with the controls enabled.
    ScriptTask* Waiting(const std::vector<std::vector<std::int32_t>>& records, std::int32_t x = 0,
                        std::int32_t y = 0) {
        // Start gives null when the script could not be started; callers check for that before
        // they use the task.
        ScriptTask* task = Start(kWaitingScript);
        if (!task) return nullptr;
        // All records get group 1 and the same position, so their rectangles overlap from the same
        // corner, and creation order is the order of the vector. A record that makes no control
        // fails the test here, but the loop goes on.
        for (const auto& words : records) EXPECT_NE(Create(task, 1, x, y, words), nullptr);
        GameFrames(2);
        EXPECT_EQ(task->ModeByte(), ScriptTask::kModeWaitControls);
        return task;
    }
    // Sends to this one control directly, not through the script task. The control still compares
    // the group with its own, so pass its group or -1, which every control accepts.
    static int Send(ScriptControl* control, std::int32_t group, std::int32_t command,
                    std::int32_t a = 0, std::int32_t b = 0) {
        const ControlCommand data = {group, command, a, b, 0, 0};
        return control->SendMessage(Task::kMsgControlCommand, &data, sizeof data);
    }
};

TEST_F(ScriptControlTest, HitTestIsStrictOnEveryEdge) {
    // With x 100 and width 40 the hit columns are 101 to 139, and with y 50 and height 20 the hit
    // rows are 51 to 69. Both the first pixel and the one just past the end miss, so the hit area
    // is one pixel smaller each way than the drawn size.
    ScriptTask* task = Waiting({ButtonRecord(10, 40, 20, 0)}, 100, 50);
    ASSERT_NE(task, nullptr);
    auto* button = Only<ButtonControl>(task);
    ASSERT_NE(button, nullptr);
    struct Case {
        int x, y;
        bool hit;
    };
    for (const Case c :
         {Case{100, 60, false}, Case{101, 60, true}, Case{139, 60, true}, Case{140, 60, false},
          Case{120, 50, false}, Case{120, 51, true}, Case{120, 69, true}, Case{120, 70, false},
          Case{101, 51, true}, Case{139, 69, true}, Case{99, 49, false}}) {
        HoverAt(c.x, c.y);
        EXPECT_EQ(button->IsHovered(), c.hit) << c.x << "," << c.y;
        EXPECT_EQ(button->CurrentCut(), c.hit ? 1 : 0) << c.x << "," << c.y;
    }
}

TEST_F(ScriptControlTest, ARectangleOnePixelWideOrHighIsNeverHit) {
    // Strict comparison needs 200 < x < 201 for the first button and 200 < y < 201 for the second,
    // which no whole pixel satisfies.
    ScriptTask* task = Waiting({ButtonRecord(10, 1, 30, 0), ButtonRecord(10, 30, 1, 0)}, 200, 200);
    ASSERT_NE(task, nullptr);
    for (int x = 198; x < 203; ++x) {
        HoverAt(x, 200);
        // Row 201 lies inside the height of the tall button, so only its width can reject the
        // pointer there; for the wide button it is the height that rejects x 201 and 202.
        HoverAt(x, 201);
        for (ScriptControl* control : Controls(task)) EXPECT_FALSE(control->IsHovered()) << x;
    }
}

TEST_F(ScriptControlTest, HigherPriorityIsHoveredFirstAndEqualPrioritiesInCreationOrder) {
    ScriptTask* task = Waiting(
        {ButtonRecord(5, 40, 40, 0), ButtonRecord(7, 40, 40, 0), ButtonRecord(7, 40, 40, 0)});
    ASSERT_NE(task, nullptr);
    // The newest control comes first in the task list.
    const std::vector<ScriptControl*> controls = Controls(task);
    ASSERT_EQ(controls.size(), 3u);
    // Index 2 is the button made first, with priority 5. The two with priority 7 follow at 1 and
    // 0, so the winner at index 1 is neither the first nor the last in the list.
    ScriptControl* low = controls[2];
    ScriptControl* first_high = controls[1];
    ScriptControl* second_high = controls[0];
    HoverAt(20, 20);
    EXPECT_TRUE(first_high->IsHovered());
    EXPECT_FALSE(second_high->IsHovered());
    EXPECT_FALSE(low->IsHovered());
}

TEST_F(ScriptControlTest, HiddenDisabledAndDisplayControlsLetTheMouseThrough) {
    // Priority 50 puts the image well above the button's 5, so it would take the hover if pictures
    // took part in the hit test.
    const std::vector<std::int32_t> image = {3, 50, kSheet, 40, 40, 4};
    struct Case {
        const char* what;
        std::int32_t command;  // sent to the upper button; -1: the upper control is an image
    };
    for (const Case c :
         {Case{"hidden", ScriptControl::kHide}, Case{"disabled", ScriptControl::kDisable},
          Case{"pushed away", ScriptControl::kPushState}, Case{"image", -1}}) {
        SCOPED_TRACE(c.what);
        ScriptTask* task = Waiting(
            {ButtonRecord(5, 40, 40, 0), c.command == -1 ? image : ButtonRecord(9, 40, 40, 0)});
        ASSERT_NE(task, nullptr);
        // The lower button is made first and the upper control second, which puts the upper one at
        // index 0.
        ScriptControl* upper = Controls(task)[0];
        ScriptControl* lower = Controls(task)[1];
        if (c.command != -1) Send(upper, -1, c.command);
        HoverAt(20, 20);
        EXPECT_FALSE(upper->IsHovered());
        EXPECT_TRUE(lower->IsHovered());
        // Without this the controls of one case would still lie under the pointer in the next.
        KillAllTasks();
    }
}

TEST_F(ScriptControlTest, PushAndPopRestoreTheShowAndEnableStateInOrder) {
    ScriptTask* task = Waiting({ButtonRecord(5, 40, 40, 0)});
    ASSERT_NE(task, nullptr);
    ScriptControl* control = Controls(task)[0];
    // Hiding first makes the state {0, 1} differ from both the {1, 1} the control starts with and
    // the {0, 0} a push leaves, so each later pop shows which entry it took.
    Send(control, -1, ScriptControl::kHide);  // state {0, 1}
    struct Step {
        std::int32_t command;
        int visible, enabled;
    };
    // A push saves the current pair and then clears both; a pop puts the newest pair back. After
    // the third pop the stack is empty, and a further pop leaves {1, 1}. That alone could also be
    // a reset to the default, so the last two steps disable the control and pop again: {1, 0} must
    // stay.
    for (const Step s :
         {Step{ScriptControl::kPushState, 0, 0},                                    // saves {0, 1}
          Step{ScriptControl::kShow, 1, 0}, Step{ScriptControl::kPushState, 0, 0},  // saves {1, 0}
          Step{ScriptControl::kPopState, 1, 0}, Step{ScriptControl::kPopState, 0, 1},
          Step{ScriptControl::kPopState, 1, 1},  // the entry it was made with
          Step{ScriptControl::kPopState, 1, 1},  // an empty stack
          Step{ScriptControl::kDisable, 1, 0}, Step{ScriptControl::kPopState, 1, 0}}) {
        // The reply is 0 for every command, including a pop that finds nothing, so a sender cannot
        // learn from it whether the state changed.
        EXPECT_EQ(Send(control, -1, s.command), 0);
        EXPECT_EQ(control->IsShown(), s.visible) << s.command;
        EXPECT_EQ(control->IsEnabled(), s.enabled) << s.command;
    }
}

TEST_F(ScriptControlTest, CommandsReachTheirGroupOrEveryControlAndNeedTheirFullSize) {
    ScriptTask* task = Start(kWaitingScript);
    ASSERT_NE(task, nullptr);
    // No frame is run between the commands and the checks below, so each command has to take
    // effect while it is being sent.
    ScriptControl* a = Create(task, 4, 0, 0, ButtonRecord(5, 40, 40, 0));
    ScriptControl* b = Create(task, 5, 0, 0, ButtonRecord(5, 40, 40, 0));
    ASSERT_TRUE(a && b);
    // The message goes to a, which is in group 4, but names group 5: the control itself has to
    // turn it down.
    Send(a, 5, ScriptControl::kHide);
    EXPECT_EQ(a->IsShown(), 1);
    Send(b, 5, ScriptControl::kHide);
    EXPECT_EQ(b->IsShown(), 0);
    Send(a, -1, ScriptControl::kHide);
    EXPECT_EQ(a->IsShown(), 0);
    // A command outside 0-7 changes nothing; DoCommand tells it apart.
    EXPECT_EQ(b->DoCommand({-1, 8, 0, 0, 0, 0}), 0);
    // Showing b again also prepares the next check, since a short hide message could not be seen
    // to fail on a control that is already hidden.
    EXPECT_EQ(b->DoCommand({-1, ScriptControl::kShow, 0, 0, 0, 0}), 1);
    // Short messages are ignored.
    const ControlCommand hide = {-1, ScriptControl::kHide, 0, 0, 0, 0};
    // Twenty bytes hold five 32-bit fields of the six, so the group and the command are complete
    // and only the size can be the reason to ignore the message.
    b->SendMessage(Task::kMsgControlCommand, &hide, 20);
    EXPECT_EQ(b->IsShown(), 1);
    // The script task's broadcast addresses groups too.
    task->BroadcastObjectCommand(4, ScriptControl::kRemove, 0, 0, 0, 0);
    // Both pointers can still be read here because no frame has run since the removal; a dead
    // control is deleted later, when the task list makes its pass.
    EXPECT_FALSE(a->IsAlive());
    EXPECT_TRUE(b->IsAlive());
}

TEST_F(ScriptControlTest, DrawingOffsetMovesTheDrawingButNotTheHitRectangle) {
    ScriptTask* task = Waiting({ButtonRecord(5, 32, 32, 0)}, 100, 100);
    ASSERT_NE(task, nullptr);
    // The hit columns stay 101 to 131 while the picture moves to 110 to 141, which leaves a strip
    // on each side where only one of the two applies.
    task->BroadcastObjectCommand(-1, ScriptControl::kSetOffset, 10, 0, 0, 0);
    // Column 105 is in the hit rectangle but left of the moved picture.
    HoverAt(105, 110);
    ScriptControl* button = Controls(task)[0];
    EXPECT_TRUE(button->IsHovered());
    EXPECT_EQ(CutAt(109, 110), -1);
    EXPECT_EQ(CutAt(110, 110), 1);  // the hover cut, drawn 10 pixels right
    // The last drawn column is 100 + 10 + 32 - 1 = 141.
    EXPECT_EQ(CutAt(141, 110), 1);
    // Column 135 is on the picture but past the hit rectangle, so the button goes back to its
    // normal cut.
    HoverAt(135, 110);
    EXPECT_FALSE(button->IsHovered());
    EXPECT_EQ(CutAt(135, 110), 0);
}

TEST_F(ScriptControlTest, ControlsFollowTheirOwnerInTheNextFrame) {
    ScriptTask* task = Waiting({ButtonRecord(5, 32, 32, 0)}, 20, 30);
    ASSERT_NE(task, nullptr);
    ScriptControl* button = Controls(task)[0];
    HoverAt(25, 35);
    EXPECT_TRUE(button->IsHovered());
    EXPECT_EQ(CutAt(21, 31), 1);
    // The control's position is relative to its task. Moving the task to 200, 100 puts the control
    // at 220, 130 with no command sent to it, and both the hit test and the drawing have to use
    // the new place.
    task->SetPos(200, 100);
    HoverAt(225, 135);
    EXPECT_TRUE(button->IsHovered());
    EXPECT_EQ(CutAt(221, 131), 1);
    EXPECT_EQ(CutAt(21, 31), -1);
}

TEST_F(ScriptControlTest, DepthFollowsThePriority) {
    ScriptTask* task = Start(kWaitingScript);
    ASSERT_NE(task, nullptr);
    struct Case {
        std::int32_t priority;
        float depth;
    };
    // The depth is 1 - priority / 2^20, so 0x80000 gives 0.5 and a negative priority goes beyond
    // 1. These values are exact in a float, which allows the plain equality below. The formula
    // does not continue above 2^20, where the depth jumps instead of turning negative.
    for (const Case c :
         {Case{0, 1.0f}, Case{0x100000, 0.0f}, Case{0x80000, 0.5f}, Case{-0x100000, 2.0f}}) {
        ScriptControl* control = Create(task, 0, 0, 0, {3, c.priority, kSheet, 1, 1, 0});
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->GetDepth(), c.depth) << c.priority;
    }
    // A priority above 2^20 lands far behind everything.
    EXPECT_GT(Create(task, 0, 0, 0, {3, 0x100001, kSheet, 1, 1, 0})->GetDepth(), 4000.0f);
}

TEST_F(ScriptControlTest, NearerControlsDrawOverFartherOnes) {
    // The image with priority 9 is made first, so a rule that draws later controls on top would
    // show cut 5 instead of 4.
    ScriptTask* task = Waiting({{3, 9, kSheet, 32, 32, 4}, {3, 2, kSheet, 32, 32, 5}}, 50, 50);
    ASSERT_NE(task, nullptr);
    GameFrame();
    EXPECT_EQ(CutAt(60, 60), 4);
}

TEST_F(ScriptControlTest, AClickSendsExactlyOneEventWithTheGroupAndTarget) {
    auto* task = Start<RecordingScriptTask>(kWaitingScript);
    ASSERT_NE(task, nullptr);
    // Group 6 differs from the group 1 that Waiting uses, so the number in the event must come
    // from this control.
    ASSERT_NE(Create(task, 6, 100, 100, ButtonRecord(5, 40, 40, Symbol("target"))), nullptr);
    GameFrames(2);
    ClickAt(120, 120);
    ASSERT_EQ(task->events.size(), 1u);
    EXPECT_EQ(task->events[0].group, 6);
    EXPECT_EQ(task->events[0].code, 0);
    EXPECT_EQ(task->events[0].target, Symbol("target"));
    // The combined value is zero only if all three fields are.
    EXPECT_EQ(task->events[0].c | task->events[0].d | task->events[0].e, 0);
    // More frames give a repeated event the chance to arrive: the script is back in its wait, and
    // the pointer has not moved off the button.
    GameFrames(3);
    EXPECT_EQ(task->events.size(), 1u);
    EXPECT_EQ(G(0), 1);
    // The event made the script jump to target. Had it simply gone on after the wait, it would
    // have set G[1] to 1.
    EXPECT_EQ(G(1), 0);
}

TEST_F(ScriptControlTest, ControlsAreEnabledOnlyWhileTheScriptWaitsForThem) {
    // The first yield ends the frame between making the button and waiting for it, which gives the
    // test a frame in which the button exists but the script does not yet wait.
    ScriptTask* task = Start(
        "'t' 1, 100, 100, button\n yield 0\n yield 4\n MOV G[1], 1\n yield 5\n"
        "target:\n ADD G[0], 1\n yield 10\n yield 4\n"
        "button:\n .word 0, 5, 2, 40, 40, 0, 1, 2, target\n");
    ASSERT_NE(task, nullptr);
    MoveTo(120, 120);
    GameFrame();  // the button is made, the script runs on
    auto* button = Only<ButtonControl>(task);
    ASSERT_NE(button, nullptr);
    // A new control is shown at once but not enabled, so it can be seen before it takes clicks.
    EXPECT_EQ(button->IsShown(), 1);
    EXPECT_EQ(button->IsEnabled(), 0);
    ClickAt(120, 120);  // not yet waiting: the click is lost
    EXPECT_EQ(G(0), 0);
    GameFrame();  // the wait enables it
    EXPECT_EQ(button->IsEnabled(), 1);
    ClickAt(120, 120);
    GameFrame();
    EXPECT_EQ(G(0), 1);
    // The click took the script out of its wait and into the code at target, and the buttons are
    // disabled again until the next wait.
    EXPECT_EQ(button->IsEnabled(), 0);
}

TEST_F(ScriptControlTest, ScriptCommandsPlaceAndSteerTheControlsOfAGroup) {
    // 'u' takes group, x, y and the record from the stack; G[0] picks the step to stop after.
    ScriptTask* task = Start(
        "PUSH 3\n PUSH 10\n PUSH 20\n PUSH image\n 'u'\n"
        "'t' 4, 50, 60, image\n yield 0\n"
        "'x' 3\n yield 0\n"
        "'w' 3\n '{' 4, 7, -2\n yield 0\n"
        "'z' -1\n yield 0\n"
        "'y' 4\n yield 0\n"
        "'v' 3\n yield 5\n"
        "image:\n .word 3, 5, 2, 32, 32, 4\n");
    ASSERT_NE(task, nullptr);
    GameFrame();
    std::vector<ScriptControl*> controls = Controls(task);
    ASSERT_EQ(controls.size(), 2u);
    ScriptControl* three = controls[1];
    ScriptControl* four = controls[0];
    EXPECT_EQ(three->Group(), 3);
    std::int32_t x = 0, y = 0;
    three->GetDrawPos(x, y);
    // Packing both coordinates into one number checks them in a single comparison; here it is
    // 10020.
    EXPECT_EQ(x * 1000 + y, 10 * 1000 + 20);
    struct Step {
        const char* what;
        int three_shown, three_enabled, four_shown, four_enabled;
    };
    // Group 4 starts shown but disabled, as this script never waits for its controls. The commands
    // for group 3 must leave it so, and only the last row enables it.
    for (const Step s :
         {Step{"'x' 3 hides and disables", 0, 0, 1, 0}, Step{"'w' 3 shows and enables", 1, 1, 1, 0},
          Step{"'z' -1 disables all", 1, 0, 1, 0}, Step{"'y' 4 enables group 4", 1, 0, 1, 1}}) {
        GameFrame();
        EXPECT_EQ(three->IsShown(), s.three_shown) << s.what;
        EXPECT_EQ(three->IsEnabled(), s.three_enabled) << s.what;
        EXPECT_EQ(four->IsShown(), s.four_shown) << s.what;
        EXPECT_EQ(four->IsEnabled(), s.four_enabled) << s.what;
    }
    // The offset 7, -2 was added to the place 50, 60, which gives 57, 58.
    four->GetDrawPos(x, y);
    EXPECT_EQ(x * 1000 + y, 57 * 1000 + 58);
    GameFrame();  // 'v' 3 removes group 3; the task list deletes it in the same pass
    // From here on three points to a deleted control, so the check goes through the task's list
    // and never reads it.
    EXPECT_EQ(Controls(task), std::vector<ScriptControl*>{four});
    EXPECT_TRUE(four->IsAlive());
}

TEST_F(ScriptControlTest, RecordsThatDoNotFitOrHaveBadCountsMakeNoControl) {
    ScriptTask* task = Start(kWaitingScript);
    ASSERT_NE(task, nullptr);
    struct Case {
        const char* what;
        std::vector<std::int32_t> words;
    };
    // The first five words are the header: type, priority, sheet, width and height. The rest
    // depends on the type, and where it holds a count, the words left must cover it: an N of 5
    // with four cuts is refused. The huge counts guard the size calculation too, as 0x40000000
    // items of whole 32-bit words come to a byte count that wraps to 0 in 32 bits.
    const std::vector<Case> cases = {
        {"header cut short", {0, 5, kSheet, 40}},
        {"button payload cut short", {0, 5, kSheet, 40, 40, 0, 1, 2}},
        {"indexed image with fewer cuts than N", {1, 5, kSheet, 40, 40, 1, 0, 5, 1, 2, 3, 4}},
        {"indexed image with a negative N", {1, 5, kSheet, 40, 40, 1, 0, -1, 1, 2, 3, 4}},
        {"indexed image with a huge N", {1, 5, kSheet, 40, 40, 1, 0, INT_MAX, 1}},
        {"number with a negative digit count",
         {2, 5, kSheet, 40, 40, 1, 0, -3, 10, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"number with a huge digit count",
         {2, 5, kSheet, 40, 40, 1, 0, INT_MAX, 10, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"number without its ten digit cuts", {2, 5, kSheet, 40, 40, 1, 0, 3, 10, 0, 1, 2}},
        {"image without its cut", {3, 5, kSheet, 40, 40}},
        {"step selector cut short", {4, 5, kSheet, 40, 40, 1, 0, 5, 1, 0, 20, 20, 24}},
        {"gauge cut short", {5, 5, kSheet, 40, 40, 1, 0, 10, 10, 11}},
        {"save-slot list cut short", {6, 5, kSheet, 40, 40, 0, 0, 0, 0}},
        {"quad image cut short", {7, 5, kSheet, 40, 40, 2}},
        {"animated button cut short", {8, 5, kSheet, 40, 40, 0, 0, 0}},
        {"option list with fewer items than N",
         {9, 5, kSheet, 40, 40, 1, 0, 2, 0, 3, 4, 5, 60, 40, 0, 40, 3, 4, 5, 60, 40, 0}},
        {"option list with a negative N", {9, 5, kSheet, 40, 40, 1, 0, -1, 0}},
        {"option list with a huge N", {9, 5, kSheet, 40, 40, 1, 0, 0x40000000, 0, 1, 2, 3}},
        {"type 10", {10, 5, kSheet, 40, 40, 0, 0, 0, 0}},
        {"type -1", {-1, 5, kSheet, 40, 40, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(Create(task, 0, 0, 0, c.words), nullptr) << c.what;
    // A refused record must not leave a half-made control attached to the task either.
    EXPECT_TRUE(Controls(task).empty());
}

TEST_F(ScriptControlTest, APlacingCommandReadsNoRecordBeyondTheCodeImage) {
    // The last record runs past the image's end; the address beyond it points nowhere.
    ScriptTask* task = Start(
        "'t' 1, 0, 0, whole\n"
        "'t' 1, 0, 0, cut_short\n"
        "PUSH 1\n PUSH 0\n PUSH 0\n PUSH 0x7FFFFFFC\n 'u'\n"
        "yield 4\n"
        "whole:\n .word 3, 5, 2, 32, 32, 4\n"
        "cut_short:\n .word 0, 5, 2, 32, 32, 0, 1\n");
    ASSERT_NE(task, nullptr);
    GameFrame();
    const std::vector<ScriptControl*> controls = Controls(task);
    ASSERT_EQ(controls.size(), 1u);
    // Of the three records only whole has type 3, so this shows which one made the control.
    EXPECT_NE(dynamic_cast<ImageControl*>(controls[0]), nullptr);
}

TEST_F(ScriptControlTest, UnresolvedBindingsReadZeroAndDropWrites) {
    ScriptTask* task = Waiting(
        {
            // A step selector bound to an alias id never declared, one to an unknown kind.
            {4, 5, kSheet, 200, 24, 0, 99, 5, 1, 0, 24, 24, 24, 0},
            {4, 4, kSheet, 200, 24, 7, 0, 5, 1, 0, 24, 24, 24, 0},
        },
        100, 100);
    ASSERT_NE(task, nullptr);
    for (ScriptControl* control : Controls(task)) {
        // The priorities 5 and 4 tell the two selectors apart in a failure message.
        SCOPED_TRACE(control->ControlPriority());
        EXPECT_EQ(control->GetValue(), 0);
        control->SetValue(3);
        // The value must not be kept in the control itself when there is no variable to hold it.
        EXPECT_EQ(control->GetValue(), 0);
    }
    // This is x 182, in the middle of the fourth 24-pixel cell; the same write is now tried
    // through the mouse.
    ClickAt(100 + 3 * 24 + 10, 110);  // cell 3 of the upper one
    GameFrame();
    EXPECT_EQ(CutAt(110, 110), 0);   // the base cut
    EXPECT_EQ(CutAt(134, 110), -1);  // and no step
    for (ScriptControl* control : Controls(task)) EXPECT_EQ(control->GetValue(), 0);
}

TEST_F(ScriptControlTest, SheetsOutsideTheSixteenDrawNothing) {
    // 16 and -1 are the nearest numbers outside 0 to 15, and INT_MIN the farthest below. The quad
    // image has a valid sheet in its header and the 16 in its payload, so that number has to be
    // checked as well.
    ScriptTask* task = Waiting(
        {
            {3, 5, 16, 32, 32, 4},
            {3, 5, -1, 32, 32, 4},
            {5, 5, 99, 32, 32, 1, 1, 10, 10, 11, 200},
            {7, 5, kSheet, 32, 32, 16, 4},
            {1, 5, INT_MIN, 32, 32, 1, 0, 1, 4},
        },
        300, 300);
    // A bad sheet does not stop a control from being made, unlike a bad count; it has to be caught
    // when drawing.
    ASSERT_NE(task, nullptr);
    SetG(1, 5);
    GameFrame();
    // The sweep goes well past the 32-pixel rectangles, to catch anything drawn wider than them.
    for (int x = 300; x < 520; x += 7) EXPECT_EQ(At(x, 305), 0u) << x;
}

}  // namespace
