// The first chapter's pictures: an evening street and the shore at night as backgrounds, the
// two speakers as characters with transparent surroundings, the panel behind the message
// window's text, and the one full-screen cut through which a control draws the background.
#include <cmath>

#include "game_picture.h"

namespace gameart {
namespace {

// Shops along a street under an orange evening sky.
Picture Street() {
    Picture p(640, 480);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            if (y < 300) {
                p.Set(x, y, Rgb(240 - y / 4, 140 - y / 5, 90 + y / 6));
            } else {
                p.Set(x, y, Rgb(70 + (y - 300) / 6, 60 + (y - 300) / 8, 70));
            }
        }
    }
    // Shop fronts with lit windows.
    for (int i = 0; i < 6; ++i) {
        const int left = i * 110, top = 150 + (i * 37) % 60;
        for (int y = top; y < 300; ++y) {
            for (int x = left; x < left + 96; ++x) {
                const bool lit = (y - top) % 40 > 12 && (y - top) % 40 < 30 &&
                                 (x - left) % 32 > 6 && (x - left) % 32 < 26;
                p.Set(x, y, lit ? Rgb(255, 220, 140) : Rgb(60 + i * 8, 50, 60));
            }
        }
    }
    return p;
}

// The sea under a night sky, a pale line of beach at the bottom.
Picture Shore() {
    Picture p(640, 480);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            if (y < 240) {
                p.Set(x, y, Rgb(10 + y / 12, 15 + y / 10, 50 + y / 4));
            } else if (y < 400) {
                const int wave = static_cast<int>(12 * std::sin(x / 17.0 + y / 5.0));
                p.Set(x, y, Rgb(20, 50 + wave + (y - 240) / 4, 90 + wave));
            } else {
                p.Set(x, y, Rgb(150 + (y - 400) / 2, 140 + (y - 400) / 2, 110));
            }
        }
    }
    for (int i = 0; i < 90; ++i) p.Set((i * 613) % 640, (i * 389) % 220, Rgb(255, 255, 240));
    return p;
}

// A figure seen from the front: head, hair, body in the given colours, transparent around it.
Picture Figure(std::uint32_t hair, std::uint32_t clothes) {
    Picture p(180, 340);
    for (int y = 0; y < 340; ++y) {
        for (int x = 0; x < 180; ++x) {
            const int dx = x - 90;
            const bool head = dx * dx + (y - 60) * (y - 60) <= 40 * 40;
            const bool hair_top = head && y < 50;
            const int half = 30 + (y - 100) / 4;
            const bool body = y >= 100 && dx >= -half && dx <= half;
            if (hair_top) {
                p.Set(x, y, hair);
            } else if (head) {
                p.Set(x, y, Rgb(250, 220, 200));
            } else if (body) {
                p.Set(x, y, clothes);
            } else {
                p.Set(x, y, Rgb(0, 0, 0, 0));
            }
        }
    }
    return p;
}

// A dark, half-transparent panel with a lighter rim, behind the name and the text.
Picture Panel() {
    Picture p(608, 128);
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 608; ++x) {
            const bool rim = x < 2 || y < 2 || x >= 606 || y >= 126;
            p.Set(x, y, rim ? Rgb(200, 190, 230, 220) : Rgb(10, 10, 30, 170));
        }
    }
    return p;
}

bool WriteStoryArt(const std::string& dir) {
    return WriteTga(dir + "/bg_street.tga", Street()) && WriteTga(dir + "/bg_shore.tga", Shore()) &&
           WriteTga(dir + "/chara_mio.tga", Figure(Rgb(60, 40, 30), Rgb(230, 120, 150))) &&
           WriteTga(dir + "/chara_kai.tga", Figure(Rgb(20, 20, 30), Rgb(80, 110, 200))) &&
           WriteTga(dir + "/story_ui.tga", Panel()) &&
           WriteCuts(dir + "/story_ui.cut", {{0, 0, 608, 128, 0, 0}}) &&
           WriteCuts(dir + "/bg.cut", {{0, 0, 640, 480, 0, 0}});
}

const bool registered = RegisterArtSet(WriteStoryArt);

}  // namespace
}  // namespace gameart
