// gameart OUTDIR: draws the demo game's pictures (uncompressed TGA) and writes its cut files
// ("QUARLEN_TEX_CUT_"), so the game's art is made at build time instead of committed.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> argb;  // rows from the top
    Picture(int w, int h) : width(w), height(h), argb(static_cast<std::size_t>(w) * h) {}
    void Set(int x, int y, std::uint32_t c) {
        if (x >= 0 && y >= 0 && x < width && y < height) argb[y * width + x] = c;
    }
};

std::uint32_t Rgb(int r, int g, int b, int a = 255) {
    auto clamp = [](int v) { return static_cast<std::uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
    return clamp(a) << 24 | clamp(r) << 16 | clamp(g) << 8 | clamp(b);
}

void Put16(std::vector<std::uint8_t>& out, int v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// A 32-bit TGA with the rows stored from the top (descriptor bit 5) and 8 alpha bits.
bool WriteTga(const std::string& path, const Picture& p) {
    std::vector<std::uint8_t> out = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Put16(out, p.width);
    Put16(out, p.height);
    out.push_back(32);
    out.push_back(0x28);
    for (std::uint32_t c : p.argb) {
        out.push_back(static_cast<std::uint8_t>(c));
        out.push_back(static_cast<std::uint8_t>(c >> 8));
        out.push_back(static_cast<std::uint8_t>(c >> 16));
        out.push_back(static_cast<std::uint8_t>(c >> 24));
    }
    return WriteFile(path, out);
}

struct CutRecord {
    int x, y, w, h, origin_x, origin_y;
};

bool WriteCuts(const std::string& path, const std::vector<CutRecord>& cuts) {
    const char magic[] = "QUARLEN_TEX_CUT_";
    std::vector<std::uint8_t> out(magic, magic + 16);
    const auto count = static_cast<std::uint32_t>(cuts.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(count >> (8 * i)));
    for (const CutRecord& c : cuts) {
        for (int v : {c.x, c.y, c.w, c.h, c.origin_x, c.origin_y}) Put16(out, v);
    }
    return WriteFile(path, out);
}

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
    // A band for the title text, darker so the text reads.
    for (int y = 180; y < 260; ++y) {
        for (int x = 80; x < 560; ++x) {
            const std::uint32_t c = p.argb[y * 640 + x];
            p.Set(x, y, Rgb(((c >> 16) & 0xFF) / 3, ((c >> 8) & 0xFF) / 3, (c & 0xFF) / 3));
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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gameart OUTDIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    const bool ok = WriteTga(dir + "/title.tga", Title()) && WriteTga(dir + "/dawn.tga", Dawn()) &&
                    WriteTga(dir + "/cursor.tga", Cursor()) &&
                    WriteCuts(dir + "/cursor.cut", {{0, 0, 32, 32, 0, 0}});
    if (!ok) {
        std::fprintf(stderr, "gameart: cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
