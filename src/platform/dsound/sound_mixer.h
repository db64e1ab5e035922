// The software mixer behind DirectSound: every secondary buffer registers here, and Mix sums the
// playing ones with their gains into 16-bit stereo at the output rate. One mutex guards every
// buffer's state; callers fill locked regions without it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/dsound8.h"

namespace platform::dsound {

class SoundBuffer;

class Mixer {
  public:
    static Mixer& Instance();

    std::mutex& Mutex() { return mutex_; }
    // Wakes a mix that waits for a buffer's writer (call after any change, without the lock).
    void Notify() { changed_.notify_all(); }

    void Register(SoundBuffer* buffer);
    void Unregister(SoundBuffer* buffer);
    // Every secondary buffer stops and is lost.
    void LoseAll();

    DWORD Rate() const { return rate_; }
    void SetRate(DWORD rate);

    // Sums every playing buffer into out (interleaved stereo), advancing their cursors. With
    // wait_for_writers, buffers whose writer keeps them filled are never played past what was
    // written nor far past what their writer last saw (see dsound8_hooks.h).
    void Mix(std::int16_t* out, std::size_t frames, bool wait_for_writers);

  private:
    static constexpr std::size_t kChunk = 256;

    // Under the lock: true when every tracked buffer may play `frames` more output frames.
    bool WritersAhead(std::size_t frames) const;
    void ForgetStalledWriters(std::size_t frames);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<SoundBuffer*> buffers_;
    DWORD rate_ = 22050;
    std::int32_t accumulator_[kChunk * 2] = {};
};

}  // namespace platform::dsound
