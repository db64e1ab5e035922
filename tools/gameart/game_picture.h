// Pictures and cut files of the demo game as gameart writes them, and the table of art sets:
// each art source file registers the function that draws its pictures into the output folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gameart {

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> argb;  // rows from the top
    Picture(int w, int h) : width(w), height(h), argb(static_cast<std::size_t>(w) * h) {}
    void Set(int x, int y, std::uint32_t c) {
        if (x >= 0 && y >= 0 && x < width && y < height) argb[y * width + x] = c;
    }
    std::uint32_t At(int x, int y) const { return argb[y * width + x]; }
};

// Each channel clamped to 0-255.
std::uint32_t Rgb(int r, int g, int b, int a = 255);

struct Colour {
    int r, g, b, a;
};

// A filled rectangle with a border of `border` pixels and its corners cut off, the border
// running along the cuts.
void Frame(Picture& p, int x0, int y0, int w, int h, Colour fill, Colour edge, int border);

// A seven-segment digit 0-9 in a 16 x 24 cell at (x0, y0). Segments a (top) to g (middle) are
// bars of 3 pixels centred at (8, 2), (13, 7), (13, 16), (8, 21), (2, 16), (2, 7) and (8, 11).
inline constexpr std::uint32_t kDigitLit = 0xFFFAF5DC;
void SegmentDigit(Picture& p, int x0, int y0, int digit);

// A 32-bit TGA with the rows stored from the top and 8 alpha bits.
bool WriteTga(const std::string& path, const Picture& p);

struct CutRecord {
    int x, y, w, h, origin_x, origin_y;
};

// The bytes as a whole file.
bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

// A "QUARLEN_TEX_CUT_" file.
bool WriteCuts(const std::string& path, const std::vector<CutRecord>& cuts);

using ArtSetWriter = bool (*)(const std::string& dir);

// Called from a static initialiser of each art source file; returns true so it can set a flag.
bool RegisterArtSet(ArtSetWriter writer);

const std::vector<ArtSetWriter>& ArtSets();

}  // namespace gameart
