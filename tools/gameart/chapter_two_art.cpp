// The second chapter's pictures: the shrine on the hill as a background, the picture of the
// last firework over the sea that the pier's ending shows (and unlocks), and its small framed
// copy that the title shows once it has been seen.
#include <cmath>

#include "game_picture.h"

namespace gameart {
namespace {

// Stone steps climbing to a red gate under a deep blue sky, the town's lights below.
Picture Shrine() {
    Picture p(640, 480);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) p.Set(x, y, Rgb(20 + y / 16, 24 + y / 14, 70 + y / 8));
    }
    for (int step = 0; step < 12; ++step) {
        const int top = 250 + step * 19, half = 80 + step * 18;
        for (int y = top; y < top + 19; ++y) {
            for (int x = 320 - half; x < 320 + half; ++x) {
                p.Set(x, y, y == top ? Rgb(170, 165, 150) : Rgb(110 - step * 3, 105, 100));
            }
        }
    }
    // The gate: two posts and two beams.
    for (int y = 90; y < 250; ++y) {
        for (int x = 0; x < 18; ++x) {
            p.Set(230 + x, y, Rgb(200, 40, 30));
            p.Set(392 + x, y, Rgb(200, 40, 30));
        }
    }
    for (int y = 90; y < 104; ++y) {
        for (int x = 200; x < 440; ++x) p.Set(x, y, Rgb(210, 45, 35));
    }
    for (int y = 122; y < 132; ++y) {
        for (int x = 222; x < 418; ++x) p.Set(x, y, Rgb(190, 40, 30));
    }
    for (int i = 0; i < 70; ++i) {
        p.Set((i * 409) % 640, 200 + (i * 53) % 40, Rgb(255, 230, 150));
    }
    return p;
}

// A ring of sparks around (cx, cy).
void Burst(Picture& p, int cx, int cy, int radius, std::uint32_t colour) {
    for (int ray = 0; ray < 48; ++ray) {
        const double angle = ray * 3.14159265358979 / 24.0;
        for (int r = radius / 3; r < radius; r += 3) {
            const int x = cx + static_cast<int>(r * std::cos(angle));
            const int y = cy + static_cast<int>(r * std::sin(angle));
            p.Set(x, y, colour);
            p.Set(x + 1, y, colour);
        }
    }
}

// The last firework of the summer opening over the sea, two figures on the pier in front.
Picture LastFirework() {
    Picture p(640, 480);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            if (y < 300) {
                p.Set(x, y, Rgb(8 + y / 20, 10 + y / 16, 40 + y / 6));
            } else {
                const int glow = static_cast<int>(20 * std::sin(x / 9.0 + y / 3.0));
                p.Set(x, y, Rgb(40 + glow, 30 + (y - 300) / 6, 80 + glow));
            }
        }
    }
    Burst(p, 320, 140, 120, Rgb(255, 200, 90));
    Burst(p, 180, 190, 60, Rgb(255, 120, 160));
    Burst(p, 470, 180, 70, Rgb(140, 220, 255));
    // The pier and the two of them, dark against the sea.
    for (int y = 420; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) p.Set(x, y, Rgb(30, 22, 20));
    }
    for (int figure = 0; figure < 2; ++figure) {
        const int cx = 290 + figure * 56;
        for (int y = 330; y < 420; ++y) {
            for (int x = cx - 30; x < cx + 30; ++x) {
                const int dx = x - cx, dy = y - 348;
                const bool head = dx * dx + dy * dy <= 16 * 16;
                const bool body = y > 362 && std::abs(dx) < 14 + (y - 362) / 6;
                if (head || body) p.Set(x, y, Rgb(12, 10, 16));
            }
        }
    }
    return p;
}

// The picture at a quarter of its size in a light frame, for the title.
Picture Keepsake(const Picture& full) {
    Picture p(168, 128);
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 168; ++x) {
            const bool inside = x >= 4 && y >= 4 && x < 164 && y < 124;
            p.Set(x, y, inside ? full.At((x - 4) * 4, (y - 4) * 4) : Rgb(240, 230, 200));
        }
    }
    return p;
}

bool WriteChapterTwoArt(const std::string& dir) {
    const Picture firework = LastFirework();
    return WriteTga(dir + "/bg_shrine.tga", Shrine()) &&
           WriteTga(dir + "/cg_firework.tga", firework) &&
           WriteTga(dir + "/keepsake.tga", Keepsake(firework)) &&
           WriteCuts(dir + "/keepsake.cut", {{0, 0, 168, 128, 0, 0}});
}

const bool registered = RegisterArtSet(WriteChapterTwoArt);

}  // namespace
}  // namespace gameart
