// gamesound OUTDIR: writes every sound of the demo game into OUTDIR.
#include <cstdio>
#include <string>

#include "game_sounds.h"
#include "sound_writer.h"
#include "tool_usage/tool_usage.h"

int main(int argc, char** argv) {
    if (tool_usage::AsksForHelp(argc, argv)) {
        return tool_usage::PrintHelp(
            "usage: gamesound OUTDIR\n"
            "  composes the demo game's music, voices and effects into OUTDIR\n");
    }
    if (argc != 2) return tool_usage::Refuse("gamesound", "wants exactly one output folder");
    if (argv[1][0] == '-') {
        return tool_usage::Refuse("gamesound", std::string("unknown option ") + argv[1]);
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
