// System commands: operand order, the value stack, tables, flags and the save jumps.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "probe_task.h"

#include "archive/paths.h"

#include "save/system_data.h"
#include "script/script_tables.h"
#include "script_task_fixture.h"
#include "system_command_set.h"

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

TEST_F(ScriptTaskTest, RandomPushesBasePlusAValueUpToN) {
    Start(
        "';' 100, 5\n POP G[0]\n ';' 7, 1\n POP G[1]\n ';' 0x7FFFFFFF, 32767\n POP G[2]\n"
        "yield 5\n");
    Update();
    EXPECT_GE(G(0), 100);
    EXPECT_LE(G(0), 105);
    // RandomInt (1) is 1 once in 32768 draws.
    EXPECT_GE(G(1), 7);
    EXPECT_LE(G(1), 8);
    // A sum beyond the integers wraps instead of overflowing.
    EXPECT_TRUE(G(2) < 0 || G(2) == 0x7FFFFFFF);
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
    // A folder that does not exist: the file save cannot be written.
    const std::string saved_base = BaseDirectory;
    BaseDirectory = "/nonexistent/";
    Start(
        "MOV G[5], 7\n 'Z' 5, bad1\n MOV G[0], 1\n bad1:\n MOV G[5], 99\n ']' 5, bad2\n"
        "MOV G[1], 1\n bad2:\n '[' 600, bad3\n MOV G[2], 1\n bad3:\n yield 5\n");
    Update();
    BaseDirectory = saved_base;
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

namespace {

// Every command reads exactly its operand words and pops exactly its values, so the yield
// behind it runs. Word operands are 0 and address operands point at address 0, so a command
// that reads one word too few runs into a 0 (the end of the run) and one that reads too many
// swallows the yield; a command that jumps lands on the "yield 7" at address 0.
TEST_F(ScriptTaskTest, EveryCommandReadsExactlyItsOperands) {
    struct Case {
        char op;
        const char* operands;  // behind the opcode
        int pops;              // values pushed before the command for it to pop
        int pushes;            // values the command leaves on the stack
        bool jumps;
    };
    const Case cases[] = {
        {'4', "\"x\"", 0, 0, false},
        {'5', "", 1, 0, false},
        {'6', "\"x\"", 0, 0, false},
        {'7', "", 0, 0, false},
        {'8', "", 0, 0, false},
        {'9', "0", 0, 0, false},
        {':', "0", 0, 0, false},
        {';', "0, 0", 0, 1, false},
        {'<', "0", 0, 0, false},
        {'=', "0", 0, 0, false},
        {'>', "0", 0, 0, false},
        {'?', "0, 0", 0, 0, false},
        {'@', "0, 0", 0, 0, true},
        {'A', "0", 0, 0, false},
        {'B', "0", 0, 0, false},
        {'C', "0, 0", 0, 0, false},
        {'D', "0, 0", 0, 0, true},
        {'E', "\"x\", 0, 0", 0, 0, false},
        {'F', "0, 0", 1, 0, false},
        {'G', "\"x\", 0", 0, 0, false},
        {'H', "", 0, 0, false},
        {'I', "0, 0", 0, 0, false},
        {'J', "", 0, 0, false},
        {'K', "0, 0", 0, 0, false},
        {'L', "\"x\", 0, 0, 0, 0, 0", 0, 0, false},
        {'M', "0, 0", 0, 0, false},
        {'N', "0", 0, 0, false},
        {'O', "\"x\"", 0, 0, false},
        {'P', "0, 0, 0", 0, 0, false},
        {'Q', "0", 0, 0, false},
        {'R', "", 0, 0, false},
        {'S', "0, 0, 0, 0, 0", 0, 0, false},
        {'T', "", 0, 0, false},
        {'U', "\"x\"", 0, 0, false},
        {'V', "0", 0, 0, false},
        {'W', "0, 0, 0, 0, 0, 0", 0, 0, false},
        {'X', "0, 0, \"x\", 0, 0, 0, 0", 0, 0, false},
        {'Y', "0", 0, 0, false},
        {'Z', "0, 0", 0, 0, true},
        {'[', "0, 0", 0, 0, true},
        {'\\', "0, 0", 0, 0, true},
        {']', "0, 0", 0, 0, true},
        {'^', "0, \"x\"", 0, 0, false},
        {'_', "", 0, 0, false},
        {'`', "0, 0", 0, 0, false},
        {'a', "", 0, 0, false},
        {'b', "", 0, 0, false},
        {'c', "\"x\"", 0, 0, false},
        {'d', "0, \"x\"", 0, 0, false},
        {'e', "\"x\", 0, 0", 0, 0, false},
        {'f', "", 0, 0, false},
        {'g', "0", 0, 1, false},
        {'h', "0", 1, 0, false},
        {'i', "0, 0", 0, 0, false},
        {'j', "", 0, 0, false},
        {'k', "", 0, 0, false},
        {'l', "0, \"x\"", 0, 0, false},
        {'m', "0", 0, 0, false},
        {'n', "0", 0, 0, false},
        {'o', "0, 0", 0, 0, false},
        {'p', "0, 0", 0, 0, false},
        {'q', "0, 0", 0, 0, false},
        {'r', "0, 0, 0, 0", 0, 0, false},
        {'s', "0, 0, 0", 0, 0, false},
        {'t', "0, 0, 0, 0", 0, 0, false},
        {'u', "", 4, 0, false},
        {'v', "0", 0, 0, false},
        {'w', "0", 0, 0, false},
        {'x', "0", 0, 0, false},
        {'y', "0", 0, 0, false},
        {'z', "0", 0, 0, false},
        {'{', "0, 0, 0", 0, 0, false},
        {'|', "\"x\", 0", 0, 0, false},
        {'}', "\"x\", 0", 0, 0, false},
    };
    ASSERT_EQ(std::size(cases), std::size_t{'}' - '4' + 1});
    // The flag commands write the system data file.
    char folder[] = "/tmp/velmora_commands_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string saved_base = BaseDirectory;
    BaseDirectory = std::string(folder) + "/";
    // A folder in place of save file 0, so that saving and loading it fail and jump; no memory
    // slots exist here.
    std::filesystem::create_directory(BaseDirectory + "save_000.sav");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.op));
        std::string source = "yield 7\n jumped:\n start:\n";
        for (int i = 0; i < c.pops; ++i) source += "PUSH 0\n";
        source += "cmd " + std::to_string(static_cast<int>(c.op));
        if (*c.operands) source += std::string(", ") + c.operands;
        source += "\n yield 5\n done:\n";
        // The assembler warns from its own table of these counts.
        const std::string operands = c.operands;
        EXPECT_EQ(vcpasm::SystemCommandWords(c.op),
                  operands.empty() ? 0 : std::count(operands.begin(), operands.end(), ',') + 1);
        ScriptTask* task = Start(source);
        ASSERT_NE(task, nullptr);
        task->Machine().SetMainPC(static_cast<std::uint32_t>(symbols_["start"]));
        const std::int32_t code = task->RunCommands();
        const VCPContext* context = task->Machine().MainContext();
        EXPECT_EQ(code, c.jumps ? 7 : 5);
        EXPECT_EQ(context->pc * 4, symbols_[c.jumps ? "jumped" : "done"]);
        EXPECT_EQ(context->value_depth, static_cast<std::uint32_t>(c.pushes));
        EXPECT_EQ(context->error, 0);
        KillAllTasks();
        ReleaseSystemConstants();
    }
    BaseDirectory = saved_base;
    std::filesystem::remove_all(folder);
}

}  // namespace
