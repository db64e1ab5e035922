// Core instructions: flags, arithmetic into HI and LO, shifts, operand kinds and the stacks.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "script/vcp_opcodes.h"
#include "vcp_test_support.h"

namespace {

// Operands are written in hexadecimal so that bit patterns such as 0x80000000 reach the assembler
// without a sign.
std::string Hex(std::uint32_t v) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%X", v);
    return buffer;
}

// One instruction on R0 and R1. For CMP, stored equals a, as it does not write its destination.
struct FlagCase {
    const char* op;
    std::uint32_t a;
    std::uint32_t b;
    std::uint32_t stored;  // R0 afterwards
    std::uint32_t flags;
};

TEST(VcpInstructions, AddAndCmpSetTheFlags) {
    // C is the unsigned carry of ADD and the borrow of CMP: 0xFFFFFFFF + 1 gives 0 with Z and C,
    // and 1 - 2 borrows, giving S and C. For ADD, S is the top bit of the wrapped result, so
    // 0x7FFFFFFF + 1 sets it.
    const FlagCase cases[] = {
        {"ADD", 0x7FFFFFFF, 1, 0x80000000, kVcpFlagS},
        {"ADD", 0xFFFFFFFF, 1, 0, kVcpFlagZ | kVcpFlagC},
        {"ADD", 3, 4, 7, 0},
        {"ADD", 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD, kVcpFlagS | kVcpFlagC},
        {"ADD", 0x80000000, 0x80000000, 0, kVcpFlagZ | kVcpFlagC},  // -2^32 without wrap
        {"CMP", 1, 2, 1, kVcpFlagS | kVcpFlagC},
        {"CMP", 0xFFFFFFFF, 1, 0xFFFFFFFF, kVcpFlagS},
        {"CMP", 5, 5, 5, kVcpFlagZ},
        {"CMP", 2, 1, 2, 0},
    };
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(std::string(c.op) + " " + Hex(c.a) + ", " + Hex(c.b));
        VCPMachine m;
        LoadSource(
            &m, "MOV R0, " + Hex(c.a) + "\nMOV R1, " + Hex(c.b) + "\n" + c.op + " R0, R1\nstop\n");
        // Starts with all three flags set, so that an instruction has to clear those that do not
        // apply; 3 + 4 must end with none.
        m.MainContext()->flags = kVcpFlagZ | kVcpFlagC | kVcpFlagS;
        EXPECT_EQ(m.RunMain(nullptr), 0);
        EXPECT_EQ(static_cast<std::uint32_t>(m.GetMainRegister(0)), c.stored);
        EXPECT_EQ(m.MainContext()->flags, c.flags);
    }
}

TEST(VcpInstructions, SubWrapsAndLeavesTheFlags) {
    VCPMachine m;
    LoadSource(&m, R"(
        MOV R0, 5
        CMP R0, 5          ; Z only
        MOV R1, 0x80000000
        SUB R1, 1          ; wraps to 0x7FFFFFFF
        SUB R0, 5          ; 0, but Z stays as CMP left it and S, C stay clear
        MOV R2, 0
        SUB R2, 1
        stop
    )");
    m.RunMain(nullptr);
    EXPECT_EQ(m.GetMainRegister(1), 0x7FFFFFFF);
    EXPECT_EQ(m.GetMainRegister(0), 0);
    EXPECT_EQ(m.GetMainRegister(2), -1);
    // SUB R2, 1 went from 0 to -1 without setting S or C. A script that counts down with SUB
    // therefore needs a CMP before its jump.
    EXPECT_EQ(m.MainContext()->flags, kVcpFlagZ);
}

// For MUL, hi and lo are the upper and lower halves of the signed 64-bit product; for DIV they are
// the quotient and the remainder.
struct HiLoCase {
    const char* op;
    std::int32_t a;
    std::int32_t b;
    std::int32_t hi;
    std::int32_t lo;
    std::int32_t error;
};

TEST(VcpInstructions, MulAndDivWriteHiAndLoOnly) {
    // 0x10000 * 0x10000 is 2^32, so HI is 1 and LO is 0. Division truncates toward zero, and the
    // remainder takes the sign of the dividend: -7 / 2 gives -3 and -1. INT32_MIN / -1 has no
    // 32-bit quotient, and its result is fixed as INT32_MIN with remainder 0.
    const HiLoCase cases[] = {
        {"MUL", 0x10000, 0x10000, 1, 0, 0},
        {"MUL", -1, 1, -1, -1, 0},
        {"MUL", INT32_MIN, INT32_MIN, 0x40000000, 0, 0},
        {"DIV", -7, 2, -3, -1, 0},
        {"DIV", 7, -2, -3, 1, 0},
        {"DIV", INT32_MIN, -1, INT32_MIN, 0, 0},     // does not trap
        {"DIV", 9, 0, 111, 222, kVcpErrorDivision},  // HI and LO keep their values
    };
    for (const HiLoCase& c : cases) {
        SCOPED_TRACE(std::string(c.op) + " " + std::to_string(c.a) + ", " + std::to_string(c.b));
        VCPMachine m;
        // 111 and 222 are markers that show whether HI and LO were written at all.
        LoadSource(&m, "MOV HI, 111\nMOV LO, 222\nMOV R0, " + std::to_string(c.a) + "\nMOV R1, " +
                           std::to_string(c.b) + "\n" + c.op + " R0, R1\nstop\n");
        EXPECT_EQ(m.RunMain(nullptr), c.error);
        EXPECT_EQ(m.MainContext()->hi, c.hi);
        EXPECT_EQ(m.MainContext()->lo, c.lo);
        EXPECT_EQ(m.GetMainRegister(0), c.a);  // the destination is not written
    }
}

TEST(VcpInstructions, DivByZeroIsSeenBeforeTheDestinationTest) {
    VCPMachine m;
    LoadSource(&m, "DIV 5, 0\nstop\n");  // immediate destination: still error 4
    EXPECT_EQ(m.RunMain(nullptr), kVcpErrorDivision);
    LoadSource(&m, "DIV 5, 2\nMUL 5, 3\nstop\n");  // immediate destination: nothing at all
    // Set after the load and before the run: DIV would put 2 here and MUL would put 0 if either
    // went on with an immediate destination.
    m.MainContext()->hi = 77;
    EXPECT_EQ(m.RunMain(nullptr), 0);
    EXPECT_EQ(m.MainContext()->hi, 77);
}

struct ShiftCase {
    const char* op;
    std::uint32_t value;
    std::uint32_t count;
    std::uint32_t expected;
};

TEST(VcpInstructions, ShiftsAndRotatesUseTheLowFiveBits) {
    // A count of 33 shifts by 1 and a count of 32 by 0. Counts of 0 and 32 also matter for the
    // rotates, where a shift by 32 less the count would be undefined in C++. SAR copies the sign
    // bit down, so 0x80000000 by 31 gives all ones.
    const ShiftCase cases[] = {
        {"SAR", 0x80000000, 31, 0xFFFFFFFF},
        {"SAR", 0x40000000, 30, 1},
        {"SHL", 1, 33, 2},
        {"SHL", 0x12345678, 0, 0x12345678},
        {"SHL", 0x12345678, 32, 0x12345678},
        {"SHR", 0x80000000, 31, 1},
        {"SHR", 0xF0000000, 4, 0x0F000000},
        {"ROL", 0x12345678, 32, 0x12345678},
        {"ROL", 0x80000001, 1, 3},
        {"ROL", 0x12345678, 8, 0x34567812},
        {"ROR", 0x12345678, 0, 0x12345678},
        {"ROR", 0x12345678, 8, 0x78123456},
        {"ROR", 3, 1, 0x80000001},
    };
    for (const ShiftCase& c : cases) {
        SCOPED_TRACE(std::string(c.op) + " " + Hex(c.value) + " by " + std::to_string(c.count));
        VCPMachine m;
        LoadSource(&m, "MOV R0, " + Hex(c.value) + "\n" + c.op + " R0, " + std::to_string(c.count) +
                           "\nstop\n");
        m.RunMain(nullptr);
        EXPECT_EQ(static_cast<std::uint32_t>(m.GetMainRegister(0)), c.expected);
    }
}

TEST(VcpInstructions, LogicAndUnaryInstructions) {
    VCPMachine m;
    LoadSource(&m, R"(
        MOV R0, 0b1100
        AND R0, 0b1010     ; 8
        MOV R1, 0b1100
        OR  R1, 0b1010     ; 14
        MOV R2, 0b1100
        XOR R2, 0b1010     ; 6
        MOV R3, 0x80000000
        NEG R3             ; wraps to itself
        MOV R4, 0
        NOT R4
        MOV R5, 9
        NEG R5
        stop
    )");
    m.RunMain(nullptr);
    EXPECT_EQ(m.GetMainRegister(0), 8);
    EXPECT_EQ(m.GetMainRegister(1), 14);
    EXPECT_EQ(m.GetMainRegister(2), 6);
    EXPECT_EQ(m.GetMainRegister(3), INT32_MIN);
    EXPECT_EQ(m.GetMainRegister(4), -1);
    EXPECT_EQ(m.GetMainRegister(5), -9);
}

TEST(VcpInstructions, ImmediateDestinations) {
    VCPMachine m;
    // An instruction here is an opcode word, a word with the operand kinds and then the immediate
    // words, so label + 8 addresses the first immediate.
    LoadSource(&m, R"(
        MOV R0, 1
        value: MOV 5, 7     ; no writing to an immediate
        ADD 5, R0
        negated: NEG 5      ; writes its own code word
        MOV R1, [negated+8]
        MOV R2, [value+8]
        PUSH 42
        popped: POP 0       ; also writes its code word
        MOV R3, [popped+8]
        stop
    )");
    m.RunMain(nullptr);
    EXPECT_EQ(m.GetMainRegister(1), -5);
    EXPECT_EQ(m.GetMainRegister(2), 5);
    EXPECT_EQ(m.GetMainRegister(3), 42);
    // The next pass over the same code sees the negated word.
    m.SetMainPC(0);
    // NEG now finds the -5 it stored in the first pass and turns it back into 5. Code images keep
    // such changes between runs.
    m.RunMain(nullptr);
    EXPECT_EQ(m.GetMainRegister(1), 5);
    EXPECT_EQ(m.MainContext()->flags, 0u);  // ADD with an immediate destination sets nothing
}

TEST(VcpInstructions, GlobalAndVariableAreaOperands) {
    std::vector<std::int32_t> game(512, 0);
    // The size is given in bytes, while scripts index G by whole variables.
    SetVmGlobalArea(game.data(), 512 * 4);
    VCPMachine m;
    // V takes byte addresses: V[8] and V[11] are both the third word, and V[16] is the first
    // address behind the four words.
    LoadSource(&m, R"(
        .vars 4
        MOV G[3], 42        ; the fourth game variable
        MOV V[8], 7         ; the third word of the variable area
        MOV V[11], 8        ; the low two bits of the address are ignored
        MOV R0, G[3]
        ADD G[511], 1
        MOV G[512], 99      ; outside the global area: missing
        MOV V[16], 99       ; outside the variable area: missing
        MOV R1, V[16]
        stop
    )");
    m.SetMainRegister(1, -1);
    m.RunMain(nullptr);
    EXPECT_EQ(game[3], 42);
    EXPECT_EQ(game[511], 1);
    EXPECT_EQ(m.GetMainRegister(0), 42);
    EXPECT_EQ(m.GetMainRegister(1), -1);  // MOV R1, V[16] did nothing
    ASSERT_EQ(m.VariableWordCount(), 4u);
    // 8 and not 7, because the store through V[11] went to the same word as V[8].
    EXPECT_EQ(m.VariableArea()[2], 8);
    // Unbinds the local vector before it goes out of scope, and sets up the case of no global
    // area.
    SetVmGlobalArea(nullptr, 0);
    LoadSource(&m, "MOV R0, 5\nMOV R0, G[0]\nstop\n");
    m.RunMain(nullptr);
    EXPECT_EQ(m.GetMainRegister(0), 5);  // no global area: the operand is missing
}

TEST(VcpInstructions, CodeAddressOperandsStayInsideTheImage) {
    VCPMachine m;
    // Registers hold byte addresses. The -4 in R3 is 0xFFFFFFFC as an unsigned address, far behind
    // the image. A MOV with a missing operand does nothing, so R4 and R5 keep their 9.
    LoadSource(&m, R"(
        MOV R1, table
        MOV R0, [R1]        ; first word of the table
        ADD R1, 4
        MOV [R1], 30        ; writes the second word
        MOV R2, [table+4]
        MOV R3, -4
        MOV R4, 9
        MOV R4, [R3]        ; far outside: missing
        MOV R5, 9
        MOV R5, [0x7FFFFFFC]
        MOV [R3], 1
        stop
    table: .word 10, 20
    )");
    m.RunMain(nullptr);
    EXPECT_EQ(m.GetMainRegister(0), 10);
    EXPECT_EQ(m.GetMainRegister(2), 30);
    EXPECT_EQ(m.GetMainRegister(4), 9);
    EXPECT_EQ(m.GetMainRegister(5), 9);
    const std::uint32_t words = m.CodeWordCount();
    EXPECT_NE(m.CodePointer(0), nullptr);
    // The last word is still inside; the address right behind it is not.
    EXPECT_NE(m.CodePointer((words - 1) * 4), nullptr);
    EXPECT_EQ(m.CodePointer(words * 4), nullptr);
    // The second argument counts words: the whole image from address 0 fits, but the same count
    // from address 4 ends one word too far.
    EXPECT_EQ(m.CodePointer(0, words), m.CodePointer(0));
    EXPECT_EQ(m.CodePointer(4, words), nullptr);
    // Two words from 0xFFFFFFFC would end at address 4 in 32-bit arithmetic, so the check must not
    // be fooled by the wrap.
    EXPECT_EQ(m.CodePointer(0xFFFFFFFC, 2), nullptr);
}

TEST(VcpInstructions, OperandKindsOutsideTheTableAreMissing) {
    VCPMachine m;
    // Kind 0 and kind 39 as destination: MOV does nothing and takes no extra words.
    LoadSource(&m, R"(
        MOV R0, 1
        .word 17, 0x00220000, 5     ; MOV <kind 0>, 5
        .word 17, 0x00220027, 6     ; MOV <kind 39>, 6
        stop
    )");
    // The low half of the kinds word is the destination and the high half the source; 0x22 takes
    // the next word as an immediate. If a missing destination took a word as well, decoding would
    // fall out of step with the code.
    m.RunMain(nullptr);
    EXPECT_EQ(m.GetMainRegister(0), 1);
    VCPContext* c = m.MainContext();  // only the low 16 bits of a kind count
    EXPECT_EQ(m.OperandPointer(c, 0x10001), &c->regs[0]);
    EXPECT_EQ(m.OperandPointer(c, 37), &c->hi);
    EXPECT_EQ(m.OperandPointer(c, 38), &c->lo);
    EXPECT_EQ(m.OperandPointer(c, 39), nullptr);
}

TEST(VcpInstructions, ImmediateWordPastTheCodeIsMissing) {
    VCPMachine m;
    LoadSource(&m, "MOV R0, 3\n.word 17, 0x00220001\n");  // MOV R0, <no word>
    m.RunMain(nullptr);
    EXPECT_EQ(m.GetMainRegister(0), 3);
    // pc counts words and stops at the end of the code instead of moving on for the word that is
    // not there.
    EXPECT_EQ(m.MainContext()->pc, m.CodeWordCount());
}

// second is pushed first and is the left operand: 5 and 7 with SSUB give -2. Unary instructions
// work on top and leave second alone.
struct StackCase {
    const char* op;
    std::int32_t second;
    std::int32_t top;
    std::int32_t expected;
};

TEST(VcpInstructions, StackInstructions) {
    // The division and remainder work on unsigned values: -2 is 0xFFFFFFFE, and half of it is
    // 0x7FFFFFFF; -1 is 4294967295, which leaves 5 modulo 10. The comparisons are signed, so -1 is
    // less than 1. SMUL keeps the low 32 bits of 0x100010000.
    const StackCase cases[] = {
        {"SADD", 0x7FFFFFFF, 1, INT32_MIN},
        {"SSUB", 5, 7, -2},
        {"SMUL", 0x10000, 0x10001, 0x10000},
        {"SDIVU", -2, 2, 0x7FFFFFFF},
        {"SMODU", -1, 10, 5},
        {"SAND", 12, 10, 8},
        {"SOR", 12, 10, 14},
        {"SXOR", 12, 10, 6},
        {"SEQ", 3, 3, 1},
        {"SEQ", 3, 4, 0},
        {"SNE", 3, 4, 1},
        {"SGT", -1, 1, 0},
        {"SGT", 2, 1, 1},
        {"SGE", 1, 1, 1},
        {"SLE", 1, 1, 1},
        {"SLE", 2, 1, 0},
        {"SLT", -1, 1, 1},
        {"SNEG", 0, 5, -5},
        {"SNOT", 0, 0, -1},
        {"SLNOT", 0, 0, 1},
        {"SLNOT", 0, 7, 0},
    };
    for (const StackCase& c : cases) {
        SCOPED_TRACE(std::string(c.op) + " " + std::to_string(c.second) + " " +
                     std::to_string(c.top));
        const std::string op = c.op;
        const bool unary = op == "SNEG" || op == "SNOT" || op == "SLNOT";
        VCPMachine m;
        LoadSource(&m, "PUSH " + std::to_string(c.second) + "\nPUSH " + std::to_string(c.top) +
                           "\n" + c.op + "\nPOP R0\nPOP R1\nstop\n");
        // A binary instruction turns two values into one, so the second POP finds the stack empty.
        // The underflow is expected and shows that both operands were consumed.
        EXPECT_EQ(m.RunMain(nullptr), unary ? 0 : kVcpErrorUnderflow);
        EXPECT_EQ(m.GetMainRegister(0), c.expected);
        if (unary) {
            EXPECT_EQ(m.GetMainRegister(1), c.second);
        }
    }
}

TEST(VcpInstructions, StackInstructionWithTooFewValuesIsDeclined) {
    VCPMachine m;
    LoadSource(&m, "PUSH 9\nSADD\nSNEG\nSTOP\n");
    const VCPContext* c = m.MainContext();
    const HostRun run = RunAsHost(&m);
    // With one value on the stack SADD is handed to the host and leaves that value in place, and
    // the run goes on to SNEG.
    EXPECT_EQ(run.declined, std::vector<std::int32_t>{kOpSadd});
    EXPECT_EQ(c->error, kVcpErrorUnderflow);
    ASSERT_EQ(c->value_depth, 1u);
    EXPECT_EQ(c->value_stack[0], -9);  // SNEG had its one value
}

TEST(VcpInstructions, UnsignedDivisionByZeroIsHandledWithError4) {
    VCPMachine m;
    LoadSource(&m, "PUSH 8\nPUSH 0\nSDIVU\nSMODU\nstop\n");
    const HostRun run = RunAsHost(&m);
    EXPECT_TRUE(run.declined.empty());
    const VCPContext* c = m.MainContext();
    EXPECT_EQ(c->error, kVcpErrorDivision);
    // Unlike an instruction with too few values, a zero divisor is not declined. Both operands
    // stay on the stack, so SMODU meets the same pair after SDIVU.
    ASSERT_EQ(c->value_depth, 2u);
    EXPECT_EQ(c->value_stack[0], 8);
    EXPECT_EQ(c->value_stack[1], 0);
}

TEST(VcpInstructions, ValueStackOverflowAndUnderflow) {
    VCPMachine m;
    // Pushes 129 down to 1. The 128th value is 2 and fills slot 127; the 1 that follows finds the
    // stack full. The error does not end the run, and the loop counts on to its stop.
    LoadSource(&m, R"(
        MOV R0, 129
    more:
        PUSH R0
        SUB R0, 1
        CMP R0, 0
        JNZ more
        stop
    )");
    EXPECT_EQ(m.RunMain(nullptr), kVcpErrorOverflow);
    EXPECT_EQ(m.MainContext()->value_depth, 128u);
    EXPECT_EQ(m.MainContext()->value_stack[127], 2);  // the 129th value was dropped

    LoadSource(&m, "MOV R0, 5\nPOP R0\nstop\n");
    EXPECT_EQ(m.RunMain(nullptr), kVcpErrorUnderflow);
    EXPECT_EQ(m.GetMainRegister(0), 5);  // POP does not write after an underflow
    // The POP still takes its value off the stack, so the depth ends at 0, but the error of the
    // DIV keeps R1 at 3.
    LoadSource(&m, "PUSH 1\nDIV R0, 0\nPOP R1\nstop\n");
    m.SetMainRegister(1, 3);
    EXPECT_EQ(m.RunMain(nullptr), kVcpErrorDivision);
    EXPECT_EQ(m.GetMainRegister(1), 3);  // an earlier error also keeps POP from writing
    EXPECT_EQ(m.MainContext()->value_depth, 0u);
}

TEST(VcpInstructions, ConditionalJumpsAndCalls) {
    VCPMachine m;
    // R15 marks a wrong turn and R1 counts the calls taken. 0 compared with 1 sets S and C; 0
    // compared with 0 sets Z alone. CALLZ has to be the first of the three taken calls, because
    // the ADD in sub gives 1 and clears Z; C and S stay clear for the other two.
    LoadSource(&m, R"(
        MOV R0, 0
        CMP R0, 1           ; S and C set, Z clear
        JZ fail
        JNC fail
        JNS fail
        JS ok1
        JMP fail
    ok1: JC ok2
        JMP fail
    ok2: JNZ ok3
        JMP fail
    ok3: CMP R0, 0          ; Z only
        CALLNZ fail
        CALLS fail
        CALLC fail
        CALLZ sub
        CALLNC sub
        CALLNS sub
        stop
    sub: ADD R1, 1
        RET
    fail: MOV R15, 1
        stop
    )");
    m.RunMain(nullptr);
    EXPECT_EQ(m.GetMainRegister(15), 0);
    EXPECT_EQ(m.GetMainRegister(1), 3);
}

TEST(VcpInstructions, ReturnStackOverflowDropsTheAddressAndStillJumps) {
    VCPMachine m;
    LoadSource(&m, R"(
    again:
        ADD R0, 1
        CMP R0, 130
        JZ done
        CALL again
    done:
        stop
    )");
    // R0 passes 1 to 129 with a CALL each, and the 129th finds 128 addresses stored. It still
    // jumps, so R0 reaches 130 and the script stops.
    EXPECT_EQ(m.RunMain(nullptr), kVcpErrorOverflow);
    EXPECT_EQ(m.GetMainRegister(0), 130);
    EXPECT_EQ(m.MainContext()->return_depth, 128u);
}

TEST(VcpInstructions, CorruptSavedDepthsAndCodeSizeStayInBounds) {
    VCPMachine m;
    auto r = LoadSource(&m, "POP R0\nPUSH 4\nSADD\nRET\nend: stop\n");
    VCPContext* c = m.MainContext();
    // Depths as a damaged save could hold them. They are held to 128, so the top of both stacks is
    // slot 127, which gets known contents below: 6 for the POP and the address of "end" for the
    // RET.
    c->value_depth = 100000;
    c->return_depth = 0xFFFFFFFF;
    c->value_stack[127] = 6;
    c->return_stack[127] = static_cast<std::uint32_t>(r.symbols["end"]);
    m.RunMain(nullptr);
    EXPECT_EQ(m.GetMainRegister(0), 6);
    EXPECT_LE(c->value_depth, 128u);
    EXPECT_LE(c->return_depth, 128u);
    c->code_size = 0xFFFFFFFF;  // larger than the image: fetches still stop at its end
    c->pc = m.CodeWordCount();
    // Looking ahead and fetching must both respect the real end of the image, whatever code_size
    // claims.
    EXPECT_EQ(m.PeekCode(c), 0);
    EXPECT_EQ(m.FetchCode(c), 0);
    EXPECT_EQ(m.RunMain(nullptr), 0);
}

}  // namespace
