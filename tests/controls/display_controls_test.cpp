// The display controls as they reach the screen: digits of a number, the width of a gauge, the
// cut of an indexed image, a quad image from its own sheet.
#include "controls/display_controls.h"

#include <climits>

#include "control_fixture.h"

namespace {

using control_test::kSheet;
using control_test::kStripA;
using control_test::kStripB;

class DisplayControlsTest : public ControlTest {
  protected:
    void SetUp() override {
        ControlTest::SetUp();
        task_ = Start("yield 4\n");
        ASSERT_NE(task_, nullptr);
    }
    // A control bound to G[0] whose value is set before a frame is drawn.
    ScriptControl* Make(const std::vector<std::int32_t>& words, std::int32_t x, std::int32_t y) {
        ScriptControl* control = Create(task_, 0, x, y, words);
        EXPECT_NE(control, nullptr);
        return control;
    }
    void ShowValue(std::int32_t v) {
        SetG(0, v);
        GameFrame();
    }

    ScriptTask* task_ = nullptr;
};

TEST_F(DisplayControlsTest, NumberIsRightAlignedWithoutLeadingZerosInAtMostNDigits) {
    // Three digits 40 pixels apart at x 100: slots at 100, 140 and 180; digit d is cut d.
    Make({2, 5, kSheet, 0, 0, 1, 0, 3, 40, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 100, 50);
    struct Case {
        std::int32_t value;
        int digits[3];  // from the left slot; -1 empty
    };
    for (const Case c : {Case{7, {-1, -1, 7}}, Case{45, {-1, 4, 5}}, Case{1234, {2, 3, 4}},
                         Case{0, {-1, -1, 0}}, Case{-45, {-1, 4, 5}}, Case{-7, {-1, -1, 7}},
                         Case{INT_MIN, {6, 4, 8}}, Case{INT_MAX, {6, 4, 7}}}) {
        ShowValue(c.value);
        for (int slot = 0; slot < 3; ++slot) {
            EXPECT_EQ(CutAt(100 + 40 * slot + 5, 55), c.digits[slot])
                << c.value << " slot " << slot;
        }
    }
}

TEST_F(DisplayControlsTest, NumberWithNoDigitsDrawsNothing) {
    Make({2, 5, kSheet, 0, 0, 1, 0, 0, 40, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 100, 50);
    ShowValue(5);
    for (int x = 0; x < 640; x += 8) EXPECT_EQ(At(x, 55), 0u) << x;
}

TEST_F(DisplayControlsTest, GaugeWidthIsTheValuesShareInSinglePrecision) {
    auto* gauge = static_cast<GaugeControl*>(
        Make({5, 5, kSheet, 0, 0, 1, 0, 10, kStripA, kStripB, 200}, 100, 200));
    ASSERT_NE(gauge, nullptr);
    struct Case {
        std::int32_t value;
        int width;
        int cut;
    };
    for (const Case c : {Case{0, 0, -1}, Case{5, 100, kStripA}, Case{9, 180, kStripA},
                         Case{10, 200, kStripB}, Case{15, 300, kStripB}, Case{-3, 0, -1}}) {
        ShowValue(c.value);
        EXPECT_EQ(gauge->BarWidth(c.value), c.width) << c.value;
        EXPECT_EQ(CutAt(100, 205), c.width ? c.cut : -1) << c.value;
        if (c.width) {
            EXPECT_EQ(CutAt(100 + c.width - 1, 205), c.cut) << c.value;
        }
        EXPECT_EQ(CutAt(100 + c.width, 205), -1) << c.value;
    }
}

TEST_F(DisplayControlsTest, GaugeShareIsRoundedToSinglePrecisionBeforeTruncation) {
    // 7 / 10 is 0.699999988 in single precision and 100 times it rounds to 70 exactly; in
    // double precision the bar would be 69 pixels.
    auto* gauge = static_cast<GaugeControl*>(
        Make({5, 5, kSheet, 0, 0, 1, 0, 10, kStripA, kStripB, 100}, 0, 0));
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(gauge->BarWidth(7), 70);
    EXPECT_EQ(gauge->BarWidth(3), 30);
}

TEST_F(DisplayControlsTest, GaugeWithoutAPositiveMaximumIsEmptyAndHugeValuesStayBounded) {
    auto* empty = static_cast<GaugeControl*>(
        Make({5, 5, kSheet, 0, 0, 1, 0, 0, kStripA, kStripB, 200}, 100, 200));
    auto* negative = static_cast<GaugeControl*>(
        Make({5, 5, kSheet, 0, 0, 1, 0, -10, kStripA, kStripB, 200}, 100, 240));
    auto* huge = static_cast<GaugeControl*>(
        Make({5, 5, kSheet, 0, 0, 1, 0, 1, kStripA, kStripB, 640}, 100, 280));
    ASSERT_TRUE(empty && negative && huge);
    for (std::int32_t v : {0, 1, 5, INT_MAX, INT_MIN}) {
        EXPECT_EQ(empty->BarWidth(v), 0) << v;
        EXPECT_EQ(negative->BarWidth(v), 0) << v;
    }
    EXPECT_GT(huge->BarWidth(INT_MAX), 640);
    ShowValue(INT_MAX);
    EXPECT_EQ(CutAt(150, 205), -1);
    EXPECT_EQ(CutAt(150, 245), -1);
    EXPECT_EQ(CutAt(150, 285), kStripB);
    EXPECT_EQ(CutAt(499, 285), kStripB);  // the strip's picture ends at 400
}

TEST_F(DisplayControlsTest, IndexedImageDrawsTheCutOfTheValueOrNothing) {
    Make({1, 5, kSheet, 0, 0, 1, 0, 3, 4, -1, 6}, 300, 300);
    struct Case {
        std::int32_t value;
        int cut;
    };
    for (const Case c :
         {Case{0, 4}, Case{1, -1}, Case{2, 6}, Case{3, -1}, Case{-1, -1}, Case{INT_MIN, -1}}) {
        ShowValue(c.value);
        EXPECT_EQ(CutAt(310, 310), c.cut) << c.value;
    }
}

TEST_F(DisplayControlsTest, ImageAndQuadImageDrawTheirCutWhileShown) {
    ScriptControl* image = Make({3, 5, kSheet, 0, 0, 3}, 50, 400);
    // The quad names sheet 2 itself; its header names a sheet that does not exist. Sheet 2 has
    // no sheet texture, so the quad is drawn in its plain colour, white.
    Make({7, 5, 40, 0, 0, kSheet, 3}, 150, 400);
    Make({7, 5, kSheet, 0, 0, 40, 3}, 250, 400);
    GameFrame();
    EXPECT_EQ(CutAt(60, 410), 3);
    EXPECT_EQ(At(160, 410), 0xFFFFFFu);
    EXPECT_EQ(At(181, 431), 0xFFFFFFu);
    EXPECT_EQ(At(182, 410), 0u);
    EXPECT_EQ(At(260, 410), 0u);
    image->DoCommand({-1, ScriptControl::kHide, 0, 0, 0, 0});
    GameFrame();
    EXPECT_EQ(CutAt(60, 410), -1);
}

}  // namespace
