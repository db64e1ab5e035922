// Stand-in until this subsystem is built.
#include "audio/sound_player.h"

SoundPlayer* SoundPlayer::Instance() {
    static SoundPlayer player;
    return &player;
}

void SoundPlayer::Init() {}

void SoundPlayer::Update() {}

void SoundPlayer::LoadBgm(const std::string&) {}

void SoundPlayer::PlayBgm() {}

void SoundPlayer::StopBgm() {}

void SoundPlayer::RequestSe(int) {}

void SoundPlayer::FreeAllSe() {}

int SoundPlayer::LoadSe(const std::string&) {
    return -1;
}

void SoundPlayer::ReloadSe(int, const std::string&) {}

void SoundPlayer::SetVolumeScales(int, int, int) {}
