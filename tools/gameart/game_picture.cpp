// The TGA and cut-file writers and the art-set table shared by every art source file.
#include "game_picture.h"

#include <cstdio>

namespace gameart {
namespace {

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

// Function-local so registration from other files' static initialisers finds it built.
std::vector<ArtSetWriter>& ArtSetTable() {
    static std::vector<ArtSetWriter> table;
    return table;
}

}  // namespace

std::uint32_t Rgb(int r, int g, int b, int a) {
    auto clamp = [](int v) { return static_cast<std::uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
    return clamp(a) << 24 | clamp(r) << 16 | clamp(g) << 8 | clamp(b);
}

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

bool RegisterArtSet(ArtSetWriter writer) {
    ArtSetTable().push_back(writer);
    return true;
}

const std::vector<ArtSetWriter>& ArtSets() {
    return ArtSetTable();
}

}  // namespace gameart
