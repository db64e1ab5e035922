// The alpha of each grey level of an 8-bit glyph bitmap (levels 0 to 64).
#pragma once

#include <array>
#include <cstdint>

class GreyLevelTable {
  public:
    static constexpr int kLevels = 65;

    // Level L gives 4·L up to 63 and 64 gives 255, so full ink is fully opaque; a level
    // above 64 (never produced by a well-behaved glyph source) is taken as 64.
    static constexpr std::uint8_t Alpha(std::uint8_t level) {
        return level >= kLevels - 1 ? 255 : static_cast<std::uint8_t>(4 * level);
    }

    // The whole table, for code that maps a bitmap by lookup.
    static const std::array<std::uint8_t, 256>& Table();
};
