// Map selections through the real window: the destination and the cursor shape under the mouse
// from a map attribute file, the default destination, and the jump a click takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "choice_fixture.h"
#include "controls/map_attribute_grid.h"
#include "render2d/mouse_cursor_task.h"

namespace {

// A 40 x 30 map over the 640 x 480 screen: columns 0-9 are attribute 1, 10-19 attribute 2,
// 20-29 attribute 0 and 30-39 attribute 3.
render_test::Bytes ScreenMap() {
    render_test::Bytes b(MapAttributeGrid::kMagic, MapAttributeGrid::kMagic + 16);
    // Each header number is appended low byte first, so 40 becomes the bytes 40, 0, 0, 0 whatever
    // the byte order of the host.
    for (std::uint32_t v : {40u, 30u, 1u}) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    const std::uint8_t by_band[4] = {1, 2, 0, 3};
    for (int y = 0; y < 30; ++y) {
        // Cells go row by row from the top; x / 10 picks the band, so column 19 gives by_band[1],
        // attribute 2.
        for (int x = 0; x < 40; ++x) b.push_back(by_band[x / 10]);
    }
    return b;
}

std::string MapStory(const std::string& default_destination) {
    // Each label leaves its own value in G[5], so the value tells which jump was taken. The 9 at
    // zero is expected by no test: it would show that attribute 0 had matched key 0.
    return "'o' \"map.atb\"\n 'q'\n 's' 1, east\n 's' 2, west\n 's' 0, zero\n" +
           default_destination +
           " yield 5\n"
           "east: MOV G[5], 1\n yield 2\n west: MOV G[5], 2\n yield 2\n"
           "zero: MOV G[5], 9\n yield 2\n home: MOV G[5], 7\n yield 2\n";
}

class MapSelectionTest : public ChoiceTest {
  protected:
    void SetUp() override {
        ChoiceTest::SetUp();
        // The map has to be in place before a test shows its story, because the story names this
        // file.
        render_.Put("map.atb", ScreenMap());
        cursor_ = new MouseCursorTask();
        cursor_->AddLast();
    }
    MouseCursorTask* cursor_ = nullptr;
};

TEST_F(MapSelectionTest, TheCellUnderTheMouseNamesTheDestinationAndTheCursor) {
    MessageWindow* window = Show(MapStory(" 'r' home\n"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->State(), MessageWindow::kStateMap);
    EXPECT_EQ(CurrentAVGState().GetResumeKind(), 2);
    const std::int32_t east = static_cast<std::int32_t>(symbols_.at("east"));
    const std::int32_t west = static_cast<std::int32_t>(symbols_.at("west"));
    const std::int32_t home = static_cast<std::int32_t>(symbols_.at("home"));
    // A cell is 16 x 16 pixels (640 / 40, 480 / 30), so x = 159 is still column 9 and x = 160 is
    // column 10: the points sit on both sides of the band edges.
    struct Point {
        int x, y;
        std::int32_t pointed;
        int shape;
    } points[] = {
        {0, 0, east, 1},     {159, 479, east, 1}, {160, 0, west, 1},
        {319, 200, west, 1}, {320, 200, home, 2},  // attribute 0 is never a destination, not even
                                                   // key 0's
        {639, 479, home, 2},                       // attribute 3 has none
    };
    for (const Point& p : points) {
        PointAt(p.x, p.y);
        EXPECT_EQ(window->PointedItem(), p.pointed) << p.x << "," << p.y;
        EXPECT_EQ(cursor_->CurrentShape(), p.shape) << p.x << "," << p.y;
    }
}

TEST_F(MapSelectionTest, AClickGoesToItsDestinationOrTheDefault) {
    struct Case {
        int x, y;
        std::int32_t result;
    } cases[] = {{16, 100, 1}, {200, 300, 2}, {400, 100, 7}, {630, 10, 7}};
    for (const Case& c : cases) {
        ASSERT_NE(Show(MapStory(" 'r' home\n")), nullptr);
        ClickAt(c.x, c.y);
        EXPECT_EQ(G(5), c.result) << c.x << "," << c.y;
        EndStory();
        // The last two cases both expect 7, so a value left over from the third would let the
        // fourth pass without any jump.
        VmGlobalArea()[5] = 0;
    }
}

TEST_F(MapSelectionTest, WithoutADefaultAClickOffTheDestinationsDoesNothing) {
    MessageWindow* window = Show(MapStory(""));
    ASSERT_NE(window, nullptr);
    // x = 400 is column 25, attribute 0. The selection must stay open, which the later click in
    // column 12 proves by still reaching west.
    ClickAt(400, 100);
    EXPECT_EQ(window->State(), MessageWindow::kStateMap);
    EXPECT_EQ(G(5), 0);
    ClickAt(200, 100);
    EXPECT_EQ(G(5), 2);
}

}  // namespace
