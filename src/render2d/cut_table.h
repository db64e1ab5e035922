// The cuts of one sheet: rectangles of the sheet's image, each with an origin offset added to
// the drawing position and texture coordinates for screen quads; and the cut-file format
// ("QUARLEN_TEX_CUT_", a signed 32-bit count, 12-byte records).
#pragma once

#include <cstdint>
#include <vector>

struct Cut {
    float u_left = 0, u_right = 0, v_top = 0, v_bottom = 0;
    std::int32_t x = 0, y = 0, w = 0, h = 0;
    std::int32_t origin_x = 0, origin_y = 0;
};

class CutTable {
  public:
    // 0 (nothing changed) when the cut starts beyond the limit size or has a negative size or
    // index. An index at or past the count appends one cut at the end.
    int Set(std::int32_t index, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
            std::int32_t origin_x, std::int32_t origin_y);
    void Clear() { cuts_.clear(); }
    // Null for a cut that does not exist.
    const Cut* Get(std::int32_t index) const;
    std::int32_t Count() const { return static_cast<std::int32_t>(cuts_.size()); }

    // The image size cuts are checked against, and the texture size their UVs refer to.
    void SetLimitSize(std::int32_t width, std::int32_t height);
    void SetTextureSize(std::int32_t width, std::int32_t height);
    std::int32_t LimitWidth() const { return limit_width_; }
    std::int32_t LimitHeight() const { return limit_height_; }
    std::int32_t TextureWidth() const { return texture_width_; }
    std::int32_t TextureHeight() const { return texture_height_; }

  private:
    std::int32_t limit_width_ = 0, limit_height_ = 0;
    std::int32_t texture_width_ = 0, texture_height_ = 0;
    std::vector<Cut> cuts_;
};

inline constexpr char kTexCutMagic[16] = {'Q', 'U', 'A', 'R', 'L', 'E', 'N', '_',
                                          'T', 'E', 'X', '_', 'C', 'U', 'T', '_'};
inline constexpr std::uint32_t kTexCutHeaderSize = 20;
inline constexpr std::uint32_t kTexCutRecordSize = 12;

// Replaces the table's cuts with the records of a cut file image. 0 with the cuts unchanged for
// a wrong magic; otherwise the cuts are cleared and the records applied in order, ending with 0
// at the first one Set rejects. A file shorter than its header or its count applies only the
// whole records it holds and gives 0.
int ApplyTexCutFile(CutTable& table, const std::uint8_t* data, std::uint32_t size);
