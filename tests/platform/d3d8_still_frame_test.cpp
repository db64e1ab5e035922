// The device puts clears and draws off until something looks, and does not draw again a frame
// that is the one its back buffer holds. These tests change one input at a time between
// presents, or look at the surfaces in the middle of a frame, and check that what is seen is
// what a device drawing everything at once shows.
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "d3d8_test_device.h"

namespace {

using d3d8test::DeviceTest;
using d3d8test::QuadVertex;

// What one frame draws; every state is set again each frame, as the render queue does.
struct Scene {
    std::uint32_t texel = 0x80FF8040u;  // the texture's pixels are this seed's pattern
    int textureMade = 0;                // a new number makes a new texture
    D3DCOLOR clear = 0x00102030u;
    DWORD destBlend = D3DBLEND_INVSRCALPHA;
    DWORD addressU = D3DTADDRESS_WRAP;
    D3DCOLOR diffuse = 0xFFFFFFFFu;
    float x = 100;
    D3DVIEWPORT8 viewport = {0, 0, 640, 480, 0.0f, 1.0f};
};

std::uint32_t Texel(std::uint32_t seed, UINT x, UINT y) {
    return seed ^ (x * 0x010305u) ^ (y * 0x030501u);
}

// Presents, and gives the frame presented (read as it is shown, without a lock, which would
// make the next frame one drawn again).
std::vector<std::uint32_t> PresentedFrame(IDirect3DDevice8* device) {
    std::vector<std::uint32_t> frame;
    platform::SetFrameCaptureHook([&](const std::uint32_t* px, int w, int h, int pitch) {
        for (int y = 0; y < h; ++y) {
            const auto* row = reinterpret_cast<const std::uint8_t*>(px) + y * pitch;
            frame.insert(frame.end(), reinterpret_cast<const std::uint32_t*>(row),
                         reinterpret_cast<const std::uint32_t*>(row) + w);
        }
    });
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    platform::SetFrameCaptureHook({});
    return frame;
}

class StillFrameTest : public DeviceTest {
  protected:
    // A scene's texture on one device, and the frames that device presents.
    class SceneDevice {
      public:
        explicit SceneDevice(IDirect3DDevice8* device) : device_(device) {}
        ~SceneDevice() {
            if (texture_) texture_->Release();
        }

        // Draws the scene and presents it; the presented frame.
        std::vector<std::uint32_t> Present(const Scene& s) {
            Sync(s);
            device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, s.clear, 1.0f, 0);
            device_->SetViewport(&s.viewport);
            device_->SetVertexShader(d3d8test::kQuadFvf);
            device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
            device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
            device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
            device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            device_->SetRenderState(D3DRS_DESTBLEND, s.destBlend);
            device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
            device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
            device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
            device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
            device_->SetTextureStageState(0, D3DTSS_ADDRESSU, s.addressU);
            QuadVertex q[4];
            device_->SetTexture(0, texture_);
            Quad(q, s.x, 50, 48, 40, s.diffuse, -0.5f, 0, 1.0f, 1);
            Draw(q);
            device_->SetTexture(0, nullptr);
            Quad(q, 120, 70, 30, 30, 0x80FFFFFFu);
            Draw(q);
            return PresentedFrame(device_);
        }

      private:
        void Draw(const QuadVertex* q) {
            device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, d3d8test::kQuadIndices,
                                            D3DFMT_INDEX16, q, sizeof(QuadVertex));
        }
        // Makes or rewrites the texture when the scene's differs from the one uploaded.
        void Sync(const Scene& s) {
            if (texture_ && made_ != s.textureMade) {
                texture_->Release();
                texture_ = nullptr;
            }
            if (!texture_) {
                ASSERT_EQ(device_->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                                 &texture_),
                          D3D_OK);
                made_ = s.textureMade;
                uploaded_ = ~s.texel;
            }
            if (uploaded_ == s.texel) return;
            D3DLOCKED_RECT lr;
            ASSERT_EQ(texture_->LockRect(0, &lr, nullptr, 0), D3D_OK);
            for (UINT y = 0; y < 16; ++y) {
                auto* row =
                    reinterpret_cast<std::uint32_t*>(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch);
                for (UINT x = 0; x < 16; ++x) row[x] = Texel(s.texel, x, y);
            }
            texture_->UnlockRect(0);
            uploaded_ = s.texel;
        }

        IDirect3DDevice8* device_;
        IDirect3DTexture8* texture_ = nullptr;
        int made_ = 0;
        std::uint32_t uploaded_ = 0;
    };

    // The frame a new device shows for the scene: one that has drawn nothing before.
    std::vector<std::uint32_t> DrawnAfresh(const Scene& s) {
        IDirect3DDevice8* fresh = nullptr;
        D3DPRESENT_PARAMETERS p = d3d8test::WindowedParams();
        EXPECT_EQ(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                     D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &fresh),
                  D3D_OK);
        std::vector<std::uint32_t> frame;
        {
            SceneDevice scene(fresh);
            frame = scene.Present(s);
        }
        EXPECT_EQ(fresh->Release(), 0u);
        return frame;
    }
};

struct Change {
    const char* name;
    // Changes the scene, or the device's surfaces, after the same frame was presented twice.
    std::function<void(Scene&, IDirect3DDevice8*)> apply;
};

void PokeBackBuffer(IDirect3DDevice8* device) {
    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(back->LockRect(&lr, nullptr, 0), D3D_OK);
    static_cast<std::uint32_t*>(lr.pBits)[0] = 0xFFABCDEFu;
    back->UnlockRect();
    back->Release();
}

TEST_F(StillFrameTest, AFrameAfterAnyChangeShowsWhatDrawingItAfreshShows) {
    const Change changes[] = {
        {"NothingChanged", [](Scene&, IDirect3DDevice8*) {}},
        {"TextureRewrittenThroughALock", [](Scene& s, IDirect3DDevice8*) { s.texel ^= 0x00FF00u; }},
        {"TextureReplacedByAnotherOfTheSameSize",
         [](Scene& s, IDirect3DDevice8*) {
             s.textureMade = 1;
             s.texel = 0x40FF00FFu;
         }},
        {"OneRenderStateChanged", [](Scene& s, IDirect3DDevice8*) { s.destBlend = D3DBLEND_ONE; }},
        {"OneStageStateChanged",
         [](Scene& s, IDirect3DDevice8*) { s.addressU = D3DTADDRESS_MIRROR; }},
        {"OneVertexColourChanged", [](Scene& s, IDirect3DDevice8*) { s.diffuse = 0xFEFFFFFFu; }},
        {"QuadMovedByOnePixel", [](Scene& s, IDirect3DDevice8*) { s.x += 1; }},
        {"ClearColourChanged", [](Scene& s, IDirect3DDevice8*) { s.clear ^= 1; }},
        {"ViewportChanged", [](Scene& s, IDirect3DDevice8*) { s.viewport.Width = 110; }},
        {"BackBufferWrittenThroughALock",
         [](Scene&, IDirect3DDevice8* device) { PokeBackBuffer(device); }},
        {"DeviceReset",
         [](Scene&, IDirect3DDevice8* device) {
             D3DPRESENT_PARAMETERS p = d3d8test::WindowedParams();
             ASSERT_EQ(device->Reset(&p), D3D_OK);
         }},
        {"DeviceLostThenReset",
         [](Scene&, IDirect3DDevice8* device) {
             platform::DeclareDeviceLost(1);
             EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
             device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00FFFFFFu, 1.0f, 0);
             EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
             EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
             D3DPRESENT_PARAMETERS p = d3d8test::WindowedParams();
             ASSERT_EQ(device->Reset(&p), D3D_OK);
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        Scene scene;
        SceneDevice live(device_);
        const std::vector<std::uint32_t> first = live.Present(scene);
        // The same frame again: the back buffer already holds it.
        ASSERT_EQ(live.Present(scene), first);
        change.apply(scene, device_);
        const std::vector<std::uint32_t> changed = live.Present(scene);
        EXPECT_TRUE(changed == DrawnAfresh(scene));
        // And once more, unchanged since.
        EXPECT_TRUE(live.Present(scene) == changed);
    }
}

TEST_F(StillFrameTest, TheBackBufferReadAfterARecognisedFrameHoldsIt) {
    Scene scene;
    SceneDevice live(device_);
    live.Present(scene);
    const std::vector<std::uint32_t> second = live.Present(scene);
    EXPECT_TRUE(BackBuffer() == second);
    EXPECT_TRUE(second == DrawnAfresh(scene));
}

// Vertex and index buffers rewritten in place: between two frames the next one shows the new
// contents; after a draw and before the present, the draw shows what they held when it was made.
TEST_F(StillFrameTest, BuffersRewrittenInPlaceAreReadWhenTheDrawIsMade) {
    constexpr std::uint32_t kBlack = 0xFF000000u, kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u,
                            kBlue = 0xFF0000FFu;
    IDirect3DVertexBuffer8* vb = nullptr;
    IDirect3DIndexBuffer8* ib = nullptr;
    ASSERT_EQ(device_->CreateVertexBuffer(8 * sizeof(QuadVertex), 0, d3d8test::kQuadFvf,
                                          D3DPOOL_MANAGED, &vb),
              D3D_OK);
    ASSERT_EQ(device_->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), D3D_OK);
    // Quad A (red, or blue once rewritten) at x 10, quad B (green) at x 100.
    auto writeVertices = [&](bool rewritten) {
        BYTE* p = nullptr;
        ASSERT_EQ(vb->Lock(0, 0, &p, 0), D3D_OK);
        QuadVertex q[8];
        Quad(q, 10, 10, 20, 20, rewritten ? kBlue : kRed);
        Quad(q + 4, 100, 10, 20, 20, kGreen);
        std::memcpy(p, q, sizeof q);
        vb->Unlock();
    };
    // The indices draw quad A, or quad B once rewritten.
    auto writeIndices = [&](bool rewritten) {
        BYTE* p = nullptr;
        ASSERT_EQ(ib->Lock(0, 0, &p, 0), D3D_OK);
        WORD indices[6];
        for (int i = 0; i < 6; ++i) {
            indices[i] = static_cast<WORD>(d3d8test::kQuadIndices[i] + (rewritten ? 4 : 0));
        }
        std::memcpy(p, indices, sizeof indices);
        ib->Unlock();
    };
    const struct {
        const char* name;
        std::function<void(bool)> write;
        std::uint32_t a, b;  // what a rewritten buffer shows at quads A and B
    } cases[] = {{"VertexBuffer", writeVertices, kBlue, kBlack},
                 {"IndexBuffer", writeIndices, kBlack, kGreen}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeVertices(false);
        writeIndices(false);
        // Frames 0 and 1 the same; rewritten before frame 2; put back after frame 3's draw.
        for (int frame = 0; frame < 4; ++frame) {
            if (frame == 2) c.write(true);
            device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
            device_->SetStreamSource(0, vb, sizeof(QuadVertex));
            device_->SetIndices(ib, 0);
            device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 8, 0, 2);
            if (frame == 3) c.write(false);
            const std::vector<std::uint32_t> shown = PresentedFrame(device_);
            ASSERT_EQ(shown.size(), 640u * 480u);
            EXPECT_EQ(shown[15 * 640 + 15], frame < 2 ? kRed : c.a) << "frame " << frame;
            EXPECT_EQ(shown[15 * 640 + 105], frame < 2 ? kBlack : c.b) << "frame " << frame;
        }
    }
    device_->SetStreamSource(0, nullptr, 0);
    device_->SetIndices(nullptr, 0);
    vb->Release();
    ib->Release();
}

// A 1x1 texture of one colour.
IDirect3DTexture8* Plain(IDirect3DDevice8* device, std::uint32_t colour) {
    IDirect3DTexture8* t = nullptr;
    EXPECT_EQ(device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
    D3DLOCKED_RECT lr;
    EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
    *static_cast<std::uint32_t*>(lr.pBits) = colour;
    t->UnlockRect(0);
    return t;
}

TEST_F(StillFrameTest, DrawsPutOffReachTheirSurfacesBeforeAnythingLooksAtThem) {
    constexpr std::uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu;
    QuadVertex q[4];
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);

    // A texture rewritten after a draw: the draw shows what it held then.
    IDirect3DTexture8* rewritten = Plain(device_, kRed);
    device_->SetTexture(0, rewritten);
    Quad(q, 0, 0, 4, 4, 0xFFFFFFFFu);
    DrawQuad(q);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(rewritten->LockRect(0, &lr, nullptr, 0), D3D_OK);
    *static_cast<std::uint32_t*>(lr.pBits) = kBlue;
    rewritten->UnlockRect(0);
    Quad(q, 10, 0, 4, 4, 0xFFFFFFFFu);
    DrawQuad(q);

    // A texture whose last reference goes after a draw: the draw still shows it.
    IDirect3DTexture8* released = Plain(device_, kBlue);
    device_->SetTexture(0, released);
    Quad(q, 20, 0, 4, 4, 0xFFFFFFFFu);
    DrawQuad(q);
    device_->SetTexture(0, nullptr);
    EXPECT_EQ(released->Release(), 0u);

    // A texture copied into after a draw: the draw shows what it held then.
    IDirect3DTexture8* copiedInto = Plain(device_, kRed);
    IDirect3DTexture8* blue = Plain(device_, kBlue);
    IDirect3DSurface8* from = nullptr;
    IDirect3DSurface8* into = nullptr;
    blue->GetSurfaceLevel(0, &from);
    copiedInto->GetSurfaceLevel(0, &into);
    device_->SetTexture(0, copiedInto);
    Quad(q, 50, 0, 4, 4, 0xFFFFFFFFu);
    DrawQuad(q);
    ASSERT_EQ(device_->CopyRects(from, nullptr, 0, into, nullptr), D3D_OK);
    Quad(q, 60, 0, 4, 4, 0xFFFFFFFFu);
    DrawQuad(q);
    device_->SetTexture(0, nullptr);
    from->Release();
    into->Release();
    blue->Release();
    copiedInto->Release();

    // The back buffer copied before the present holds every draw.
    IDirect3DSurface8* back = nullptr;
    IDirect3DSurface8* copy = nullptr;
    ASSERT_EQ(device_->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    ASSERT_EQ(device_->CreateImageSurface(640, 480, D3DFMT_X8R8G8B8, &copy), D3D_OK);
    ASSERT_EQ(device_->CopyRects(back, nullptr, 0, copy, nullptr), D3D_OK);
    ASSERT_EQ(copy->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    const auto* row = static_cast<const std::uint32_t*>(lr.pBits);
    EXPECT_EQ(row[1], kRed);
    EXPECT_EQ(row[11], kBlue);
    EXPECT_EQ(row[21], kBlue);
    EXPECT_EQ(row[51], kRed);
    EXPECT_EQ(row[61], kBlue);
    copy->UnlockRect();
    copy->Release();

    // Drawn into a render target of its own, then the back buffer again: each draw reaches
    // the target it was given.
    IDirect3DTexture8* target = nullptr;
    IDirect3DSurface8* targetSurface = nullptr;
    ASSERT_EQ(device_->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8,
                                     D3DPOOL_DEFAULT, &target),
              D3D_OK);
    target->GetSurfaceLevel(0, &targetSurface);
    ASSERT_EQ(device_->SetRenderTarget(targetSurface, nullptr), D3D_OK);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, kRed, 1.0f, 0);
    ASSERT_EQ(device_->SetRenderTarget(back, nullptr), D3D_OK);
    device_->SetTexture(0, target);
    Quad(q, 30, 0, 4, 4, 0xFFFFFFFFu);
    DrawQuad(q);
    device_->SetTexture(0, nullptr);
    EXPECT_EQ(Pixel(31, 1), kRed);
    targetSurface->Release();
    target->Release();

    // The device goes with a draw put off; the back buffer still held gets it.
    Quad(q, 40, 0, 4, 4, kBlue);
    DrawQuad(q);
    device_->SetTexture(0, nullptr);
    rewritten->Release();
    EXPECT_EQ(device_->Release(), 0u);  // the back buffer outlives its device
    device_ = nullptr;
    ASSERT_EQ(back->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<const std::uint32_t*>(lr.pBits)[41], kBlue);
    back->UnlockRect();
    back->Release();
}

// Draws too large to copy are drawn at once, and a list grown too large is drawn before more
// is put off: either way each draw lands after what came before it and before what follows.
TEST_F(StillFrameTest, DrawsTooLargeToPutOffKeepTheirOrder) {
    constexpr std::uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu,
                            kYellow = 0xFFFFFF00u;
    const struct {
        const char* name;
        int draws, triangles;  // each triangle with vertices of its own
    } cases[] = {{"OneDrawOfFiveMegabytes", 1, 60000}, {"FortyDrawsOfHalfAMegabyte", 40, 1500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int frame = 0; frame < 2; ++frame) {
            device_->Clear(0, nullptr, D3DCLEAR_TARGET, kRed, 1.0f, 0);
            QuadVertex q[4];
            Quad(q, 0, 0, 20, 20, kBlue);
            DrawQuad(q);
            std::vector<QuadVertex> many;
            for (int t = 0; t < c.triangles; ++t) {
                many.push_back({9.5f, -0.5f, 0.5f, 1, kGreen, 0, 0});
                many.push_back({14.5f, -0.5f, 0.5f, 1, kGreen, 0, 0});
                many.push_back({9.5f, 4.5f, 0.5f, 1, kGreen, 0, 0});
            }
            for (int d = 0; d < c.draws; ++d) {
                device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(c.triangles),
                                         many.data(), sizeof(QuadVertex));
            }
            Quad(q, 10, 0, 2, 2, kYellow);
            DrawQuad(q);
            ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
            const std::vector<std::uint32_t> back = BackBuffer();
            EXPECT_EQ(back[5 * 640 + 5], kBlue);
            EXPECT_EQ(back[1 * 640 + 12], kGreen);
            EXPECT_EQ(back[1 * 640 + 11], kYellow);
            EXPECT_EQ(back[15 * 640 + 35], kRed);
        }
    }
}

}  // namespace
