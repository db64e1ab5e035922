// Stand-in until this subsystem is built.
#include "audio/direct_sound.h"

int InitDirectSound(HWND) {
    return 1;
}

void ShutdownDirectSound() {}

const std::string& GetSoundError() {
    static const std::string none;
    return none;
}
