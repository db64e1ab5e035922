// Rasterising a full message box of Japanese text into a canvas, as the typewriter does for
// every character it adds, with the GDI layer's glyph cache cold and warm.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "graphics/graphics.h"
#include "graphics/texture_table.h"
#include "platform/glyph_cache.h"
#include "platform/text_encoding.h"
#include "render2d/glyph_rasterizer.h"
#include "render2d/memory_text_surface.h"
#include "render2d/text_canvas.h"
#include "render2d/text_drawing.h"

namespace {

// Four lines of 22 full-width characters, broken the way the line breaker hands them over.
const std::string& MessageText() {
    static const std::string text = [] {
        std::string sjis;
        platform::Utf8ToCp932(
            "吾輩は猫である。名前はまだ無い。どこで生れたかと\n"
            "んと見当がつかぬ。何でも薄暗いじめじめした所でニャ\n"
            "ーニャー泣いていた事だけは記憶している。吾輩はここ\n"
            "で始めて人間というものを見た。しかもあとで聞くとそ\n",
            &sjis);
        return sjis;
    }();
    return text;
}

struct MessageBox {
    MessageBox() {
        canvas.SetSurface(std::make_unique<MemoryTextSurface>(512, 512));
        box = canvas.AddBox(0, 0, 528, 104, 24, kGothicFace);
    }
    explicit MessageBox(int texture) {
        canvas.SetTexture(texture);
        box = canvas.AddBox(0, 0, 528, 104, 24, kGothicFace);
    }
    void Show(const std::string& text) {
        canvas.SetText(box, text.c_str(), 255, 255, 255, 0, 0, 0);
    }
    TextCanvas canvas;
    int box;
};

void BM_MessageBoxWarm(benchmark::State& state) {
    MessageBox message;
    message.Show(MessageText());
    for (auto _ : state) message.Show(MessageText());
    state.SetItemsProcessed(state.iterations() * 88);
}
BENCHMARK(BM_MessageBoxWarm)->Unit(benchmark::kMicrosecond);

void BM_MessageBoxCold(benchmark::State& state) {
    MessageBox message;
    for (auto _ : state) {
        platform::ClearGlyphCache();
        message.Show(MessageText());
    }
    state.SetItemsProcessed(state.iterations() * 88);
}
BENCHMARK(BM_MessageBoxCold)->Unit(benchmark::kMicrosecond);

// The same into a canvas texture of the device, as in the game.
void BM_MessageBoxWarmTexture(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    if (Graphics::Create(nullptr, 3, 640, 480, D3DFMT_R5G6B5, D3DFMT_D16) != 0) {
        state.SkipWithError("no device");
        return;
    }
    const int texture = TextureTable::Create(2, 512, 512, 0, D3DPOOL_MANAGED);
    {
        MessageBox message(texture);
        message.Show(MessageText());
        for (auto _ : state) message.Show(MessageText());
    }
    TextureTable::Delete(texture);
    Graphics::Destroy();
    state.SetItemsProcessed(state.iterations() * 88);
}
BENCHMARK(BM_MessageBoxWarmTexture)->Unit(benchmark::kMicrosecond);

// The whole typewriter run of one message: the box text redrawn once per added character.
void BM_TypewriterWholeMessage(benchmark::State& state) {
    MessageBox message;
    const std::string& text = MessageText();
    message.Show(text);
    for (auto _ : state) {
        std::size_t shown = 0;
        while (shown < text.size()) {
            NextTextCode(text, &shown);
            message.Show(text.substr(0, shown));
        }
    }
}
BENCHMARK(BM_TypewriterWholeMessage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
