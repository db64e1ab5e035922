// The pictures of the chapter's choices and its town map: the two frames behind a text choice,
// the animation frames of the two image choices (a paper lantern and a shell), the map
// cursor over a destination, the town map and its map attribute file, whose regions are the
// very rectangles the map picture draws.
#include <cmath>

#include "game_picture.h"

namespace gameart {
namespace {

constexpr int kFrameW = 280, kFrameH = 36;
constexpr int kIconSize = 96;
constexpr int kCell = 16;
constexpr int kMapColumns = 40, kMapRows = 30;

// A destination of the map in cells: its attribute value and its rectangle.
struct Region {
    int value, x, y, w, h;
};
// The pier on the water (attribute 1) and the shrine on the hill (attribute 2).
constexpr Region kRegions[] = {{1, 2, 16, 14, 12}, {2, 24, 2, 14, 12}};

// A paper lantern whose light grows with the frame (0 to 3).
void Lantern(Picture& p, int left, int top, int frame) {
    for (int y = 0; y < kIconSize; ++y) {
        for (int x = 0; x < kIconSize; ++x) {
            const double dx = (x - 48) / 30.0, dy = (y - 50) / 38.0;
            const double d = dx * dx + dy * dy;
            if (d <= 1.0) {
                const int glow = 60 + frame * 45 - static_cast<int>(d * 60);
                p.Set(left + x, top + y, Rgb(200 + glow / 4, 80 + glow, 30 + glow / 3));
            } else if ((y < 14 || y > 86) && x > 36 && x < 60) {
                p.Set(left + x, top + y, Rgb(40, 30, 30));
            } else if (d <= 1.0 + 0.25 * frame) {
                p.Set(left + x, top + y, Rgb(255, 200, 120, 40 * frame));
            }
        }
    }
}

// A fan-shaped shell with a sparkle that turns with the frame (0 to 3).
void Shell(Picture& p, int left, int top, int frame) {
    for (int y = 0; y < kIconSize; ++y) {
        for (int x = 0; x < kIconSize; ++x) {
            const double dx = x - 48.0, dy = 80.0 - y;
            const double r = std::sqrt(dx * dx + dy * dy);
            const double angle = std::atan2(dy, dx);
            if (dy >= 0 && r < 64 && angle > 0.35 && angle < 2.8) {
                const int ridge = static_cast<int>(std::fabs(std::sin(angle * 9.0)) * 40);
                p.Set(left + x, top + y, Rgb(240 - ridge, 190 - ridge, 200 - ridge / 2));
            }
        }
    }
    const int sx = left + 30 + frame * 12, sy = top + 30;
    for (int i = -6; i <= 6; ++i) {
        p.Set(sx + i, sy, Rgb(255, 255, 255));
        p.Set(sx, sy + i, Rgb(255, 255, 255));
    }
}

// The cursor over a destination: an arrow in gold.
void GoCursor(Picture& p, int left, int top) {
    for (int y = 0; y < 28; ++y) {
        for (int x = 0; x <= y / 2 + 2 && x < 20; ++x) {
            const bool edge = x == 0 || x == y / 2 + 2 || y == 27;
            p.Set(left + x, top + y, edge ? Rgb(60, 40, 0) : Rgb(255, 210, 60));
        }
    }
}

Picture ChoicePicture() {
    Picture p(512, 256);
    for (std::uint32_t& c : p.argb) c = Rgb(0, 0, 0, 0);
    Frame(p, 0, 0, kFrameW, kFrameH, {200, 120, 60, 230}, {255, 240, 200, 255}, 2);
    Frame(p, 0, 40, kFrameW, kFrameH, {20, 20, 50, 190}, {150, 150, 190, 220}, 2);
    for (int i = 0; i < 4; ++i) {
        Lantern(p, i * kIconSize, 80, i);
        Shell(p, i * kIconSize, 176, i);
    }
    GoCursor(p, 384, 80);
    return p;
}

std::vector<CutRecord> ChoiceCuts() {
    // Frames are drawn centred on their choice; the icons from their top-left corner.
    std::vector<CutRecord> cuts = {{0, 0, kFrameW, kFrameH, -kFrameW / 2, -kFrameH / 2},
                                   {0, 40, kFrameW, kFrameH, -kFrameW / 2, -kFrameH / 2}};
    for (int i = 0; i < 4; ++i) cuts.push_back({i * kIconSize, 80, kIconSize, kIconSize, 0, 0});
    for (int i = 0; i < 4; ++i) cuts.push_back({i * kIconSize, 176, kIconSize, kIconSize, 0, 0});
    cuts.push_back({384, 80, 32, 32, 0, 0});
    return cuts;
}

bool InRegion(const Region& r, int column, int row) {
    return column >= r.x && column < r.x + r.w && row >= r.y && row < r.y + r.h;
}

// Streets in a grid over grass, the sea in the lower left with the pier reaching into it, the
// hill with its shrine in the upper right; the destinations lit.
Picture TownMap() {
    Picture p(640, 480);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const int column = x / kCell, row = y / kCell;
            std::uint32_t c = Rgb(120, 160, 100);
            if (x + (480 - y) < 420) c = Rgb(40, 90, 160);
            if ((x % 96) < 10 || (y % 96) < 10) c = Rgb(200, 190, 160);
            if (InRegion(kRegions[0], column, row)) {
                const bool plank = (x / 6) % 2 == 0 && y % 48 < 30;
                c = plank ? Rgb(150, 100, 60) : Rgb(60, 120, 190);
            } else if (InRegion(kRegions[1], column, row)) {
                const int dx = x - 496, dy = y - 140;
                c = dx * dx + dy * dy < 50 * 50 ? Rgb(190, 50, 40) : Rgb(70, 140, 70);
            }
            p.Set(x, y, c);
        }
    }
    return p;
}

// "QUARLEN_MAP_ATB_", width and height in cells, one layer, the cells row by row.
std::vector<std::uint8_t> TownMapAttributes() {
    const char magic[] = "QUARLEN_MAP_ATB_";
    std::vector<std::uint8_t> out(magic, magic + 16);
    for (std::uint32_t v : {std::uint32_t{kMapColumns}, std::uint32_t{kMapRows}, 1u}) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    for (int row = 0; row < kMapRows; ++row) {
        for (int column = 0; column < kMapColumns; ++column) {
            std::uint8_t value = 0;
            for (const Region& r : kRegions) {
                if (InRegion(r, column, row)) value = static_cast<std::uint8_t>(r.value);
            }
            out.push_back(value);
        }
    }
    return out;
}

bool WriteChoiceArt(const std::string& dir) {
    return WriteTga(dir + "/choices.tga", ChoicePicture()) &&
           WriteCuts(dir + "/choices.cut", ChoiceCuts()) &&
           WriteTga(dir + "/map_town.tga", TownMap()) &&
           WriteBytes(dir + "/map_town.atb", TownMapAttributes());
}

const bool registered = RegisterArtSet(WriteChoiceArt);

}  // namespace
}  // namespace gameart
