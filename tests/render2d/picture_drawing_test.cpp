// Pictures on screen through the queue: full-screen copies in one texture and in tiles, clipping,
// the missing-cut fallback, draw order among equal keys and the per-frame picture pool.
#include "graphics/texture_table.h"
#include "render2d/sprite_drawer.h"
#include "render_fixture.h"

namespace {

using render_test::Bmp24;

// A distinct colour for every pixel of a 640 x 480 picture.
std::uint32_t Distinct(int x, int y) {
    // x stays below 1024, so y << 10 and x never overlap and each pixel gets its own number below
    // 2^24. Multiplying by an odd factor and keeping 24 bits maps different numbers to different
    // colours, so a shifted or swapped tile shows up as wrong pixels. Pixel 1,0 gives 0x0001F3 and
    // pixel 0,1 gives 0x07CC00.
    return static_cast<std::uint32_t>((y << 10) | x) * 0x1F3u & 0xFFFFFF;
}

class FullScreenPicture : public RenderTest, public ::testing::WithParamInterface<DWORD> {
  protected:
    DWORD MaxTextureSize() override { return GetParam(); }
};

// Draws one picture at full size and compares every screen pixel, so a seam, a gap or a filtered
// edge between tiles fails the test for that tile size.
TEST_P(FullScreenPicture, IsCopiedBitExactWithoutSeams) {
    Put("bg.bmp", Bmp24(640, 480, Distinct));
    ASSERT_EQ(queue_->LoadPicture(6, "bg.bmp"), 1);
    const TiledPicture* picture = queue_->GetPicture(6);
    const int tile = static_cast<int>(GetParam());
    EXPECT_EQ(picture->IsTiled(), tile <= 640 ? 1 : 0);
    // The division rounds up, so a partly used tile counts as a whole one: for 256 this is 895 /
    // 256 = 3 across and 735 / 256 = 2 down. For 2048 both give 1.
    EXPECT_EQ(picture->TilesAcross(), (640 + tile - 1) / tile);
    EXPECT_EQ(picture->TilesDown(), (480 + tile - 1) / tile);
    std::int32_t w = 0, h = 0;
    queue_->GetSheetSize(6, w, h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);

    SpriteDrawer::DrawScreenImage(6, 255, 255, 255, 255, 1.0f, 0.0f, 0.0f);
    DrawFrame();
    int wrong = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            // Every mismatch is counted, but only the first five are reported, which keeps a
            // wholly wrong picture from flooding the output with 307200 failures.
            if (At(x, y) != Distinct(x, y) && wrong++ < 5) {
                ADD_FAILURE() << "pixel " << x << "," << y << " " << std::hex << At(x, y)
                              << " want " << Distinct(x, y);
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

// 2048: one texture; 512: two tiles across, one down; 256: 3 x 2 tiles, the default tile size.
INSTANTIATE_TEST_SUITE_P(TileSizes, FullScreenPicture, ::testing::Values(2048u, 512u, 256u));

TEST_F(RenderTest, ScreenImageIsPlacedAtTruncatedPositionAndClipped) {
    Put("bg.bmp", Bmp24(640, 480, Distinct));
    ASSERT_EQ(queue_->LoadPicture(3, "bg.bmp"), 1);
    // 10.7 is cut to 10, so picture column 0 lands on screen column 10 and column 629 on the last
    // one, 639. With y at -20, picture row 20 lands on screen row 0 and the last row, 479, on 459,
    // which leaves row 460 empty.
    SpriteDrawer::DrawScreenImage(3, 255, 255, 255, 255, 1.0f, 10.7f, -20.0f);
    DrawFrame();
    EXPECT_EQ(At(9, 100), 0u);
    EXPECT_EQ(At(10, 0), Distinct(0, 20));
    EXPECT_EQ(At(639, 459), Distinct(629, 479));
    EXPECT_EQ(At(300, 460), 0u);
}

TEST_F(RenderTest, CutsDrawAtTheirOriginAndMissingCutsDrawTheTopLeft16) {
    // The colour encodes the pixel's position in the picture and is never black, so a screen pixel
    // tells where it was copied from, and any drawn pixel counts as lit below.
    Put("parts.bmp", Bmp24(64, 64, [](int x, int y) { return 0x100000u + y * 64 + x; }));
    ASSERT_EQ(queue_->LoadPicture(4, "parts.bmp"), 1);
    // The origin is added to the draw position: drawing at 100,100 with -2,-1 puts the 8 x 4 cut
    // at 98,99. The first empty pixels after it are therefore column 106 and row 103.
    ASSERT_EQ(queue_->SetCut(4, 0, 32, 32, 8, 4, -2, -1), 1);
    SpriteDrawer::DrawCut(100, 100, 4, 0, 255, 0.5f);
    SpriteDrawer::DrawCut(200, 300, 4, 1, 255, 0.5f);   // no cut 1: the top-left 16 x 16
    SpriteDrawer::DrawCut(400, 300, 4, -1, 255, 0.5f);  // a negative cut draws nothing
    SpriteDrawer::DrawCut(400, 400, 16, 0, 255, 0.5f);  // nor does a sheet past 15
    DrawFrame();
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(At(98 + x, 99 + y), 0x100000u + (32 + y) * 64 + 32 + x);
        }
    }
    EXPECT_EQ(At(106, 99), 0u);
    EXPECT_EQ(At(98, 103), 0u);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) EXPECT_EQ(At(200 + x, 300 + y), 0x100000u + y * 64 + x);
    }
    EXPECT_EQ(At(216, 300), 0u);
    EXPECT_EQ(At(200, 316), 0u);
    int lit = 0;
    for (std::uint32_t p : frame_) lit += (p & 0xFFFFFF) != 0;
    // The total of 288 covers the whole screen, so it also proves that the negative cut and sheet
    // 16 left nothing anywhere else.
    EXPECT_EQ(lit, 8 * 4 + 16 * 16);
}

TEST_F(RenderTest, EqualKeysShowTheFirstQueuedOnTop) {
    Put("red.bmp", Bmp24(32, 32, [](int, int) { return 0xFF0000u; }));
    Put("blue.bmp", Bmp24(32, 32, [](int, int) { return 0x0000FFu; }));
    ASSERT_EQ(queue_->LoadPicture(7, "red.bmp"), 1);
    ASSERT_EQ(queue_->LoadPicture(8, "blue.bmp"), 1);
    ASSERT_EQ(queue_->SetCut(7, 0, 0, 0, 32, 32, 0, 0), 1);
    ASSERT_EQ(queue_->SetCut(8, 0, 0, 0, 32, 32, 0, 0), 1);
    // Red covers 10 to 41 and blue 20 to 51 in both directions, so 25,25 lies in both and 45,45 in
    // blue alone. The list puts the newest first among equal keys, so the picture queued first is
    // drawn last and ends on top.
    SpriteDrawer::DrawCut(10, 10, 7, 0, 255, 0.5f);
    SpriteDrawer::DrawCut(20, 20, 8, 0, 255, 0.5f);
    // A nearer key wins whatever the order.
    SpriteDrawer::DrawCut(100, 10, 8, 0, 255, 0.75f);
    // Red is queued second here, so with equal keys blue would cover it at 115,25; red shows
    // because its key is smaller.
    SpriteDrawer::DrawCut(110, 20, 7, 0, 255, 0.25f);
    DrawFrame();
    EXPECT_EQ(At(25, 25), 0xFF0000u);
    EXPECT_EQ(At(45, 45), 0x0000FFu);
    EXPECT_EQ(At(115, 25), 0xFF0000u);
}

TEST_F(RenderTest, OnlyTheFirst256PicturesOfAFrameAreDrawn) {
    Put("white.bmp", Bmp24(4, 4, [](int, int) { return 0xFFFFFFu; }));
    ASSERT_EQ(queue_->LoadPicture(5, "white.bmp"), 1);
    ASSERT_EQ(queue_->SetCut(5, 0, 0, 0, 1, 1, 0, 0), 1);
    // The second round shows that the picture pool is refilled for each frame. If the count
    // carried over, the second frame would have none left to draw.
    for (int frame = 0; frame < 2; ++frame) {
        // The cuts are one pixel wide and two apart, so each has a screen pixel of its own and the
        // check can tell which of the 300 were drawn: the first 256 queued, not the last.
        for (int i = 0; i < 300; ++i) SpriteDrawer::DrawCut(i * 2, 100, 5, 0, 255, 0.5f);
        DrawFrame();
        for (int i = 0; i < 300; ++i) {
            EXPECT_EQ(At(i * 2, 100), i < 256 ? 0xFFFFFFu : 0u) << "picture " << i;
        }
    }
}

TEST_F(RenderTest, TintAndAlphaBlendOverTheBackground) {
    Put("white.bmp", Bmp24(16, 16, [](int, int) { return 0xFFFFFFu; }));
    Put("grey.bmp", Bmp24(640, 480, [](int, int) { return 0x808080u; }));
    ASSERT_EQ(queue_->LoadPicture(5, "white.bmp"), 1);
    ASSERT_EQ(queue_->LoadPicture(6, "grey.bmp"), 1);
    // Among full-screen images the first queued lies on top.
    SpriteDrawer::DrawScreenImage(5, 255, 0, 0, 255, 1.0f, 100, 100);
    SpriteDrawer::DrawScreenImage(6, 255, 255, 255, 255, 1.0f, 0, 0);
    // Sheet 5 has no cuts, so this draws its top-left 16 x 16, which is the whole white picture,
    // at alpha 64. Its key of 0.5 puts it over the grey image at 1.0, which it blends with.
    SpriteDrawer::DrawCut(0, 0, 5, 0, 64, 0.5f);
    DrawFrame();
    // 255 * 64/255 + 128 * 191/255 = 160 per channel.
    EXPECT_TRUE(render_test::Near(At(5, 5), 0xA0A0A0u, 1)) << std::hex << At(5, 5);
    EXPECT_EQ(At(105, 105), 0xFF0000u);
    // The red image is 16 wide and starts at 100, so 115 is its last column and 116 shows the grey
    // behind it.
    EXPECT_EQ(At(116, 105), 0x808080u);
}

}  // namespace

namespace {

TEST_F(RenderTest, PicturesSurviveALostDeviceAndLostFramesAreDiscarded) {
    Put("bg.bmp", Bmp24(640, 480, Distinct));
    ASSERT_EQ(queue_->LoadPicture(6, "bg.bmp"), 1);
    platform::DeclareDeviceLost(2);
    int skipped = 0;
    // Tries frames until one can begin. The limit of ten keeps the test from hanging if the device
    // never comes back.
    for (int frame = 0; frame < 10; ++frame) {
        SpriteDrawer::DrawScreenImage(-1, 255, 0, 0, 255, 0.0f, 0.0f, 0.0f);
        if (Graphics::BeginFrame(0, 0, 0) >= 0) {
            Graphics::EndFrame();
            break;
        }
        // A frame that cannot begin draws nothing, so what was queued for it has to be thrown away
        // before the next one is queued.
        ++skipped;
        RenderModules::UpdateAll();  // the next frame starts empty
    }
    // Without at least one refused frame the loss never took effect, and the checks below would
    // prove nothing about recovery.
    EXPECT_GT(skipped, 0);
    // The loop ended with a frame that was begun and ended without drawing the queue, so its red
    // image is still waiting and must be dropped before the picture is queued.
    RenderModules::UpdateAll();
    SpriteDrawer::DrawScreenImage(6, 255, 255, 255, 255, 1.0f, 0.0f, 0.0f);
    // The picture is not loaded again after the loss, so the right colours here mean its textures
    // kept or regained their contents.
    DrawFrame();
    EXPECT_EQ(At(0, 0), Distinct(0, 0));
    EXPECT_EQ(At(639, 479), Distinct(639, 479));
    EXPECT_EQ(At(320, 200), Distinct(320, 200));
}

}  // namespace

namespace {

// Without A8R8G8B8 textures, sheet textures and pictures fall back to A1R5G5B5.
class NoArgbTextures : public RenderTest, public ::testing::WithParamInterface<DWORD> {
  protected:
    DWORD MaxTextureSize() override { return GetParam(); }
    platform::DeviceTestHooks Hooks() override {
        // Starting from the base fixture's hooks keeps its other settings; only the refused format
        // is changed.
        platform::DeviceTestHooks hooks = RenderTest::Hooks();
        hooks.refusedTextureFormat = D3DFMT_A8R8G8B8;
        return hooks;
    }
};

TEST_P(NoArgbTextures, SheetsAndPicturesUseA1R5G5B5) {
    // The canvases are 512 x 512, so the 2048 run can have them and the 256 run cannot, while
    // pictures load in both because they can be split into tiles.
    if (GetParam() >= 512) {
        Texture* canvas = TextureTable::Get(queue_->SheetTexture(0));
        ASSERT_NE(canvas, nullptr);
        EXPECT_EQ(canvas->ClassFormat(), D3DFMT_A1R5G5B5);
    } else {
        // A device that cannot make 512 x 512 textures leaves the canvases without one.
        EXPECT_EQ(queue_->SheetTexture(0), -1);
        EXPECT_EQ(queue_->CreateSheetTexture(0, 512, 512, D3DPOOL_MANAGED), 0);
    }
    Put("bg.bmp", Bmp24(640, 480, Distinct));
    ASSERT_EQ(queue_->LoadPicture(6, "bg.bmp"), 1);
    Texture* tile = TextureTable::Get(queue_->GetPicture(6)->Tiles()[0]);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->ClassFormat(), D3DFMT_A1R5G5B5);
    SpriteDrawer::DrawScreenImage(6, 255, 255, 255, 255, 1.0f, 0.0f, 0.0f);
    DrawFrame();
    // Five bits a channel, widened again by the device: the top five bits survive.
    for (int y = 0; y < 480; y += 7) {
        for (int x = 0; x < 640; x += 5) {
            // Masking with 0xF8 drops the three low bits that the format loses: 0xF3 is stored as
            // 30 of 31 and comes back as 0xF7, and both mask to 0xF0.
            ASSERT_EQ(At(x, y) & 0xF8F8F8u, Distinct(x, y) & 0xF8F8F8u) << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(TileSizes, NoArgbTextures, ::testing::Values(2048u, 256u));

}  // namespace

namespace {

// The largest texture size and the picture's size go in; the remaining fields are the expected
// tiling flag, tile counts and total texture size.
struct LoadCase {
    DWORD max;
    int w, h;
    int tiled, across, down, texture_w, texture_h;
};

class PictureLoad : public RenderTest, public ::testing::WithParamInterface<LoadCase> {
  protected:
    DWORD MaxTextureSize() override { return GetParam().max; }
};

TEST_P(PictureLoad, OneTextureBelowTheTileSizeWholeTilesFromIt) {
    const LoadCase& c = GetParam();
    Put("p.bmp", Bmp24(c.w, c.h, Distinct));
    ASSERT_EQ(queue_->LoadPicture(10, "p.bmp"), 1);
    const TiledPicture* p = queue_->GetPicture(10);
    EXPECT_EQ(p->IsTiled(), c.tiled);
    EXPECT_EQ(p->TilesAcross(), c.across);
    EXPECT_EQ(p->TilesDown(), c.down);
    // An untiled picture still has one entry, its single texture.
    EXPECT_EQ(p->Tiles().size(), static_cast<std::size_t>(c.tiled ? c.across * c.down : 1));
    int tw = 0, th = 0;
    p->Size(&tw, &th);
    // Tiled sizes are whole multiples of the tile: 640 x 480 with 512 needs 2 x 1 tiles, giving
    // 1024 x 512. An untiled 255 x 255 picture keeps its own size.
    EXPECT_EQ(tw, c.texture_w);
    EXPECT_EQ(th, c.texture_h);
    SpriteDrawer::DrawScreenImage(10, 255, 255, 255, 255, 1.0f, 0.0f, 0.0f);
    DrawFrame();
    // The bottom right pixel comes from the last tile, so a missing or misplaced one shows here.
    EXPECT_EQ(At(c.w - 1, c.h - 1), Distinct(c.w - 1, c.h - 1));
    // A picture 640 wide fills the row and leaves no column to its right to look at.
    if (c.w < 640) {
        EXPECT_EQ(At(c.w, 0), 0u);
    }

    // A file that is not a picture leaves the sheet without tiles: it draws nothing.
    Put("bad.bmp", {'B', 'M', 0, 0});
    EXPECT_EQ(queue_->LoadPicture(10, "bad.bmp"), 0);
    // The pointer was taken before the failed load, so the test relies on the sheet keeping the
    // same picture object and losing only its tiles.
    EXPECT_TRUE(p->Tiles().empty());
    SpriteDrawer::DrawScreenImage(10, 255, 255, 255, 255, 1.0f, 0.0f, 0.0f);
    DrawFrame();
    EXPECT_EQ(At(0, 0), 0u);
}

// The sizes sit around the tile size: 255 x 255 with 256 is still one texture, while a single side
// of 256 or more is enough for tiles, as 256 x 100 and 100 x 300 show.
INSTANTIATE_TEST_SUITE_P(Shapes, PictureLoad,
                         ::testing::Values(LoadCase{2048, 300, 100, 0, 1, 1, 300, 100},
                                           LoadCase{256, 256, 100, 1, 1, 1, 256, 256},
                                           LoadCase{256, 255, 255, 0, 1, 1, 255, 255},
                                           LoadCase{512, 640, 480, 1, 2, 1, 1024, 512},
                                           LoadCase{256, 100, 300, 1, 1, 2, 256, 512}));

}  // namespace
