// Text canvases drawing into device textures, and the box reaching the screen as a quad.
#include <gtest/gtest.h>

#include "graphics/graphics_fixture.h"
#include "graphics/texture_table.h"
#include "render2d/fixed_glyph_source.h"
#include "render2d/text_canvas.h"
#include "render2d/text_drawing.h"
#include "render2d/text_test_support.h"

namespace {

class TextTextureTest : public GraphicsTest {
  protected:
    static std::uint32_t Texel32(int handle, int x, int y) {
        Texture* t = TextureTable::Get(handle);
        int pitch = 0;
        BYTE* bits = t->Lock(&pitch);
        std::uint32_t v = 0;
        if (bits) std::memcpy(&v, bits + y * pitch + x * 4, 4);
        t->Unlock();
        return v;
    }
    FixedGlyphSource source_;
};

TEST_F(TextTextureTest, CanvasWritesGreyLevelsAsAlphaIntoItsTexture) {
    const int handle = TextureTable::Create(2, 512, 512, 0, D3DPOOL_MANAGED);
    ASSERT_GE(handle, 0);
    TextureTable::FillRect(handle, 0, 0, 512, 512, 9, 9, 9, 9);
    TextCanvas canvas;
    canvas.SetTexture(handle);
    EXPECT_EQ(canvas.TextureHandle(), handle);
    const int box = canvas.AddBox(500, 10, 100, 40, 24, kGothicFace);  // clipped to 12 wide
    EXPECT_EQ(canvas.Box(box)->w, 12);
    canvas.SetText(box, "A", 0x10, 0x20, 0x30, 0, 0, 0);
    // The fixed A glyph: black box from (501, 12), levels 1, 2, ... along its first row.
    EXPECT_EQ(Texel32(handle, 501, 12), 0x04102030u);
    EXPECT_EQ(Texel32(handle, 502, 12), 0x08102030u);
    EXPECT_EQ(Texel32(handle, 500, 10), 0u);           // cleared by the box
    EXPECT_EQ(Texel32(handle, 499, 10), 0x09090909u);  // left of the box: untouched
    EXPECT_EQ(Texel32(handle, 500, 50), 0x09090909u);  // below it: untouched
    canvas.Release();
    EXPECT_EQ(canvas.TextureHandle(), -1);
    EXPECT_EQ(TextureTable::Delete(handle), 1);
}

TEST_F(TextTextureTest, GlyphRowsMatchTheTexturesOwnPixelWritesInEveryFormat) {
    // Text near the right and bottom edges of a 100 x 60 texture, so that rows clip too.
    const std::string text = "AB\nCA\x82\xA0";
    MemoryTextSurface ink(100, 60);
    DrawTextLines(ink, 80, 20, text, 100, 100, 0xC8, 0x64, 0x32, 24, kGothicFace, 0, 0, 0);
    int formats = 0;
    for (int type = 0; type < 6; ++type) {
        const int canvas_texture = TextureTable::Create(type, 100, 60, 0, D3DPOOL_MANAGED);
        const int expected = TextureTable::Create(type, 100, 60, 0, D3DPOOL_MANAGED);
        if (canvas_texture < 0 || expected < 0) continue;  // a format the device refuses
        ++formats;
        TextureTable::FillRect(canvas_texture, 0, 0, 100, 60, 0, 0, 0, 0);
        TextCanvas canvas;
        canvas.SetTexture(canvas_texture);
        canvas.SetText(canvas.AddBox(80, 20, 100, 60, 24, kGothicFace), text.c_str(), 0xC8, 0x64,
                       0x32, 0, 0, 0);
        Texture* want = TextureTable::Get(expected);
        want->FillRect(0, 0, 100, 60, 0, 0, 0, 0);
        int pitch = 0;
        BYTE* bits = want->Lock(&pitch);
        ASSERT_NE(bits, nullptr);
        for (int y = 0; y < 60; ++y) {
            for (int x = 0; x < 100; ++x) {
                const int a = Alpha(ink, x, y);
                if (a) want->PutPixel(x, y, 0xC8, 0x64, 0x32, a, bits, pitch);
            }
        }
        const std::vector<BYTE> want_bytes(bits, bits + 60 * pitch);
        want->Unlock();
        Texture* got = TextureTable::Get(canvas_texture);
        int got_pitch = 0;
        BYTE* got_bits = got->Lock(&got_pitch);
        ASSERT_NE(got_bits, nullptr);
        ASSERT_EQ(got_pitch, pitch);
        const std::vector<BYTE> got_bytes(got_bits, got_bits + 60 * got_pitch);
        got->Unlock();
        EXPECT_EQ(got_bytes, want_bytes) << "type " << type;
        canvas.Release();
        TextureTable::Delete(canvas_texture);
        TextureTable::Delete(expected);
    }
    EXPECT_GE(formats, 5);
}

TEST_F(TextTextureTest, AMissingTextureDrawsNothing) {
    TextCanvas canvas;
    canvas.SetTexture(-1);
    const int box = canvas.AddBox(0, 0, 100, 40, 24, kGothicFace);
    EXPECT_EQ(canvas.Box(box)->w, 0);
    canvas.SetText(box, "A", 255, 255, 255, 0, 0, 0);
    EXPECT_TRUE(source_.faces.empty());
}

TEST_F(TextTextureTest, TheBoxReachesTheScreenAsATexturedQuad) {
    const int handle = TextureTable::Create(2, 512, 512, 0, D3DPOOL_MANAGED);
    ASSERT_GE(handle, 0);
    TextureTable::FillRect(handle, 0, 0, 512, 512, 0, 0, 0, 0);
    TextCanvas canvas;
    canvas.SetTexture(handle);
    canvas.SetText(canvas.AddBox(0, 0, 64, 32, 24, kGothicFace), "AB", 255, 255, 255, 0, 0, 0);
    ASSERT_GE(Graphics::BeginFrame(0, 0, 0), 0);
    TextureTable::SetToStage(handle, 0);
    DrawPicture(100, 100, 64, 32, 512, 512, 0xFFFFFFFF);
    Graphics::EndFrame();
    ASSERT_EQ(frames_, 1);
    // Ink of A from (1, 2) of the box, of B from (13, 2). Byte 63 of a fixed glyph (row 5,
    // column 3 at pitch 12) is level 64: alpha 255, drawn fully white.
    EXPECT_EQ(At(100, 100) & 0xFFFFFF, 0u);
    EXPECT_GE(At(104, 107) & 0xFF, 0xF0u);
    EXPECT_GE(At(116, 107) & 0xFF, 0xF0u);
    EXPECT_EQ(At(111, 107) & 0xFFFFFF, 0u);  // between the two glyph boxes
    EXPECT_EQ(TextureTable::Delete(handle), 1);
}

}  // namespace
