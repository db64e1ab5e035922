// Stand-in until this subsystem is built.
// The game's one sound controller: music, voice and effects, updated once per frame.
#pragma once

#include <string>

class SoundPlayer {
  public:
    virtual ~SoundPlayer() = default;
    // Created on first use.
    static SoundPlayer* Instance();
    void Init();
    void Update();
    void LoadBgm(const std::string& name);
    void PlayBgm();
    void StopBgm();
    void RequestSe(int i);
    void FreeAllSe();
    // The index of the new effect, -1 when it could not be loaded.
    int LoadSe(const std::string& name);
    void ReloadSe(int i, const std::string& name);
    void SetVolumeScales(int bgm, int se, int voice);
};
