/*
 * Keeps a sheet's cut rectangles, taken one at a time or from a cut file image whose records all
 * pass through Set. The limit and texture sizes are read at the moment a cut is stored, so they
 * belong before the cuts: changing them later leaves stored texture coordinates as they were.
 * Clearing drops the cuts but not the sizes, so a file load works with the sizes already set.
 */
#include "render2d/cut_table.h"

#include <algorithm>
#include <cstring>

namespace {

// (edge + 0.5) / size, half a texel in so texels land on the pixel grid; 0 while the table
// has no texture size yet.
float TexCoord(std::int64_t edge, std::int32_t size) {
    if (size <= 0) return 0.0f;
    // Edge 32 of a 64-pixel texture gives 32.5 / 64 = 0.5078125.
    return (static_cast<float>(edge) + 0.5f) / static_cast<float>(size);
}

std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

}  // namespace

int CutTable::Set(std::int32_t index, std::int32_t x, std::int32_t y, std::int32_t w,
                  std::int32_t h, std::int32_t origin_x, std::int32_t origin_y) {
    // Only the starting corner is checked against the limits: a cut may start exactly on a limit
    // or run past it.
    if (index < 0 || x > limit_width_ || y > limit_height_ || w < 0 || h < 0) return 0;
    // With 3 cuts held, index 10 becomes cut 3, so the caller's index is not kept.
    if (index >= Count()) {
        cuts_.emplace_back();
        index = Count() - 1;
    }
    Cut& cut = cuts_[static_cast<std::size_t>(index)];
    cut.x = x;
    cut.y = y;
    cut.w = w;
    cut.h = h;
    cut.origin_x = origin_x;
    cut.origin_y = origin_y;
    cut.u_left = TexCoord(x, texture_width_);
    // Widened to 64 bits so that x + w cannot overflow.
    cut.u_right = TexCoord(std::int64_t{x} + w, texture_width_);
    cut.v_top = TexCoord(y, texture_height_);
    cut.v_bottom = TexCoord(std::int64_t{y} + h, texture_height_);
    return 1;
}

const Cut* CutTable::Get(std::int32_t index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return &cuts_[static_cast<std::size_t>(index)];
}

void CutTable::SetLimitSize(std::int32_t width, std::int32_t height) {
    limit_width_ = width;
    limit_height_ = height;
}

void CutTable::SetTextureSize(std::int32_t width, std::int32_t height) {
    texture_width_ = width;
    texture_height_ = height;
}

int ApplyTexCutFile(CutTable& table, const std::uint8_t* data, std::uint32_t size) {
    if (!data || size < sizeof(kTexCutMagic) ||
        std::memcmp(data, kTexCutMagic, sizeof(kTexCutMagic)) != 0) {
        return 0;
    }
    // Clearing comes before the length check, so a file with the right magic but a cut-off header
    // still empties the table.
    table.Clear();
    if (size < kTexCutHeaderSize) return 0;
    const std::int32_t count = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(data[16]) | (static_cast<std::uint32_t>(data[17]) << 8) |
        (static_cast<std::uint32_t>(data[18]) << 16) |
        (static_cast<std::uint32_t>(data[19]) << 24));
    if (count <= 0) return 1;
    // The size is at least 20 here, so the subtraction cannot wrap. A 50-byte file holds (50 - 20)
    // / 12 = 2 whole records; with a count of 3, two are applied and the result is 0.
    const std::uint32_t held = (size - kTexCutHeaderSize) / kTexCutRecordSize;
    const std::uint32_t applied = std::min(static_cast<std::uint32_t>(count), held);
    for (std::uint32_t i = 0; i < applied; ++i) {
        const std::uint8_t* r = data + kTexCutHeaderSize + i * kTexCutRecordSize;
        // Each index equals the current count, so each accepted record appends. Position and size
        // are unsigned, while the origins are signed: 0xFFFF there means -1.
        if (!table.Set(static_cast<std::int32_t>(i), U16(r), U16(r + 2), U16(r + 4), U16(r + 6),
                       static_cast<std::int16_t>(U16(r + 8)),
                       static_cast<std::int16_t>(U16(r + 10)))) {
            return 0;
        }
    }
    return applied == static_cast<std::uint32_t>(count) ? 1 : 0;
}
