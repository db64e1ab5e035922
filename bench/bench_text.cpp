// Rasterising a full message box of Japanese text into a canvas, as the typewriter does for
// every character it adds, with the GDI layer's glyph cache cold and warm. The warm redraw is
// timed beside a reference doing the least the same picture needs: FreeType's bitmaps of the
// same glyphs held ready as alpha in a hash map (as a FreeType bitmap cache holds them), the
// box cleared and each glyph's rows written into the same 32-bit canvas.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "graphics/graphics.h"
#include "graphics/texture_table.h"
#include "platform/glyph_cache.h"
#include "platform/text_encoding.h"
#include "reference_ratio.h"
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

class CachedBitmapText {
  public:
    static constexpr int kSide = 512;

    // Takes every glyph of the text once from the engine's rasteriser (FreeType underneath).
    explicit CachedBitmapText(const std::string& text) : pixels_(kSide * kSide, 0) {
        OpenTextFont(24, kGothicFace, 0, 0, 0);
        std::size_t position = 0;
        while (position < text.size()) {
            const unsigned code = NextTextCode(text, &position);
            if (glyphs_.count(code)) continue;
            RasterGlyph glyph;
            TextGlyphRasterizer().GetGlyphUpright(code, &glyph);
            Bitmap& b = glyphs_[code];
            b.glyph = glyph;
            if (glyph.bitmap) {
                b.alpha.assign(glyph.bitmap, glyph.bitmap + glyph.pitch * glyph.height);
            }
        }
        CloseTextFont();
    }

    // The box at (0, 0), 528 x 104 on the 512-wide canvas, white text; lines by line feeds.
    void Draw(const std::string& text) {
        for (int y = 0; y < 104; ++y) std::memset(&pixels_[y * kSide], 0, kSide * 4);
        int pen_x = 0, pen_y = 0;
        std::size_t position = 0;
        while (position < text.size()) {
            const unsigned code = NextTextCode(text, &position);
            if (code == '\n') {
                pen_y += 24;
                pen_x = 0;
                continue;
            }
            const Bitmap& b = glyphs_.find(code)->second;
            const RasterGlyph& g = b.glyph;
            if (!b.alpha.empty()) {
                const int left = pen_x + g.origin_x, top = pen_y + g.top;
                const int x0 = std::max(left, 0), x1 = std::min(left + g.width, kSide);
                const int y0 = std::max(top, 0), y1 = std::min(top + g.height, kSide);
                for (int y = y0; y < y1; ++y) {
                    const std::uint8_t* alpha = &b.alpha[(y - top) * g.pitch + (x0 - left)];
                    std::uint32_t* row = &pixels_[y * kSide];
                    for (int x = x0; x < x1; ++x) row[x] = 0x00FFFFFFu | (alpha[x - x0] << 24);
                }
            }
            pen_x += g.cell_inc_x;
        }
    }

    std::uint32_t Pixel(int x, int y) const { return pixels_[y * kSide + x]; }

  private:
    struct Bitmap {
        RasterGlyph glyph;
        std::vector<std::uint8_t> alpha;
    };
    std::unordered_map<unsigned, Bitmap> glyphs_;
    std::vector<std::uint32_t> pixels_;
};

void BM_MessageBoxWarmVsCachedBitmaps(benchmark::State& state) {
    const std::string& text = MessageText();
    MessageBox message;
    auto* surface = new MemoryTextSurface(512, 512);
    message.canvas.SetSurface(std::unique_ptr<TextSurface>(surface));
    message.box = message.canvas.AddBox(0, 0, 528, 104, 24, kGothicFace);
    CachedBitmapText reference(text);
    message.Show(text);
    bench::CompareWithReference(
        state, [&] { message.Show(text); }, [&] { reference.Draw(text); });
    for (int y = 0; y < 104; ++y) {
        for (int x = 0; x < 512; ++x) {
            if (surface->Pixel(x, y) != reference.Pixel(x, y)) {
                state.SkipWithError("the reference drew another picture");
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * 88);
}
BENCHMARK(BM_MessageBoxWarmVsCachedBitmaps)->UseManualTime()->Unit(benchmark::kMicrosecond);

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
