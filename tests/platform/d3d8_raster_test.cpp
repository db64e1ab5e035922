// Rasterising rules of the software device: exact 1:1 copies, the top-left fill rule, colour
// modulation, alpha test, the two blend modes, wrap addressing and hostile coordinates.
#include <cmath>
#include <limits>

#include "platform/d3d8_test_device.h"

namespace {

using d3d8test::DeviceTest;
using d3d8test::QuadVertex;

// Packs the coordinates into the colour: x in bits 0 to 11 and y in bits 12 to 23, so no two
// pixels match as long as both stay below 4096. Pixel (3, 2) gives 0xFF002003. A copy that is off
// by one column or row therefore changes the value.
std::uint32_t Distinct(UINT x, UINT y) {
    return 0xFF000000u | (y << 12) | x;
}

TEST_F(DeviceTest, PictureWithDistinctPixelsReachesBackBufferBitForBit) {
    IDirect3DTexture8* t = MakeTexture(640, 480, Distinct);
    ASSERT_NE(t, nullptr);
    Modulate();
    device_->SetTexture(0, t);
    QuadVertex q[4];
    // White diffuse leaves each texel as it is under modulation, so any difference comes from
    // sampling or coverage.
    Quad(q, 0, 0, 640, 480, 0xFFFFFFFF);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    ASSERT_EQ(DrawQuad(q), D3D_OK);
    auto bb = BackBuffer();
    // Mismatches are summed rather than asserted one by one, so a shifted picture gives a single
    // failure instead of up to 307200.
    int wrong = 0;
    for (UINT y = 0; y < 480; ++y) {
        for (UINT x = 0; x < 640; ++x) wrong += bb[y * 640 + x] != Distinct(x, y);
    }
    EXPECT_EQ(wrong, 0);
    device_->SetTexture(0, nullptr);
    t->Release();
}

// A fully opaque picture blended over the screen is drawn as a copy; once a lock lets in a
// translucent texel, the same draw must blend again.
TEST_F(DeviceTest, AnOpaquePictureMadeTranslucentBlendsAgain) {
    // Alpha 0xFF in every texel is what makes this first draw equal to a plain copy although
    // blending is on.
    IDirect3DTexture8* t = MakeTexture(4, 1, [](UINT, UINT) { return 0xFF204080u; });
    ASSERT_NE(t, nullptr);
    Modulate();
    SetBlend(true);
    device_->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device_->SetRenderState(D3DRS_ALPHAREF, 0);
    device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    device_->SetTexture(0, t);
    QuadVertex q[4];
    Quad(q, 10, 10, 4, 1, 0xFFFFFFFF);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00FFFFFF, 1.0f, 0);
    ASSERT_EQ(DrawQuad(q), D3D_OK);
    EXPECT_EQ(Pixel(11, 10), 0xFF204080u);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
    // Entry 1 of the first row is texel (1, 0). The quad starts at x 10 with one texel per pixel,
    // so it lands on pixel (11, 10).
    static_cast<std::uint32_t*>(lr.pBits)[1] = 0x80204080u;
    t->UnlockRect(0);
    // The white background has to be restored first. Blending 0x204080 over the copy left by the
    // first draw would give 0x204080 again, and a draw that still copied could not be told from
    // one that blends.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00FFFFFF, 1.0f, 0);
    ASSERT_EQ(DrawQuad(q), D3D_OK);
    // Texel 0 was not touched by the lock and is still opaque, so its pixel keeps the plain texel
    // colour.
    EXPECT_EQ(Pixel(10, 10), 0xFF204080u);
    // 0x20 * 128/255 + 0xFF * 127/255 and so on, rounded.
    EXPECT_EQ(Pixel(11, 10), 0xFF8F9FBFu);
    device_->SetTexture(0, nullptr);
    t->Release();
}

TEST_F(DeviceTest, PartOfATextureDrawnAtAnOffsetCopiesExactly) {
    // Texture 300x200 (not a power of two); draw its (17, 9)-(117, 59) part at (200, 100).
    IDirect3DTexture8* t = MakeTexture(300, 200, Distinct, D3DFMT_X8R8G8B8);
    Modulate();
    device_->SetTexture(0, t);
    QuadVertex q[4];
    // The coordinates span 100 by 50 texels on 100 by 50 pixels, so the scale is exactly 1:1 even
    // though fractions such as 17 / 300 are rounded in float.
    Quad(q, 200, 100, 100, 50, 0xFFFFFFFF, 17 / 300.0f, 9 / 200.0f, 117 / 300.0f, 59 / 200.0f);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x123456, 1.0f, 0);
    DrawQuad(q);
    auto bb = BackBuffer();
    // The scan takes in a border one pixel wide around the rectangle, so a row or column too many
    // shows up as well as a wrong texel.
    for (int y = 99; y <= 150; ++y) {
        for (int x = 199; x <= 300; ++x) {
            bool inside = x >= 200 && x < 300 && y >= 100 && y < 150;
            // Pixel (200, 100) must show texel (17, 9) and pixel (299, 149) texel (116, 58).
            // Outside, the clear colour is expected with alpha 0xFF, although it was given with
            // alpha 0.
            std::uint32_t want = inside ? Distinct(x - 200 + 17, y - 100 + 9) : 0xFF123456u;
            ASSERT_EQ(bb[y * 640 + x], want) << x << "," << y;
        }
    }
    device_->SetTexture(0, nullptr);
    t->Release();
}

// Half-transparent white makes the number of writes readable from the colour: over black, one
// blend gives 0x80 per channel, while a second would give 128 + 128 * 127 / 255, about 0xC0. Any
// value other than black or 0x808080 thus means that a pixel on a shared edge was drawn more than
// once.
TEST_F(DeviceTest, TrianglesSharingAnEdgeNeverBlendAPixelTwice) {
    Modulate();
    SetBlend(true);
    const float cases[][4] = {
        {10, 10, 100, 80}, {10.3f, 10.7f, 99.6f, 80.2f}, {-5.25f, 3.5f, 50.5f, 33.75f}};
    // Each case is x, y, width and height: one on whole pixels, one with fractions on all sides,
    // and one that begins left of the screen.
    for (const auto& c : cases) {
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        QuadVertex q[4];
        Quad(q, c[0], c[1], c[2], c[3], 0x80FFFFFF);
        DrawQuad(q);
        auto bb = BackBuffer();
        for (std::uint32_t p : bb) {
            ASSERT_TRUE(p == 0xFF000000u || p == 0xFF808080u) << std::hex << p;
        }
    }
    // A fan of triangles around a centre: every pixel once.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    // Eight triangles in a fan need ten vertices: the centre, eight on the rim, and the first rim
    // vertex once more to close the ring.
    QuadVertex fan[10];
    fan[0] = {320.3f, 240.6f, 0, 1, 0x80FFFFFF, 0, 0};
    for (int i = 0; i < 9; ++i) {
        double a = i * 2 * M_PI / 8;
        fan[i + 1] = {static_cast<float>(320.3 + 100.7 * std::cos(a)),
                      static_cast<float>(240.6 + 90.1 * std::sin(a)),
                      0,
                      1,
                      0x80FFFFFF,
                      0,
                      0};
    }
    // The closing vertex is copied instead of keeping the one computed at a full turn, where
    // rounding in the sine and cosine could move it. Both triangles on the last spoke then share
    // exactly the same edge.
    fan[9] = fan[1];
    device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 8, fan, sizeof(QuadVertex));
    int covered = 0;
    for (std::uint32_t p : BackBuffer()) {
        ASSERT_TRUE(p == 0xFF000000u || p == 0xFF808080u) << std::hex << p;
        covered += p != 0xFF000000u;
    }
    // The octagon has an area of 4 * 100.7 * 90.1 * sin(45 degrees), about 25660 pixels. The
    // looser bound catches missing triangles without depending on the exact edge pixels.
    EXPECT_GT(covered, 20000);
}

// No clear is done here, so the test relies on the back buffer being black when it starts; the
// colour check reads any other background as a fault.
TEST_F(DeviceTest, ARotatedQuadCoversEachPixelOnce) {
    Modulate();
    SetBlend(true);
    const float c = std::cos(0.3f), s = std::sin(0.3f);
    // Turns a corner given relative to the centre by 0.3 radians and moves it to (320.25, 240.5).
    // No side stays horizontal or vertical, so the outer edges cross the pixel rows at a slant.
    auto corner = [&](float x, float y) {
        return QuadVertex{320.25f + x * c - y * s, 240.5f + x * s + y * c, 0, 1, 0x80FFFFFF, 0, 0};
    };
    QuadVertex q[4] = {corner(-90, -60), corner(90, -60), corner(-90, 60), corner(90, 60)};
    DrawQuad(q);
    int covered = 0;
    for (std::uint32_t p : BackBuffer()) {
        ASSERT_TRUE(p == 0xFF000000u || p == 0xFF808080u) << std::hex << p;
        covered += p != 0xFF000000u;
    }
    // Rotation keeps the area, so about 21600 pixels must be hit. The margin of 200 allows for
    // centres falling on either side of the slanted outline.
    EXPECT_NEAR(covered, 180 * 120, 200);
}

TEST_F(DeviceTest, ScreenRectanglesMatchTheirTwoTriangles) {
    // The quad path draws one span per row; drawn triangle by triangle the pixels are the same.
    IDirect3DTexture8* t = MakeTexture(16, 16, Distinct);
    Modulate();
    SetBlend(true);
    device_->SetTexture(0, t);
    // The rectangles are x, y, width and height: whole pixels, fractional edges, and one cut off
    // by the top and left of the screen, where the start of each span must move along with its
    // texture coordinate.
    const float rects[][4] = {{3, 4, 10, 9}, {2.3f, 1.7f, 11.6f, 7.2f}, {-3.5f, -2.5f, 9, 20}};
    for (const auto& r : rects) {
        QuadVertex q[4];
        // u runs from 0.05 to 1.3 and so wraps inside the rectangle. With alpha 0xC0 a pixel drawn
        // twice or left out also changes colour, so coverage and sampling are compared together.
        Quad(q, r[0], r[1], r[2], r[3], 0xC0FFFFFF, 0.05f, 0.2f, 1.3f, 0.9f);
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x102030, 1.0f, 0);
        DrawQuad(q);
        // This picture must be taken before the next clear, because the same back buffer is reused
        // for the triangles.
        auto quad = BackBuffer();
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x102030, 1.0f, 0);
        // Both triangles keep the clockwise order and share the diagonal from q[1] to q[2], so
        // culling treats them alike and the diagonal must belong to just one of them.
        const QuadVertex first[3] = {q[0], q[1], q[2]};
        const QuadVertex second[3] = {q[2], q[1], q[3]};
        device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, first, sizeof(QuadVertex));
        device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, second, sizeof(QuadVertex));
        auto triangles = BackBuffer();
        int differ = 0;
        for (size_t i = 0; i < quad.size(); ++i) differ += quad[i] != triangles[i];
        EXPECT_EQ(differ, 0) << r[0] << "," << r[1];
    }
    device_->SetTexture(0, nullptr);
    t->Release();
}

TEST_F(DeviceTest, PixelCentresAndTopLeftRule) {
    // A quad from (0.5, 0.5) to (2.5, 2.5) covers centres 1 and 2; one from 0 to 2 covers 0, 1.
    struct Case {
        // Corners of the rectangle, followed by the half-open range of pixels expected in both x
        // and y. In the last case first equals end: 0.2 to 0.8 holds no pixel centre, so nothing
        // may be drawn. For 0 to 2, centre 0 lies on the left edge and counts, while centre 2 lies
        // on the right edge and does not.
        float x0, y0, x1, y1;
        int first, end;
    } cases[] = {
        {0.5f, 0.5f, 2.5f, 2.5f, 1, 3}, {0, 0, 2, 2, 0, 2}, {0.2f, 0.2f, 0.8f, 0.8f, 1, 1}};
    for (const Case& c : cases) {
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        QuadVertex q[4] = {{c.x0, c.y0, 0, 1, 0xFFFFFFFF, 0, 0},
                           {c.x1, c.y0, 0, 1, 0xFFFFFFFF, 0, 0},
                           {c.x0, c.y1, 0, 1, 0xFFFFFFFF, 0, 0},
                           {c.x1, c.y1, 0, 1, 0xFFFFFFFF, 0, 0}};
        DrawQuad(q);
        auto bb = BackBuffer();
        // Four rows and columns reach one past the largest expected end, 3, so an extra pixel on
        // the right or bottom is noticed.
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                bool in = x >= c.first && x < c.end && y >= c.first && y < c.end;
                EXPECT_EQ(bb[y * 640 + x], in ? 0xFFFFFFFFu : 0xFF000000u) << x << "," << y;
            }
        }
    }
}

TEST_F(DeviceTest, NullTextureDrawsThePlainVertexColour) {
    Modulate();
    device_->SetTexture(0, nullptr);
    QuadVertex q[4];
    Quad(q, 5, 5, 10, 10, 0xFF3366CC);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    DrawQuad(q);
    // With no texture bound, the modulate stage must pass the diffuse colour through unchanged
    // instead of multiplying by black.
    EXPECT_EQ(Pixel(5, 5), 0xFF3366CCu);
    EXPECT_EQ(Pixel(14, 14), 0xFF3366CCu);
    // The quad ends at 5 + 10 = 15, and the right and bottom edges are exclusive, so 14 is the
    // last pixel covered.
    EXPECT_EQ(Pixel(15, 15), 0xFF000000u);
}

TEST_F(DeviceTest, ModulateAlphaTestAndBlendModes) {
    // Texel 0x80C04020 times diffuse 0xFF808080 gives 0x80602010 (rounded products).
    IDirect3DTexture8* t =
        MakeTexture(4, 4, [](UINT x, UINT) { return x == 0 ? 0x00FFFFFFu : 0x80C04020u; });
    Modulate();
    device_->SetTexture(0, t);
    device_->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device_->SetRenderState(D3DRS_ALPHAREF, 0);
    // Only alpha above 0 passes, which drops column 0. This matters most with blending off: there
    // the texel would otherwise be written as grey 0x808080 over the background.
    device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    struct Case {
        bool blend;
        D3DBLEND dest;
        std::uint32_t want;  // over a 0x404040 background
    } cases[] = {
        {false, D3DBLEND_ZERO, 0xFF602010u},
        // (0x60*128 + 0x40*127) / 255 etc.
        {true, D3DBLEND_INVSRCALPHA, 0xFF503028u},
        // 0x40 + 0x60*128/255
        {true, D3DBLEND_ONE, 0xFF705048u},
    };
    for (const Case& c : cases) {
        SetBlend(c.blend, c.dest);
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x404040, 1.0f, 0);
        QuadVertex q[4];
        Quad(q, 0, 0, 4, 4, 0xFF808080);
        DrawQuad(q);
        auto bb = BackBuffer();
        EXPECT_EQ(bb[0], 0xFF404040u) << "alpha 0 is tested away";
        for (int x = 1; x < 4; ++x) {
            std::uint32_t p = bb[x];
            // Red, green and blue are compared one at a time with a tolerance of one step, since
            // products may be rounded at different stages. Alpha is left out.
            for (int shift = 0; shift < 24; shift += 8) {
                int got = (p >> shift) & 255, want = (c.want >> shift) & 255;
                EXPECT_NEAR(got, want, 1) << std::hex << p << " want " << c.want;
            }
        }
    }
    device_->SetTexture(0, nullptr);
    t->Release();
}

TEST_F(DeviceTest, WrapAddressingRepeatsTheTexture) {
    IDirect3DTexture8* t = MakeTexture(4, 4, Distinct);
    Modulate();
    device_->SetTexture(0, t);
    QuadVertex q[4];
    // 12 pixels wide over u -1..2: three copies; starts at texel 0.
    Quad(q, 0, 0, 12, 4, 0xFFFFFFFF, -1, 0, 2, 1);
    DrawQuad(q);
    auto bb = BackBuffer();
    // One pixel advances u by 3 / 12, exactly one texel. Pixel 5 has u = -1 + 5 / 4 = 0.25, which
    // is texel 1, the same as 5 % 4; negative u must wrap upwards and not mirror around 0.
    for (int x = 0; x < 12; ++x) EXPECT_EQ(bb[x], Distinct(x % 4, 0)) << x;
    // Scaled: 8 pixels over one texture width samples every texel twice.
    Quad(q, 0, 10, 8, 8, 0xFFFFFFFF);
    DrawQuad(q);
    bb = BackBuffer();
    // Each pixel advances half a texel: pixel 5 samples at 2.5 and shows texel 2. Row 10 lies
    // below the first quad, so no clear is needed between the draws.
    for (int x = 0; x < 8; ++x) EXPECT_EQ(bb[10 * 640 + x], Distinct(x / 2, 0)) << x;
    device_->SetTexture(0, nullptr);
    t->Release();
}

TEST_F(DeviceTest, HostileCoordinatesAreSurvived) {
    IDirect3DTexture8* t = MakeTexture(4, 4, Distinct);
    Modulate();
    device_->SetTexture(0, t);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    QuadVertex q[4];
    // Ordinary positions with texture coordinates that are not numbers, infinite or far beyond
    // integer range, so the trouble arises when texels are addressed. Only the return value is
    // checked, as no particular colour is defined here.
    Quad(q, 0, 0, 8, 8, 0xFFFFFFFF, nan, inf, -inf, 1e30f);
    EXPECT_EQ(DrawQuad(q), D3D_OK);
    Quad(q, -1e9f, -1e9f, 2e9f, 2e9f, 0xFFFFFFFF);
    EXPECT_EQ(DrawQuad(q), D3D_OK);
    // Here a position itself is not a number. Comparisons with NaN are false, so a range test
    // written the wrong way round would let it through.
    Quad(q, nan, 0, 8, 8, 0xFFFFFFFF);
    EXPECT_EQ(DrawQuad(q), D3D_OK);
    // Huge quads are clipped, not dropped: the whole screen is covered.
    Quad(q, -20000, -20000, 40000, 40000, 0xFFFFFFFF);
    // Without a texture the quad is plain white, which makes both opposite screen corners easy to
    // check.
    device_->SetTexture(0, nullptr);
    DrawQuad(q);
    auto bb = BackBuffer();
    EXPECT_EQ(bb[0], 0xFFFFFFFFu);
    EXPECT_EQ(bb[479 * 640 + 639], 0xFFFFFFFFu);
    // Indices outside the given vertices draw nothing.
    const WORD bad[6] = {0, 1, 9, 9, 1, 3};
    EXPECT_EQ(device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, bad, D3DFMT_INDEX16, q,
                                              sizeof(QuadVertex)),
              D3D_OK);
    t->Release();
}

TEST_F(DeviceTest, PretransformedVerticesAreNotClippedByZ) {
    // Depth testing is off so that z 5 cannot be rejected by comparison with the depth buffer; a
    // missing quad can then only come from clipping.
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    QuadVertex q[4];
    Quad(q, 0, 0, 4, 4, 0xFFFFFFFF);
    for (auto& v : q) v.z = 5.0f;
    DrawQuad(q);
    EXPECT_EQ(Pixel(1, 1), 0xFFFFFFFFu);
}

TEST_F(DeviceTest, DepthTestKeepsTheNearerSurface) {
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    // Depth 1.0 is the farthest value, so the first quad passes everywhere.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    QuadVertex q[4];
    Quad(q, 0, 0, 8, 8, 0xFFFF0000);
    for (auto& v : q) v.z = 0.25f;
    DrawQuad(q);
    Quad(q, 4, 4, 8, 8, 0xFF00FF00);
    for (auto& v : q) v.z = 0.5f;
    DrawQuad(q);
    auto bb = BackBuffer();
    // The quads overlap in pixels 4 to 7. At (5, 5) green has depth 0.5 against the stored 0.25
    // and fails although it is drawn later; (10, 10) lies outside the red quad, where the depth is
    // still 1.0.
    EXPECT_EQ(bb[5 * 640 + 5], 0xFFFF0000u);
    EXPECT_EQ(bb[10 * 640 + 10], 0xFF00FF00u);
}

TEST_F(DeviceTest, DepthsCopiedIntoTheDepthBufferAreTested) {
    // The depth buffer of before a reset, all nearest, copied into the new one: a farther quad
    // is then hidden everywhere.
    device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.0f, 0);
    IDirect3DSurface8* before = nullptr;
    // The reference obtained here keeps the old surface alive across Reset, so its depths can
    // still be read afterwards. It is released at the end.
    ASSERT_EQ(device_->GetDepthStencilSurface(&before), D3D_OK);
    D3DPRESENT_PARAMETERS p = d3d8test::WindowedParams();
    ASSERT_EQ(device_->Reset(&p), D3D_OK);
    IDirect3DSurface8* now = nullptr;
    ASSERT_EQ(device_->GetDepthStencilSurface(&now), D3D_OK);
    // Null rectangles and a count of 0 mean the whole surface is copied.
    EXPECT_EQ(device_->CopyRects(before, nullptr, 0, now, nullptr), D3D_OK);
    // Reset returns render states to their defaults, so the states and vertex format this draw
    // depends on are set after it.
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device_->SetVertexShader(d3d8test::kQuadFvf);
    QuadVertex q[4];
    Quad(q, 0, 0, 640, 480, 0xFFFFFFFF);
    DrawQuad(q);
    // Nothing clears the colour after Reset, so the check also relies on the new back buffer
    // starting black.
    for (std::uint32_t pixel : BackBuffer()) ASSERT_EQ(pixel, 0xFF000000u);
    now->Release();
    before->Release();
}

TEST_F(DeviceTest, TransformedTrianglesUseTheMatricesAndClipToTheViewVolume) {
    struct V {
        float x, y, z;
        D3DCOLOR c;
    };
    // The test sets no transforms and depends on the device starting with identity matrices.
    device_->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    // Identity matrices: clip space = input. A quad over x, y in -0.5..0.5 at z 0.5 covers the
    // middle half of the screen; a second one partly behind the near plane still draws.
    V quad[6] = {{-0.5f, 0.5f, 0.5f, 0xFFFFFFFF},  {0.5f, 0.5f, 0.5f, 0xFFFFFFFF},
                 {-0.5f, -0.5f, 0.5f, 0xFFFFFFFF}, {-0.5f, -0.5f, 0.5f, 0xFFFFFFFF},
                 {0.5f, 0.5f, 0.5f, 0xFFFFFFFF},   {0.5f, -0.5f, 0.5f, 0xFFFFFFFF}};
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, sizeof(V)), D3D_OK);
    auto bb = BackBuffer();
    EXPECT_EQ(bb[240 * 640 + 320], 0xFFFFFFFFu);
    // Clip -0.5 to 0.5 becomes columns 160 to 479 and rows 120 to 359. Pixel (160, 120) is the
    // first one inside, (159, 119) is just outside, and (480, 360) lies on the excluded right and
    // bottom edges.
    EXPECT_EQ(bb[120 * 640 + 160], 0xFFFFFFFFu);
    EXPECT_EQ(bb[119 * 640 + 159], 0xFF000000u);
    EXPECT_EQ(bb[360 * 640 + 480], 0xFF000000u);
    // A nearer red triangle wins the depth test; one behind the eye is clipped away.
    V near[3] = {
        {-1, 1, 0.25f, 0xFFFF0000}, {1, 1, 0.25f, 0xFFFF0000}, {-1, -1, 0.25f, 0xFFFF0000}};
    device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, near, sizeof(V));
    V behind[3] = {{-1, 1, -1, 0xFF0000FF}, {1, 1, -1, 0xFF0000FF}, {-1, -1, -1, 0xFF0000FF}};
    device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, behind, sizeof(V));
    bb = BackBuffer();
    // (300, 200) is inside both the white quad and the red triangle, so red must win there by
    // depth. Had the blue triangle at z -1 not been clipped, its smaller depth would have beaten
    // red at both points.
    EXPECT_EQ(bb[200 * 640 + 300], 0xFFFF0000u);
    EXPECT_EQ(bb[5 * 640 + 5], 0xFFFF0000u);
}

TEST_F(DeviceTest, TheViewportMapsClipSpaceOntoPixelCentres) {
    // Clip x -1 is screen x 0, the centre of the first column, so a quad 1.5 pixels wide from
    // there covers columns 0 and 1; the same in y from the top row.
    struct V {
        float x, y, z;
        D3DCOLOR c;
    };
    device_->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    // Two clip units span the 640 columns, so 1.5 pixels are 3 / 640 units, and y runs downwards
    // from 1. Ending halfway between centres 1 and 2 keeps rounding from deciding the result,
    // while the left and top edges lie exactly on centre 0.
    const float right = -1 + 2 * 1.5f / 640, bottom = 1 - 2 * 1.5f / 480;
    const V quad[6] = {{-1, 1, 0.5f, 0xFFFFFFFF},      {right, 1, 0.5f, 0xFFFFFFFF},
                       {-1, bottom, 0.5f, 0xFFFFFFFF}, {-1, bottom, 0.5f, 0xFFFFFFFF},
                       {right, 1, 0.5f, 0xFFFFFFFF},   {right, bottom, 0.5f, 0xFFFFFFFF}};
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, sizeof(V)), D3D_OK);
    const auto bb = BackBuffer();
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(bb[y * 640 + x], x < 2 && y < 2 ? 0xFFFFFFFFu : 0xFF000000u) << x << "," << y;
        }
    }
}

TEST_F(DeviceTest, FlatShadingKeepsTheFirstColourWhenClipped) {
    // A red first vertex far beyond the guard band, and one behind the near plane: the pieces
    // that clipping makes start at new corners, yet all of them are red.
    device_->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    const QuadVertex screen[3] = {{-30000, 100, 0, 1, 0xFFFF0000, 0, 0},
                                  {100, 0, 0, 1, 0xFF00FF00, 0, 0},
                                  {100, 200, 0, 1, 0xFF0000FF, 0, 0}};
    device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, screen, sizeof(QuadVertex));
    struct V {
        float x, y, z;
        D3DCOLOR c;
    };
    device_->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    // The first corner has z -1 and the others 0.5, so its two edges meet the near plane at z 0,
    // two thirds of the way along. The cut falls at x 0.767 on one and y 0.767 on the other, and
    // no remaining piece contains the red vertex itself.
    const V world[3] = {{0.5f, 0.5f, -1, 0xFFFF0000},
                        {0.9f, 0.5f, 0.5f, 0xFF00FF00},
                        {0.5f, 0.9f, 0.5f, 0xFF0000FF}};
    device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, world, sizeof(V));
    int red = 0;
    for (std::uint32_t p : BackBuffer()) {
        ASSERT_TRUE(p == 0xFF000000u || p == 0xFFFF0000u) << std::hex << p;
        red += p == 0xFFFF0000u;
    }
    // The first triangle alone shows 100 columns of almost 200 rows, close to 20000 pixels, so the
    // bound fails if it is dropped instead of clipped.
    EXPECT_GT(red, 10000);
}

TEST_F(DeviceTest, CullModesFollowScreenWinding) {
    QuadVertex q[4];
    Quad(q, 0, 0, 4, 4, 0xFFFFFFFF);
    // A rectangle whose second triangle winds the other way loses only that one.
    const WORD mixed[6] = {0, 1, 2, 1, 2, 3};
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, mixed, D3DFMT_INDEX16, q,
                                    sizeof(QuadVertex));
    EXPECT_EQ(Pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(3, 3), 0xFF000000u);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    // The quad's triangles are clockwise on the screen: CCW culling keeps them, CW drops them.
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    DrawQuad(q);
    EXPECT_EQ(Pixel(1, 1), 0xFFFFFFFFu);
    // The white quad just drawn must be wiped, or its pixels would look as if clockwise culling
    // had let the quad through.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    DrawQuad(q);
    EXPECT_EQ(Pixel(1, 1), 0xFF000000u);
}

}  // namespace
