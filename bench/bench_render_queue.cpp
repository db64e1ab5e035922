// One frame of a busy scene through the render queue: a full-screen background, 255 cuts of a
// 64 x 64 parts sheet (characters, buttons, icons at several depths) and a colour layer, drawn
// on the software device; and the queue's own work alone (allocating, filling and depth-sorting
// 256 pictures and 512 quads, then emptying the lists).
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
#include "render2d/render_modules.h"
#include "render2d/render_queue.h"
#include "render2d/screen_layer_token.h"
#include "render2d/sprite_drawer.h"
#include "support/bmp_writer.h"

namespace {

// Any varied picture will do: the pattern only has to make every texel differ from its
// neighbours.
std::vector<std::uint8_t> PatternBmp(int w, int h) {
    return test_support::Bmp24(w, h, [](int x, int y) {
        return static_cast<std::uint32_t>((x * 31 + y * 977) * 0x010305u) & 0xFFFFFFu;
    });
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
    void QueueFrame(int cuts) {
        SpriteDrawer::DrawScreenImage(6, 255, 255, 255, 255, 1.0f, 0, 0);
        for (int i = 0; i < cuts; ++i) {
            SpriteDrawer::DrawCut((i * 37) % 640, (i * 53) % 480, 7, 0, 128 + (i & 127),
                                  DepthKey(0x1000 * (i % 7)));
        }
        token_.DrawColorLayer(0, 0, 0, 64, 96);
    }

    std::string root_;
    ScreenLayerToken token_;
};

void BM_FrameOfCuts(benchmark::State& state) {
    Scene scene;
    const int cuts = static_cast<int>(state.range(0));
    for (auto _ : state) {
        RenderModules::UpdateAll();
        scene.QueueFrame(cuts);
        Graphics::BeginFrame(0, 0, 0);
        RenderModules::DrawAll();
        Graphics::EndFrame();
    }
    state.SetItemsProcessed(state.iterations() * (cuts + 2));
}
BENCHMARK(BM_FrameOfCuts)->Arg(0)->Arg(64)->Arg(255)->Unit(benchmark::kMillisecond);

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
