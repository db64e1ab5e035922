// The demo game's sounds, composed from note lists: three looping tunes, a few voice lines and
// the interface effects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gamesound {

struct GameSound {
    std::string file;  // its extension says how it is written: .ogg or .wav
    std::vector<std::uint8_t> (*make)();
};

const std::vector<GameSound>& GameSounds();

}  // namespace gamesound
