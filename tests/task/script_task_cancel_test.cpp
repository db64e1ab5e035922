// Script task: a right click while the script waits for its controls goes to the cancel
// address set by '<'; the clicks come through the real input snapshot.
#include "task/script_task.h"

#include <gtest/gtest.h>

#include <string>

#include "frame/input_fixture.h"
#include "script_task_fixture.h"

namespace {

class ScriptTaskCancelTest : public InputTest {
  protected:
    void SetUp() override {
        InputTest::SetUp();
        scripts_.SetUpScripts();
    }
    void TearDown() override {
        scripts_.TearDownScripts();
        InputTest::TearDown();
    }

    // The script-task fixture's machine set-up, driven from here.
    class Scripts : public ScriptTaskTest {
      public:
        void TestBody() override {}
        void SetUpScripts() { SetUp(); }
        void TearDownScripts() { TearDown(); }
        using ScriptTaskTest::G;
        using ScriptTaskTest::Start;
        using ScriptTaskTest::symbols_;
    };

    // One game frame: the input snapshot, then the tasks.
    static void GameFrame() {
        Frame();
        RunAllTasks();
    }
    // A click of one button seen by the next game frame's snapshot.
    static void Click(int button) {
        Button(button, true);
        GameFrame();
        Button(button, false);
    }

    Scripts scripts_;
};

// G[0]: 1 behind the yield, 2 at the control's target, 3 at the cancel address.
constexpr const char* kBody =
    "yield 4\n MOV G[0], 1\n yield 5\n"
    "target:\n MOV G[0], 2\n yield 5\n"
    "cancel:\n MOV G[0], 3\n yield 5\n";

TEST_F(ScriptTaskCancelTest, OnlyARightClickWithACancelAddressLeavesTheControlWait) {
    struct Case {
        const char* what;
        const char* prologue;
        int button;  // 0 left, 1 right, 2 middle
        bool address_set;
        bool cancels;
    };
    for (const Case c : {
             Case{"right click, cancel set", "'<' cancel\n", 1, true, true},
             Case{"left click, cancel set", "'<' cancel\n", 0, true, false},
             Case{"middle click, cancel set", "'<' cancel\n", 2, true, false},
             Case{"right click, no cancel", "", 1, false, false},
             Case{"right click, cancel cleared", "'<' cancel\n '<' -1\n", 1, false, false},
         }) {
        SCOPED_TRACE(c.what);
        ScriptTask* task = scripts_.Start(std::string(c.prologue) + kBody);
        ASSERT_NE(task, nullptr);
        GameFrame();  // runs up to the yield
        GameFrame();  // enables the controls and waits
        ASSERT_EQ(task->ModeByte(), ScriptTask::kModeWaitControls);
        EXPECT_EQ(task->CancelAddress(),
                  c.address_set ? static_cast<std::int32_t>(scripts_.symbols_["cancel"]) : -1);

        Click(c.button);
        if (c.cancels) {
            EXPECT_EQ(task->EventByte(), ScriptTask::kEventRun);
            GameFrame();
            EXPECT_EQ(scripts_.G(0), 3);
        } else {
            GameFrame();
            EXPECT_EQ(task->ModeByte(), ScriptTask::kModeWaitControls);
            EXPECT_EQ(scripts_.G(0), 0);
            // A control's click still resumes it.
            const std::int32_t click[6] = {
                0, 0, static_cast<std::int32_t>(scripts_.symbols_["target"]), 0, 0, 0};
            task->SendMessage(Task::kMsgControlEvent, click, sizeof click);
            GameFrame();
            EXPECT_EQ(scripts_.G(0), 2);
        }
        KillAllTasks();
        VmGlobalArea()[0] = 0;
    }
}

// The cancel address belongs to the control wait alone: a right click in a click wait or while
// the script runs does not take it, nor is it kept for a later control wait.
TEST_F(ScriptTaskCancelTest, RightClickOutsideTheControlWaitIsNotACancel) {
    ScriptTask* task = scripts_.Start(
        "'<' cancel\n yield 9\n MOV G[0], 1\n yield 0\n MOV G[0], 4\n yield 4\n stop\n"
        "cancel:\n MOV G[0], 3\n yield 5\n");
    ASSERT_NE(task, nullptr);
    GameFrame();  // up to the click wait
    Click(1);
    EXPECT_EQ(task->ModeByte(), ScriptTask::kModeWaitClick);
    Click(0);
    GameFrame();  // behind the click wait, stop code 0 runs on
    EXPECT_EQ(scripts_.G(0), 1);
    Click(1);  // the script runs on to the control wait
    EXPECT_EQ(scripts_.G(0), 4);
    GameFrame();
    EXPECT_EQ(task->ModeByte(), ScriptTask::kModeWaitControls);
    GameFrame();
    EXPECT_EQ(task->ModeByte(), ScriptTask::kModeWaitControls);
    Click(1);
    GameFrame();
    EXPECT_EQ(scripts_.G(0), 3);
}

}  // namespace
