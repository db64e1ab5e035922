// gamesound OUTDIR: writes every sound of the demo game into OUTDIR.
#include <cstdio>
#include <string>

#include "game_sounds.h"
#include "sound_writer.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gamesound OUTDIR\n");
        return 2;
    }
    const std::string folder = argv[1];
    for (const gamesound::GameSound& sound : gamesound::GameSounds()) {
        const std::vector<std::uint8_t> bytes = sound.make();
        if (bytes.empty() || !gamesound::WriteFile(folder + "/" + sound.file, bytes)) {
            std::fprintf(stderr, "gamesound: cannot write %s\n", sound.file.c_str());
            return 1;
        }
    }
    return 0;
}
