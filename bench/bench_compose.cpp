// Composing one 640x480 frame layer on the software Direct3D 8 device beside pixman doing the
// same work in the same run: an alpha-blended full-screen textured quad (pixman OVER), the same
// depth-tested per pixel, a translucent solid colour layer (OVER with a solid source), an
// opaque copy (SRC) and a screen clear (pixman_fill). The device runs with the 2D drawing's
// states, its D16 depth test included.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "graphics/render_state_lists.h"
#include "platform/d3d8.h"

#include <pixman.h>

#include "reference_ratio.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
};
constexpr WORD kIndices[6] = {0, 1, 2, 2, 1, 3};

// A picture with every alpha level, fully transparent and fully opaque runs included.
std::uint32_t PicturePixel(int x, int y) {
    std::uint32_t a = static_cast<std::uint32_t>((x + y * 3) % 300);
    a = a > 255 ? (a > 280 ? 0 : 255) : a;
    std::uint32_t r = (x * 7) & 255, g = (y * 5) & 255, b = (x ^ y) & 255;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

class DeviceScene {
  public:
    DeviceScene() {
        d3d_ = Direct3DCreate8(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS p{};
        p.BackBufferWidth = kWidth;
        p.BackBufferHeight = kHeight;
        p.BackBufferFormat = D3DFMT_X8R8G8B8;
        p.BackBufferCount = 1;
        p.SwapEffect = D3DSWAPEFFECT_DISCARD;
        p.Windowed = TRUE;
        p.EnableAutoDepthStencil = TRUE;
        p.AutoDepthStencilFormat = D3DFMT_D16;
        d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                           D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &device_);
        device_->CreateTexture(kWidth, kHeight, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture_);
        D3DLOCKED_RECT lr;
        texture_->LockRect(0, &lr, nullptr, 0);
        for (int y = 0; y < kHeight; ++y) {
            auto* row =
                reinterpret_cast<std::uint32_t*>(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch);
            for (int x = 0; x < kWidth; ++x) row[x] = PicturePixel(x, y);
        }
        texture_->UnlockRect(0);
        // The render queue's per-frame states and a screen quad's stage and blend states.
        auto render = [&](const auto& list) {
            for (const Graphics::StatePair& s : list)
                device_->SetRenderState(static_cast<D3DRENDERSTATETYPE>(s.state), s.value);
        };
        auto stage = [&](const auto& list) {
            for (const Graphics::StatePair& s : list)
                device_->SetTextureStageState(0, static_cast<D3DTEXTURESTAGESTATETYPE>(s.state),
                                              s.value);
        };
        render(Graphics::RenderStates2D);
        render(Graphics::BlendStates[1]);
        stage(Graphics::StageStates2D);
        stage(Graphics::QuadStageStates);
        device_->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        Clear();
    }
    ~DeviceScene() {
        device_->SetTexture(0, nullptr);
        texture_->Release();
        device_->Release();
        d3d_->Release();
    }

    void Clear() {
        device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x203040, 1.0f, 0);
        Look();
    }

    // The device puts clears and draws off until something looks at what they write: a lock
    // of the back buffer makes it do them now.
    void Look() {
        IDirect3DSurface8* back = nullptr;
        device_->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
        D3DLOCKED_RECT lr;
        back->LockRect(&lr, nullptr, D3DLOCK_READONLY);
        back->UnlockRect();
        back->Release();
    }

    // farRight below 1 slants the quad's depth from 1 at the left edge to farRight at the
    // right, so every pixel is depth-tested and written instead of the whole-row shortcuts.
    void Draw(bool textured, bool blend, D3DCOLOR color, float farRight = 1.0f) {
        device_->SetTexture(0, textured ? texture_ : nullptr);
        device_->SetRenderState(D3DRS_ALPHABLENDENABLE, blend);
        device_->SetRenderState(D3DRS_ALPHATESTENABLE, blend);
        const float l = -0.5f, t = -0.5f, r = kWidth - 0.5f, b = kHeight - 0.5f;
        const Vertex quad[4] = {{l, t, 1.0f, 1, color, 0, 0},
                                {r, t, farRight, 1, color, 1, 0},
                                {l, b, 1.0f, 1, color, 0, 1},
                                {r, b, farRight, 1, color, 1, 1}};
        device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, kIndices, D3DFMT_INDEX16, quad,
                                        sizeof(Vertex));
        Look();
    }

  private:
    IDirect3D8* d3d_ = nullptr;
    IDirect3DDevice8* device_ = nullptr;
    IDirect3DTexture8* texture_ = nullptr;
};

struct PixmanScene {
    PixmanScene() : picture(kWidth * kHeight), screen(kWidth * kHeight, 0xFF203040u) {
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) picture[y * kWidth + x] = PicturePixel(x, y);
        }
        src =
            pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, picture.data(), kWidth * 4);
        dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, screen.data(), kWidth * 4);
        pixman_color_t color = {0x2020, 0x1010, 0x0808, 0x8080};
        solid = pixman_image_create_solid_fill(&color);
    }
    ~PixmanScene() {
        pixman_image_unref(solid);
        pixman_image_unref(dst);
        pixman_image_unref(src);
    }
    void Composite(pixman_op_t op, pixman_image_t* source) {
        pixman_image_composite32(op, source, nullptr, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    }
    std::vector<std::uint32_t> picture, screen;
    pixman_image_t* src;
    pixman_image_t* dst;
    pixman_image_t* solid;
};

void SetPixels(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

// One layer drawn by the device beside pixman compositing it with op from the picture or a
// solid source.
struct Layer {
    bool textured, blend;
    D3DCOLOR color;
    float farRight;  // below 1: depth-tested and written at every pixel
    pixman_op_t op;
    bool solidSource;
};

void BM_LayerVsPixman(benchmark::State& state, Layer layer) {
    DeviceScene scene;
    PixmanScene pixman;
    bench::CompareWithReference(
        state, [&] { scene.Draw(layer.textured, layer.blend, layer.color, layer.farRight); },
        [&] { pixman.Composite(layer.op, layer.solidSource ? pixman.solid : pixman.src); });
    SetPixels(state);
}
// The picture blended over the whole screen (pixman OVER), the same depth-tested at every
// pixel, a translucent colour layer (OVER from a solid source), the picture copied (SRC).
BENCHMARK_CAPTURE(BM_LayerVsPixman, BlendedQuadVsOver,
                  Layer{true, true, 0xFFFFFFFF, 1.0f, PIXMAN_OP_OVER, false})
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_LayerVsPixman, DepthTestedQuadVsOver,
                  Layer{true, true, 0xFFFFFFFF, 0.5f, PIXMAN_OP_OVER, false})
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_LayerVsPixman, SolidLayerVsOver,
                  Layer{false, true, 0x80402010, 1.0f, PIXMAN_OP_OVER, true})
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_LayerVsPixman, OpaqueCopyVsSrc,
                  Layer{true, false, 0xFFFFFFFF, 1.0f, PIXMAN_OP_SRC, false})
    ->UseManualTime();

// A screen clear, target and depth; the reference fills the same pixels with pixman_fill.
void BM_ClearVsPixmanFill(benchmark::State& state) {
    DeviceScene scene;
    PixmanScene pixman;
    std::vector<std::uint32_t> depth(kWidth * kHeight / 2);
    bench::CompareWithReference(
        state, [&] { scene.Clear(); },
        [&] {
            pixman_fill(pixman.screen.data(), kWidth, 32, 0, 0, kWidth, kHeight, 0xFF203040u);
            pixman_fill(depth.data(), kWidth / 2, 16, 0, 0, kWidth, kHeight, 0xFFFF);
        });
    SetPixels(state);
}
BENCHMARK(BM_ClearVsPixmanFill)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
