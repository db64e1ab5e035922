// Device and resource behaviour of the software Direct3D 8 device: creation and its test hooks,
// locking and copying, buffers, shader validation, the lost-device cycle and presenting.
#include <cstring>

#include "platform/d3d8_test_device.h"

namespace {

using d3d8test::DeviceTest;
using d3d8test::QuadVertex;
using d3d8test::WindowedParams;

// 120 is not D3D_SDK_VERSION, so the call gives null and leaves no object to release.
TEST(Direct3D, RefusesOtherSdkVersions) {
    EXPECT_EQ(Direct3DCreate8(120), nullptr);
}

// Each case sets the hooks before creating its own Direct3D object, because they are set through a
// free function and not on the object. For the same reason they outlive the loop, and the test
// ends by putting the defaults back for the tests that follow.
TEST(Direct3D, HooksShapeTheAdapter) {
    struct Case {
        platform::DeviceTestHooks hooks;
        D3DFORMAT desktop;
        HRESULT hal, ref;
    };
    platform::DeviceTestHooks desktop24;
    desktop24.desktop24Bit = true;
    platform::DeviceTestHooks noHal;
    noHal.refuseHalDevice = true;
    platform::DeviceTestHooks none;
    none.refuseHalDevice = none.refuseRefDevice = true;
    // A 24-bit desktop alone makes both device types unavailable, though neither refuse flag is
    // set. Refusing only the HAL device leaves the reference device usable, which is the fallback
    // the third case checks.
    const Case cases[] = {
        {{}, D3DFMT_X8R8G8B8, D3D_OK, D3D_OK},
        {desktop24, D3DFMT_R8G8B8, D3DERR_NOTAVAILABLE, D3DERR_NOTAVAILABLE},
        {noHal, D3DFMT_X8R8G8B8, D3DERR_NOTAVAILABLE, D3D_OK},
        {none, D3DFMT_X8R8G8B8, D3DERR_NOTAVAILABLE, D3DERR_NOTAVAILABLE},
    };
    for (const Case& c : cases) {
        platform::SetDeviceTestHooks(c.hooks);
        IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
        D3DDISPLAYMODE mode;
        ASSERT_EQ(d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode), D3D_OK);
        EXPECT_EQ(mode.Format, c.desktop);
        const D3DDEVTYPE types[] = {D3DDEVTYPE_HAL, D3DDEVTYPE_REF};
        const HRESULT want[] = {c.hal, c.ref};
        for (int i = 0; i < 2; ++i) {
            D3DPRESENT_PARAMETERS p = WindowedParams();
            // Asking for the desktop's own format keeps a format mismatch out of the test: in the
            // 24-bit case it is the desktop format itself that is turned down.
            p.BackBufferFormat = mode.Format;
            IDirect3DDevice8* device = nullptr;
            EXPECT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, types[i], nullptr, 0, &p, &device),
                      want[i]);
            // The out pointer must agree with the result: still null after a failure, set after a
            // success.
            EXPECT_EQ(device == nullptr, FAILED(want[i]));
            if (device) device->Release();
        }
        d3d->Release();
    }
    platform::SetDeviceTestHooks({});
}

// The hooks shape what the adapter reports and also what the device accepts. The test therefore
// asks twice, first through CheckDeviceFormat and the caps, then by creating textures on a device
// made while the hooks are set.
TEST(Direct3D, TextureFormatChecksAndMaximumSize) {
    platform::DeviceTestHooks hooks;
    hooks.refusedTextureFormat = D3DFMT_A8R8G8B8;
    hooks.maxTextureSize = 512;
    platform::SetDeviceTestHooks(hooks);
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    const D3DFORMAT formats[] = {D3DFMT_R8G8B8,   D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8,
                                 D3DFMT_X1R5G5B5, D3DFMT_R5G6B5,   D3DFMT_A1R5G5B5};
    for (D3DFORMAT f : formats) {
        // Only the one format named in the hook is refused; the other five stay available.
        HRESULT want = f == D3DFMT_A8R8G8B8 ? D3DERR_NOTAVAILABLE : D3D_OK;
        EXPECT_EQ(d3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, 0,
                                         D3DRTYPE_TEXTURE, f),
                  want)
            << f;
    }
    EXPECT_EQ(d3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_R5G6B5,
                                     D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_X8R8G8B8),
              D3D_OK);
    D3DCAPS8 caps;
    ASSERT_EQ(d3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_EQ(caps.MaxTextureWidth, 512u);
    EXPECT_EQ(caps.VertexShaderVersion, D3DVS_VERSION(1, 1));
    D3DPRESENT_PARAMETERS p = WindowedParams();
    IDirect3DDevice8* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, 0, &p, &device),
              D3D_OK);
    IDirect3DTexture8* t = nullptr;
    // 513 is one texel over the limit of 512 in width alone, so the height of 16 cannot be the
    // cause. The next call has a legal size and fails on the refused format.
    EXPECT_EQ(device->CreateTexture(513, 16, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &t),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(t, nullptr);
    // 512 is exactly the limit and still allowed, and 300 is not a power of two, so the
    // description read back shows whether the size was kept as given.
    ASSERT_EQ(device->CreateTexture(512, 300, 1, 0, D3DFMT_A1R5G5B5, D3DPOOL_MANAGED, &t), D3D_OK);
    D3DSURFACE_DESC desc;
    t->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 512u);  // sizes are not rounded
    EXPECT_EQ(desc.Height, 300u);
    EXPECT_EQ(desc.Format, D3DFMT_A1R5G5B5);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    t->Release();
    device->Release();
    d3d->Release();
    platform::SetDeviceTestHooks({});
}

TEST_F(DeviceTest, LockRectChecksItsRectangle) {
    IDirect3DTexture8* t = nullptr;
    ASSERT_EQ(device_->CreateTexture(10, 8, 1, 0, D3DFMT_R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
    D3DLOCKED_RECT lr;
    // On the 10 x 8 texture these are, in order: left edge below 0, right edge 11 past 10, bottom
    // edge 9 past 8, zero width (5 to 5), and left 6 beyond right 4. None of them may leave the
    // level locked, or the good lock below would fail.
    const RECT bad[] = {{-1, 0, 4, 4}, {0, 0, 11, 4}, {0, 0, 4, 9}, {5, 5, 5, 6}, {6, 0, 4, 4}};
    for (const RECT& r : bad) EXPECT_EQ(t->LockRect(0, &lr, &r, 0), D3DERR_INVALIDCALL);
    // Right and bottom are exclusive, so 10 and 8 touch the texture's edges and are still inside.
    RECT good = {2, 3, 10, 8};
    ASSERT_EQ(t->LockRect(0, &lr, &good, 0), D3D_OK);
    // The pitch is that of the whole level and not of the locked part, which is only 8 texels or
    // 24 bytes wide.
    EXPECT_EQ(lr.Pitch, 32);  // 10 * 3 rounded to 4
    EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), D3DERR_INVALIDCALL) << "already locked";
    EXPECT_EQ(t->UnlockRect(0), D3D_OK);
    // The first unlock ended the lock, so a second one has nothing to undo and is refused.
    EXPECT_EQ(t->UnlockRect(0), D3DERR_INVALIDCALL);
    // The texture was created with one level, so level 0 is the only valid index.
    EXPECT_EQ(t->LockRect(1, &lr, nullptr, 0), D3DERR_INVALIDCALL);
    // A level surface shares the texture's reference count.
    IDirect3DSurface8* s = nullptr;
    ASSERT_EQ(t->GetSurfaceLevel(0, &s), D3D_OK);
    // Texture and surface together hold two references. Releasing the texture leaves one, so the
    // surface stays valid, and releasing the surface brings the shared count to 0.
    EXPECT_EQ(t->Release(), 1u);
    EXPECT_EQ(s->Release(), 0u);
}

TEST_F(DeviceTest, CopyRectsCopiesBetweenSurfacesOfOneFormat) {
    IDirect3DSurface8* image = nullptr;
    ASSERT_EQ(device_->CreateImageSurface(64, 32, D3DFMT_A8R8G8B8, &image), D3D_OK);
    D3DLOCKED_RECT lr;
    image->LockRect(&lr, nullptr, 0);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Each pixel holds its own position, y in the second byte and x in the lowest, so a
            // copied pixel tells where it came from. Rows are stepped by the pitch in bytes, hence
            // the cast to BYTE before adding.
            reinterpret_cast<std::uint32_t*>(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch)[x] =
                (y << 8) | x;
        }
    }
    image->UnlockRect();
    IDirect3DTexture8* tile = nullptr;
    ASSERT_EQ(device_->CreateTexture(32, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tile),
              D3D_OK);
    IDirect3DSurface8* dst = nullptr;
    tile->GetSurfaceLevel(0, &dst);
    // The right half of the image goes to the tile's origin. Tile pixel (0, 0) then comes from
    // (32, 0) and holds 32, and the last one, (31, 31), comes from (63, 31) and holds 31 << 8 |
    // 63.
    RECT r = {32, 0, 64, 32};
    POINT at = {0, 0};
    ASSERT_EQ(device_->CopyRects(image, &r, 1, dst, &at), D3D_OK);
    dst->LockRect(&lr, nullptr, 0);
    EXPECT_EQ(static_cast<std::uint32_t*>(lr.pBits)[0], 32u);
    EXPECT_EQ(reinterpret_cast<std::uint32_t*>(static_cast<BYTE*>(lr.pBits) + 31 * lr.Pitch)[31],
              (31u << 8) | 63u);
    dst->UnlockRect();
    RECT tooBig = {0, 0, 64, 32};
    // A source 64 wide does not fit the 32 wide tile, and the copy is refused instead of clipped.
    EXPECT_EQ(device_->CopyRects(image, &tooBig, 1, dst, &at), D3DERR_INVALIDCALL);
    IDirect3DSurface8* other = nullptr;
    device_->CreateImageSurface(32, 32, D3DFMT_R5G6B5, &other);
    // A null list with count 0 means the whole surface. Both surfaces are 32 x 32, so only the
    // differing format can cause the refusal.
    EXPECT_EQ(device_->CopyRects(other, nullptr, 0, dst, nullptr), D3DERR_INVALIDCALL);
    other->Release();
    dst->Release();
    tile->Release();
    image->Release();
}

TEST_F(DeviceTest, IndexBuffersLockInBounds) {
    IDirect3DIndexBuffer8* ib = nullptr;
    // 12 bytes hold six 16-bit indices, the two triangles of one quad.
    ASSERT_EQ(device_->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), D3D_OK);
    BYTE* data = nullptr;
    // Offset 0 with size 0 locks the whole buffer.
    EXPECT_EQ(ib->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, d3d8test::kQuadIndices, 12);
    EXPECT_EQ(ib->Unlock(), D3D_OK);
    // Bytes 8 to 16 run past the end at 12. In the next call the offset 13 is itself past the end,
    // so size 0 does not help.
    EXPECT_EQ(ib->Lock(8, 8, &data, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(ib->Lock(13, 0, &data, 0), D3DERR_INVALIDCALL);
    D3DINDEXBUFFER_DESC d;
    ib->GetDesc(&d);
    EXPECT_EQ(d.Size, 12u);
    EXPECT_EQ(d.Format, D3DFMT_INDEX16);
    // Drawn with a vertex buffer: a quad from buffers matches the one from user memory.
    IDirect3DVertexBuffer8* vb = nullptr;
    ASSERT_EQ(device_->CreateVertexBuffer(4 * sizeof(QuadVertex), 0, d3d8test::kQuadFvf,
                                          D3DPOOL_MANAGED, &vb),
              D3D_OK);
    vb->Lock(0, 0, &data, 0);
    Quad(reinterpret_cast<QuadVertex*>(data), 2, 2, 3, 3, 0xFF00FF00);
    vb->Unlock();
    device_->SetStreamSource(0, vb, sizeof(QuadVertex));
    device_->SetIndices(ib, 0);
    EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3D_OK);
    // Starting at index 3, two triangles need indices 3 to 8, but the buffer ends at 5.
    EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 3, 2), D3DERR_INVALIDCALL);
    // The quad starts at (2, 2) and is 3 x 3, so it covers pixels 2 to 4 and (5, 5) keeps the
    // black background.
    EXPECT_EQ(Pixel(2, 2), 0xFF00FF00u);
    EXPECT_EQ(Pixel(5, 5), 0xFF000000u);
    // The buffers are unbound before they are released, so the device no longer refers to them.
    device_->SetStreamSource(0, nullptr, 0);
    device_->SetIndices(nullptr, 0);
    vb->Release();
    ib->Release();
}

TEST_F(DeviceTest, VertexShadersAreValidatedStoredAndNeverRun) {
    const DWORD decl[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_END()};
    // A version token comes first and the end token last; the size passed with it is in bytes. The
    // bad cases drop one of the two, cut the size so that the end token falls outside it, or give
    // 3 bytes, less than a single token.
    const DWORD good[] = {D3DVS_VERSION(1, 1), 0x00000001, 0x800F0000, 0x90E40000, D3DVS_END_TOKEN};
    const DWORD noVersion[] = {0x00000001, D3DVS_END_TOKEN};
    const DWORD noEnd[] = {D3DVS_VERSION(1, 1), 0x00000001, 0x800F0000};
    struct Case {
        const DWORD* tokens;
        UINT size;
        HRESULT want;
    } cases[] = {
        {good, sizeof good, D3D_OK},
        {good, sizeof good - 4, D3DERR_INVALIDCALL},  // the end token lies past the size
        {noVersion, sizeof noVersion, D3DERR_INVALIDCALL},
        {noEnd, sizeof noEnd, D3DERR_INVALIDCALL},
        {good, 3, D3DERR_INVALIDCALL},
    };
    for (const Case& c : cases) {
        DWORD h = 0;
        EXPECT_EQ(device_->CreateVertexShader(decl, c.tokens, c.size, &h, 0), c.want);
        if (SUCCEEDED(c.want)) {
            // SetVertexShader takes vertex format codes as well as shader handles, and the handles
            // are expected from 0x10000 upwards.
            EXPECT_GE(h, 0x10000u);
            EXPECT_EQ(device_->SetVertexShader(h), D3D_OK);
            QuadVertex q[4];
            Quad(q, 0, 0, 4, 4, 0xFFFFFFFF);
            // The count is read before the draw and compared by difference, so draws made earlier
            // do not matter.
            const unsigned before = platform::ShaderDrawCount();
            EXPECT_EQ(DrawQuad(q), D3D_OK);
            EXPECT_EQ(platform::ShaderDrawCount(), before + 1) << "the call is recorded";
            EXPECT_EQ(Pixel(1, 1), 0xFF000000u) << "a shader draw draws nothing";
            EXPECT_EQ(device_->DeleteVertexShader(h), D3D_OK);
            // A deleted handle is dead for both calls: it can be neither deleted again nor
            // selected.
            EXPECT_EQ(device_->DeleteVertexShader(h), D3DERR_INVALIDCALL);
            EXPECT_EQ(device_->SetVertexShader(h), D3DERR_INVALIDCALL);
        }
    }
    const float constants[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Eight floats fill two registers of four. From 94 they take 94 and 95, which is allowed; from
    // 95 they would need 96, which is past the last register.
    EXPECT_EQ(device_->SetVertexShaderConstant(94, constants, 2), D3D_OK);
    EXPECT_EQ(device_->SetVertexShaderConstant(95, constants, 2), D3DERR_INVALIDCALL);
}

// The order of the calls is the test. While the device is lost, Reset and Present fail as well;
// once it reports DEVICENOTRESET it stays there until a Reset succeeds, and only then is it usable
// again.
TEST_F(DeviceTest, LostDeviceCycleKeepsManagedResources) {
    IDirect3DTexture8* managed = MakeTexture(2, 2, [](UINT, UINT) { return 0xFF112233u; });
    platform::DeclareDeviceLost(2);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
    D3DPRESENT_PARAMETERS p = WindowedParams();
    EXPECT_EQ(device_->Reset(&p), D3DERR_DEVICELOST);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // A default-pool resource still alive makes Reset fail.
    IDirect3DIndexBuffer8* ib = nullptr;
    ASSERT_EQ(device_->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &ib), D3D_OK);
    // The same parameters succeed two lines below, once the default-pool buffer is released, so
    // the buffer alone causes this failure.
    EXPECT_EQ(device_->Reset(&p), D3DERR_INVALIDCALL);
    ib->Release();
    ASSERT_EQ(device_->Reset(&p), D3D_OK);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
    // Reset restores the default states; the managed texture draws as before.
    DWORD cull = 0;
    device_->GetRenderState(D3DRS_CULLMODE, &cull);
    EXPECT_EQ(cull, static_cast<DWORD>(D3DCULL_CCW));
    // Reset dropped the states, so vertex format and texture are set again before drawing. The
    // managed texture itself is neither recreated nor refilled.
    device_->SetVertexShader(d3d8test::kQuadFvf);
    device_->SetTexture(0, managed);
    QuadVertex q[4];
    Quad(q, 0, 0, 2, 2, 0xFFFFFFFF);
    DrawQuad(q);
    // White diffuse leaves the texel colour as it was written before the loss.
    EXPECT_EQ(Pixel(1, 1), 0xFF112233u);
    device_->SetTexture(0, nullptr);
    managed->Release();
}

TEST_F(DeviceTest, ResetRefusesADesktopItCannotDrawTo) {
    platform::DeviceTestHooks hooks;
    hooks.desktop24Bit = true;
    platform::SetDeviceTestHooks(hooks);
    D3DPRESENT_PARAMETERS p = WindowedParams();
    // The back buffer matches the 24-bit desktop, so the refusal is about the desktop format and
    // not about a mismatch.
    p.BackBufferFormat = D3DFMT_R8G8B8;
    EXPECT_EQ(device_->Reset(&p), D3DERR_NOTAVAILABLE);
    // A refused Reset leaves the device waiting for another one, not working on with its former
    // settings.
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    platform::SetDeviceTestHooks({});
    // Rebuilding the parameters drops the 24-bit format set above; the full-screen Reset then
    // brings the device back.
    p = WindowedParams();
    p.Windowed = FALSE;
    EXPECT_EQ(device_->Reset(&p), D3D_OK);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
}

TEST_F(DeviceTest, PresentHandsTheBackBufferToTheCaptureHook) {
    int frames = 0;
    std::uint32_t first = 0;
    // The counters are checked straight after Present, so the hook has to run within that call.
    // The pitch it receives is in bytes, four for each of the 640 pixels.
    platform::SetFrameCaptureHook([&](const std::uint32_t* px, int w, int h, int pitch) {
        ++frames;
        first = px[0];
        EXPECT_EQ(w, 640);
        EXPECT_EQ(h, 480);
        EXPECT_EQ(pitch, 640 * 4);
    });
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00ABCDEF, 1.0f, 0);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(frames, 1);
    // The clear colour had alpha 0, yet the captured pixel is opaque.
    EXPECT_EQ(first, 0xFFABCDEFu);
}

TEST_F(DeviceTest, ClearHonoursRectanglesAndTheViewport) {
    D3DRECT r = {10, 10, 20, 20};
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device_->Clear(1, &r, D3DCLEAR_TARGET, 0xFF0000, 1.0f, 0);
    // The rectangle's right and bottom edges are exclusive: (10, 10) is cleared to red and (20,
    // 20) stays black.
    EXPECT_EQ(Pixel(10, 10), 0xFFFF0000u);
    EXPECT_EQ(Pixel(20, 20), 0xFF000000u);
    D3DRECT outside = {-100, -100, 5000, 5000};
    // A rectangle larger than the target is clipped to it and not refused, so the far corner turns
    // green.
    EXPECT_EQ(device_->Clear(1, &outside, D3DCLEAR_TARGET, 0x00FF00, 1.0f, 0), D3D_OK);
    EXPECT_EQ(Pixel(639, 479), 0xFF00FF00u);
    // Rectangles given right to left or bottom to top, or beside the viewport, clear nothing.
    const D3DRECT empty[] = {
        {30, 10, 20, 20}, {10, 30, 20, 20}, {700, 10, 800, 20}, {10, 500, 20, 600}};
    // Empty rectangles are skipped without an error, and so are those starting at x 700 or y 500,
    // outside the 640 x 480 target.
    EXPECT_EQ(device_->Clear(4, empty, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x0000FF, 0.5f, 0),
              D3D_OK);
    // The whole buffer must still be green from the clear before. ASSERT stops at the first wrong
    // pixel instead of reporting thousands.
    for (std::uint32_t p : BackBuffer()) ASSERT_EQ(p, 0xFF00FF00u);
    // A viewport whose size wraps around past the target is refused.
    const D3DVIEWPORT8 wrapping = {10, 0, 0xFFFFFFFFu, 10, 0.0f, 1.0f};
    // In 32 bits 10 + 0xFFFFFFFF wraps to 9, which would pass a plain check of the right edge
    // against 640.
    EXPECT_EQ(device_->SetViewport(&wrapping), D3DERR_INVALIDCALL);
}

}  // namespace
