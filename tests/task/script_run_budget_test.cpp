// The work budget of script runs and the bounds on sub-scripts: a runaway script costs a few
// frames at most, one that calls itself can neither nest nor spread without end, and a cut run
// keeps what the script meant to yield.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "archive/paths.h"

#include "script_task_fixture.h"

namespace {

constexpr int kHeavyPerRun = ScriptTask::kWorkPerRun / ScriptTask::kHeavyCommandWork;

// A base directory of its own holding the source assembled as "self.bin", so that the script
// can call itself by that name.
class SelfCallTest : public ScriptTaskTest {
  protected:
    void Install(const std::string& source) {
        ASSERT_NE(mkdtemp(folder_), nullptr);
        saved_base_ = BaseDirectory;
        BaseDirectory = std::string(folder_) + "/";
        vcpasm::AssembleResult script = vcpasm::AssembleText(source, "self");
        ASSERT_TRUE(script.ok);
        std::ofstream(BaseDirectory + "self.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(script.image.data()),
                   static_cast<std::streamsize>(script.image.size()));
        Start(source);
    }
    void TearDown() override {
        KillAllTasks();
        BaseDirectory = saved_base_;
        std::filesystem::remove_all(folder_);
        ScriptTaskTest::TearDown();
    }

    char folder_[32] = "/tmp/velmora_self_XXXXXX";
    std::string saved_base_;
};

// A stop code set before the cut must not act: the script has not yielded it yet.
TEST_F(ScriptTaskTest, CutRunDoesNotActOnTheResultWordSoFar) {
    ScriptTask* parent = Start("yield 5\n");
    Start("RESULT 1\n loop:\n ADD G[0], 1\n JMP loop\n", parent);
    Update(2);
    EXPECT_EQ(parent->ChildCount(), 1);
    EXPECT_GT(G(0), 0);
}

// The run after a cut goes on as the same run, so the yield at its end gives the stop code
// set before the cut.
TEST_F(ScriptTaskTest, StopCodeSetBeforeACutIsYieldedWhenTheRunEnds) {
    const int iterations = ScriptTask::kWorkPerRun / 3 + 1000;  // three instructions each
    ScriptTask* task = Start("RESULT 9\n MOV R0, " + std::to_string(iterations) +
                             "\n loop:\n SUB R0, 1\n CMP R0, 0\n JNZ loop\n stop\n");
    Update();
    EXPECT_EQ(task->EventByte(), 0);
    EXPECT_EQ(task->ModeByte(), ScriptTask::kModeRun);
    Update();
    EXPECT_EQ(task->EventByte(), ScriptTask::kEventWaitClick);
}

// Commands that touch files, decode or draw count for many instructions, the same number of
// them in every run. The operands here make each command do nothing, which costs the same.
TEST_F(ScriptTaskTest, RunawayLoopOverHeavyCommandsRunsAFewOfThemEachFrame) {
    constexpr int kDrawPerRun = ScriptTask::kWorkPerRun / ScriptTask::kDrawCommandWork;
    struct Case {
        const char* command;
        int per_run;
    };
    for (const Case c : {Case{"'=' -1", kHeavyPerRun}, Case{"'A' -1", kHeavyPerRun},
                         Case{"'|' \"p\", -1", kHeavyPerRun}, Case{"'}' \"p\", -1", kHeavyPerRun},
                         Case{"'l' 9, \"p\"", kHeavyPerRun}, Case{"'c' \"s\"", kHeavyPerRun},
                         Case{"'G' \"missing\", 0", kHeavyPerRun}, Case{"'Z' -1, 0", kHeavyPerRun},
                         Case{"'X' 99, 0, \"t\", 0, 0, 0, 0", kDrawPerRun},
                         Case{"'t' 0, 0, 0, -4", kDrawPerRun}}) {
        SCOPED_TRACE(c.command);
        Start(std::string("loop:\n ADD G[0], 1\n ") + c.command + "\n JMP loop\n");
        Update();
        EXPECT_EQ(G(0), c.per_run);
        Update();
        EXPECT_EQ(G(0), 2 * c.per_run);
        KillAllTasks();
        VmGlobalArea()[0] = 0;
    }
}

// A script that calls itself as a sub-script: every level runs in the frame that made it,
// and past the bound the call fails as a script that cannot be loaded.
TEST_F(SelfCallTest, SubScriptNestingIsBounded) {
    Install(
        "ADD G[0], 1\n CMP G[0], 100\n JNC done\n 'G' \"self.bin\", 0\n yield 5\n done:\n yield "
        "5\n");
    Update(3);
    EXPECT_EQ(G(0), ScriptTask::kMaxScriptNesting + 1);
}

// A script that keeps calling itself spreads sideways as well: every child it starts runs in
// the same frame and starts children of its own. The frame's work is shared by all of them,
// and past the bound on live script tasks a call fails as a script that cannot be loaded.
TEST_F(SelfCallTest, SelfCallingScriptsShareOneFramesWorkAndAreBoundedInNumber) {
    Install("ADD G[0], 1\n loop:\n 'G' \"self.bin\", 0\n JMP loop\n");
    constexpr int kCallsPerFrame = ScriptTask::kWorkPerFrame / ScriptTask::kHeavyCommandWork;
    Update();
    EXPECT_LE(G(0), kCallsPerFrame + 1);
    EXPECT_GT(G(0), 1);
    // Refused calls still make a task, which ends in its first update and is gone a frame on.
    Update(2 * ScriptTask::kMaxScriptTasks / kCallsPerFrame);
    EXPECT_LE(ScriptTask::LiveScriptTasks(), ScriptTask::kMaxScriptTasks + kCallsPerFrame);
}

}  // namespace
