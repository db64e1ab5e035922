// The ".adf" archive format: a 32-byte header {magic "QUARLEN_ARC_FILE", stored directory size
// S, unpacked directory size U (0 = stored), record count C, reserved}, the directory (S bytes,
// LZSS-packed when U is not 0, every plain byte scrambled), then C records of 16 bytes {offset,
// stored size, unpacked size (0 = stored), reserved}. All numbers are unsigned 32-bit
// little-endian. The plain directory holds NUL-terminated strings: the ownership text, then one
// name per record, ended by an empty string or by the end of the directory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "archive/data_keys.h"

namespace archive_format {

inline constexpr char kMagic[] = "QUARLEN_ARC_FILE";
inline constexpr std::size_t kMagicSize = 16;
inline constexpr std::size_t kHeaderSize = 32;
inline constexpr std::size_t kRecordSize = 16;

// An LZSS stream yields at most 18 bytes per 2-byte match plus an eighth of a flag byte, so
// fewer than 9 unpacked bytes per stored byte; a larger unpacked size is a damaged record.
inline constexpr std::uint64_t kMostUnpackedPerStoredByte = 9;

inline std::uint8_t Descramble(std::uint8_t stored) {
    return static_cast<std::uint8_t>(static_cast<std::uint8_t>(~stored) -
                                     data_keys::kArchiveScramble);
}

inline std::uint8_t Scramble(std::uint8_t plain) {
    return static_cast<std::uint8_t>(
        ~static_cast<std::uint8_t>(plain + data_keys::kArchiveScramble));
}

inline std::uint32_t ReadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline void WriteU32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

}  // namespace archive_format
