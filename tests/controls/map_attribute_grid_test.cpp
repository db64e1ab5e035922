// Map attribute files: loading, look-up at the grid's edges, and files that must be refused.
#include "controls/map_attribute_grid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/game_folder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds the file image: the 16 magic bytes, width, height and layer count as 32-bit words with
// the low byte first, then one byte per cell counting up from base and wrapping at 256. The cell
// count is passed separately from the dimensions, so a test can make a header that promises more
// than the file holds.
Bytes MapFile(std::uint32_t w, std::uint32_t h, std::int32_t layers, std::size_t cells,
              std::uint8_t base = 0) {
    Bytes b(MapAttributeGrid::kMagic, MapAttributeGrid::kMagic + 16);
    for (std::uint32_t v : {w, h, static_cast<std::uint32_t>(layers)}) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    for (std::size_t i = 0; i < cells; ++i) b.push_back(static_cast<std::uint8_t>(base + i));
    return b;
}

class MapGrid : public ::testing::Test {
  protected:
    void Put(const std::string& name, const Bytes& bytes) { folder_.Put(name, bytes); }

    test_support::GameFolder folder_;
    MapAttributeGrid grid_;
};

TEST_F(MapGrid, ReadsEachLayerRowByRow) {
    // Twelve cells hold 195 to 206, so cell (layer, x, y) reads 195 + 6 * layer + 3 * y + x; for
    // example (0, 2, 1) is 195 + 3 + 2 = 200.
    Put("two.atb", MapFile(3, 2, 2, 12, 195));
    ASSERT_EQ(grid_.Load("two.atb"), 1);
    EXPECT_EQ(grid_.LayerCount(), 2u);
    EXPECT_EQ(grid_.Get(0, 0, 0), 195);
    EXPECT_EQ(grid_.Get(0, 2, 1), 200);  // unsigned, not -56
    EXPECT_EQ(grid_.Get(1, 0, 0), 201);
    EXPECT_EQ(grid_.Get(1, 2, 1), 206);
    // Each probe leaves the grid on one axis only. Without a check per axis, x = 3 in row 0 would
    // land on the first cell of row 1.
    struct Outside {
        std::int32_t layer, x, y;
    } outside[] = {{2, 0, 0}, {-1, 0, 0}, {0, 3, 0}, {0, 0, 2}, {0, -1, 0}, {0, 0, -1}};
    for (const Outside& o : outside) {
        EXPECT_EQ(grid_.Get(o.layer, o.x, o.y), -1) << o.layer << " " << o.x << " " << o.y;
    }
}

TEST_F(MapGrid, ANewMapReplacesTheOldAndAMissingOneKeepsIt) {
    Put("a.atb", MapFile(2, 2, 1, 4, 10));
    Put("b.atb", MapFile(1, 1, 1, 1, 50));
    Put("none.atb", MapFile(5, 5, 0, 0));
    EXPECT_EQ(grid_.Get(0, 0, 0), -1);
    ASSERT_EQ(grid_.Load("a.atb"), 1);
    ASSERT_EQ(grid_.Load("b.atb"), 1);
    EXPECT_EQ(grid_.Get(0, 0, 0), 50);
    // This cell existed in the 2 x 2 map but lies outside the 1 x 1 one.
    EXPECT_EQ(grid_.Get(0, 1, 1), -1);
    EXPECT_EQ(grid_.Load("missing.atb"), 0);
    EXPECT_EQ(grid_.Get(0, 0, 0), 50);
    // Zero layers is a valid file: the load succeeds and replaces the old map, leaving no cell to
    // read.
    EXPECT_EQ(grid_.Load("none.atb"), 1);
    EXPECT_EQ(grid_.Get(0, 0, 0), -1);
}

TEST_F(MapGrid, FilesThatCannotHoldTheirCellsAreRefused) {
    Bytes wrong = MapFile(1, 1, 1, 1);
    wrong[0] = 'X';
    // Only a wrong magic drops the loaded map; the other refusals keep it. 0x10000 x 0x10000 is
    // 2^32, which wraps to 0 in 32 bits, and a height of 0 needs no cell bytes however many layers
    // are claimed.
    struct Case {
        const char* what;
        Bytes file;
        bool emptied;
    } cases[] = {
        {"a wrong magic", wrong, true},
        {"a header cut short", Bytes(MapAttributeGrid::kMagic, MapAttributeGrid::kMagic + 16),
         false},
        {"one cell missing", MapFile(4, 4, 1, 15), false},
        {"a second layer missing", MapFile(2, 2, 2, 4), false},
        {"a huge grid", MapFile(0xFFFFFFFF, 0xFFFFFFFF, 1, 8), false},
        {"a width beyond 32 bits when multiplied", MapFile(0x10000, 0x10000, 1, 8), false},
        {"a huge layer count", MapFile(1, 1, 0x7FFFFFFF, 8), false},
        {"a huge count of layers without cells", MapFile(4, 0, 0x02000000, 24), false},
    };
    Put("good.atb", MapFile(1, 1, 1, 1, 7));
    for (const Case& c : cases) {
        // Reloaded on every pass because the wrong magic case leaves the grid empty.
        ASSERT_EQ(grid_.Load("good.atb"), 1);
        Put("bad.atb", c.file);
        EXPECT_EQ(grid_.Load("bad.atb"), 0) << c.what;
        EXPECT_EQ(grid_.Get(0, 0, 0), c.emptied ? -1 : 7) << c.what;
    }
}

// A layer appended by hand after a large map was dropped is read within its own cells only.
TEST_F(MapGrid, ALayerAddedByHandIsReadWithinItsOwnSize) {
    Bytes wrong = MapFile(1, 1, 1, 1);
    wrong[0] = 'X';
    Put("large.atb", MapFile(40, 30, 1, 1200));
    Put("wrong.atb", wrong);
    ASSERT_EQ(grid_.Load("large.atb"), 1);
    EXPECT_EQ(grid_.Load("wrong.atb"), 0);
    grid_.AddLayer(3, 2);
    EXPECT_EQ(grid_.Get(0, 2, 1), 0);
    EXPECT_EQ(grid_.Get(0, 3, 0), -1);
    // The last cell of the dropped 40 x 30 map.
    EXPECT_EQ(grid_.Get(0, 39, 29), -1);
}

}  // namespace
