// The grey-level lookup table over every byte value; see grey_level_table.h.
#include "render2d/grey_level_table.h"

const std::array<std::uint8_t, 256>& GreyLevelTable::Table() {
    static const std::array<std::uint8_t, 256> table = [] {
        std::array<std::uint8_t, 256> t{};
        for (int i = 0; i < 256; ++i) t[i] = Alpha(static_cast<std::uint8_t>(i));
        return t;
    }();
    return table;
}
