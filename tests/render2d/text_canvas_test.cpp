/*
 * Checks how a text canvas clips its boxes, numbers them, and clears and draws text in them. The
 * fixture's canvas draws into a 512 x 512 memory surface, so the tests can read pixels back
 * directly, while the glyph source logs the face of each font opened. A typical test fills the
 * surface with a known value, adds a box, sets its text and then looks at ink or at untouched
 * bytes. Several tests empty the face log just before Redraw, so that what it holds afterwards
 * comes from the redraw alone.
 */
#include "render2d/text_canvas.h"

#include <gtest/gtest.h>

#include <climits>

#include "render2d/fixed_glyph_source.h"
#include "render2d/text_test_support.h"

namespace {

// The canvas owns the surface. surface_ is a plain pointer kept for reading pixels, and it is
// valid only as long as the canvas keeps that surface.
class TextCanvasTest : public ::testing::Test {
  protected:
    TextCanvasTest() {
        auto owned = std::make_unique<MemoryTextSurface>(512, 512);
        surface_ = owned.get();
        canvas_.SetSurface(std::move(owned));
    }

    FixedGlyphSource source_;
    TextCanvas canvas_;
    MemoryTextSurface* surface_;
};

TEST_F(TextCanvasTest, BoxesAreClippedOnEveryEdge) {
    // The first four numbers are the box asked for, the last four the box kept. Clipping moves
    // edges and does not shift the box: x -10 with width 50 ends at 40, so 0 and width 40 remain.
    // A box wholly outside stays in the list with a zero size. The INT_MAX and INT_MIN rows have
    // edges whose sum or difference can leave the int range, as in INT_MAX - 5 + 100, so the
    // clipping must not wrap.
    const struct {
        int x, y, w, h;
        int cx, cy, cw, ch;
    } cases[] = {
        {10, 20, 100, 50, 10, 20, 100, 50},
        {-10, 0, 50, 20, 0, 0, 40, 20},
        {500, 10, 50, 20, 500, 10, 12, 20},
        {-10, -10, 600, 600, 0, 0, 512, 512},  // left clip, then the right edge too
        {0, 500, 20, 50, 0, 500, 20, 12},
        {-100, 0, 50, 20, 0, 0, 0, 20},
        {600, 0, 50, 20, 512, 0, 0, 20},
        {10, 10, -5, 10, 10, 10, 0, 10},
        {INT_MAX - 5, 0, 100, 10, 512, 0, 0, 10},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const int index = canvas_.AddBox(c.x, c.y, c.w, c.h, 24, kGothicFace);
        const TextBox* box = canvas_.Box(index);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->x, c.cx) << c.x << "," << c.y << " " << c.w << "x" << c.h;
        EXPECT_EQ(box->y, c.cy) << c.x << "," << c.y << " " << c.w << "x" << c.h;
        EXPECT_EQ(box->w, c.cw) << c.x << "," << c.y << " " << c.w << "x" << c.h;
        EXPECT_EQ(box->h, c.ch) << c.x << "," << c.y << " " << c.w << "x" << c.h;
    }
    EXPECT_EQ(canvas_.BoxCount(), static_cast<int>(std::size(cases)));
}

// One box lies wholly to the left, the other beyond the lower right corner, so both are clipped to
// nothing. Neither SetText nor Redraw may then clear or ink a single byte.
TEST_F(TextCanvasTest, EmptyBoxWritesNothing) {
    surface_->FillRect(0, 0, 512, 512, 1, 2, 3, 4);
    const std::vector<std::uint8_t> before = surface_->Bytes();
    for (int index : {canvas_.AddBox(-100, 0, 50, 40, 24, kGothicFace),
                      canvas_.AddBox(600, 600, 50, 40, 24, kGothicFace)}) {
        canvas_.SetText(index, "AAAA", 255, 255, 255, 0, 0, 0);
    }
    canvas_.Redraw();
    EXPECT_EQ(surface_->Bytes(), before);
}

TEST_F(TextCanvasTest, SetTextClearsTheBoxAndDrawsInsideIt) {
    surface_->FillRect(0, 0, 512, 512, 9, 9, 9, 9);
    const int box = canvas_.AddBox(100, 200, 150, 60, 24, kGothicFace);
    canvas_.SetText(box, Sjis("テキスト\nAB").c_str(), 0, 255, 0, 1, 0, 1);
    for (int y = 0; y < 512; ++y) {
        for (int x = 0; x < 512; ++x) {
            const bool inside = x >= 100 && x < 250 && y >= 200 && y < 260;
            const std::uint32_t p = surface_->Pixel(x, y);
            if (!inside) {
                ASSERT_EQ(p, 0x09090909u) << x << "," << y;
            } else if (p >> 24) {
                ASSERT_EQ(p & 0xFFFFFF, 0x00FF00u) << x << "," << y;
            }
        }
    }
    // Fixed glyphs start their ink 2 rows below the line top: row 202 for the first line at y 200,
    // and row 226 for the second, 24 lower. Each glyph makes one run, so four characters and then
    // two.
    EXPECT_EQ(InkRuns(*surface_, 202, 100, 250).size(), 4u);
    EXPECT_EQ(InkRuns(*surface_, 226, 100, 250).size(), 2u);
    const TextBox* b = canvas_.Box(box);
    EXPECT_EQ(b->text, Sjis("テキスト\nAB"));
    EXPECT_EQ(b->g, 255);
    EXPECT_EQ(b->italic, 1);
    EXPECT_EQ(b->strikeout, 1);
}

TEST_F(TextCanvasTest, BoxOnTheCanvasEdgeFillsOnlyItsClippedPart) {
    surface_->FillRect(0, 0, 512, 512, 9, 9, 9, 9);
    // Clipped to 12 x 12, from 500 to 511 both ways. Empty text still clears the box, which is why
    // its two corners turn 0 while pixel 499 on either axis keeps the fill.
    const int box = canvas_.AddBox(500, 500, 50, 50, 24, kGothicFace);
    canvas_.SetText(box, "", 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(surface_->Pixel(499, 505), 0x09090909u);
    EXPECT_EQ(surface_->Pixel(505, 499), 0x09090909u);
    EXPECT_EQ(surface_->Pixel(500, 500), 0u);
    EXPECT_EQ(surface_->Pixel(511, 511), 0u);
}

TEST_F(TextCanvasTest, UnknownBoxesAreIgnored) {
    surface_->FillRect(0, 0, 512, 512, 9, 9, 9, 9);
    const std::vector<std::uint8_t> before = surface_->Bytes();
    // No box exists yet, so index 0 is unknown. After one AddBox, 1 is the first index past the
    // end.
    canvas_.SetText(0, "A", 255, 255, 255, 0, 0, 0);
    canvas_.AddBox(0, 0, 10, 10, 24, kGothicFace);
    canvas_.SetText(1, "A", 255, 255, 255, 0, 0, 0);
    canvas_.SetText(-1, "A", 255, 255, 255, 0, 0, 0);
    EXPECT_EQ(surface_->Bytes(), before);
}

TEST_F(TextCanvasTest, ClearedTextKeepsColourAndFlagsAndRedrawSkipsIt) {
    const int box = canvas_.AddBox(0, 0, 200, 50, 24, kGothicFace);
    canvas_.SetText(box, "AB", 200, 100, 50, 1, 1, 0);
    // The colour and flags passed with a null text are not taken over; the checks below find those
    // of the call before.
    canvas_.SetText(box, nullptr, 255, 255, 255, 0, 0, 0);  // clearing a text box
    const TextBox* b = canvas_.Box(box);
    EXPECT_TRUE(b->text.empty());
    EXPECT_EQ(b->r, 200);
    EXPECT_EQ(b->italic, 1);
    EXPECT_EQ(b->underline, 1);
    EXPECT_LT(FindInk(*surface_).x1, 0);
    source_.faces.clear();
    canvas_.Redraw();
    EXPECT_LT(FindInk(*surface_).x1, 0);
    EXPECT_TRUE(source_.faces.empty());
}

TEST_F(TextCanvasTest, ClearNumbersNewBoxesFromZeroAndKeepsPixels) {
    canvas_.AddBox(0, 0, 100, 30, 24, kGothicFace);
    canvas_.SetText(canvas_.AddBox(0, 40, 100, 30, 24, kGothicFace), "A", 255, 255, 255, 0, 0, 0);
    canvas_.Clear();
    EXPECT_EQ(canvas_.BoxCount(), 0);
    // Clear forgets the boxes but leaves the surface alone: the A in the box at y 40 still has its
    // ink at row 42.
    EXPECT_TRUE(RowHasInk(*surface_, 42));
    EXPECT_EQ(canvas_.AddBox(0, 0, 10, 10, 24, kGothicFace), 0);
}

TEST_F(TextCanvasTest, RedrawAfterAFontChangeWrapsAtTheBoxWidth) {
    const int message = canvas_.AddBox(10, 10, 100, 100, 24, kGothicFace);
    const int name = canvas_.AddBox(10, 200, 100, 30, 24, kGothicFace);
    canvas_.SetText(message, "AAAAAAAAAAAA", 255, 255, 255, 0, 0, 0);  // 144 pixels wide
    canvas_.SetText(name, "AB", 255, 255, 255, 0, 0, 0);
    EXPECT_GT(FindInk(*surface_).x1, 110);  // set text breaks at line feeds only

    source_.faces.clear();
    canvas_.SetFont(kMinchoFace);
    canvas_.Redraw();
    EXPECT_EQ(source_.faces, (std::vector<std::string>{kMinchoFace, kMinchoFace}));
    // Inside the box the text now wraps; what the line-feed drawing left past the box's
    // right edge stays, as the redraw clears only the boxes.
    EXPECT_EQ(InkRuns(*surface_, 12, 10, 110).size(), 7u);
    EXPECT_EQ(InkRuns(*surface_, 36, 10, 110).size(), 5u);
    EXPECT_EQ(InkRuns(*surface_, 202, 10, 110).size(), 2u);
    EXPECT_EQ(canvas_.Box(message)->face, kMinchoFace);
}

// Without a surface the box is clipped to width 0, and neither SetText nor Redraw gets as far as
// opening a font. Release empties the box list too.
TEST(TextCanvas, WithoutASurfaceEveryBoxIsEmpty) {
    FixedGlyphSource source;
    TextCanvas canvas;
    const int box = canvas.AddBox(0, 0, 100, 30, 24, kGothicFace);
    EXPECT_EQ(canvas.Box(box)->w, 0);
    canvas.SetText(box, "A", 255, 255, 255, 0, 0, 0);
    canvas.Redraw();
    EXPECT_TRUE(source.faces.empty());
    canvas.Release();
    EXPECT_EQ(canvas.BoxCount(), 0);
    EXPECT_EQ(canvas.Surface(), nullptr);
}

}  // namespace
