// Text drawn with the real fonts: advances, both faces, and a screenshot to look at.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/glyph_cache.h"
#include "platform/png_writer.h"
#include "render2d/glyph_rasterizer.h"
#include "render2d/text_canvas.h"
#include "render2d/text_drawing.h"
#include "render2d/text_test_support.h"

namespace {

// The inclusive x of the last inked column, or -1 when nothing was inked.
int RightmostInk(std::string_view text, int size, const char* face) {
    MemoryTextSurface surface(400, 100);
    DrawTextLines(surface, 0, 0, text, 400, 100, 255, 255, 255, size, face, 0, 0, 0);
    return FindInk(surface).x1;
}

TEST(TextWithFonts, FullWidthAdvancesByTheSizeAndHalfWidthByHalf) {
    for (const char* face : {kGothicFace, kMinchoFace}) {
        for (int size : {16, 24, 25, 32}) {
            // The same last character ends each string, so its own side bearings cancel out and
            // the shift of its right edge is exactly the advance of what precedes it. At size 25 a
            // half-width character advances 25 / 2 = 12, rounded down.
            const int alone = RightmostInk(Sjis("一"), size, face);
            ASSERT_GT(alone, 0);
            EXPECT_EQ(RightmostInk(Sjis("あ一"), size, face), alone + size) << size;
            EXPECT_EQ(RightmostInk(Sjis("漢字一"), size, face), alone + 2 * size) << size;
            EXPECT_EQ(RightmostInk(Sjis("A一"), size, face), alone + size / 2) << size;
            EXPECT_EQ(RightmostInk(Sjis("ｱ一"), size, face), alone + size / 2) << size;
        }
    }
}

// The rasteriser keeps mapped glyphs between drawings: whatever it kept, a text comes out the
// same after another font drew the same characters and after the GDI cache was emptied.
TEST(TextWithFonts, KeptGlyphsDrawTheSameAsFreshOnes) {
    const std::string text = Sjis("吾輩は猫である。ABC");
    auto draw = [&](int size, const char* face, int italic) {
        MemoryTextSurface surface(400, 60);
        DrawTextLines(surface, 0, 0, text, 400, 60, 255, 255, 255, size, face, italic, 0, 0);
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < 60; ++y) {
            for (int x = 0; x < 400; ++x) pixels.push_back(surface.Pixel(x, y));
        }
        return pixels;
    };
    // Starts from an empty cache, so that the first three drawings are made without glyphs kept
    // from an earlier test.
    platform::ClearGlyphCache();
    const auto fresh = draw(24, kGothicFace, 0);
    const auto freshItalic = draw(24, kGothicFace, 1);
    const auto freshOther = draw(20, kMinchoFace, 0);
    // The three drawings have to differ. If they were equal, the comparisons below could not show
    // a kept glyph being used for the wrong face, size or slant.
    EXPECT_NE(fresh, freshItalic);
    EXPECT_NE(fresh, freshOther);
    // Each repeat comes after two other fonts have drawn the same characters, so a glyph looked up
    // by its code alone would show here.
    EXPECT_EQ(draw(24, kGothicFace, 0), fresh);
    EXPECT_EQ(draw(24, kGothicFace, 1), freshItalic);
    EXPECT_EQ(draw(20, kMinchoFace, 0), freshOther);
    platform::ClearGlyphCache();
    EXPECT_EQ(draw(24, kGothicFace, 0), fresh);
}

TEST(TextWithFonts, GlyphsSitInsideTheirLine) {
    MemoryTextSurface surface(400, 100);
    DrawTextLines(surface, 0, 0, Sjis("漢字「かな」、。ぎゃ"), 400, 24, 255, 255, 255, 24,
                  kGothicFace, 0, 0, 0);
    const InkBounds ink = FindInk(surface);
    EXPECT_GE(ink.y0, 0);
    EXPECT_LE(ink.y1, 24);
    // The text is ten full-width characters at size 24, so its ink has to end within 240 pixels.
    EXPECT_LE(ink.x1, 10 * 24);
}

// Writes the surface's text as a PNG, composed over a dark background.
bool WriteScreenshot(const MemoryTextSurface& s, const std::string& path) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(s.Width()) * s.Height());
    // The same byte order as the pixel, lowest first, so that index c picks the matching channel
    // in both.
    const unsigned back[3] = {0x40, 0x28, 0x20};  // b, g, r
    for (int y = 0; y < s.Height(); ++y) {
        for (int x = 0; x < s.Width(); ++x) {
            const std::uint32_t p = s.Pixel(x, y);
            const unsigned a = p >> 24;
            std::uint32_t out = 0;
            for (int c = 0; c < 3; ++c) {
                const unsigned v = (p >> (8 * c)) & 0xFF;
                // Weights text and background by alpha, rounding down. A white channel at alpha
                // 128 over 0x40 gives (255 * 128 + 64 * 127) / 255 = 159; alpha 0 gives the
                // background and alpha 255 the text colour unchanged. The top byte of the result
                // stays 0.
                out |= ((v * a + back[c] * (255 - a)) / 255) << (8 * c);
            }
            pixels[static_cast<std::size_t>(y) * s.Width() + x] = out;
        }
    }
    std::string error;
    const bool ok =
        platform::WritePng(path, pixels.data(), s.Width(), s.Height(), s.Width() * 4, &error);
    EXPECT_TRUE(ok) << error;
    return ok;
}

// The assertions check only that each box received ink; how the faces look is left to whoever
// opens the PNG, which is written to the working directory.
TEST(TextWithFonts, ScreenshotOfBothFaces) {
    TextCanvas canvas;
    auto owned = std::make_unique<MemoryTextSurface>(640, 280);
    // Taken before the move, because the canvas owns the surface afterwards.
    MemoryTextSurface* surface = owned.get();
    canvas.SetSurface(std::move(owned));
    const std::string gothic = Sjis(
        "ゴシック：吾輩は猫である。名前はまだ無い。\n"
        "どこで生れたかとんと見当がつかぬ。ABC 123");
    const std::string mincho = Sjis(
        "明朝：吾輩は猫である。名前はまだ無い。\n"
        "「何でも薄暗いじめじめした所で」、ｱｲｳｴｵ");
    canvas.SetText(canvas.AddBox(8, 8, 624, 64, 28, kGothicFace), gothic.c_str(), 255, 255, 255, 0,
                   0, 0);
    canvas.SetText(canvas.AddBox(8, 84, 624, 64, 28, kMinchoFace), mincho.c_str(), 255, 230, 160, 0,
                   0, 0);
    canvas.SetText(canvas.AddBox(8, 164, 624, 100, 40, kGothicFace),
                   Sjis("斜体のテキスト Italic").c_str(), 160, 220, 255, 1, 0, 0);
    const InkBounds ink = FindInk(*surface);
    EXPECT_GE(ink.x0, 8);
    EXPECT_GE(ink.y0, 8);
    // One row from each box: they cover rows 8 to 71, 84 to 147 and 164 to 263. A face that drew
    // nothing would leave its row empty.
    EXPECT_TRUE(RowHasInk(*surface, 20));
    EXPECT_TRUE(RowHasInk(*surface, 100));
    EXPECT_TRUE(RowHasInk(*surface, 190));
    EXPECT_TRUE(WriteScreenshot(*surface, "text_faces.png"));
}

}  // namespace
