// The compiled script file ("ZQ_VCP_CODE_FILE"): a 28-byte header (magic, code bytes C,
// string-pool bytes S, variable-area size V, little-endian), C bytes of 32-bit code words, then
// the S bytes of the scrambled string pool. The engine reads it; the assembler writes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

inline constexpr std::string_view kVcpCodeMagic = "ZQ_VCP_CODE_FILE";
inline constexpr std::size_t kVcpHeaderSize = 28;
// Largest variable area a code file may declare, in words (1 MiB). Real scripts use a few
// hundred words; a larger V only makes every load, and every save of the script, that big.
inline constexpr std::uint32_t kVcpMaxVarSize = 1u << 18;

struct VcpCodeFileView {
    const std::uint8_t* code = nullptr;  // code_bytes / 4 little-endian words
    std::uint32_t code_bytes = 0;
    const std::uint8_t* pool = nullptr;
    std::uint32_t pool_bytes = 0;
    std::uint32_t var_size = 0;
};

// Checks the magic, that the buffer holds the header and the code and pool it declares, and
// that V is at most kVcpMaxVarSize. Returns false on any fault.
bool ParseVcpCodeFile(const std::uint8_t* data, std::size_t size, VcpCodeFileView* out);

// A whole code file from its parts; the pool is already scrambled.
std::vector<std::uint8_t> BuildVcpCodeFile(const std::vector<std::int32_t>& code,
                                           std::string_view pool, std::uint32_t var_size);

inline std::uint32_t ReadLe32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
