// gameart OUTDIR: draws the demo game's pictures (uncompressed TGA) and writes its cut files
// ("QUARLEN_TEX_CUT_"), so the game's art is made at build time instead of committed. Every
// *_art.cpp file registers its own set.
#include <cstdio>
#include <string>

#include "game_picture.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gameart OUTDIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    for (gameart::ArtSetWriter write : gameart::ArtSets()) {
        if (!write(dir)) {
            std::fprintf(stderr, "gameart: cannot write into %s\n", dir.c_str());
            return 1;
        }
    }
    return 0;
}
