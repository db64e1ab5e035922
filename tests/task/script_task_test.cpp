// Script task: stop codes, frame-exact waits and fades, sub-scripts, loaded games.
#include "task/script_task.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "archive/paths.h"
#include "render2d/mouse_cursor_task.h"

#include "script_task_fixture.h"
#include "task/base_system_task.h"

namespace {

TEST_F(ScriptTaskTest, StopCodeZeroRunsTheScriptAgainEveryFrame) {
    ScriptTask* task = Start("ADD G[0], 1\n yield 0\n JMP 0\n");
    Update(5);
    // Each run goes through the yield, jumps back and stops at the next yield.
    EXPECT_EQ(G(0), 5);
    EXPECT_EQ(task->ModeByte(), ScriptTask::kModeRun);
}

TEST_F(ScriptTaskTest, ScriptThatNeverYieldsGoesOnInTheNextFrame) {
    ScriptTask* task = Start("loop:\n ADD G[0], 1\n JMP loop\n");
    Update();
    const std::int32_t first = G(0);
    EXPECT_GT(first, 0);
    Update();
    EXPECT_GT(G(0), first);
    EXPECT_EQ(task->ModeByte(), ScriptTask::kModeRun);
}

// 'N' n then stop code 10: the wait's n-th update ends it, and the script goes on in the next.
TEST_F(ScriptTaskTest, FrameWaitEndsInItsNthUpdate) {
    struct Case {
        int frames;
        int wait_updates;  // updates of the wait mode, at least one
    };
    for (const Case c :
         {Case{1, 1}, Case{3, 3}, Case{0, 1}, Case{-4, 1}, Case{-2147483647 - 1, 1}}) {
        SCOPED_TRACE(c.frames);
        ScriptTask* task =
            Start("'N' " + std::to_string(c.frames) + "\n yield 10\n MOV G[1], 1\n yield 5\n");
        Update();  // runs the script up to the wait
        ASSERT_EQ(G(1), 0);
        Update(c.wait_updates - 1);
        EXPECT_NE(task->EventByte(), ScriptTask::kEventRun);
        Update();
        EXPECT_EQ(G(1), 0);
        EXPECT_EQ(task->EventByte(), ScriptTask::kEventRun);
        Update();
        EXPECT_EQ(G(1), 1);
        KillAllTasks();
        VmGlobalArea()[1] = 0;
    }
}

TEST_F(ScriptTaskTest, OverlayFadeStepsAndEndsExactlyOnTarget) {
    ScriptTask* task = Start("'n' 200\n 'o' 100, 3\n yield 6\n MOV G[0], 1\n yield 5\n");
    Update();
    Update();  // starts the fade and takes the first step
    const std::int32_t step = ((100 << 16) - (200 << 16)) / 3;
    EXPECT_EQ(task->OverlayStep(), step);
    EXPECT_EQ(task->OverlayAlpha(), (200 << 16) + step);
    Update();
    EXPECT_EQ(task->OverlayAlpha(), (200 << 16) + 2 * step);
    Update();
    EXPECT_EQ(task->OverlayAlpha(), 100 << 16);
    EXPECT_EQ(G(0), 0);
    Update();
    EXPECT_EQ(G(0), 1);
}

TEST_F(ScriptTaskTest, CrossFadeLeavesTheSecondPictureAsTheOverlay) {
    ScriptTask* task = Start("'m' 0\n 'n' 255\n 'p' 2, 2\n yield 6\n yield 5\n");
    Update(2);
    EXPECT_EQ(task->CrossFadeOffset(), 2);
    EXPECT_EQ(task->OverlayAlpha(), (255 << 16) - (255 << 16) / 2);
    Update();
    EXPECT_EQ(task->OverlayOffset(), 2);
    EXPECT_EQ(task->OverlayAlpha(), ScriptTask::kFullAlpha);
    EXPECT_EQ(task->CrossFadeOffset(), -1);
}

TEST_F(ScriptTaskTest, ColourFadeWithNoFramesEndsInItsFirstUpdate) {
    ScriptTask* task =
        Start("'r' 1, 10, 20, 300\n 's' 1, 255, 0\n yield 7\n MOV G[0], 1\n yield 5\n");
    Update(2);
    EXPECT_EQ(task->Layer(1).alpha, ScriptTask::kFullAlpha);
    EXPECT_EQ(task->Layer(1).blue, 300 & 0xFF);
    EXPECT_EQ(task->EventByte(), ScriptTask::kEventRun);
    Update();
    EXPECT_EQ(G(0), 1);
}

TEST_F(ScriptTaskTest, ColourFadeStepsAndIgnoresLayersThatDoNotExist) {
    ScriptTask* task = Start(
        "'q' 0, 40\n 's' 0, 0, 4\n yield 7\n"
        "'q' 7, 99\n 's' 7, 255, 2\n yield 7\n MOV G[0], 1\n yield 5\n");
    Update(2);
    EXPECT_EQ(task->Layer(0).alpha, (40 << 16) - (40 << 16) / 4);
    Update(3);
    EXPECT_EQ(task->Layer(0).alpha, 0);
    Update();  // the second fade, on layer 7, still counts its two frames
    Update(2);
    EXPECT_EQ(G(0), 0);
    Update();
    EXPECT_EQ(G(0), 1);
    EXPECT_EQ(task->Layer(1).alpha, 0);
}

TEST_F(ScriptTaskTest, OutOfRangeOverlayOperandsAreIgnoredAndTheScriptStaysInStep) {
    ScriptTask* task =
        Start("'m' 1\n 'm' 3\n 'm' -1\n 'p' 9, 1\n 'n' -50\n MOV G[0], 7\n yield 5\n");
    Update();
    EXPECT_EQ(task->OverlayOffset(), 1);
    EXPECT_EQ(task->CrossFadeOffset(), -1);
    EXPECT_EQ(task->OverlayAlpha(), 0);
    EXPECT_EQ(G(0), 7);
}

TEST_F(ScriptTaskTest, EndTellsTheParentAndDies) {
    ScriptTask* parent = Start("'G' \"child\", 0\n yield 5\n MOV G[0], 1\n yield 5\n");
    Update();
    // The child cannot be loaded ("child" is no file), so it ends in its first update, in the
    // same frame as its parent called it, and the parent runs on in the next.
    EXPECT_EQ(parent->ChildCount(), 1);
    EXPECT_EQ(parent->EventByte(), ScriptTask::kEventRun);
    Update();
    EXPECT_EQ(G(0), 1);
    EXPECT_EQ(parent->ChildCount(), 0);
}

TEST_F(ScriptTaskTest, ChildScriptEndingWithKindZeroResumesAndShowsWhatCallScriptPaused) {
    ScriptTask* parent = Start("yield 5\n");
    ScriptTask* sibling = Start("yield 5\n", parent);
    Update();
    parent->CallScript("missing", 0, 3);
    EXPECT_FALSE(sibling->IsActive());
    EXPECT_FALSE(sibling->IsVisible());
    Update();
    EXPECT_TRUE(sibling->IsActive());
    EXPECT_TRUE(sibling->IsVisible());
}

TEST_F(ScriptTaskTest, ControlEventJumpsOnlyWithCodeZeroAndTheRightSize) {
    ScriptTask* task = Start(
        "'<' cancel\n yield 4\n stop\n target:\n MOV G[0], 2\n yield 5\n"
        "cancel:\n MOV G[0], 3\n yield 5\n");
    Update(2);
    ASSERT_EQ(task->ModeByte(), ScriptTask::kModeWaitControls);
    const std::int32_t address = static_cast<std::int32_t>(symbols_["target"]);
    const std::int32_t other_code[6] = {0, 1, address, 0, 0, 0};
    task->SendMessage(Task::kMsgControlEvent, other_code, 24);
    const std::int32_t click[6] = {0, 0, address, 0, 0, 0};
    task->SendMessage(Task::kMsgControlEvent, click, 20);
    Update();
    EXPECT_EQ(task->ModeByte(), ScriptTask::kModeWaitControls);
    task->SendMessage(Task::kMsgControlEvent, click, 24);
    Update();
    EXPECT_EQ(G(0), 2);
}

TEST_F(ScriptTaskTest, SystemTaskAppliesALoadedGameAfterStopCodeEight) {
    auto* root = new BaseSystemTask();
    root->AddFirst();
    ScriptTask* other = Start("yield 5\n", root);
    ScriptTask* system = Start("yield 8\n", root);
    system->MarkAsSystemTask();
    Update();
    // The system task asked for event 7: it kills its descendants, then resumes the game.
    EXPECT_EQ(system->EventByte(), 1);
    // Message 8 means nothing to a task that is not the system task.
    other->SendMessage(Task::kMsgApplyLoadedGame);
    EXPECT_EQ(other->EventByte(), ScriptTask::kEventIdle);
    Update(2);
    EXPECT_EQ(system->ModeByte(), ScriptTask::kModeIdle);
    EXPECT_NE(CurrentMessageWindow(), nullptr);
}

TEST_F(ScriptTaskTest, RootRunsTheSystemScriptsFirstInstructionInItsThirtyFirstUpdate) {
    char folder[] = "/tmp/velmora_root_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string saved_base = BaseDirectory;
    BaseDirectory = std::string(folder) + "/";
    vcpasm::AssembleResult script = vcpasm::AssembleText("MOV G[0], 1\n yield 5\n", "BaseSys");
    ASSERT_TRUE(script.ok);
    std::ofstream(BaseDirectory + "BaseSys.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(script.image.data()),
               static_cast<std::streamsize>(script.image.size()));

    auto* root = new BaseSystemTask();
    root->AddFirst();
    Update();
    ASSERT_NE(CurrentMouseCursor(), nullptr);
    // A top-level task owned by the root, behind everything else in the list.
    EXPECT_EQ(CurrentMouseCursor()->Owner(), root);
    EXPECT_EQ(CurrentMouseCursor()->Parent(), nullptr);
    Update(29);
    EXPECT_EQ(root->ChildCount(), 0);
    EXPECT_EQ(G(0), 0);
    Update();
    EXPECT_EQ(G(0), 1);
    auto* system = dynamic_cast<ScriptTask*>(root->NextInList());
    ASSERT_NE(system, nullptr);
    EXPECT_TRUE(system->IsSystemTask());

    BaseDirectory = saved_base;
    std::filesystem::remove_all(folder);
}

TEST_F(ScriptTaskTest, SystemScriptThatCannotBeLoadedEnds) {
    auto* root = new BaseSystemTask();
    root->AddFirst();
    const std::string saved_base = BaseDirectory;
    BaseDirectory = "/nonexistent/";
    Update(31);
    BaseDirectory = saved_base;
    Update(2);
    EXPECT_EQ(root->ChildCount(), 0);
}

}  // namespace
