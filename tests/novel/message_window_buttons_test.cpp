// The message window with real window buttons: the buttons the system script registers, the
// mask the window switches button 0's control groups by, a click on a button driving the window,
// and buttons that were out sliding out again after a load.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "controls/script_control.h"
#include "novel/window_button.h"
#include "window_fixture.h"

namespace {

// Button 0: six 20 x 20 buttons in groups 0 to 5 from its position, 30 apart; a click on the
// one of group g sends window command 0 g. Each run from the start counts in G[60].
std::string GroupButtonsScript() {
    std::string s = ".commands system\n ADD G[60], 1\n";
    for (int g = 0; g < 6; ++g) {
        s += " 't' " + std::to_string(g) + ", " + std::to_string(30 * g) + ", 0, rec" +
             std::to_string(g) + "\n";
    }
    s += "wait:\n yield 4\n yield 5\n";
    for (int g = 0; g < 6; ++g) {
        const std::string n = std::to_string(g);
        s += "hit" + n + ":\n 'S' 0, " + n + ", 0, 0, 0\n JMP wait\n";
        s += "rec" + n + ":\n .word 0, 5, 0, 20, 20, 0, 0, 0, hit" + n + "\n";
    }
    return s;
}

// A panel button: one control of group 0.
constexpr char kPanelScript[] =
    ".commands system\n 't' 0, 0, 0, record\n yield 4\n yield 5\n"
    "record:\n .word 3, 5, 0, 20, 20, 0\n";

constexpr int kOutputVariable = 50;

// A child of the window that notes the output variable when the first group command arrives.
class FirstGroupCommandProbe : public Task {
  public:
    explicit FirstGroupCommandProbe(Task* owner) : Task(owner) {
        SetMessageHandler(kMsgWindowButtonCommand, &FirstGroupCommandProbe::OnCommand);
    }
    std::vector<std::int32_t> output_at_first;

  private:
    int OnCommand(const void* data, std::uint16_t size) {
        std::int32_t v[6];
        if (size != sizeof v) return 0;
        std::memcpy(v, data, sizeof v);
        if (v[1] == 3 && v[2] == 0) output_at_first.push_back(GetOutputVariable(0));
        return 0;
    }
};

class WindowButtonsTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        BindOutputVariable(0, kOutputVariable);
    }

    // The system commands 'L' of a script that registers the buttons and ends.
    void RegisterByScript(const std::string& registrations) {
        vcpasm::AssembleResult assembled =
            vcpasm::AssembleText(".commands system\n" + registrations + " yield 1\n", "l.vcs");
        ASSERT_TRUE(assembled.ok) << (assembled.errors.empty() ? "" : assembled.errors[0]);
        auto* task = new ScriptTask(nullptr);
        task->AddLast();
        ASSERT_EQ(task->Machine().LoadImage(assembled.image.data(), assembled.image.size()), 1);
        Step(2);
    }
    // Button 0 with its six groups, and the panel as button 1 at home (300, 400), out (300, 340).
    bool RegisterTwo() {
        if (!Script("group_buttons.bin", GroupButtonsScript()) ||
            !Script("panel.bin", kPanelScript)) {
            return false;
        }
        RegisterByScript(
            " 'L' \"group_buttons.bin\", 1, 0, 440, 0, 440\n"
            " 'L' \"panel.bin\", 2, 300, 340, 300, 400\n");
        return WindowButtonList().size() == 2;
    }

    // The window's buttons in task-list order (the newest first).
    static std::vector<WindowButton*> Buttons(MessageWindow* window) {
        std::vector<WindowButton*> buttons;
        for (Task* t = window->NextInList(); t && t->Depth() > window->Depth();
             t = t->NextInList()) {
            if (auto* b = dynamic_cast<WindowButton*>(t); b && b->Parent() == window) {
                buttons.push_back(b);
            }
        }
        return buttons;
    }
    static WindowButton* ButtonOf(MessageWindow* window, std::int32_t index) {
        for (WindowButton* b : Buttons(window)) {
            if (b->Index() == index) return b;
        }
        return nullptr;
    }
    // The groups of a button's live controls that are shown and enabled, as a mask; -1 when
    // one is shown but not enabled or the other way round.
    static std::int32_t GroupsOn(WindowButton* button) {
        std::int32_t on = 0;
        for (Task* t = button->NextInList(); t && t->Depth() > button->Depth();
             t = t->NextInList()) {
            auto* c = dynamic_cast<ScriptControl*>(t);
            if (!c || !c->IsAlive()) continue;
            if (c->IsShown() != c->IsEnabled()) return -1;
            if (c->IsShown()) on |= 1 << c->Group();
        }
        return on;
    }
    static bool AllShownAndDisabled(WindowButton* button) {
        for (Task* t = button->NextInList(); t && t->Depth() > button->Depth();
             t = t->NextInList()) {
            auto* c = dynamic_cast<ScriptControl*>(t);
            if (c && (c->IsShown() != 1 || c->IsEnabled() != 0)) return false;
        }
        return true;
    }
    static std::int32_t PosY(const Task* task) {
        std::int32_t x = 0, y = 0;
        task->GetPos(x, y);
        return y;
    }
    int StepUntilWaiting(MessageWindow* window, int n = 200) {
        for (int i = 1; i <= n; ++i) {
            Step();
            if (window->State() == MessageWindow::kStateWaitClick) return i;
        }
        return -1;
    }
};

TEST_F(WindowButtonsTest, EveryWindowMakesTheRegisteredButtonsWhoseScriptsLoad) {
    ASSERT_TRUE(Script("panel.bin", kPanelScript));
    RegisterByScript(
        " 'L' \"panel.bin\", 1, 10, 20, 30, 40\n"
        " 'L' \"no_such_button.bin\", 2, 50, 60, 70, 80\n"
        " 'L' \"panel.bin\", 4, 90, 100, 110, 120\n");
    ASSERT_EQ(WindowButtonList().size(), 3u);
    // The scene keeps each registration's positions, the one that will not load included.
    std::int32_t ox = 0, oy = 0, hx = 0, hy = 0;
    CurrentAVGState().GetButtonRect(1, ox, oy, hx, hy);
    EXPECT_EQ((std::vector<std::int32_t>{ox, oy, hx, hy}),
              (std::vector<std::int32_t>{50, 60, 70, 80}));

    MessageWindow* window = Open("'J' \"one\", \"Aki\"\n yield 7\n yield 2\n");
    ASSERT_NE(window, nullptr);
    // Right behind the window, the last made first; the missing script's index stays taken.
    const std::vector<WindowButton*> buttons = Buttons(window);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0], window->NextInList());
    EXPECT_EQ(buttons[0]->Index(), 2);
    EXPECT_EQ(buttons[0]->EnableBit(), 4u);
    EXPECT_EQ(PosY(buttons[0]), 120);
    EXPECT_EQ(buttons[1]->Index(), 0);
    EXPECT_EQ(PosY(buttons[1]), 40);
    Step();
    EXPECT_EQ(Buttons(window).size(), 2u);
}

TEST_F(WindowButtonsTest, TheMaskIsWrittenBeforeButtonZerosGroupsAreSwitchedByIt) {
    ASSERT_TRUE(RegisterTwo());
    TimedVoiceWindow* window = Open(
        "'B' 0\n 'B' 1\n 'B' 2\n 'B' 3\n 'B' 4\n 'B' 5\n"
        "'J' \"one\", \"Aki\"\n yield 7\n 'K' \"two\", \"Aki\", 1\n yield 7\n yield 2\n");
    ASSERT_NE(window, nullptr);
    auto* probe = new FirstGroupCommandProbe(window);
    probe->AttachToOwner();
    ASSERT_GT(StepUntilWaiting(window), 0);
    Step();
    // First and only line, unread, no voice: no skip (1), backlog (3, 4) or voice replay (5).
    EXPECT_EQ(G(kOutputVariable), 0x05);
    ASSERT_FALSE(probe->output_at_first.empty());
    EXPECT_EQ(probe->output_at_first.back(), 0x05);
    EXPECT_EQ(GroupsOn(ButtonOf(window, 0)), 0x05);
    // The panel is button 1: group commands go to button 0 only, and its control stays as its
    // script made it.
    EXPECT_TRUE(AllShownAndDisabled(ButtonOf(window, 1)));

    Click();
    ASSERT_GT(StepUntilWaiting(window), 0);
    Step();
    // The second line has a voice and one line before it.
    EXPECT_EQ(G(kOutputVariable), 0x2D);
    EXPECT_EQ(GroupsOn(ButtonOf(window, 0)), 0x2D);
}

TEST_F(WindowButtonsTest, AClickOnAButtonHidesTheWindowAndItsButtons) {
    ASSERT_TRUE(RegisterTwo());
    MessageWindow* window = Open("'B' 0\n 'J' \"one\", \"Aki\"\n yield 7\n yield 2\n");
    ASSERT_NE(window, nullptr);
    ASSERT_GT(StepUntilWaiting(window), 0);
    Step();
    WindowButton* button = ButtonOf(window, 0);
    ASSERT_EQ(GroupsOn(button), 0x01);
    MoveTo(10, 450);
    Button(0, true);
    Step();
    Button(0, false);
    // The button's script sends the command in the next frame; the window acts on it in the
    // one after and hides in the third.
    Step(3);
    EXPECT_EQ(window->State(), MessageWindow::kStateHidden);
    EXPECT_EQ(window->FullText(), "one\n");
    EXPECT_EQ(GroupsOn(button), 0);
    Click();
    Step();
    EXPECT_EQ(window->State(), MessageWindow::kStateWaitClick);
    EXPECT_EQ(GroupsOn(button), 0x01);
}

TEST_F(WindowButtonsTest, AButtonSlidOutByTheStoryIsOutAgainAfterALoad) {
    ASSERT_TRUE(RegisterTwo());
    MessageWindow* window = Open("'P' 1\n 'J' \"one\", \"Aki\"\n yield 7\n yield 2\n");
    ASSERT_NE(window, nullptr);
    Step(WindowButton::kSlideFrames + 2);
    WindowButton* panel = ButtonOf(window, 1);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Slide(), WindowButton::kOut);
    EXPECT_EQ(PosY(panel), 340);
    EXPECT_EQ(CurrentAVGState().GetButtonOutBits(), 2u);

    // A window that continues the game, as after a load of this scene.
    window->Kill();
    Step(2);
    auto* resumed = new TimedVoiceWindow(parent_);
    resumed->AttachToOwner();
    resumed->ResumeAfterLoad();
    WindowButton* again = ButtonOf(resumed, 1);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(PosY(again), 400);
    Step(WindowButton::kSlideFrames + 1);
    EXPECT_EQ(again->Slide(), WindowButton::kOut);
    EXPECT_EQ(PosY(again), 340);
    EXPECT_EQ(ButtonOf(resumed, 0)->Slide(), WindowButton::kAtHome);
}

}  // namespace
