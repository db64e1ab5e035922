// The save and load commands of the system script and stop code 8: a game saved to a file or
// a memory slot, loaded into the other game state and swapped in by the system task.
#include <gtest/gtest.h>

#include <filesystem>

#include "novel/avg_vcp_manager.h"
#include "save/memory_save_slots.h"
#include "script/story_stack_support.h"
#include "script_task_fixture.h"
#include "task/base_system_task.h"

namespace {

// Drives the save and load commands through assembled scripts and checks the game variables, the
// story stack, the scene and the files on disk. The base fixture sets up game state 0 and this one
// adds state 1, which a load fills while state 0 goes on running. Stop code 8 then makes state 1
// current, so both states must be cleared after a test. Scripts put the slot number in G[0] and
// record a failure jump as 1 in G[2].
class SaveCommands : public ScriptTaskTest {
  protected:
    void SetUp() override {
        ScriptTaskTest::SetUp();
        SaveContexts[1].Init(1);
        SetMemorySlotCount(10);
        ClearHeaderVariables();
    }
    void TearDown() override {
        // The base kills the tasks first, so none is left running over the states cleared below.
        ScriptTaskTest::TearDown();
        CurrentSaveContextIndex = 0;
        for (int i = 0; i < kSaveContextCount; ++i) {
            GameStateNovelFiles[i].Clear();
            GameStateScenes[i].ClearAll();
        }
        SaveContexts[1].Release();
        SetMemorySlotCount(0);
        ClearHeaderVariables();
    }

    // A system task under the root, running the source.
    ScriptTask* StartSystem(const std::string& source) {
        auto* root = new BaseSystemTask();
        root->AddFirst();
        // Passing the root as parent attaches the script below it instead of adding a top-level
        // task.
        ScriptTask* system = Start(source, root);
        system->MarkAsSystemTask();
        return system;
    }
    bool SaveFileExists(int n) const {
        return std::filesystem::exists(folder_.Root() + "/" + SaveFileName(n));
    }

    story_test::GameFolder folder_;
};

// Takes the file route, then the memory route, both with slot 7. G[1] is 5 when saved and 9
// afterwards, so it tells the running game from the loaded one: 9 until the swap, 5 after it.
TEST_F(SaveCommands, ALoadedGameIsSwappedInAtStopCodeEight) {
    struct Route {
        const char* save;
        const char* load;
    } routes[] = {{"'Z'", "'['"}, {"cmd 92,", "']'"}};
    for (const Route& r : routes) {
        SCOPED_TRACE(r.save);
        // The previous route ended in state 1, so state 0 is made current and its variables bound
        // again.
        CurrentSaveContextIndex = 0;
        GameStateNovelFiles[0].BindVariables();
        // The story stops at its yield with G[3] at 1, and that is the value the save must bring
        // back.
        folder_.PutScript("story.bin", "MOV G[3], 1\n yield 7\n MOV G[3], 2\n");
        ASSERT_EQ(CurrentNovelFiles().PushFrame()->Open("story.bin"), 1);
        story_test::RunStory(CurrentNovelFiles());
        CurrentAVGState().AddMessage(4, -1, 5);
        StartSystem("MOV G[0], 7\n MOV G[1], 5\n " + std::string(r.save) +
                    " 0, fail\n MOV G[1], 9\n " + r.load +
                    " 0, fail\n yield 8\n fail:\n MOV G[2], 1\n yield 5\n");
        // One frame runs the script through save and load up to yield 8; the load has not touched
        // the current variables yet.
        Update();
        EXPECT_EQ(G(2), 0);
        EXPECT_EQ(G(1), 9);
        EXPECT_EQ(CurrentSaveContextIndex, 0);
        Update(2);
        // The loaded state is current, with its variables bound for every script.
        EXPECT_EQ(CurrentSaveContextIndex, 1);
        EXPECT_EQ(G(1), 5);
        EXPECT_EQ(G(3), 1);
        ASSERT_EQ(CurrentNovelFiles().FrameCount(), 1u);
        EXPECT_EQ(CurrentNovelFiles().Top()->Name(), "story.bin");
        EXPECT_EQ(CurrentAVGState().MessageCount(), 1);
        EXPECT_NE(CurrentMessageWindow(), nullptr);
        // Both stacks and scenes are emptied, or the next route would count this one's frames and
        // messages too.
        KillAllTasks();
        for (NovelFileMgrInfo& stack : GameStateNovelFiles) {
            while (stack.Top() != nullptr) stack.PopFrame();
        }
        for (AVGVCPManager& scene : GameStateScenes) scene.ClearAll();
    }
    EXPECT_TRUE(SaveFileExists(7));
}

// Tries the nearest bad number at each end: -1 and 1000 for files, -1 and 10 for memory, where
// SetUp made ten slots.
TEST_F(SaveCommands, SlotsOutsideTheirRangeTakeTheFailureJump) {
    struct Case {
        const char* command;
        std::int32_t slot;
    } cases[] = {{"'Z'", -1},     {"'Z'", 1000},   {"'['", -1}, {"'['", 1000},
                 {"cmd 92,", 10}, {"cmd 92,", -1}, {"']'", 10}, {"']'", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + std::to_string(c.slot));
        ScriptTask* task = Start("MOV G[0], " + std::to_string(c.slot) + "\n " + c.command +
                                 " 0, fail\n yield 5\n fail:\n MOV G[2], 1\n yield 5\n");
        ASSERT_NE(task, nullptr);
        // The case before left 1 here, which would hide a missing jump.
        VmGlobalArea()[2] = 0;
        Update();
        EXPECT_EQ(G(2), 1);
        EXPECT_FALSE(LoadedGamePending());
        KillAllTasks();
    }
    EXPECT_FALSE(SaveFileExists(0));
    // A refused save must leave no file under any name.
    EXPECT_TRUE(std::filesystem::is_empty(folder_.Root()));
}

// 'H' starts the list afresh, so the 9 given before it is dropped and 5 and 6 remain: two numbers
// of 4 bytes, 8 in all. G[5] and G[6] are set only after 'J', so the block must hold their values
// at the time of the save.
TEST_F(SaveCommands, TheHeaderCommandsChooseTheNumbersOfTheInfoBlock) {
    Start(
        "'I' 1, 9\n 'H'\n 'I' 1, 5\n 'I' 1, 6\n 'J'\n MOV G[5], 11\n MOV G[6], 12\n"
        " MOV G[0], 3\n 'Z' 0, fail\n yield 5\n fail:\n MOV G[2], 1\n yield 5\n");
    Update();
    ASSERT_EQ(G(2), 0);
    ChunkStore header;
    header.SetProgramKey();
    ASSERT_EQ(header.LoadInfoFile(folder_.Root() + "/save_003.sav"), kStoreOk);
    ASSERT_EQ(header.InfoSize(), 8u);
    const std::uint8_t* info = header.InfoData();
    EXPECT_EQ(story_test::GetU32(story_test::Bytes(info, info + 8), 0), 11u);
    EXPECT_EQ(story_test::GetU32(story_test::Bytes(info, info + 8), 4), 12u);
}

}  // namespace
