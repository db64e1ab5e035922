// One frame of a busy scene through the render queue: a full-screen background, 255 cuts of a
// 64 x 64 parts sheet (characters, buttons, icons at several depths) and a colour layer, drawn
// on the software device, beside pixman composing the same scene (fill, OVER of the background,
// of each cut through its alpha and of the colour layer) in the same run; and the queue's own
// work alone (allocating, filling and depth-sorting 256 pictures and 512 quads, then emptying
// the lists).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/archive_manager.h"
#include "graphics/graphics.h"
#include "platform/host_seam_files.h"
#include "reference_ratio.h"
#include "render2d/render_modules.h"
#include "render2d/render_queue.h"
#include "render2d/screen_layer_token.h"
#include "render2d/sprite_drawer.h"
#include "support/bmp_writer.h"

#include <pixman.h>

namespace {

// Any varied picture will do: the pattern only has to make every texel differ from its
// neighbours.
std::uint32_t PatternPixel(int x, int y) {
    return static_cast<std::uint32_t>((x * 31 + y * 977) * 0x010305u) & 0xFFFFFFu;
}

std::vector<std::uint8_t> PatternBmp(int w, int h) {
    return test_support::Bmp24(w, h, PatternPixel);
}

constexpr int kCutSide = 64;

int CutAlpha(int i) {
    return 128 + (i & 127);
}

class Scene {
  public:
    Scene() {
        char pattern[] = "/tmp/velmora_bench_XXXXXX";
        root_ = mkdtemp(pattern);
        platform::SetHostExecutableFolder(root_);
        ClearArchives();
        Put("bg.bmp", PatternBmp(640, 480));
        Put("parts.bmp", PatternBmp(64, 64));
        Graphics::Create(nullptr, 3, 640, 480, D3DFMT_R5G6B5, D3DFMT_D16);
        RenderQueue* q = GetRenderQueue();
        q->Init(0x8000);
        q->LoadPicture(6, "bg.bmp");
        q->LoadPicture(7, "parts.bmp");
        q->ClearCuts(7);
        q->SetCut(7, 0, 0, 0, 64, 64, -32, -32);
        token_.Activate();
    }
    ~Scene() {
        Graphics::Destroy();
        platform::SetHostExecutableFolder("");
        std::filesystem::remove_all(root_);
    }
    void Put(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        std::ofstream(root_ + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    // The device does not draw again a frame that its back buffer already holds; a write
    // through a lock between frames makes it draw every frame, as when the scene moves.
    void TouchBackBuffer() {
        IDirect3DSurface8* back = nullptr;
        Graphics::Device()->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
        D3DLOCKED_RECT lr;
        back->LockRect(&lr, nullptr, 0);
        back->UnlockRect();
        back->Release();
    }
    void QueueFrame(int cuts) {
        SpriteDrawer::DrawScreenImage(6, 255, 255, 255, 255, 1.0f, 0, 0);
        for (int i = 0; i < cuts; ++i) {
            SpriteDrawer::DrawCut((i * 37) % 640, (i * 53) % 480, 7, 0, CutAlpha(i),
                                  DepthKey(0x1000 * (i % 7)));
        }
        token_.DrawColorLayer(0, 0, 0, 64, 96);
    }

    std::string root_;
    ScreenLayerToken token_;
};

// The same scene composed by pixman: the pictures as opaque a8r8g8b8 images, as the device
// holds them, each cut through a solid mask of its alpha.
class PixmanFrame {
  public:
    PixmanFrame() : screen_(640 * 480), background_(640 * 480), parts_(kCutSide * kCutSide) {
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x)
                background_[y * 640 + x] = 0xFF000000u | PatternPixel(x, y);
        }
        for (int y = 0; y < kCutSide; ++y) {
            for (int x = 0; x < kCutSide; ++x) {
                parts_[y * kCutSide + x] = 0xFF000000u | PatternPixel(x, y);
            }
        }
        screenImage_ = Image(PIXMAN_x8r8g8b8, 640, 480, screen_.data());
        backgroundImage_ = Image(PIXMAN_a8r8g8b8, 640, 480, background_.data());
        partsImage_ = Image(PIXMAN_a8r8g8b8, kCutSide, kCutSide, parts_.data());
        for (int a = 0; a < 256; ++a) {
            const pixman_color_t c = {0, 0, 0, static_cast<std::uint16_t>(a * 257)};
            alphas_[a] = pixman_image_create_solid_fill(&c);
        }
        const pixman_color_t layer = {0, 0, 64 * 257, 96 * 257};
        layer_ = pixman_image_create_solid_fill(&layer);
    }
    ~PixmanFrame() {
        for (pixman_image_t* image : alphas_) pixman_image_unref(image);
        pixman_image_unref(layer_);
        pixman_image_unref(partsImage_);
        pixman_image_unref(backgroundImage_);
        pixman_image_unref(screenImage_);
    }
    void Compose(int cuts) {
        pixman_fill(screen_.data(), 640, 32, 0, 0, 640, 480, 0xFF000000u);
        pixman_image_composite32(PIXMAN_OP_OVER, backgroundImage_, nullptr, screenImage_, 0, 0, 0,
                                 0, 0, 0, 640, 480);
        for (int i = 0; i < cuts; ++i) {
            pixman_image_composite32(PIXMAN_OP_OVER, partsImage_, alphas_[CutAlpha(i)],
                                     screenImage_, 0, 0, 0, 0, (i * 37) % 640 - 32,
                                     (i * 53) % 480 - 32, kCutSide, kCutSide);
        }
        pixman_image_composite32(PIXMAN_OP_OVER, layer_, nullptr, screenImage_, 0, 0, 0, 0, 0, 0,
                                 640, 480);
    }

  private:
    static pixman_image_t* Image(pixman_format_code_t format, int w, int h, std::uint32_t* bits) {
        return pixman_image_create_bits(format, w, h, bits, w * 4);
    }
    std::vector<std::uint32_t> screen_, background_, parts_;
    pixman_image_t* screenImage_;
    pixman_image_t* backgroundImage_;
    pixman_image_t* partsImage_;
    pixman_image_t* alphas_[256];
    pixman_image_t* layer_;
};

void BM_FrameOfCutsVsPixman(benchmark::State& state) {
    Scene scene;
    PixmanFrame pixman;
    const int cuts = static_cast<int>(state.range(0));
    bench::CompareWithReference(
        state,
        [&] {
            scene.TouchBackBuffer();
            RenderModules::UpdateAll();
            scene.QueueFrame(cuts);
            Graphics::BeginFrame(0, 0, 0);
            RenderModules::DrawAll();
            Graphics::EndFrame();
        },
        [&] { pixman.Compose(cuts); });
    state.SetItemsProcessed(state.iterations() * (cuts + 2));
}
BENCHMARK(BM_FrameOfCutsVsPixman)
    ->Arg(0)
    ->Arg(64)
    ->Arg(255)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_QueueOnly(benchmark::State& state) {
    Scene scene;
    RenderQueue* q = GetRenderQueue();
    for (auto _ : state) {
        q->Reset();
        for (int i = 0; i < RenderQueue::kPicturePoolSize; ++i) {
            SpriteDrawer::DrawCut(i, i, 7, 0, 255, DepthKey(0x1000 * (i % 16)));
        }
        for (int i = 0; i < RenderQueue::kScreenQuadPoolSize; ++i) {
            scene.token_.DrawColorLayer(i & 1, 0, 0, 0, 1);
        }
        benchmark::DoNotOptimize(q->List(0).Count());
    }
    q->Reset();
    state.SetItemsProcessed(state.iterations() *
                            (RenderQueue::kPicturePoolSize + RenderQueue::kScreenQuadPoolSize));
}
BENCHMARK(BM_QueueOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
