// The script machine's instruction set: the 51 core opcodes, the operand kinds of an operand
// descriptor, the flag bits and the error words. The assembler encodes with the same numbers.
#pragma once

#include <cstdint>

enum VcpOpcode : std::int32_t {
    kOpEnd = 0,  // ends a run; with a stop code in the result it is a yield
    kOpRet = 1,
    kOpResult = 2,
    kOpJmp = 3,
    kOpJz = 4,
    kOpJnz = 5,
    kOpJc = 6,
    kOpJnc = 7,
    kOpJns = 8,
    kOpJs = 9,
    kOpCall = 10,
    kOpCallz = 11,
    kOpCallnz = 12,
    kOpCallc = 13,
    kOpCallnc = 14,
    kOpCallns = 15,
    kOpCalls = 16,
    kOpMov = 17,
    kOpAdd = 18,
    kOpSub = 19,
    kOpMul = 20,
    kOpDiv = 21,
    kOpAnd = 22,
    kOpOr = 23,
    kOpXor = 24,
    kOpNeg = 25,
    kOpNot = 26,
    kOpCmp = 27,
    kOpShl = 28,
    kOpShr = 29,
    kOpSar = 30,
    kOpRol = 31,
    kOpRor = 32,
    kOpPush = 33,
    kOpPop = 34,
    kOpSadd = 35,
    kOpSsub = 36,
    kOpSmul = 37,
    kOpSdivu = 38,
    kOpSmodu = 39,
    kOpSand = 40,
    kOpSor = 41,
    kOpSxor = 42,
    kOpSneg = 43,
    kOpSnot = 44,
    kOpSlnot = 45,
    kOpSeq = 46,
    kOpSne = 47,
    kOpSgt = 48,
    kOpSge = 49,
    kOpSle = 50,
    kOpSlt = 51,
    kOpFirstHost = 52,  // from here on each host defines its own commands
};

// Operand kinds in a descriptor word: bits 0-15 operand 1, bits 16-31 operand 2.
enum VcpOperandKind : std::uint32_t {
    kKindRegister = 1,          // 1-16: R0-R15
    kKindRegisterAddress = 17,  // 17-32: code word at the byte address held in R0-R15
    kKindAddress = 33,          // code word at byte address w
    kKindImmediate = 34,        // the extra word itself
    kKindGlobal = 35,           // element w of the global area
    kKindVariable = 36,         // word at byte address w of the variable area
    kKindHi = 37,
    kKindLo = 38,
};

// Instructions 2-34 carry a descriptor; of those, these decode operand 1 only.
inline constexpr bool OpcodeHasDescriptor(std::int32_t op) {
    return op >= kOpResult && op <= kOpPop;
}
inline constexpr bool OpcodeIsSingleOperand(std::int32_t op) {
    return (op >= kOpResult && op <= kOpCalls) || op == kOpNeg || op == kOpNot || op == kOpPush ||
           op == kOpPop;
}

inline constexpr std::uint32_t kVcpFlagZ = 1u << 0;
inline constexpr std::uint32_t kVcpFlagC = 1u << 1;
inline constexpr std::uint32_t kVcpFlagS = 1u << 31;

enum VcpError : std::int32_t {
    kVcpErrorNone = 0,
    kVcpErrorOverflow = 2,
    kVcpErrorUnderflow = 3,
    kVcpErrorDivision = 4,
};
