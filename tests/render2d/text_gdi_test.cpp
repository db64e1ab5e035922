// Text drawn with the real fonts: advances, both faces, and a screenshot to look at.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <string>

#include "render2d/glyph_rasterizer.h"
#include "render2d/text_canvas.h"
#include "render2d/text_drawing.h"
#include "render2d/text_test_support.h"

namespace {

int RightmostInk(std::string_view text, int size, const char* face) {
    MemoryTextSurface surface(400, 100);
    DrawTextLines(surface, 0, 0, text, 400, 100, 255, 255, 255, size, face, 0, 0, 0);
    return FindInk(surface).x1;
}

TEST(TextWithFonts, FullWidthAdvancesByTheSizeAndHalfWidthByHalf) {
    for (const char* face : {kGothicFace, kMinchoFace}) {
        for (int size : {16, 24, 25, 32}) {
            const int alone = RightmostInk(Sjis("一"), size, face);
            ASSERT_GT(alone, 0);
            EXPECT_EQ(RightmostInk(Sjis("あ一"), size, face), alone + size) << size;
            EXPECT_EQ(RightmostInk(Sjis("漢字一"), size, face), alone + 2 * size) << size;
            EXPECT_EQ(RightmostInk(Sjis("A一"), size, face), alone + size / 2) << size;
            EXPECT_EQ(RightmostInk(Sjis("ｱ一"), size, face), alone + size / 2) << size;
        }
    }
}

TEST(TextWithFonts, GlyphsSitInsideTheirLine) {
    MemoryTextSurface surface(400, 100);
    DrawTextLines(surface, 0, 0, Sjis("漢字「かな」、。ぎゃ"), 400, 24, 255, 255, 255, 24,
                  kGothicFace, 0, 0, 0);
    const InkBounds ink = FindInk(surface);
    EXPECT_GE(ink.y0, 0);
    EXPECT_LE(ink.y1, 24);
    EXPECT_LE(ink.x1, 10 * 24);
}

// Writes an RGB PNG of the surface's text, white over a dark background.
bool WritePng(const MemoryTextSurface& s, const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    if (info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, s.Width(), s.Height(), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<png_byte> row(static_cast<std::size_t>(s.Width()) * 3);
        for (int y = 0; y < s.Height(); ++y) {
            for (int x = 0; x < s.Width(); ++x) {
                const std::uint32_t p = s.Pixel(x, y);
                const unsigned a = p >> 24;
                const unsigned rgb[3] = {(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF};
                const unsigned back[3] = {0x20, 0x28, 0x40};
                for (int c = 0; c < 3; ++c)
                    row[x * 3 + c] =
                        static_cast<png_byte>((rgb[c] * a + back[c] * (255 - a)) / 255);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return ok;
}

TEST(TextWithFonts, ScreenshotOfBothFaces) {
    TextCanvas canvas;
    auto owned = std::make_unique<MemoryTextSurface>(640, 280);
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
    EXPECT_TRUE(RowHasInk(*surface, 20));
    EXPECT_TRUE(RowHasInk(*surface, 100));
    EXPECT_TRUE(RowHasInk(*surface, 190));
    EXPECT_TRUE(WritePng(*surface, "text_faces.png"));
}

}  // namespace
