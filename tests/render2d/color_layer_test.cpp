// Colour layers and screen quads: uniform blending over the whole screen, the token that may
// draw them, their depth against pictures and the cursor, and the per-frame quad pool.
#include "render2d/screen_layer_token.h"
#include "render2d/sprite_drawer.h"
#include "render_fixture.h"

namespace {

using render_test::Bmp24;
using render_test::Near;

class ColorLayerTest : public RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        ResetScreenLayerTokens();
    }
    void TearDown() override {
        ResetScreenLayerTokens();
        RenderTest::TearDown();
    }
};

TEST_F(ColorLayerTest, HalfBlueOverBlackIsUniform) {
    ScreenLayerToken token;
    token.Activate();
    token.DrawColorLayer(0, 0, 0, 255, 128);
    DrawFrame();
    const std::uint32_t first = At(0, 0);
    EXPECT_TRUE(Near(first, 0x000080u, 1)) << std::hex << first;
    int differing = 0;
    for (std::uint32_t p : frame_) differing += render_test::Rgb(p) != first;
    EXPECT_EQ(differing, 0);
}

TEST_F(ColorLayerTest, OnlyTheNewestLiveTokenDraws) {
    auto drawn = [&](const ScreenLayerToken& t) {
        t.DrawColorLayer(0, 255, 255, 255, 255);
        DrawFrame();
        return At(320, 240) == 0xFFFFFFu;
    };
    ScreenLayerToken a;
    EXPECT_FALSE(drawn(a));  // no id yet
    a.Activate();
    EXPECT_TRUE(drawn(a));
    auto b = std::make_unique<ScreenLayerToken>();
    b->Activate();
    const std::int32_t b_id = b->Id();
    EXPECT_FALSE(drawn(a));
    EXPECT_TRUE(drawn(*b));
    b.reset();
    EXPECT_TRUE(drawn(a));
    ScreenLayerToken c;
    c.Activate();
    EXPECT_EQ(c.Id(), b_id);
    EXPECT_TRUE(drawn(c));
    EXPECT_FALSE(drawn(a));
    // Layers other than 0 and 1 draw nothing.
    c.DrawColorLayer(2, 255, 255, 255, 255);
    c.DrawColorLayer(-1, 255, 255, 255, 255);
    DrawFrame();
    EXPECT_EQ(At(320, 240), 0u);
}

TEST_F(ColorLayerTest, LayersSitBetweenPicturesByDepth) {
    Put("grey.bmp", Bmp24(640, 480, [](int, int) { return 0x404040u; }));
    Put("white.bmp", Bmp24(32, 32, [](int, int) { return 0xFFFFFFu; }));
    ASSERT_EQ(queue_->LoadPicture(6, "grey.bmp"), 1);
    ASSERT_EQ(queue_->LoadPicture(9, "white.bmp"), 1);
    ScreenLayerToken token;
    token.Activate();
    // Layer 1 (0.953125) covers the full-screen picture (1.0) but not a character at 0.9; layer
    // 0 (0.0625) covers the character but not a cut at 2^-20.
    SpriteDrawer::DrawScreenImage(6, 255, 255, 255, 255, 1.0f, 0, 0);
    token.DrawColorLayer(1, 255, 0, 0, 255);
    SpriteDrawer::DrawCut(100, 100, 9, 0, 255, 0.9f);
    token.DrawColorLayer(0, 0, 0, 255, 128);
    SpriteDrawer::DrawCut(300, 300, 9, 0, 255, DepthKey(0xFFFFF));
    DrawFrame();
    EXPECT_TRUE(Near(At(10, 10), 0x7F0080u, 1)) << std::hex << At(10, 10);
    EXPECT_TRUE(Near(At(110, 110), 0x7F7FFFu, 1)) << std::hex << At(110, 110);
    EXPECT_EQ(At(310, 310), 0xFFFFFFu);
}

TEST_F(ColorLayerTest, ColoursAreTakenAsTheirLowByte) {
    SpriteDrawer::DrawScreenImage(-1, 300, -5, 0x180, 0x1FF, 0.0f, 0.0f, 0.0f);
    DrawFrame();
    EXPECT_EQ(At(0, 0), 0x2CFB80u);
    EXPECT_EQ(PackColor(-1, 256, 0x1234, -300), 0xFF0034D4u);
}

TEST_F(ColorLayerTest, OnlyThe512FirstScreenQuadsOfAFrameAreQueued) {
    for (int frame = 0; frame < 2; ++frame) {
        int handed = 0;
        std::int32_t index = -1;
        while (queue_->AllocScreenQuad(&index)) ++handed;
        EXPECT_EQ(handed, 512);
        EXPECT_EQ(index, 511);
        DrawFrame();
    }
    // A colour rectangle asked for after the pool ran out is not drawn.
    for (int i = 0; i < 512; ++i) queue_->AllocScreenQuad(nullptr);
    SpriteDrawer::DrawScreenImage(-1, 255, 255, 255, 255, 0.0f, 0.0f, 0.0f);
    DrawFrame();
    EXPECT_EQ(At(0, 0), 0u);
}

}  // namespace
