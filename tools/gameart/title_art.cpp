// The title screen's pictures: night and dawn over the hills, and the mouse cursor.
#include <cmath>

#include "game_picture.h"

namespace gameart {
namespace {

// Night sky over hills: the title background.
Picture Title() {
    Picture p(640, 480);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const double hill = 360 + 40 * std::sin(x / 70.0) + 20 * std::sin(x / 23.0 + 1);
            if (y > hill) {
                p.Set(x, y, Rgb(20, 40 + (y - 360) / 4, 30));
            } else {
                p.Set(x, y, Rgb(10 + y / 8, 10 + y / 6, 60 + y / 3));
            }
        }
    }
    for (int i = 0; i < 120; ++i) {
        const int x = (i * 977) % 640, y = (i * 541) % 300;
        p.Set(x, y, Rgb(255, 255, 230));
    }
    // The moon.
    for (int y = -40; y <= 40; ++y) {
        for (int x = -40; x <= 40; ++x) {
            if (x * x + y * y <= 1600) p.Set(500 + x, 110 + y, Rgb(250, 240, 200));
        }
    }
    return p;
}

// Dawn over the same hills: the picture the title cross-fades to.
Picture Dawn() {
    Picture p(640, 480);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const double hill = 360 + 40 * std::sin(x / 70.0) + 20 * std::sin(x / 23.0 + 1);
            if (y > hill) {
                p.Set(x, y, Rgb(60, 120 + (y - 360) / 3, 50));
            } else {
                p.Set(x, y, Rgb(250 - y / 4, 150 + y / 5, 90 + y / 3));
            }
        }
    }
    return p;
}

// An arrow with a dark edge: the game's mouse cursor, cut 0 of its sheet.
Picture Cursor() {
    Picture p(32, 32);
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x <= y / 2 + y / 4 && x < 16; ++x) {
            const bool edge = x == 0 || x == y / 2 + y / 4 || y == 23;
            p.Set(x, y, edge ? Rgb(30, 20, 60) : Rgb(255, 220, 120));
        }
    }
    return p;
}

bool WriteTitleArt(const std::string& dir) {
    return WriteTga(dir + "/title.tga", Title()) && WriteTga(dir + "/dawn.tga", Dawn()) &&
           WriteTga(dir + "/cursor.tga", Cursor()) &&
           WriteCuts(dir + "/cursor.cut", {{0, 0, 32, 32, 0, 0}});
}

const bool registered = RegisterArtSet(WriteTitleArt);

}  // namespace
}  // namespace gameart
