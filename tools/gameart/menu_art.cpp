// The menu sheet of the title menu and the configuration screen: button frames, the glow frames
// of the animated button, gauge bars, step cells, seven-segment digits, option items, the
// tracks behind the step cells, the screen's panel and the title caption's band. The cut numbers
// are those of game/system/layout.vcs.
#include "game_picture.h"

namespace gameart {
namespace {

constexpr int kSheetWidth = 1024;
constexpr int kSheetHeight = 512;

void Bar(Picture& p, int x0, int y0, int w, int h, Colour from, Colour to) {
    for (int x = 0; x < w; ++x) {
        const int r = from.r + (to.r - from.r) * x / w;
        const int g = from.g + (to.g - from.g) * x / w;
        const int b = from.b + (to.b - from.b) * x / w;
        for (int y = 0; y < h; ++y) p.Set(x0 + x, y0 + y, Rgb(r, g, b));
    }
}

// Unlit step cells, 18 x 24 and 20 pixels apart.
void Track(Picture& p, int x0, int y0, int cells) {
    for (int k = 0; k < cells; ++k) {
        Frame(p, x0 + 20 * k, y0, 18, 24, {20, 25, 45, 200}, {90, 90, 120, 255}, 1);
    }
}

Picture Menu(std::vector<CutRecord>* cuts) {
    Picture p(kSheetWidth, kSheetHeight);
    auto cut = [&](int x, int y, int w, int h) { cuts->push_back({x, y, w, h, 0, 0}); };
    // A frame that is a cut of its own.
    auto framed = [&](int x, int y, int w, int h, Colour fill, Colour edge, int border) {
        Frame(p, x, y, w, h, fill, edge, border);
        cut(x, y, w, h);
    };
    const Colour edge_light = {200, 200, 240, 255};
    // 0-2: the button's normal, hover and pressed frames.
    framed(0, 0, 200, 36, {30, 40, 90, 220}, edge_light, 2);
    framed(0, 40, 200, 36, {60, 80, 160, 235}, {250, 220, 120, 255}, 2);
    framed(0, 80, 200, 36, {200, 170, 60, 255}, {60, 40, 10, 255}, 2);
    // 3-6: the animated button's glow, dim to bright.
    for (int k = 0; k < 4; ++k) {
        framed(0, 120 + 40 * k, 200, 36, {30 + 12 * k, 40 + 18 * k, 90 + 25 * k, 230},
               {200 + 15 * k, 200 + 10 * k, 240, 255}, 2 + k / 2);
    }
    // 7-8: the gauge below the maximum and at it.
    Bar(p, 0, 280, 220, 8, {40, 90, 200, 255}, {120, 200, 255, 255});
    cut(0, 280, 220, 8);
    Bar(p, 0, 290, 220, 8, {200, 150, 40, 255}, {255, 230, 120, 255});
    cut(0, 290, 220, 8);
    // 9-10: the step selector's cell 0 (silence, slowest) and a lit cell.
    framed(0, 300, 18, 24, {90, 30, 40, 255}, {230, 120, 120, 255}, 2);
    framed(20, 300, 18, 24, {120, 210, 240, 255}, {230, 250, 255, 255}, 2);
    // 11-20: the digits 0 to 9.
    for (int d = 0; d < 10; ++d) {
        SegmentDigit(p, 18 * d, 330, d);
        cut(18 * d, 330, 16, 24);
    }
    // 21-23: an option item normal, hovered and selected.
    framed(0, 360, 120, 32, {30, 40, 90, 220}, {150, 150, 190, 255}, 2);
    framed(0, 396, 120, 32, {60, 80, 160, 235}, {250, 220, 120, 255}, 2);
    framed(0, 432, 120, 32, {190, 150, 50, 255}, {255, 240, 180, 255}, 2);
    // 24: the unlit cells behind a step selector of eleven cells, 20 pixels apart.
    Track(p, 0, 470, 11);
    cut(0, 470, 218, 24);
    // 25: the configuration screen's panel.
    framed(400, 0, 560, 400, {10, 12, 30, 210}, {150, 150, 200, 255}, 3);
    // 26: the unlit cells behind a step selector of five cells.
    Track(p, 240, 470, 5);
    cut(240, 470, 98, 24);
    // 27: the title caption's band, black at two thirds: the picture behind it at a third.
    for (int y = 400; y < 480; ++y) {
        for (int x = 400; x < 880; ++x) p.Set(x, y, Rgb(0, 0, 0, 170));
    }
    cut(400, 400, 480, 80);
    return p;
}

bool WriteMenuArt(const std::string& dir) {
    std::vector<CutRecord> cuts;
    const Picture menu = Menu(&cuts);
    return WriteTga(dir + "/menu.tga", menu) && WriteCuts(dir + "/menu.cut", cuts);
}

const bool registered = RegisterArtSet(WriteMenuArt);

}  // namespace
}  // namespace gameart
