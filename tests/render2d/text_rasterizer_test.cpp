/*
 * Checks the step between a font's grey glyph bitmap and the alpha values that text drawing uses,
 * first the level table alone and then the rasteriser on top of it. A fixed glyph source stands in
 * for the real fonts, so sizes, origins and bytes are known numbers. A font has to be opened
 * before a glyph is asked for and closed afterwards; an open that fails needs no close.
 */
#include <gtest/gtest.h>

#include "render2d/fixed_glyph_source.h"
#include "render2d/glyph_rasterizer.h"
#include "render2d/grey_level_table.h"

namespace {

TEST(GreyLevelTable, MapsLevelsToAlpha) {
    const struct {
        int level;
        // Levels below 64 are multiplied by 4, so 40 gives 160 and 63 gives 252. Level 64 would
        // give 256, which does not fit a byte, so from there on the alpha is 255.
        int alpha;
    } cases[] = {{0, 0}, {1, 4}, {40, 160}, {63, 252}, {64, 255}, {65, 255}, {255, 255}};
    for (const auto& c : cases) {
        EXPECT_EQ(GreyLevelTable::Alpha(static_cast<std::uint8_t>(c.level)), c.alpha) << c.level;
        EXPECT_EQ(GreyLevelTable::Table()[c.level], c.alpha) << c.level;
    }
}

TEST(GlyphRasterizer, MapsTheBitmapAndPlacesItUnderTheAscent) {
    FixedGlyphSource source;
    GlyphRasterizer& rasterizer = TextGlyphRasterizer();
    ASSERT_TRUE(OpenTextFont(24, kGothicFace, 0, 0, 0));
    RasterGlyph g;
    rasterizer.GetGlyphUpright(0x82A0, &g);  // あ
    ASSERT_NE(g.bitmap, nullptr);
    EXPECT_EQ(g.width, 22);
    EXPECT_EQ(g.height, 20);
    // Rows are wider than the glyph: 22 pixels rounded up to a multiple of 4 makes 24.
    EXPECT_EQ(g.pitch, 24);
    EXPECT_EQ(g.origin_x, 1);
    EXPECT_EQ(g.top, 2);
    EXPECT_EQ(g.cell_inc_x, 24);
    // Byte i of a fixed glyph has level i + 1. At pitch 24, byte 39 is row 1, column 15, and its
    // level 40 maps to 40 * 4 = 160.
    EXPECT_EQ(g.bitmap[39], 160);  // level 40
    EXPECT_EQ(g.bitmap[63], 255);  // level 64

    rasterizer.GetGlyphUpright(FixedGlyphSource::kOverbright, &g);
    ASSERT_NE(g.bitmap, nullptr);
    EXPECT_EQ(g.bitmap[0], 255);
    CloseTextFont();
}

TEST(GlyphRasterizer, GlyphsWithoutABitmapDrawNothingButAdvance) {
    FixedGlyphSource source;
    ASSERT_TRUE(OpenTextFont(24, kGothicFace, 0, 0, 0));
    const struct {
        UINT code;
        bool fail_all;
        int advance;
    } cases[] = {
        {FixedGlyphSource::kBlank, false, 12},
        {FixedGlyphSource::kInconsistent, false, 12},
        {'A', true, 12},     // a failing query has no metrics: a half-width cell
        {0x82A0, true, 24},  // and a full-width one for a double-byte code
    };
    for (const auto& c : cases) {
        // Set after the font was opened, so it is the glyph query that fails and not the opening.
        source.fail_all = c.fail_all;
        RasterGlyph g;
        TextGlyphRasterizer().GetGlyphUpright(c.code, &g);
        EXPECT_EQ(g.bitmap, nullptr) << c.code;
        EXPECT_EQ(g.cell_inc_x, c.advance) << c.code;
    }
    CloseTextFont();
}

TEST(GlyphRasterizer, SizeZeroOrLessOpensNoFont) {
    FixedGlyphSource source;
    EXPECT_FALSE(OpenTextFont(0, kGothicFace, 0, 0, 0));
    EXPECT_FALSE(OpenTextFont(-24, kGothicFace, 0, 0, 0));
    EXPECT_TRUE(source.faces.empty());
}

TEST(GlyphRasterizer, NullFaceIsTheGothicFace) {
    FixedGlyphSource source;
    ASSERT_TRUE(OpenTextFont(24, nullptr, 0, 0, 0));
    CloseTextFont();
    ASSERT_TRUE(OpenTextFont(24, GetFontFace(2), 0, 0, 0));  // a FontStyle beyond the two faces
    CloseTextFont();
    // The source logs the face it was asked for, so both fallbacks have to arrive as the Gothic
    // name.
    EXPECT_EQ(source.faces, (std::vector<std::string>{kGothicFace, kGothicFace}));
}

}  // namespace
