// MapAttributeGrid: the one-byte values laid over a map picture, one per 16 x 16-pixel cell,
// read from a map attribute file. A value above 0 is the key of a map destination.
//
// File, little-endian: "QUARLEN_MAP_ATB_" | u32 width W | u32 height H | i32 layer count L |
// L layers of W * H bytes, each row by row.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MapAttributeGrid {
  public:
    static constexpr char kMagic[] = "QUARLEN_MAP_ATB_";
    static constexpr std::uint32_t kMagicSize = 16;
    static constexpr std::uint32_t kHeaderSize = 28;

    MapAttributeGrid() = default;
    virtual ~MapAttributeGrid();

    void Clear();
    void AddLayer(std::int32_t width, std::int32_t height);
    // 1 when loaded. A missing file, or one too short for the layers it declares, leaves the
    // grid as it was; a wrong magic leaves it empty.
    int Load(const std::string& name);
    // The cell value 0 to 255; -1 outside the grid or its layers.
    std::int32_t Get(std::int32_t layer, std::int32_t x, std::int32_t y) const;
    std::size_t LayerCount() const { return layers_.size(); }

  private:
    struct Layer {
        std::unique_ptr<std::uint8_t[]> cells;
        std::int32_t width = 0;
        std::int32_t height = 0;
    };
    std::vector<Layer> layers_;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
};
