// Cuts drawn as screen quads: text boxes of the canvases reach the screen texel for texel,
// centred on the drawing position; missing cuts draw nothing and a sheet without a sheet
// texture draws its cut untextured.
#include "graphics/texture_table.h"
#include "render2d/fixed_glyph_source.h"
#include "render2d/sprite_drawer.h"
#include "render_fixture.h"

namespace {

// A distinct opaque colour for every texel of the canvas.
std::uint32_t Texel(int x, int y) {
    return (static_cast<std::uint32_t>(y * 512 + x) * 0x2B3u) & 0xFFFFFF;
}

class CutQuadTest : public RenderTest {
  protected:
    void TearDown() override {
        queue_->ClearCanvas(0);
        RenderTest::TearDown();
    }
    void PaintCanvas(int canvas) {
        Texture* t = TextureTable::Get(queue_->SheetTexture(canvas));
        ASSERT_NE(t, nullptr);
        int pitch = 0;
        BYTE* bits = t->Lock(&pitch);
        ASSERT_NE(bits, nullptr);
        for (int y = 0; y < 512; ++y) {
            for (int x = 0; x < 512; ++x) {
                const std::uint32_t c = Texel(x, y);
                t->PutPixel(x, y, c >> 16, (c >> 8) & 255, c & 255, 255, bits, pitch);
            }
        }
        t->Unlock();
    }
};

TEST_F(CutQuadTest, TextBoxIsDrawnTexelForTexelCentredOnThePosition) {
    PaintCanvas(1);
    const int box = queue_->AddTextBox(1, 37, 300, 64, 33, 24, "face");
    SpriteDrawer::DrawCutQuad(200, 100, 1, box, 255, 0.5f);
    DrawFrame();
    // Origin (-32, -16): the box's texel (37, 300) lands on (168, 84).
    int wrong = 0;
    for (int y = 0; y < 33; ++y) {
        for (int x = 0; x < 64; ++x) {
            if (At(168 + x, 84 + y) != Texel(37 + x, 300 + y) && wrong++ < 5) {
                ADD_FAILURE() << x << "," << y << " " << std::hex << At(168 + x, 84 + y);
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(At(167, 84), 0u);
    EXPECT_EQ(At(232, 84), 0u);
    EXPECT_EQ(At(168, 117), 0u);
    EXPECT_EQ(At(168, 83), 0u);
}

TEST_F(CutQuadTest, TextSetThroughTheQueueShows) {
    FixedGlyphSource glyphs;
    queue_->ClearCanvas(0);
    const int box = queue_->AddTextBox(0, 0, 0, 64, 32, 24, "face");
    queue_->SetText(0, box, "AB", 255, 255, 255, 0, 0, 0);
    EXPECT_EQ(queue_->Canvas(0)->Box(box)->text, "AB");
    SpriteDrawer::DrawCutQuad(132, 116, 0, box, 255, 0.5f);
    DrawFrame();
    // Drawn from (100, 100); ink of A from (1, 2) of the box, of B from (13, 2).
    EXPECT_EQ(At(100, 100), 0u);
    EXPECT_GE(At(104, 107) & 0xFF, 0xF0u);
    EXPECT_GE(At(116, 107) & 0xFF, 0xF0u);
    EXPECT_EQ(At(111, 107), 0u);

    queue_->ClearText(0, box);
    EXPECT_EQ(queue_->Canvas(0)->Box(box)->text, "");
    SpriteDrawer::DrawCutQuad(132, 116, 0, box, 255, 0.5f);
    DrawFrame();
    EXPECT_EQ(At(104, 107), 0u);
}

TEST_F(CutQuadTest, TextColoursAreTakenAsTheirLowByte) {
    FixedGlyphSource glyphs;
    queue_->ClearCanvas(0);
    const int box = queue_->AddTextBox(0, 0, 0, 64, 32, 24, "face");
    queue_->SetText(0, box, "A", 0x1FF, -1, 0x134, 0, 0, 0);
    const TextBox* kept = queue_->Canvas(0)->Box(box);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->r, 0xFF);
    EXPECT_EQ(kept->g, 0xFF);
    EXPECT_EQ(kept->b, 0x34);
    queue_->SetText(0, box, "A", 256, 0x80, -256, 0, 0, 0);
    EXPECT_EQ(kept->r, 0);
    EXPECT_EQ(kept->g, 0x80);
    EXPECT_EQ(kept->b, 0);
}

TEST_F(CutQuadTest, MissingCutsDrawNothingAndSheetsWithoutTextureDrawWhite) {
    PaintCanvas(1);
    queue_->ClearCuts(1);
    SpriteDrawer::DrawCutQuad(100, 100, 1, 0, 255, 0.5f);   // no cut 0
    SpriteDrawer::DrawCutQuad(100, 100, 1, -1, 255, 0.5f);  // negative
    SpriteDrawer::DrawCutQuad(100, 100, 16, 0, 255, 0.5f);  // no such sheet
    DrawFrame();
    for (std::uint32_t p : frame_) ASSERT_EQ(render_test::Rgb(p), 0u);

    // Sheet 9 has a cut (of its picture) but no sheet texture.
    Put("p.bmp", render_test::Bmp24(32, 32, [](int, int) { return 0x102030u; }));
    ASSERT_EQ(queue_->LoadPicture(9, "p.bmp"), 1);
    ASSERT_EQ(queue_->SetCut(9, 0, 0, 0, 10, 10, 0, 0), 1);
    SpriteDrawer::DrawCutQuad(50, 60, 9, 0, 255, 0.5f);
    DrawFrame();
    EXPECT_EQ(At(50, 60), 0xFFFFFFu);
    EXPECT_EQ(At(59, 69), 0xFFFFFFu);
    EXPECT_EQ(At(60, 60), 0u);
    queue_->ClearCuts(9);
}

TEST_F(RenderTest, PictureColoursAreTakenAsTheirLowByte) {
    Put("p.bmp", render_test::Bmp24(16, 16, [](int, int) { return 0x406080u; }));
    ASSERT_EQ(queue_->LoadPicture(4, "p.bmp"), 1);
    std::int32_t index = -1;
    PictureCommand* p = queue_->AllocPicture(&index);
    ASSERT_NE(p, nullptr);
    p->SetBlendMode(1);
    p->SetPicture(4);
    p->SetColor(0x100, 0x1FF, -1, 0x3FF);  // red 0, green and blue 255, opaque
    p->SetRects(0, 0, 16, 16, 10, 10, 16, 16, 0.5f, 640, 480);
    queue_->QueuePicture(0, index, 0.5f);
    DrawFrame();
    EXPECT_EQ(At(10, 10), 0x006080u);
    EXPECT_EQ(At(25, 25), 0x006080u);
}

TEST_F(RenderTest, PicturesClipToScreenAndImageAndAreNeverScaled) {
    Put("p.bmp", render_test::Bmp24(64, 64, [](int x, int y) { return 0x010000u * y + x + 1; }));
    ASSERT_EQ(queue_->LoadPicture(4, "p.bmp"), 1);
    ASSERT_EQ(queue_->SetCut(4, 0, 0, 0, 64, 64, 0, 0), 1);
    SpriteDrawer::DrawCut(-20, 10, 4, 0, 255, 0.5f);   // source from x = 20 at screen x 0
    SpriteDrawer::DrawCut(-70, 100, 4, 0, 255, 0.5f);  // wholly off the screen
    std::int32_t index = -1;
    PictureCommand* p = queue_->AllocPicture(&index);
    ASSERT_NE(p, nullptr);
    p->SetBlendMode(1);
    p->SetPicture(4);
    p->SetColor(255, 255, 255, 255);
    // Destination 200 x 200 for a 16 x 8 source: drawn 16 x 8.
    p->SetRects(8, 8, 16, 8, 300, 300, 200, 200, 0.5f, 640, 480);
    queue_->QueuePicture(0, index, 0.5f);
    // A source running past the image is cut at the image's edge.
    SpriteDrawer::DrawCut(500, 300, 4, 0, 255, 0.5f);
    queue_->SetCut(4, 1, 60, 60, 30, 30, 0, 0);
    SpriteDrawer::DrawCut(400, 400, 4, 1, 255, 0.5f);
    // The visible parts of source and destination do not overlap: nothing.
    SpriteDrawer::DrawCut(-10, 200, 4, 1, 255, 0.5f);
    DrawFrame();
    EXPECT_EQ(At(0, 10), 0x000000u + 21);
    EXPECT_EQ(At(43, 73), 0x3F0000u + 64);
    EXPECT_EQ(At(44, 10), 0u);
    for (int x = 0; x < 640; ++x) EXPECT_EQ(At(x, 130), 0u);
    for (int x = 0; x < 64; ++x) EXPECT_EQ(At(x, 200), 0u);
    EXPECT_EQ(At(300, 300), 0x080000u + 9);
    EXPECT_EQ(At(315, 307), 0x0F0000u + 24);
    EXPECT_EQ(At(316, 300), 0u);
    EXPECT_EQ(At(300, 308), 0u);
    EXPECT_EQ(At(403, 403), 0x3F0000u + 64);
    EXPECT_EQ(At(404, 400), 0u);
    EXPECT_EQ(At(400, 404), 0u);
}

}  // namespace
