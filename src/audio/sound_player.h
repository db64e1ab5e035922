// Stand-in until this subsystem is built.
// The game's one sound controller: music, voice and effects, updated once per frame.
#pragma once

class SoundPlayer {
  public:
    virtual ~SoundPlayer() = default;
    // Created on first use.
    static SoundPlayer* Instance();
    void Init();
    void Update();
};
