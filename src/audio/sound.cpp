/*
 * Gives Sound::Load a default that ignores the name and returns 0.
 */
#include "audio/sound.h"

int Sound::Load(const std::string&) {
    return 0;
}
