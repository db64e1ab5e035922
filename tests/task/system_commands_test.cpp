// System commands: operand order, the value stack, tables, flags and the save jumps.
#include <gtest/gtest.h>

#include <vector>

#include "probe_task.h"

#include "save/system_data.h"
#include "script/script_tables.h"
#include "script_task_fixture.h"

namespace {

TEST_F(ScriptTaskTest, AliasCommandsReadAndWriteConfigurationIntegers) {
    Start(
        "'e' \"Volume\", 4, 70\n 'g' 4\n POP G[0]\n PUSH 12\n 'h' 4\n 'g' 4\n POP G[1]\n"
        "'h' 4\n 'g' 4\n POP G[2]\n 'g' 9\n POP G[3]\n yield 5\n");
    SystemStore.SetProgramKey();
    Update();
    EXPECT_EQ(G(0), 70);
    EXPECT_EQ(G(1), 12);
    EXPECT_EQ(G(2), 0);  // 'h' with an empty stack stores what the pop gave
    EXPECT_EQ(G(3), 0);  // an id never declared reads 0
    ClearAliases();
}

TEST_F(ScriptTaskTest, RandomPushesBasePlusAValueBelowN) {
    Start("';' 100, 5\n POP G[0]\n ';' 7, 1\n POP G[1]\n yield 5\n");
    Update();
    EXPECT_GE(G(0), 100);
    EXPECT_LT(G(0), 105);
    EXPECT_EQ(G(1), 7);
}

TEST_F(ScriptTaskTest, SystemConstantsAreDefinedOnceAndClampedToTheCode) {
    Start(
        "'K' 3, first\n 'K' 2, second\n 'K' 100, last\n yield 5\n"
        "first:\n .word 11, 12, 13\n second:\n .word 21, 22\n last:\n .word 31\n");
    Update();
    EXPECT_EQ(SystemConstantCount(), 3);
    EXPECT_EQ(GetSystemConstant(2), 13);
}

// A failed save or load, or a slot out of range, jumps; the stand-in saves always fail, so an
// out-of-range slot in a game variable that does not exist must jump as well.
TEST_F(ScriptTaskTest, SaveCommandsJumpWhenTheyFail) {
    Start(
        "MOV G[5], 7\n 'Z' 5, bad1\n MOV G[0], 1\n bad1:\n MOV G[5], 99\n ']' 5, bad2\n"
        "MOV G[1], 1\n bad2:\n '[' 600, bad3\n MOV G[2], 1\n bad3:\n yield 5\n");
    Update();
    EXPECT_EQ(G(0), 0);
    EXPECT_EQ(G(1), 0);
    EXPECT_EQ(G(2), 0);
}

TEST_F(ScriptTaskTest, MessageWindowCommandPopsItsStringBeforeItsWords) {
    // 'F' on a task that is not the system task opens nothing, but must read its operands in
    // order so the script stays in step.
    Start("PUSH \"story\"\n 'F' 1, 2\n MOV G[0], 5\n yield 5\n");
    Update();
    EXPECT_EQ(G(0), 5);
    EXPECT_EQ(CurrentMessageWindow(), nullptr);
}

TEST_F(ScriptTaskTest, UnknownOpcodesAreIgnored) {
    Start("cmd 127\n cmd 128\n MOV G[0], 3\n yield 5\n");
    Update();
    EXPECT_EQ(G(0), 3);
}

// Control commands reach the task's descendants as message 14 {group, command, a, b, c, d};
// every run disables the controls first and a wait for them enables them.
TEST_F(ScriptTaskTest, ControlCommandsReachTheDescendantsInOrder) {
    ScriptTask* task = Start("'w' -1\n 'v' 3\n '{' 2, 5, -6\n 'x' 1\n yield 4\n");
    Log log;
    auto* control = new ProbeTask("control", &log, task);
    control->AttachToOwner();
    std::vector<std::vector<std::int32_t>> commands;
    control->UseMessage(Task::kMsgControlCommand);
    control->on_message = [&](const void* data, uint16_t size) {
        EXPECT_EQ(size, 24);
        const auto* words = static_cast<const std::int32_t*>(data);
        commands.emplace_back(words, words + 6);
        return 0;
    };
    Update(2);
    using C = std::vector<std::int32_t>;
    EXPECT_EQ(commands, (std::vector<C>{{-1, 4, 0, 0, 0, 0},
                                        {-1, 1, 0, 0, 0, 0},
                                        {-1, 3, 0, 0, 0, 0},
                                        {3, 0, 0, 0, 0, 0},
                                        {2, 7, 5, -6, 0, 0},
                                        {1, 2, 0, 0, 0, 0},
                                        {1, 4, 0, 0, 0, 0},
                                        {-1, 3, 0, 0, 0, 0}}));
    KillAllTasks();  // before the log the probe writes to goes away
}

}  // namespace
