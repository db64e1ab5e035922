// Map attribute files and their look-up.
#include "controls/map_attribute_grid.h"

#include <cstring>
#include <new>

#include "archive/file_data.h"
#include "save/byte_order.h"

MapAttributeGrid::~MapAttributeGrid() = default;

// width_ and height_ keep their values; it is the empty layer list that makes Get answer -1.
void MapAttributeGrid::Clear() {
    layers_.clear();
}

// Appends a zero-filled layer. A negative size or a failed allocation adds nothing, and the layer
// count is the only sign of it. The size that Get checks first, width_ and height_, is set by Load
// and not here.
void MapAttributeGrid::AddLayer(std::int32_t width, std::int32_t height) {
    if (width < 0 || height < 0) return;
    const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    Layer layer;
    layer.cells.reset(new (std::nothrow) std::uint8_t[n == 0 ? 1 : n]());
    if (!layer.cells) return;
    layer.width = width;
    layer.height = height;
    layers_.push_back(std::move(layer));
}

int MapAttributeGrid::Load(const std::string& name) {
    FileData file;
    const std::uint8_t* data = file.Load(name);
    if (data == nullptr) return 0;
    const std::uint32_t size = file.GetSize();
    if (size < kMagicSize || std::memcmp(data, kMagic, kMagicSize) != 0) {
        Clear();
        return 0;
    }
    if (size < kHeaderSize) return 0;
    const std::uint32_t width = byte_order::GetU32(data + 16);
    const std::uint32_t height = byte_order::GetU32(data + 20);
    const auto count = static_cast<std::int32_t>(byte_order::GetU32(data + 24));
    const std::uint64_t layerSize = std::uint64_t{width} * height;
    // A negative count is taken as no layers, and such a file still loads with result 1.
    const std::uint64_t layers = count > 0 ? static_cast<std::uint64_t>(count) : 0;
    // Both must fit in 31 bits, or the signed casts below would change them.
    if (width > INT32_MAX || height > INT32_MAX) return 0;
    // Dividing the bytes present avoids a product that could overflow: 600 bytes for 2 layers
    // allow 300 cells each, so 20 x 15 just fits.
    if (layers != 0 && layerSize > (size - kHeaderSize) / layers) return 0;
    // Layers without cells still cost memory each: no more of them than the file has bytes.
    if (layerSize == 0 && layers > size) return 0;

    Clear();
    width_ = static_cast<std::int32_t>(width);
    height_ = static_cast<std::int32_t>(height);
    const std::uint8_t* cells = data + kHeaderSize;
    for (std::uint64_t k = 0; k < layers; ++k) {
        AddLayer(width_, height_);
        // The unchanged count is how a failed allocation in AddLayer shows; copying on would write
        // to the wrong layer or to none.
        if (layers_.size() != k + 1) return 0;
        if (layerSize != 0) std::memcpy(layers_.back().cells.get(), cells, layerSize);
        cells += layerSize;
    }
    return 1;
}

std::int32_t MapAttributeGrid::Get(std::int32_t layer, std::int32_t x, std::int32_t y) const {
    // The cast turns a negative layer into a large number, which fails the same test.
    if (layers_.empty() || static_cast<std::uint32_t>(layer) >= layers_.size()) return -1;
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return -1;
    // A layer added by hand need not have the size of the file last read.
    const Layer& l = layers_[static_cast<std::size_t>(layer)];
    if (x >= l.width || y >= l.height) return -1;
    // Rows follow one another: in a layer 20 wide, x 3 and y 2 is cell 43.
    return l.cells[static_cast<std::size_t>(y) * static_cast<std::size_t>(l.width) +
                   static_cast<std::size_t>(x)];
}
