// The TGA and cut-file writers and the art-set table shared by every art source file.
#include "game_picture.h"

#include <cstdio>

namespace gameart {
namespace {

// Low byte first. Negative values come out in two's complement: a cut origin of -140 is written as
// 74 FF.
void Put16(std::vector<std::uint8_t>& out, int v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

// Function-local so registration from other files' static initialisers finds it built.
std::vector<ArtSetWriter>& ArtSetTable() {
    static std::vector<ArtSetWriter> table;
    return table;
}

}  // namespace

bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The file is closed even after a short write, and a failed close counts as failure, since
    // buffered bytes may only reach the disk then.
    return std::fclose(f) == 0 && ok;
}

void Frame(Picture& p, int x0, int y0, int w, int h, Colour fill, Colour edge, int border) {
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // dx and dy grow from 0 inside to 3 on the outermost column or row. Where their sum
            // passes 3 the pixel is left untouched, so the top row loses 3 pixels at each end, the
            // next 2 and the third 1. With a border of 2, pixel (2, 2) has 1 + 1 and is edged as
            // part of the cut.
            const int dx = x < 3 ? 3 - x : x >= w - 3 ? x - (w - 4) : 0;
            const int dy = y < 3 ? 3 - y : y >= h - 3 ? y - (h - 4) : 0;
            if (dx + dy > 3) continue;
            // The cut corner is edged too, so the border runs round it unbroken.
            const bool on_edge = x < border || y < border || x >= w - border || y >= h - border ||
                                 dx + dy > 3 - border;
            const Colour c = on_edge ? edge : fill;
            p.Set(x0 + x, y0 + y, Rgb(c.r, c.g, c.b, c.a));
        }
    }
}

void SegmentDigit(Picture& p, int x0, int y0, int digit) {
    // Segments a to g, bit 0 = a (top), clockwise, bit 6 = g (middle).
    constexpr int kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    auto bar = [&](int x, int y, int w, int h) {
        for (int j = 0; j < h; ++j) {
            for (int i = 0; i < w; ++i) p.Set(x0 + x + i, y0 + y + j, kDigitLit);
        }
    };
    // The digit must be 0 to 9, as it indexes the table unchecked. For 2 the mask is 0x5B, bits 0,
    // 1, 3, 4 and 6, which lights a, b, d, e and g.
    const int s = kSegments[digit];
    if (s & 0x01) bar(3, 1, 10, 3);
    if (s & 0x02) bar(12, 3, 3, 9);
    if (s & 0x04) bar(12, 12, 3, 9);
    if (s & 0x08) bar(3, 20, 10, 3);
    if (s & 0x10) bar(1, 12, 3, 9);
    if (s & 0x20) bar(1, 3, 3, 9);
    if (s & 0x40) bar(3, 11, 10, 2);
}

std::uint32_t Rgb(int r, int g, int b, int a) {
    // Without the clamp a channel would spill into its neighbour: a green of 270 shifted by 8
    // would set the lowest bit of red.
    auto clamp = [](int v) { return static_cast<std::uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
    return clamp(a) << 24 | clamp(r) << 16 | clamp(g) << 8 | clamp(b);
}

bool WriteTga(const std::string& path, const Picture& p) {
    std::vector<std::uint8_t> out = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Put16(out, p.width);
    Put16(out, p.height);
    out.push_back(32);
    // The low bits give the 8 alpha bits and 0x20 says the first row is the top one, matching the
    // row order of argb; without it the picture would load upside down.
    out.push_back(0x28);
    for (std::uint32_t c : p.argb) {
        // TGA keeps the channels as blue, green, red, alpha, which is the ARGB value from its low
        // byte up.
        out.push_back(static_cast<std::uint8_t>(c));
        out.push_back(static_cast<std::uint8_t>(c >> 8));
        out.push_back(static_cast<std::uint8_t>(c >> 16));
        out.push_back(static_cast<std::uint8_t>(c >> 24));
    }
    return WriteBytes(path, out);
}

bool WriteCuts(const std::string& path, const std::vector<CutRecord>& cuts) {
    const char magic[] = "QUARLEN_TEX_CUT_";
    // Stops at 16 bytes to leave out the literal's closing NUL. With the 4-byte count and 12 bytes
    // a record, 11 cuts make a file of 152 bytes.
    std::vector<std::uint8_t> out(magic, magic + 16);
    const auto count = static_cast<std::uint32_t>(cuts.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(count >> (8 * i)));
    for (const CutRecord& c : cuts) {
        for (int v : {c.x, c.y, c.w, c.h, c.origin_x, c.origin_y}) Put16(out, v);
    }
    return WriteBytes(path, out);
}

bool RegisterArtSet(ArtSetWriter writer) {
    ArtSetTable().push_back(writer);
    return true;
}

// Sets from different source files come in no fixed order, because their static initialisers have
// none, so no set may rely on another's output.
const std::vector<ArtSetWriter>& ArtSets() {
    return ArtSetTable();
}

}  // namespace gameart
