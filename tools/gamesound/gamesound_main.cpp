// gamesound OUTDIR: writes every sound of the demo game into OUTDIR.
#include <cstdio>
#include <string>

#include "game_sounds.h"
#include "sound_writer.h"
#include "tool_usage/tool_usage.h"

int main(int argc, char** argv) {
    std::string folder;
    const int answered = tool_usage::OutputFolderArgument(
        "gamesound",
        "usage: gamesound OUTDIR\n"
        "  composes the demo game's music, voices and effects into OUTDIR\n",
        argc, argv, &folder);
    // -1 means the folder was set; anything else is already the exit code, 0 after help and 2
    // after a wrong command line.
    if (answered >= 0) return answered;
    for (const gamesound::GameSound& sound : gamesound::GameSounds()) {
        const std::vector<std::uint8_t> bytes = sound.make();
        // Empty bytes are how the encoder reports failure. The first failure ends the run, leaving
        // files already written in place.
        if (bytes.empty() || !gamesound::WriteFile(folder + "/" + sound.file, bytes)) {
            std::fprintf(stderr, "gamesound: cannot write %s\n", sound.file.c_str());
            return 1;
        }
    }
    return 0;
}
