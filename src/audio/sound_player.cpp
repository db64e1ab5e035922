// Stand-in until this subsystem is built.
#include "audio/sound_player.h"

SoundPlayer* SoundPlayer::Instance() {
    static SoundPlayer player;
    return &player;
}

void SoundPlayer::Init() {}

void SoundPlayer::Update() {}
