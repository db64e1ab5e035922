// A software device for the device tests: 640x480 windowed, X8R8G8B8 with D16 depth, plus
// helpers to draw pre-transformed quads and read back-buffer pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/d3d8.h"
#include "platform/d3d8_hooks.h"

namespace d3d8test {

// Creates a fresh Direct3D 8 device for each test and gives it helpers to fill textures, draw
// screen-space quads and read the result back. A test fills four QuadVertex corners with Quad,
// sets the texture and blend states it wants, calls DrawQuad, and then checks pixels through Pixel
// or BackBuffer. SetUp and TearDown clear the process-wide test hooks, so hooks set by one test do
// not leak into the next.
struct QuadVertex {
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
};
// Must match the member order of QuadVertex. XYZRHW marks positions as already in screen space, so
// no transform or lighting applies.
constexpr DWORD kQuadFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr WORD kQuadIndices[6] = {0, 1, 2, 2, 1, 3};

inline D3DPRESENT_PARAMETERS WindowedParams(UINT width = 640, UINT height = 480) {
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = width;
    p.BackBufferHeight = height;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.BackBufferCount = 1;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.Windowed = TRUE;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D16;
    return p;
}

class DeviceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::SetDeviceTestHooks({});
        d3d_ = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(d3d_, nullptr);
        D3DPRESENT_PARAMETERS p = WindowedParams();
        ASSERT_EQ(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                     D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &device_),
                  D3D_OK);
        // An automatic depth buffer turns depth testing on by default, so it is switched off here
        // and quads simply paint in draw order.
        device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        device_->SetVertexShader(kQuadFvf);
    }
    void TearDown() override {
        if (device_) {
            // The count must reach zero, so a test that leaks a device reference fails here.
            EXPECT_EQ(device_->Release(), 0u);
        }
        if (d3d_) d3d_->Release();
        platform::SetDeviceTestHooks({});
        platform::SetFrameCaptureHook({});
    }

    // A managed A8R8G8B8 texture filled by fn(x, y).
    template <typename Fn>
    IDirect3DTexture8* MakeTexture(UINT w, UINT h, Fn fn, D3DFORMAT format = D3DFMT_A8R8G8B8) {
        IDirect3DTexture8* t = nullptr;
        EXPECT_EQ(device_->CreateTexture(w, h, 1, 0, format, D3DPOOL_MANAGED, &t), D3D_OK);
        if (!t) return nullptr;
        D3DLOCKED_RECT lr;
        EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
        for (UINT y = 0; y < h; ++y) {
            // Rows are stepped by Pitch, which is in bytes and may exceed w * 4. Each texel is
            // written as 32 bits, so format must be a 32-bit one.
            auto* row =
                reinterpret_cast<std::uint32_t*>(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch);
            for (UINT x = 0; x < w; ++x) row[x] = fn(x, y);
        }
        t->UnlockRect(0);
        return t;
    }

    // The corners of a rectangle of whole pixels, texture mapped 1:1 from (u0, v0).
    static void Quad(QuadVertex* q, float x, float y, float w, float h, D3DCOLOR color,
                     float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1) {
        // Direct3D 8 puts pixel centres at whole coordinates, hence the half-pixel shift: x = 10
        // and w = 4 give edges 9.5 and 13.5, covering pixels 10 to 13.
        q[0] = {x - 0.5f, y - 0.5f, 0.5f, 1, color, u0, v0};
        q[1] = {x + w - 0.5f, y - 0.5f, 0.5f, 1, color, u1, v0};
        q[2] = {x - 0.5f, y + h - 0.5f, 0.5f, 1, color, u0, v1};
        q[3] = {x + w - 0.5f, y + h - 0.5f, 0.5f, 1, color, u1, v1};
    }

    HRESULT DrawQuad(const QuadVertex* q) {
        return device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, kQuadIndices,
                                               D3DFMT_INDEX16, q, sizeof(QuadVertex));
    }

    void SetBlend(bool on, D3DBLEND dest = D3DBLEND_INVSRCALPHA) {
        device_->SetRenderState(D3DRS_ALPHABLENDENABLE, on);
        device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device_->SetRenderState(D3DRS_DESTBLEND, dest);
    }

    // Only the second arguments are set; the first keep their default, the texture.
    void Modulate() {
        device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    }

    // The back buffer as 0xFFRRGGBB values.
    std::vector<std::uint32_t> BackBuffer() {
        IDirect3DSurface8* s = nullptr;
        // GetBackBuffer adds a reference, which the Release below gives back.
        EXPECT_EQ(device_->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &s), D3D_OK);
        D3DSURFACE_DESC d;
        s->GetDesc(&d);
        D3DLOCKED_RECT lr;
        EXPECT_EQ(s->LockRect(&lr, nullptr, 0), D3D_OK);
        std::vector<std::uint32_t> out(d.Width * d.Height);
        for (UINT y = 0; y < d.Height; ++y) {
            const auto* row =
                reinterpret_cast<const std::uint32_t*>(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch);
            for (UINT x = 0; x < d.Width; ++x) out[y * d.Width + x] = row[x];
        }
        s->UnlockRect();
        s->Release();
        return out;
    }

    // Copies the whole buffer on each call, so keep one BackBuffer result when checking many
    // pixels. The row length of 640 holds only for the default size.
    std::uint32_t Pixel(int x, int y) { return BackBuffer()[y * 640 + x]; }

    IDirect3D8* d3d_ = nullptr;
    IDirect3DDevice8* device_ = nullptr;
};

}  // namespace d3d8test
