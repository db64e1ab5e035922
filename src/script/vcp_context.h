// The execution state of one script machine run. Save files store it byte for byte, so its
// layout is a file format: 1136 bytes of little-endian 32-bit fields at fixed offsets.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int kVcpRegisterCount = 16;
inline constexpr int kVcpStackDepth = 128;

struct VCPContext {
    std::uint32_t code_size;  // code words that may run; 0 means the context cannot run
    std::uint32_t pc;         // index of the next code word
    std::int32_t result;      // what the last run leaves for its host; a yield's stop code
    std::int32_t regs[kVcpRegisterCount];
    std::int32_t value_stack[kVcpStackDepth];    // entry 0 at the bottom
    std::uint32_t return_stack[kVcpStackDepth];  // byte addresses
    std::uint32_t value_depth;
    std::uint32_t return_depth;
    std::uint32_t var_size;  // variable-area size from the code file
    std::int32_t error;      // one of the VcpError values
    std::uint32_t flags;     // kVcpFlagZ | kVcpFlagC | kVcpFlagS
    std::int32_t loaded;     // 1 after a load into this context; nothing reads it
    std::int32_t hi;
    std::int32_t lo;
    std::int32_t halt;  // set by RET on an empty return stack; stops Run
};

static_assert(sizeof(VCPContext) == 1136);
static_assert(offsetof(VCPContext, code_size) == 0);
static_assert(offsetof(VCPContext, pc) == 4);
static_assert(offsetof(VCPContext, result) == 8);
static_assert(offsetof(VCPContext, regs) == 12);
static_assert(offsetof(VCPContext, value_stack) == 76);
static_assert(offsetof(VCPContext, return_stack) == 588);
static_assert(offsetof(VCPContext, value_depth) == 1100);
static_assert(offsetof(VCPContext, return_depth) == 1104);
static_assert(offsetof(VCPContext, var_size) == 1108);
static_assert(offsetof(VCPContext, error) == 1112);
static_assert(offsetof(VCPContext, flags) == 1116);
static_assert(offsetof(VCPContext, loaded) == 1120);
static_assert(offsetof(VCPContext, hi) == 1124);
static_assert(offsetof(VCPContext, lo) == 1128);
static_assert(offsetof(VCPContext, halt) == 1132);
