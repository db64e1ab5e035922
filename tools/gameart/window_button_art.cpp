// The sheet of the message window's buttons and of the save and load screens: the button
// frames, the save-slot rows (saved and empty, each also under the mouse), seven-segment digits
// and the screens' panel. The cut numbers are those of game/system/window_layout.vcs.
#include "game_picture.h"

namespace gameart {
namespace {

constexpr int kSheetWidth = 512;
constexpr int kSheetHeight = 640;

Picture WindowButtons(std::vector<CutRecord>* cuts) {
    Picture p(kSheetWidth, kSheetHeight);
    auto framed = [&](int x, int y, int w, int h, Colour fill, Colour edge, int border) {
        Frame(p, x, y, w, h, fill, edge, border);
        cuts->push_back({x, y, w, h, 0, 0});
    };
    const Colour gold = {250, 220, 120, 255};
    // 0-2: a window button normal, under the mouse and pressed; opaque, since the last one
    // stands over the story panel's edge.
    framed(0, 0, 56, 22, {20, 30, 60, 255}, {170, 170, 210, 255}, 1);
    framed(60, 0, 56, 22, {50, 70, 140, 255}, gold, 1);
    framed(120, 0, 56, 22, {200, 170, 60, 255}, {60, 40, 10, 255}, 1);
    // 3-6: a save-slot row holding a save, the same under the mouse, an empty one and the same.
    framed(0, 30, 400, 40, {40, 60, 110, 230}, {180, 190, 230, 255}, 2);
    framed(0, 74, 400, 40, {70, 100, 170, 240}, gold, 2);
    framed(0, 118, 400, 40, {25, 25, 40, 200}, {90, 90, 110, 255}, 2);
    framed(0, 162, 400, 40, {45, 45, 70, 220}, gold, 2);
    // 7-16: the digits 0 to 9.
    for (int d = 0; d < 10; ++d) {
        SegmentDigit(p, 18 * d, 210, d);
        cuts->push_back({18 * d, 210, 16, 24, 0, 0});
    }
    // 17: the panel of the save and load screens.
    framed(0, 240, 460, 396, {10, 12, 30, 220}, {150, 150, 200, 255}, 3);
    return p;
}

bool WriteWindowButtonArt(const std::string& dir) {
    std::vector<CutRecord> cuts;
    const Picture sheet = WindowButtons(&cuts);
    return WriteTga(dir + "/buttons.tga", sheet) && WriteCuts(dir + "/buttons.cut", cuts);
}

const bool registered = RegisterArtSet(WriteWindowButtonArt);

}  // namespace
}  // namespace gameart
