// gameart OUTDIR: draws the demo game's pictures (uncompressed TGA) and writes its cut files
// ("QUARLEN_TEX_CUT_"), so the game's art is made at build time instead of committed. Every
// *_art.cpp file registers its own set.
#include <cstdio>
#include <string>

#include "game_picture.h"
#include "tool_usage/tool_usage.h"

int main(int argc, char** argv) {
    std::string dir;
    const int answered = tool_usage::OutputFolderArgument(
        "gameart",
        "usage: gameart OUTDIR\n"
        "  draws the demo game's pictures (TGA) and writes their cut files into OUTDIR\n",
        argc, argv, &dir);
    if (answered >= 0) return answered;
    for (gameart::ArtSetWriter write : gameart::ArtSets()) {
        if (!write(dir)) {
            std::fprintf(stderr, "gameart: cannot write into %s\n", dir.c_str());
            return 1;
        }
    }
    return 0;
}
