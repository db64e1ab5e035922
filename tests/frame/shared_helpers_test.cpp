/*
 * Pins down the exact results of small helpers: fixed-point sine and polar offsets, random
 * numbers, blit clipping, number formatting and resource strings. Angles run 256 steps to the
 * circle, and 65536 stands for 1.0. Many cases sit at the 32-bit limits, where a plain int
 * calculation would overflow.
 */
#include "frame/shared_helpers.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "platform/host_seam.h"
#include "platform/text_encoding.h"

namespace {

TEST(SineTable, TellingEntries) {
    // Index 64 is a quarter turn. Entries are the sine times 65536 with the fraction dropped,
    // except that the peak is 65535: index 32 gives 0.70711 * 65536 = 46340.
    const struct {
        int index;
        int32_t value;
    } cases[] = {{0, 0},   {1, 1608},     {32, 46340},   {64, 65535},
                 {128, 0}, {160, -46340}, {192, -65535}, {255, -1608}};
    for (const auto& c : cases) EXPECT_EQ(SineTable[c.index], c.value) << c.index;
}

TEST(FixedSinMulTest, RoundsTowardMinusInfinityAndWrapsTheAngle) {
    EXPECT_EQ(FixedSinMul(64, 65536), 65535);
    EXPECT_EQ(FixedSinMul(0, 12345), 0);
    // 256 * -65535 / 65536 is about -255.996, which rounds down to -256; truncation would give
    // -255.
    EXPECT_EQ(FixedSinMul(192, 256), -256);
    EXPECT_EQ(FixedSinMul(64 + 256, 65536), 65535);
    EXPECT_EQ(FixedSinMul(-192, 65536), 65535);
    EXPECT_EQ(FixedSinMul(64, INT32_MIN), -2147450880);  // no overflow in the product
}

TEST(AddPolarOffsetTest, DirectionsAndWrapping) {
    int32_t x = 0, y = 0;
    AddPolarOffset(x, y, 64, 65536);
    EXPECT_EQ(x, 0);
    // y falls by the sine, so angle 64 points up on a screen whose y grows downwards. x grows by
    // the cosine, read as the sine 64 steps further on.
    EXPECT_EQ(y, -65535);
    x = y = 0;
    AddPolarOffset(x, y, 0, 65536);
    EXPECT_EQ(x, 65535);
    EXPECT_EQ(y, 0);
    x = y = 0;
    AddPolarOffset(x, y, 128, 65536);
    EXPECT_EQ(x, -65535);
    // Sums past the 32-bit range wrap instead of overflowing, and any angle is fine.
    x = INT32_MAX;
    y = INT32_MIN;
    AddPolarOffset(x, y, 32, INT32_MAX);
    EXPECT_EQ(x, static_cast<int32_t>(static_cast<uint32_t>(INT32_MAX) +
                                      static_cast<uint32_t>(FixedSinMul(96, INT32_MAX))));
    EXPECT_EQ(y, static_cast<int32_t>(static_cast<uint32_t>(INT32_MIN) -
                                      static_cast<uint32_t>(FixedSinMul(32, INT32_MAX))));
    // No result is checked; the call only has to cope with an angle that overflows when 64 is
    // added.
    AddPolarOffset(x, y, INT32_MAX, 100);
}

TEST(RandomIntTest, SeededFromTheClockOnTheRuntimeGenerator) {
    platform::host::UseVirtualClock(1);  // seed 1: 41, 18467, 6334, 26500, ...
    EXPECT_EQ(RandomInt(32767), 41);
    // The draw is scaled by limit / 32767 and truncated: 18467 * 100 / 32767 = 56.
    EXPECT_EQ(RandomInt(100), 18467 * 100 / 32767);
    // A limit of 0 still uses up a draw (6334), which is why the next line expects 26500.
    EXPECT_EQ(RandomInt(0), 0);
    EXPECT_EQ(RandomInt(-10), 26500 * -10 / 32767);
    int ones = 0;
    for (int i = 0; i < 100000; ++i) {
        int32_t r = RandomInt(1);
        ASSERT_TRUE(r == 0 || r == 1);
        ones += r;
    }
    // The limit itself comes up only when the draw is 32767, about 3 times in 100000.
    EXPECT_LE(ones, 10);
    platform::host::UseRealClock();
}

struct ClipCase {
    const char* name;
    int32_t in[6];  // x1, y1, x2, y2, w, h
    int32_t out[6];
    int result;
};

TEST(ClipBlitRectTest, Cases) {
    // Both rectangles share one size, so cutting 5 off the left of one moves the other by 5 too.
    // In the last case x1 moves by 2147483548, x2 is really 2147484148 but is stored as INT32_MAX,
    // and w becomes 640 - 2147484148 = -2147483508. The result is still 1, so callers must check
    // the size as well.
    const ClipCase cases[] = {
        {"inside", {10, 10, 20, 20, 30, 40}, {10, 10, 20, 20, 30, 40}, 1},
        {"first starts 5 left", {-5, 0, 10, 0, 20, 10}, {0, 0, 15, 0, 15, 10}, 1},
        {"second starts 5 left", {10, 0, -5, 0, 20, 10}, {15, 0, 0, 0, 15, 10}, 1},
        {"first past its right edge", {90, 0, 0, 0, 20, 10}, {90, 0, 0, 0, 10, 10}, 1},
        {"second past its bottom", {0, 0, 0, 470, 10, 20}, {0, 0, 0, 470, 10, 10}, 1},
        {"first wholly right", {100, 0, 0, 0, 10, 10}, {100, 0, 0, 0, 10, 10}, 0},
        {"second wholly above", {0, 0, 0, -10, 10, 10}, {0, 0, 0, -10, 10, 10}, 0},
        {"cut far off the front",
         {INT32_MIN + 100, 0, 600, 0, INT32_MAX, 10},
         {0, 0, INT32_MAX, 0, -2147483508, 10},
         1},
    };
    for (const ClipCase& c : cases) {
        // Clipping rewrites its arguments in place, so each case works on a copy.
        int32_t v[6];
        std::copy(c.in, c.in + 6, v);
        EXPECT_EQ(ClipBlitRect(v[0], v[1], v[2], v[3], v[4], v[5], 100, 100, 640, 480), c.result)
            << c.name;
        for (int i = 0; i < 6; ++i) EXPECT_EQ(v[i], c.out[i]) << c.name << " field " << i;
    }
    // Extremes that overflow 32-bit arithmetic give "nothing visible", never undefined sums.
    int32_t x1 = INT32_MIN + 100, y1 = 0, x2 = INT32_MAX - 1, y2 = 0, w = INT32_MAX, h = 10;
    ClipBlitRect(x1, y1, x2, y2, w, h, 100, 100, INT32_MAX, 480);
    EXPECT_LE(w, 0);
}

TEST(IntTextTest, PlainAndPadded) {
    EXPECT_EQ(IntToText(0), "0");
    EXPECT_EQ(IntToText(-15), "-15");
    EXPECT_EQ(IntToText(2147483647), "2147483647");
    EXPECT_EQ(IntToText(INT32_MIN), "-2147483648");
    EXPECT_EQ(IntToPaddedText(7, 3), "007");
    EXPECT_EQ(IntToPaddedText(-7, 3), "-007");
    // The width counts digits without the sign, and surplus leading digits are cut.
    EXPECT_EQ(IntToPaddedText(1234, 3), "234");
    EXPECT_EQ(IntToPaddedText(0, 1), "0");
    EXPECT_EQ(IntToPaddedText(INT32_MIN, 12), "-002147483648");
    EXPECT_EQ(IntToPaddedText(5, 0), "");
}

TEST(LoadResStringTest, OneSharedBuffer) {
    const char* first = LoadResString(1);
    EXPECT_EQ(platform::Cp932ToUtf8(first), "Direct3D8インターフェースの取得に失敗しました");
    const char* second = LoadResString(9);
    // The second call overwrites the text behind the first pointer, so a caller that needs both
    // must copy the first.
    EXPECT_EQ(first, second);
    EXPECT_EQ(platform::Cp932ToUtf8(first), "DirectInput8オブジェクトの生成に失敗しました。");
    EXPECT_STREQ(LoadResString(77), "");
}

}  // namespace
