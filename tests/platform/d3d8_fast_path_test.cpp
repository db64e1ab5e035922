// The rasteriser's fast paths against its general ones on random draws: a screen rectangle drawn
// as one quad against its two triangles drawn one by one, and the modulate stage (1:1 texel rows,
// constant colours) against the same product computed by the generic stage with the texture
// factor.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "platform/d3d8_test_device.h"

namespace {

using d3d8test::DeviceTest;
using d3d8test::QuadVertex;

struct Draw {
    float x, y, w, h, z;
    float u0, v0, u1, v1;
    D3DCOLOR color;
    D3DFORMAT format;
    UINT tw, th;
    bool textured, blend, additive, alphaTest, depth;
    DWORD address;
};

std::string Describe(const Draw& d) {
    char text[400];
    std::snprintf(text, sizeof(text),
                  "rect %.4f,%.4f %.4fx%.4f z %.3f uv %.5f,%.5f-%.5f,%.5f colour %08X format %d "
                  "%ux%u tex %d blend %d add %d test %d depth %d address %lu",
                  d.x, d.y, d.w, d.h, d.z, d.u0, d.v0, d.u1, d.v1, static_cast<unsigned>(d.color),
                  static_cast<int>(d.format), d.tw, d.th, d.textured, d.blend, d.additive,
                  d.alphaTest, d.depth, static_cast<unsigned long>(d.address));
    return text;
}

class FastPathTest : public DeviceTest {
  protected:
    Draw RandomDraw() {
        auto pick = [&](int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); };
        auto real = [&](float lo, float hi) {
            return std::uniform_real_distribution<float>(lo, hi)(rng_);
        };
        static const D3DFORMAT kFormats[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R8G8B8,
                                             D3DFMT_R5G6B5,   D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5};
        static const DWORD kAddress[] = {D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, D3DTADDRESS_CLAMP,
                                         D3DTADDRESS_MIRROR};
        static const D3DCOLOR kColors[] = {0xFFFFFFFF, 0x80FFFFFF, 0xC0408020, 0x00FFFFFF};
        Draw d{};
        d.format = kFormats[pick(6)];
        d.tw = 1 + pick(40);
        d.th = 1 + pick(40);
        // Whole, half and arbitrary pixel positions.
        switch (pick(3)) {
            case 0:
                d.x = static_cast<float>(pick(80) - 20) - 0.5f;
                d.y = static_cast<float>(pick(80) - 20) - 0.5f;
                break;
            case 1:
                d.x = static_cast<float>(pick(80) - 20);
                d.y = static_cast<float>(pick(80) - 20);
                break;
            default:
                d.x = real(-20, 60);
                d.y = real(-20, 60);
                break;
        }
        d.w = pick(2) ? static_cast<float>(1 + pick(70)) : real(0.3f, 70);
        d.h = pick(2) ? static_cast<float>(1 + pick(70)) : real(0.3f, 70);
        d.z = pick(2) ? 0.5f : real(0, 1);
        if (pick(2)) {
            // Texels mapped 1:1 from a whole or arbitrary texel offset.
            const float s = pick(2) ? static_cast<float>(pick(50) - 10) : real(-10, 40);
            const float t = pick(2) ? static_cast<float>(pick(50) - 10) : real(-10, 40);
            d.u0 = s / d.tw;
            d.v0 = t / d.th;
            d.u1 = (s + d.w) / d.tw;
            d.v1 = (t + d.h) / d.th;
        } else {
            d.u0 = real(-2, 2);
            d.v0 = real(-2, 2);
            d.u1 = real(-2, 3);
            d.v1 = real(-2, 3);
        }
        d.color = pick(3) ? kColors[pick(4)] : static_cast<D3DCOLOR>(rng_());
        d.textured = pick(5) != 0;
        d.blend = pick(3) != 0;
        d.additive = pick(3) == 0;
        d.alphaTest = pick(2) != 0;
        d.depth = pick(3) == 0;
        d.address = kAddress[pick(4)];
        return d;
    }

    // Sets the states of a draw; the generic stage takes the colour from the texture factor.
    IDirect3DTexture8* Prepare(const Draw& d, bool genericStage) {
        IDirect3DTexture8* t = nullptr;
        if (d.textured) {
            EXPECT_EQ(device_->CreateTexture(d.tw, d.th, 1, 0, d.format, D3DPOOL_MANAGED, &t),
                      D3D_OK);
            D3DLOCKED_RECT lr;
            EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
            std::mt19937 texels(d.tw * 1000 + d.th);
            const int bytes = d.format == D3DFMT_R8G8B8                                    ? 3
                              : d.format == D3DFMT_A8R8G8B8 || d.format == D3DFMT_X8R8G8B8 ? 4
                                                                                           : 2;
            for (UINT y = 0; y < d.th; ++y) {
                auto* row = static_cast<BYTE*>(lr.pBits) + y * lr.Pitch;
                for (UINT x = 0; x < d.tw * bytes; ++x) row[x] = static_cast<BYTE>(texels());
            }
            t->UnlockRect(0);
        }
        device_->SetTexture(0, t);
        device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        const DWORD arg2 = genericStage ? D3DTA_TFACTOR : D3DTA_DIFFUSE;
        device_->SetTextureStageState(0, D3DTSS_COLORARG2, arg2);
        device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, arg2);
        device_->SetRenderState(D3DRS_TEXTUREFACTOR, d.color);
        device_->SetTextureStageState(0, D3DTSS_ADDRESSU, d.address);
        device_->SetTextureStageState(0, D3DTSS_ADDRESSV, d.address);
        device_->SetRenderState(D3DRS_ALPHABLENDENABLE, d.blend);
        device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device_->SetRenderState(D3DRS_DESTBLEND, d.additive ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
        device_->SetRenderState(D3DRS_ALPHATESTENABLE, d.alphaTest);
        device_->SetRenderState(D3DRS_ALPHAREF, 0);
        device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
        device_->SetRenderState(D3DRS_ZENABLE, d.depth ? D3DZB_TRUE : D3DZB_FALSE);
        device_->SetRenderState(D3DRS_ZFUNC, depthTest_);
        device_->SetRenderState(D3DRS_ZWRITEENABLE, depthWrite_);
        return t;
    }

    // A background with varying colour and a depth step, so blending and the depth test show.
    void Background() {
        device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x203040, 1.0f, 0);
        const D3DRECT band = {0, 30, 640, 50};
        device_->Clear(1, &band, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xA06010, 0.4f, 0);
    }

    void Corners(const Draw& d, QuadVertex* q) {
        Quad(q, d.x, d.y, d.w, d.h, d.color, d.u0, d.v0, d.u1, d.v1);
        for (int i = 0; i < 4; ++i) q[i].z = d.z;
    }

    // Draws random cases twice, draw(d, corners, false) then draw(d, corners, true), each
    // returning the texture it made, and expects the same back buffer from both.
    template <typename DrawFn>
    void CompareRandomDraws(DrawFn draw) {
        int failures = 0;
        for (int i = 0; i < 150 && failures < 3; ++i) {
            const Draw d = RandomDraw();
            QuadVertex q[4];
            Corners(d, q);
            std::vector<std::uint32_t> results[2];
            for (int pass = 0; pass < 2; ++pass) {
                IDirect3DTexture8* t = draw(d, q, pass == 1);
                results[pass] = BackBuffer();
                device_->SetTexture(0, nullptr);
                if (t) t->Release();
            }
            int differ = 0;
            for (size_t p = 0; p < results[0].size(); ++p) differ += results[0][p] != results[1][p];
            if (differ != 0) {
                ++failures;
                ADD_FAILURE() << differ << " pixels differ: " << Describe(d);
            }
        }
    }

    // The draw over the background as one quad, or as its two triangles one by one.
    IDirect3DTexture8* DrawAsQuadOrTriangles(const Draw& d, const QuadVertex* q, bool triangles) {
        IDirect3DTexture8* t = Prepare(d, false);
        Background();
        if (!triangles) {
            DrawQuad(q);
        } else {
            const QuadVertex first[3] = {q[0], q[1], q[2]};
            const QuadVertex other[3] = {q[2], q[1], q[3]};
            device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, first, sizeof(QuadVertex));
            device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, other, sizeof(QuadVertex));
        }
        return t;
    }

    // A rectangle over an A8R8G8B8 texture (64x32 unless given), its texels mapped 1:1 from
    // texel (s, t).
    static Draw OnTexelRows(float x, float y, float w, float h, float s, float t, D3DCOLOR color,
                            UINT tw = 64, UINT th = 32) {
        Draw d{};
        d.x = x;
        d.y = y;
        d.w = w;
        d.h = h;
        d.z = 0.5f;
        d.tw = tw;
        d.th = th;
        d.u0 = s / d.tw;
        d.v0 = t / d.th;
        d.u1 = (s + w) / d.tw;
        d.v1 = (t + h) / d.th;
        d.color = color;
        d.format = D3DFMT_A8R8G8B8;
        d.textured = true;
        d.address = D3DTADDRESS_WRAP;
        return d;
    }

    // Draws d as one quad and as its two triangles: both must leave the same back buffer, and
    // the same depth buffer when depths is set.
    void ExpectQuadMatchesTriangles(const Draw& d, bool depths) {
        QuadVertex q[4];
        Corners(d, q);
        std::vector<std::uint32_t> colours[2];
        std::vector<std::uint16_t> zs[2];
        for (int pass = 0; pass < 2; ++pass) {
            IDirect3DTexture8* t = DrawAsQuadOrTriangles(d, q, pass == 1);
            colours[pass] = BackBuffer();
            if (depths) zs[pass] = DepthBuffer();
            device_->SetTexture(0, nullptr);
            t->Release();
        }
        EXPECT_EQ(colours[0], colours[1]) << Describe(d);
        EXPECT_EQ(zs[0], zs[1]) << Describe(d);
    }

    // The D16 depth buffer, row after row.
    std::vector<std::uint16_t> DepthBuffer() {
        IDirect3DSurface8* s = nullptr;
        EXPECT_EQ(device_->GetDepthStencilSurface(&s), D3D_OK);
        D3DLOCKED_RECT lr;
        EXPECT_EQ(s->LockRect(&lr, nullptr, 0), D3D_OK);
        std::vector<std::uint16_t> out(640 * 480);
        for (int y = 0; y < 480; ++y) {
            const auto* row =
                reinterpret_cast<const std::uint16_t*>(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch);
            std::copy(row, row + 640, out.begin() + y * 640);
        }
        s->UnlockRect();
        s->Release();
        return out;
    }

    std::mt19937 rng_{20261219};
    D3DCMPFUNC depthTest_ = D3DCMP_LESSEQUAL;
    BOOL depthWrite_ = TRUE;
};

TEST_F(FastPathTest, QuadsMatchTheirTwoTrianglesDrawnOneByOne) {
    CompareRandomDraws([this](const Draw& d, const QuadVertex* q, bool second) {
        return DrawAsQuadOrTriangles(d, q, second);
    });
}

TEST_F(FastPathTest, RectanglesReadStraightFromTextureRowsMatchTheirTriangles) {
    // 1:1 rectangles inside an A8R8G8B8 texture row, whose rows are read in place: texel
    // offsets, wrapped rows, modulated colours, clipping at the screen edge and the output
    // states around them.
    struct Case {
        float x, y, w, h, s, t;
        D3DCOLOR color;
        bool blend, alphaTest, depth;
        DWORD address;
    } cases[] = {
        {-0.5f, -0.5f, 40, 20, 0, 0, 0xFFFFFFFF, false, false, false, D3DTADDRESS_WRAP},
        {9.5f, 4.5f, 30, 25, 7, 3, 0xFFFFFFFF, true, true, false, D3DTADDRESS_WRAP},
        {9.5f, 4.5f, 30, 25, 7, 30, 0xFFFFFFFF, true, false, true, D3DTADDRESS_WRAP},
        {2.5f, 40.5f, 17, 9, 21, 5, 0xC0408020, true, true, false, D3DTADDRESS_CLAMP},
        {-6.5f, -3.5f, 20, 12, 3, 2, 0x80FFFFFF, true, false, true, D3DTADDRESS_MIRROR},
        {100.5f, 7.5f, 38, 40, 26, 18, 0xFFFFFFFF, false, true, true, D3DTADDRESS_WRAP},
        {5.0f, 5.0f, 20, 10, 4, 1, 0x7F20C0FF, true, true, true, D3DTADDRESS_WRAP},
    };
    for (const Case& c : cases) {
        Draw d = OnTexelRows(c.x, c.y, c.w, c.h, c.s, c.t, c.color);
        d.blend = c.blend;
        d.alphaTest = c.alphaTest;
        d.depth = c.depth;
        d.address = c.address;
        ExpectQuadMatchesTriangles(d, false);
    }
}

TEST_F(FastPathTest, CopiesOverRowsOfTheirOwnDepthMatchTheirTriangles) {
    // Opaque 1:1 copies whose rows all hold the copy's own depth are written row after row
    // from texture rows stepped by the pitch, without reading depths. Rows of another depth
    // (the background's band at 0.4), texel rows that wrap and modulated colours must give
    // what the two triangles give, colours and depths. What was found for one rectangle's
    // texel rows must not be taken for another's.
    struct Case {
        float x, y, w, h, s, t, z;
        D3DCOLOR color;
        bool depth;
    } cases[] = {
        {-0.5f, -0.5f, 64, 29, 0, 0, 1.0f, 0xFFFFFFFF, true},      // rows at the far plane
        {-0.5f, -0.5f, 64, 80, 0, 0, 1.0f, 0xFFFFFFFF, true},      // over the nearer band
        {9.5f, 29.5f, 30, 20, 3, 5, 0.4f, 0xFFFFFFFF, true},       // the band's own depth
        {9.5f, 59.5f, 30, 10, 7, 20, 1.0f, 0xFFFFFFFF, true},      // the same rows, fewer,
        {9.5f, 59.5f, 30, 25, 7, 20, 1.0f, 0xFFFFFFFF, true},      // then so many they wrap
        {200.5f, 99.5f, 50, 30, 1, 1, 1.0f, 0xC0408020, true},     // modulated
        {100.5f, 20.5f, 60, 40, 2, 1, 0.5f, 0xFFFFFFFF, false},    // no depth test
        {-10.5f, 400.5f, 40, 200, 12, 0, 1.0f, 0xFFFFFFFF, true},  // clipped at the edges
    };
    for (const Case& c : cases) {
        Draw d = OnTexelRows(c.x, c.y, c.w, c.h, c.s, c.t, c.color);
        d.z = c.z;
        d.depth = c.depth;
        ExpectQuadMatchesTriangles(d, true);
    }
    // Whole rows of a picture as wide as the screen touch in both surfaces and are written as
    // one span: at the far plane, without a depth test, and with texel rows that wrap.
    const struct {
        float h, t;
        bool depth;
    } wholeRows[] = {{30, 3, true}, {60, 3, false}, {60, 10, false}};
    for (const auto& c : wholeRows) {
        Draw d = OnTexelRows(0, 0, 640, c.h, 0, c.t, 0xFFFFFFFF, 640, 64);
        d.z = 1.0f;
        d.depth = c.depth;
        ExpectQuadMatchesTriangles(d, true);
    }
}

TEST_F(FastPathTest, TrianglePairsMatchTheirTrianglesDrawnOneByOne) {
    // Quads that are no screen rectangle go through the triangle pair: depth slanted along
    // either axis or both, and turned quads. Where the two triangles meet on a row, the row is
    // written as one span with each triangle's own depths; colours and depths must come out
    // as from two separate draws, under each depth test.
    static const D3DCMPFUNC kTests[] = {D3DCMP_LESSEQUAL, D3DCMP_LESSEQUAL, D3DCMP_LESS,
                                        D3DCMP_GREATEREQUAL};
    int failures = 0;
    for (int i = 0; i < 150 && failures < 3; ++i) {
        Draw d = RandomDraw();
        d.depth = i % 4 != 0;
        depthTest_ = kTests[i % 4];
        depthWrite_ = i % 5 != 0;
        const bool turned = i % 3 == 0;
        QuadVertex q[4];
        Corners(d, q);
        auto real = [&](float lo, float hi) {
            return std::uniform_real_distribution<float>(lo, hi)(rng_);
        };
        // Depths across 0..1 and, now and then, beyond it at one corner (clamped).
        for (QuadVertex& v : q) v.z = real(0, 1);
        if (i % 7 == 0) q[i % 4].z = real(-0.5f, 1.5f);
        if (i % 2 == 0) {  // slanted along x only, as a layer whose far side recedes
            q[2].z = q[0].z;
            q[3].z = q[1].z;
        }
        if (turned) {
            const float cx = d.x + d.w / 2, cy = d.y + d.h / 2, angle = real(-0.8f, 0.8f);
            for (QuadVertex& v : q) {
                const float x = v.x - cx, y = v.y - cy;
                v.x = cx + x * std::cos(angle) - y * std::sin(angle);
                v.y = cy + x * std::sin(angle) + y * std::cos(angle);
            }
        }
        std::vector<std::uint32_t> colours[2];
        std::vector<std::uint16_t> depths[2];
        for (int pass = 0; pass < 2; ++pass) {
            IDirect3DTexture8* t = DrawAsQuadOrTriangles(d, q, pass == 1);
            colours[pass] = BackBuffer();
            depths[pass] = DepthBuffer();
            device_->SetTexture(0, nullptr);
            if (t) t->Release();
        }
        if (colours[0] != colours[1] || depths[0] != depths[1]) {
            ++failures;
            ADD_FAILURE() << "test " << depthTest_ << " write " << depthWrite_ << " turned "
                          << turned << " z " << q[0].z << " " << q[1].z << " " << q[2].z << " "
                          << q[3].z << ": " << Describe(d);
        }
    }
}

TEST_F(FastPathTest, SlantedLayersAfterOtherDrawsGetTheirOwnDepths) {
    // A slanted layer whose rows begin with the ramp of the row before takes those depths from
    // the scratch row it left; a draw of one depth in between overwrites that row. Over a
    // depth buffer cleared to the far plane LESSEQUAL passes everywhere, as ALWAYS does, which
    // quantises every ramp afresh: the two must leave the same colours and depths.
    IDirect3DTexture8* t =
        MakeTexture(64, 64, [](UINT x, UINT y) { return 0x80000000u | x << 16 | y << 8; });
    Modulate();
    device_->SetTexture(0, t);
    SetBlend(true);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    // Two rows: the second still begins with a long run of the first triangle, which the
    // first row of the next draw of the same layer would take.
    QuadVertex layer[4], flat[4];
    Quad(layer, 0, 200, 640, 2, 0xFFFFFFFF);
    layer[1].z = layer[3].z = 0.25f;
    layer[0].z = layer[2].z = 0.75f;
    Quad(flat, 0, 100, 640, 20, 0xFFFFFFFF);
    flat[0].z = flat[1].z = flat[2].z = flat[3].z = 0.1f;
    std::vector<std::uint32_t> colours[2];
    std::vector<std::uint16_t> depths[2];
    for (int pass = 0; pass < 2; ++pass) {
        device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
        device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x203040, 1.0f, 0);
        DrawQuad(layer);
        DrawQuad(flat);
        device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        device_->SetRenderState(D3DRS_ZFUNC, pass == 0 ? D3DCMP_LESSEQUAL : D3DCMP_ALWAYS);
        DrawQuad(layer);
        colours[pass] = BackBuffer();
        depths[pass] = DepthBuffer();
    }
    EXPECT_EQ(colours[0], colours[1]);
    EXPECT_EQ(depths[0], depths[1]);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device_->SetTexture(0, nullptr);
    t->Release();
}

TEST_F(FastPathTest, ModulateStageMatchesTheGenericStage) {
    // The texture factor stands in for the constant diffuse colour; the product is the same.
    CompareRandomDraws([this](const Draw& d, const QuadVertex* q, bool second) {
        IDirect3DTexture8* t = Prepare(d, second);
        Background();
        DrawQuad(q);
        return t;
    });
}

TEST_F(FastPathTest, OpaquePicturesUnderOneColourMatchTheGenericStage) {
    // An opaque picture under one diffuse colour has that colour's alpha everywhere: the alpha
    // test is decided once for the draw, and under white the texels only take the alpha.
    // Against the generic stage, which multiplies every texel by the texture factor.
    IDirect3DTexture8* t = MakeTexture(64, 32, [](UINT x, UINT y) {
        return 0xFF000000u | ((x * 37 + y * 11) & 255) << 16 | ((x ^ y) * 9 & 255) << 8 |
               ((y * 29 + 3) & 255);
    });
    struct Case {
        D3DCOLOR color;
        DWORD ref;
        bool blend, alphaTest;
    } cases[] = {
        {0x80FFFFFF, 0, true, true},    {0x01FFFFFF, 0, true, true},
        {0x00FFFFFF, 0, true, false},   {0xFEFFFFFF, 0, true, false},
        {0x80FFFFFF, 0x80, true, true}, {0x81FFFFFF, 0x80, true, true},
        {0x80FFFFFF, 0, false, true},   {0xC0408020, 0x40, true, true},
        {0xC0408020, 0xC0, true, true}, {0xFFFFFFFF, 0xFE, true, true},
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> results[2];
        for (int pass = 0; pass < 2; ++pass) {
            const DWORD arg2 = pass == 1 ? D3DTA_TFACTOR : D3DTA_DIFFUSE;
            Modulate();
            device_->SetTextureStageState(0, D3DTSS_COLORARG2, arg2);
            device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, arg2);
            device_->SetRenderState(D3DRS_TEXTUREFACTOR, c.color);
            device_->SetTexture(0, t);
            SetBlend(c.blend);
            device_->SetRenderState(D3DRS_ALPHATESTENABLE, c.alphaTest);
            device_->SetRenderState(D3DRS_ALPHAREF, c.ref);
            device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
            Background();
            // Read in place from the texture rows, and sampled when the rows are scaled.
            QuadVertex q[4];
            Quad(q, 13, 7, 64, 32, c.color);
            DrawQuad(q);
            Quad(q, 3, 60, 101, 45, c.color);
            DrawQuad(q);
            results[pass] = BackBuffer();
        }
        EXPECT_EQ(results[0], results[1]) << std::hex << "colour " << c.color << " ref " << c.ref;
    }
    device_->SetTexture(0, nullptr);
    t->Release();
}

TEST_F(FastPathTest, ClampAndMirrorRowsAtTheTextureEdges) {
    // Four white-modulated texels mapped 1:1; the run starts outside the texture.
    IDirect3DTexture8* t =
        MakeTexture(4, 1, [](UINT x, UINT) { return 0xFF000000u | (x + 1) * 0x111111u; });
    Modulate();
    device_->SetTexture(0, t);
    struct Case {
        DWORD address;
        float firstTexel;
        int width;
        int want[4];  // texel numbers
    } cases[] = {
        {D3DTADDRESS_CLAMP, -2, 4, {0, 0, 0, 1}},
        {D3DTADDRESS_MIRROR, 5, 2, {2, 1, -1, -1}},
        {D3DTADDRESS_WRAP, 6, 4, {2, 3, 0, 1}},
    };
    for (const Case& c : cases) {
        device_->SetTextureStageState(0, D3DTSS_ADDRESSU, c.address);
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        QuadVertex q[4];
        Quad(q, 0, 0, static_cast<float>(c.width), 1, 0xFFFFFFFF, c.firstTexel / 4, 0,
             (c.firstTexel + c.width) / 4, 1);
        DrawQuad(q);
        const auto bb = BackBuffer();
        for (int x = 0; x < c.width; ++x) {
            EXPECT_EQ(bb[x], 0xFF000000u | (c.want[x] + 1) * 0x111111u)
                << "address " << c.address << " pixel " << x;
        }
    }
    device_->SetTexture(0, nullptr);
    t->Release();
}

}  // namespace
