// Run, the halt and pc rules, host loops with yields and declined opcodes, and subroutine calls.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "script/vcp_opcodes.h"
#include "vcp_test_support.h"

namespace {

// Runs small assembled scripts and checks where they stop and what they leave in the context. Some
// go through RunMain, which clears error, result and halt itself; others go through a host loop
// that does this by hand, fetches words until a zero and handles the opcodes Execute declines. The
// pc persists between runs, so a script continues after its last yield unless the host moves it.
// Addresses given to the machine and assembler symbols are in bytes, while the pc counts 4-byte
// words.
TEST(VcpRun, RetOnAnEmptyReturnStackHalts) {
    VCPMachine m;
    auto r = LoadSource(&m, R"(
        MOV R0, 1
    ret: RET
        MOV R0, 2       ; fetched, not run
        MOV R0, 3
        stop
    )");
    std::int32_t result = -1;
    EXPECT_EQ(m.RunMain(&result), 0);
    const VCPContext* c = m.MainContext();
    EXPECT_EQ(m.GetMainRegister(0), 1);
    EXPECT_EQ(c->halt, 1);
    EXPECT_EQ(c->error, 0);
    // One word past the RET itself, and one more because Run fetches the next word before it looks
    // at halt.
    EXPECT_EQ(c->pc, static_cast<std::uint32_t>(r.symbols["ret"] / 4 + 2));
    EXPECT_EQ(result, 0);
}

// CALL saves its address on the return stack, so the POP finds the value stack empty and sets the
// error. R1 staying 0 shows that the RET did not go back to the caller.
TEST(VcpRun, RetAfterAnEarlierErrorInTheSameRunHalts) {
    VCPMachine m;
    LoadSource(&m, R"(
        CALL sub
        MOV R1, 1       ; not reached: the RET below halts instead of returning
        stop
    sub:
        POP R0          ; error 3
        RET
    )");
    EXPECT_EQ(m.RunMain(nullptr), 0);  // the RET cleared the error word
    EXPECT_EQ(m.GetMainRegister(1), 0);
    EXPECT_EQ(m.MainContext()->halt, 1);
}

TEST(VcpRun, RunStartsOnlyInsideTheCode) {
    VCPMachine empty;
    std::int32_t result = 5;
    // With no code loaded even pc 0 is outside, and the caller's result stays as it was.
    EXPECT_EQ(empty.RunMain(&result), 0);
    EXPECT_EQ(result, 5);

    VCPMachine m;
    LoadSource(&m, "DIV R0, 0\nyield 3\n");
    // The word count is one past the last word, the first pc that must be refused.
    m.MainContext()->pc = m.CodeWordCount();
    m.MainContext()->error = 4;
    EXPECT_EQ(m.RunMain(&result), 0);
    EXPECT_EQ(result, 5);                  // not written
    EXPECT_EQ(m.MainContext()->error, 4);  // nothing changed
    m.SetMainPC(0);
    // This run clears the old error 4 first. The division then sets its own error without stopping
    // the script, so the yield still delivers 3.
    EXPECT_EQ(m.RunMain(&result), kVcpErrorDivision);
    EXPECT_EQ(result, 3);
    m.ClearContext(m.MainContext());  // code size 0: cannot run any more
    m.SetMainPC(0);
    EXPECT_EQ(m.RunMain(&result), 0);
}

TEST(VcpRun, RunClearsTheRunStateButKeepsFlagsHiAndLo) {
    VCPMachine m;
    LoadSource(&m, "stop\n");
    // Stale values in both groups: error, result and halt must be cleared by the run, flags and hi
    // must survive it.
    VCPContext* c = m.MainContext();
    c->error = 3;
    c->result = 8;
    c->halt = 1;
    c->flags = kVcpFlagC;
    c->hi = 4;
    std::int32_t result = -1;
    EXPECT_EQ(m.RunMain(&result), 0);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(c->halt, 0);
    EXPECT_EQ(c->flags, kVcpFlagC);
    EXPECT_EQ(c->hi, 4);
}

// A host in the manner of the script task: each yield is one run; declined opcodes are its
// commands, which read their operand words with FetchCode and strings by index.
TEST(VcpRun, HostLoopTakesTheDeclinedOpcodes) {
    VCPMachine m;
    LoadSource(&m, R"(
        .const WAIT_FRAMES = 10
        MOV R0, 2
        'N' 30                  ; a host command with one operand word
        yield WAIT_FRAMES
        'X' 1, 2, "caption", 0xFF, 0, 0, 0
        PUSH 7
        SSUB                    ; one value only: declined, the host ignores it
        cmd 128, 3              ; host commands above '~' by number
        yield 4
        RET                     ; empty return stack: hosts go on with the next word
        yield 1
    )");
    struct Command {
        std::int32_t op;
        std::vector<std::int32_t> words;
    };
    std::vector<Command> commands;
    std::vector<std::int32_t> stops;
    VCPContext* c = m.MainContext();
    // One pass for each yield in the script; the pc carries over from pass to pass.
    for (int run = 0; run < 3; ++run) {
        c->error = 0;
        c->result = 0;
        c->halt = 0;
        for (std::int32_t op = m.FetchCode(c); op != 0; op = m.FetchCode(c)) {
            if (m.Execute(c, op) == 1) continue;
            Command command{op, {}};
            // The host has to know how many operand words its commands take. Left unread, they
            // would be fetched as opcodes, and the zeros at the end of 'X' would end the run
            // early.
            const int count = op == 'N' ? 1 : op == 'X' ? 7 : op == 128 ? 1 : 0;
            for (int i = 0; i < count; ++i) command.words.push_back(m.FetchCode(c));
            commands.push_back(command);
        }
        stops.push_back(c->result);
    }
    // The third pass gets past the RET to yield 1 because this loop tests for a zero word and not
    // for halt.
    EXPECT_EQ(stops, (std::vector<std::int32_t>{10, 4, 1}));
    ASSERT_EQ(commands.size(), 4u);
    EXPECT_EQ(commands[0].op, 'N');
    EXPECT_EQ(commands[0].words, std::vector<std::int32_t>{30});
    EXPECT_EQ(commands[1].op, 'X');
    // A string operand is a number into the pool, not the text itself.
    EXPECT_EQ(m.GetString(commands[1].words[2]), "caption");
    EXPECT_EQ(commands[1].words[3], 0xFF);
    EXPECT_EQ(commands[2].op, kOpSsub);
    EXPECT_TRUE(commands[2].words.empty());
    EXPECT_EQ(commands[3].op, 128);
    EXPECT_EQ(commands[3].words, std::vector<std::int32_t>{3});
    EXPECT_EQ(c->halt, 1);  // set by the RET, which hosts do not look at
    EXPECT_EQ(m.GetMainRegister(0), 2);
}

TEST(VcpRun, HostJumpsWithSetMainPC) {
    VCPMachine m;
    auto r = LoadSource(&m, R"(
        yield 5
        MOV R0, 1
        stop
    target:
        MOV R0, 2
        yield 9
    )");
    EXPECT_EQ(RunAsHost(&m).result, 5);
    // The symbol goes in undivided, since SetMainPC takes a byte address. Without the jump the
    // next run would set R0 to 1 and stop.
    m.SetMainPC(static_cast<std::uint32_t>(r.symbols["target"]));
    EXPECT_EQ(RunAsHost(&m).result, 9);
    EXPECT_EQ(m.GetMainRegister(0), 2);
}

// Return addresses have a stack of their own, so SMUL finds 6 and 7 on top of the value stack and
// its 42 is there for the POP after the return.
TEST(VcpRun, SubroutinesLeaveValuesForTheirCaller) {
    VCPMachine m;
    LoadSource(&m, R"(
        PUSH 6
        PUSH 7
        CALL multiply
        POP R0
        stop
    multiply:
        SMUL
        RET
    )");
    EXPECT_EQ(m.RunMain(nullptr), 0);
    EXPECT_EQ(m.GetMainRegister(0), 42);
    EXPECT_EQ(m.MainContext()->return_depth, 0u);
}

TEST(VcpRun, CallRunsInATemporaryContext) {
    VCPMachine m;
    auto r = LoadSource(&m, R"(
        .vars 1
        stop
    sum:
        ADD R0, R1
        ADD R0, R15
        MOV V[0], R0
        RESULT R0
        RET
    )");
    const std::uint32_t sum = static_cast<std::uint32_t>(r.symbols["sum"]);
    m.MainContext()->pc = 0;
    // A value the subroutine would pick up, giving 104 instead of 7, if it ran on the main
    // registers.
    m.SetMainRegister(0, 100);
    const std::int32_t args[] = {3, 4};
    std::int32_t result = 0;
    // The arguments fill R0 and R1 and the remaining registers start at zero: 3 + 4 + 0 = 7.
    EXPECT_EQ(m.Call(sum, &result, args, 2), 0);
    EXPECT_EQ(result, 7);
    EXPECT_EQ(m.VariableArea()[0], 7);  // the variable area is shared
    std::int32_t values[16] = {1, 2};
    values[15] = 10;
    // Call16 takes a full set of 16 registers, so R15 counts too: 1 + 2 + 10 = 13.
    EXPECT_EQ(m.Call16(sum, &result, values), 0);
    EXPECT_EQ(result, 13);
    EXPECT_EQ(m.GetMainRegister(0), 100);  // the main context is not touched
    EXPECT_EQ(m.MainContext()->result, 0);
    std::int32_t many[20] = {};
    many[1] = 5;
    many[15] = 6;
    many[16] = 1000;  // beyond R15: not read
    EXPECT_EQ(m.Call(sum, &result, many, 20), 0);
    EXPECT_EQ(result, 11);
}

// 0x105 is cut to 5. After the cut, numbers above 15 name no register: a write to 16 is dropped,
// and -1 becomes 255 and reads 0.
TEST(VcpRun, RegisterAccessUsesTheLowByte) {
    VCPMachine m;
    m.SetMainRegister(0x105, 9);
    EXPECT_EQ(m.GetMainRegister(5), 9);
    m.SetMainRegister(16, 1);
    EXPECT_EQ(m.GetMainRegister(16), 0);
    EXPECT_EQ(m.GetMainRegister(-1), 0);
}

TEST(VcpRun, ContextCopies) {
    VCPMachine m;
    LoadSource(&m, ".vars 2\nstop\nstop\n");
    VCPContext other{};
    other.loaded = 1;
    other.regs[2] = 5;
    // Takes the code and variable sizes from the main context and clears loaded, but leaves the
    // registers alone.
    m.InitContextFromMain(&other);
    EXPECT_EQ(other.code_size, m.CodeWordCount());
    EXPECT_EQ(other.var_size, 2u);
    EXPECT_EQ(other.loaded, 0);
    EXPECT_EQ(other.regs[2], 5);
    // Byte address 4 is word 1; the old pc, 0, goes on the return stack.
    m.CallAt(&other, 4);
    EXPECT_EQ(other.pc, 1u);
    EXPECT_EQ(other.return_depth, 1u);
    EXPECT_EQ(m.PopReturn(&other), 0u);
}

}  // namespace
