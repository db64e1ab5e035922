#include "render2d/text_drawing.h"

#include <gtest/gtest.h>

#include <set>

#include "render2d/fixed_glyph_source.h"
#include "render2d/text_test_support.h"

namespace {

// Text at (10, 5) in a 200 × 120 surface; fixed glyphs ink rows 2 to size − 3 of their line.
class TextDrawing : public ::testing::Test {
  protected:
    void Lines(std::string_view text, int width = 200, int height = 100, int size = 24) {
        DrawTextLines(surface_, 10, 5, text, width, height, 255, 128, 0, size, kGothicFace, 0, 0,
                      0);
    }
    void Wrapped(std::string_view text, int width, int height = 100, int size = 24) {
        DrawTextWrapped(surface_, 10, 5, text, width, height, 255, 128, 0, size, kGothicFace, 0, 0,
                        0);
    }
    // The top ink row of line n at size 24.
    static int LineRow(int n) { return 5 + 24 * n + 2; }

    FixedGlyphSource source_;
    MemoryTextSurface surface_{200, 120};
};

using Runs = std::vector<std::pair<int, int>>;

TEST_F(TextDrawing, SpacesAdvanceWithoutDrawing) {
    Lines("A B");  // A at pen 0, space 12, B at its cell increment 12 + 12
    EXPECT_EQ(InkRuns(surface_, LineRow(0)), (Runs{{11, 20}, {35, 44}}));
    EXPECT_EQ(source_.codes, (std::vector<UINT>{'A', 'B'}));
}

TEST_F(TextDrawing, FullWidthSpaceAdvancesByTheSize) {
    Lines(Sjis("あ　あ"));
    EXPECT_EQ(InkRuns(surface_, LineRow(0)), (Runs{{11, 32}, {59, 80}}));
    EXPECT_EQ(source_.codes.size(), 2u);
}

TEST_F(TextDrawing, LeadingLineFeedLeavesTheFirstLineEmpty) {
    Lines("\nA");
    EXPECT_FALSE(RowHasInk(surface_, LineRow(0)));
    EXPECT_EQ(InkRuns(surface_, LineRow(1)), (Runs{{11, 20}}));
}

TEST_F(TextDrawing, LinesRunPastTheWidthWithoutWrapping) {
    Lines("AAAAAAAAAA", 50);
    EXPECT_EQ(InkRuns(surface_, LineRow(0)).size(), 10u);
    EXPECT_FALSE(RowHasInk(surface_, LineRow(1)));
}

TEST_F(TextDrawing, WrapsOnceThePenLeavesNoRoomForAFullWidthCharacter) {
    // Width 100, size 24: after seven half-width glyphs the pen is at 84 > 76.
    Wrapped("AAAAAAAB", 100);
    EXPECT_EQ(InkRuns(surface_, LineRow(0)).size(), 7u);
    EXPECT_EQ(InkRuns(surface_, LineRow(1)), (Runs{{11, 20}}));
}

TEST_F(TextDrawing, StopsBelowTheHeightButDrawsTheLineAtIt) {
    Lines("A\nA\nA\nA", 200, 48);
    EXPECT_TRUE(RowHasInk(surface_, LineRow(0)));
    EXPECT_TRUE(RowHasInk(surface_, LineRow(1)));
    EXPECT_TRUE(RowHasInk(surface_, LineRow(2)));  // pen y 48 equals the height
    EXPECT_FALSE(RowHasInk(surface_, LineRow(3)));
    EXPECT_EQ(source_.codes.size(), 3u);
}

TEST_F(TextDrawing, InkCarriesOnlyTableLevelsInTheColourInsideTheText) {
    Lines(Sjis("漢字とかなAbc\n二行目"));
    std::set<int> allowed{255};
    for (int level = 0; level < 64; ++level) allowed.insert(4 * level);
    std::set<int> seen;
    for (int y = 0; y < surface_.Height(); ++y) {
        for (int x = 0; x < surface_.Width(); ++x) {
            const std::uint32_t p = surface_.Pixel(x, y);
            seen.insert(p >> 24);
            if (p >> 24) {
                EXPECT_EQ(p & 0xFFFFFF, 0xFF8000u);
            }
        }
    }
    EXPECT_EQ(seen, allowed);  // every level of the table, and no other
    const InkBounds ink = FindInk(surface_);
    EXPECT_EQ(ink.x0, 11);
    EXPECT_EQ(ink.y0, LineRow(0));
    EXPECT_LE(ink.x1, 10 + 5 * 24 + 3 * 12);
    EXPECT_LE(ink.y1, 5 + 48);
}

TEST_F(TextDrawing, GlyphPixelsClipToTheSurface) {
    DrawTextLines(surface_, 190, 110, "AAAA", 100, 100, 255, 255, 255, 24, kGothicFace, 0, 0, 0);
    DrawTextLines(surface_, -1000000, -5, "AAAA", 100, 100, 255, 255, 255, 24, nullptr, 0, 0, 0);
    DrawTextLines(surface_, 0x7FFFFFF0, 0x7FFFFFF0, "AAAA", 100, 100, 255, 255, 255, 24,
                  kGothicFace, 0, 0, 0);
    const InkBounds ink = FindInk(surface_);
    EXPECT_EQ(ink.x0, 191);
    EXPECT_EQ(ink.y0, 112);
    EXPECT_EQ(ink.x1, 199);
    EXPECT_EQ(ink.y1, 119);
}

TEST_F(TextDrawing, GlyphsPastTheRightEdgeAreNotFetched) {
    // A script's long line, or a huge size, must not cost a glyph for every character that
    // lands beyond the surface: only those that can still reach it are fetched.
    Lines(std::string(5000, 'A') + "\nB");
    EXPECT_LE(source_.codes.size(), 25u);
    EXPECT_EQ(source_.codes.back(), static_cast<UINT>('B'));
    EXPECT_EQ(InkRuns(surface_, LineRow(0)).back(), (std::pair<int, int>{191, 199}));
    EXPECT_EQ(InkRuns(surface_, LineRow(1)), (Runs{{11, 20}}));
}

TEST_F(TextDrawing, SizeZeroOrLessDrawsNothing) {
    Lines("AAAA", 200, 100, 0);
    Lines("AAAA", 200, 100, -24);
    EXPECT_LT(FindInk(surface_).x1, 0);
    EXPECT_TRUE(source_.faces.empty());
}

TEST_F(TextDrawing, LoneLeadByteAtTheEndIsOneCharacter) {
    Lines(std::string("A\x82"));
    Lines(std::string_view("\x82\0B", 3));  // the terminating zero is no trail byte
    EXPECT_EQ(source_.codes, (std::vector<UINT>{'A', 0x82, 0x82}));
}

TEST_F(TextDrawing, FailingAndBlankGlyphsDrawNothingAndAdvance) {
    Lines("ZEA");  // blank 12, failing 12, then A at pen 24
    EXPECT_EQ(InkRuns(surface_, LineRow(0)), (Runs{{35, 44}}));
    Lines("H", 200, 100);  // a black box larger than its bitmap
    EXPECT_EQ(InkRuns(surface_, LineRow(0)), (Runs{{35, 44}}));
}

TEST_F(TextDrawing, EveryCallOpensAndClosesItsFont) {
    Lines("A");
    Wrapped("A", 100);
    EXPECT_EQ(source_.faces.size(), 2u);
    EXPECT_EQ(source_.closed, 2);
}

}  // namespace
