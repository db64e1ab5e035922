// A whole sound file decoded into one DirectSound buffer: voices and effects.
#pragma once

#include "audio/sound.h"
#include "platform/dsound8.h"

class StaticSound : public Sound {
  public:
    StaticSound() = default;
    ~StaticSound() override;

    int Load(const std::string& name) override;
    void Unload() override;
    // Restores the buffer and loads the file anew.
    void Restore() override;
    // From the start: a playing sound restarts. A lost buffer is restored; that play is dropped.
    void Play() override;
    void PlayLoop() override;
    void PlayFrom(int, int, int) override {}
    void Stop() override;
    int IsPlaying() override;
    void SetVolume(int volume) override;
    int IsValid() override;

  private:
    void PlayWith(DWORD flags);

    IDirectSoundBuffer* buffer_ = nullptr;
};
