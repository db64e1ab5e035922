// A playable sound addressed by handle through the sound table: a whole file in one buffer
// (StaticSound, effects and voices) or a refilled stream (StreamSound, music). Without a ready
// device every operation is a no-op and every query answers 0.
#pragma once

#include <string>

class Sound {
  public:
    Sound() = default;
    virtual ~Sound() = default;
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    // 0 loaded; 1 empty name or no device (what was loaded stays); 2 the file could not be
    // opened (nothing is loaded).
    virtual int Load(const std::string& name);
    virtual int GetLengthMs() { return length_; }
    virtual int IsLoaded() { return loaded_; }
    virtual void Unload() = 0;
    // Recovers a lost buffer.
    virtual void Restore() = 0;
    virtual void Play() = 0;
    virtual void PlayLoop() = 0;
    virtual void PlayFrom(int loop_start_ms, int loop_end_ms, int start_ms) = 0;
    // Stops and rewinds.
    virtual void Stop() = 0;
    virtual int IsPlaying() = 0;
    // Hundredths of a decibel, -10000 to 0.
    virtual void SetVolume(int volume) = 0;
    // 1 with a buffer while the device is ready.
    virtual int IsValid() = 0;

    const std::string& Name() const { return name_; }

  protected:
    std::string name_;
    int loaded_ = 0;
    int length_ = 0;
};
