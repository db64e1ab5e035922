// A long sound file played through a ring buffer of at most two seconds that a refill thread of
// its own keeps filled behind the play cursor. At the file's end the stream goes back to its
// loop start, or plays out the rest of the ring over silence and stops.
//
// Locks: the stream lock guards the buffer's cursors and contents, the source and the refill
// bookkeeping; the thread holds it for a whole refill and releases it before every wait. A
// caller that joins the thread never holds the stream lock, since the thread needs it to reach
// its next look at the running flag.
#pragma once

#include <memory>

#include "audio/sound.h"
#include "audio/sound_data.h"
#include "audio/worker_thread.h"
#include "frame/critical_section.h"
#include "platform/dsound8.h"

// One refill's reads: region 1 (*count1 bytes long), then region 2 (*count2 long) up to
// `advance` bytes in all. The counts become what was delivered; the result is the last Read's.
int ReadIntoRegions(SoundData& source, void* region1, DWORD* count1, void* region2, DWORD* count2,
                    DWORD advance);

class StreamSound : public Sound {
  public:
    StreamSound();
    ~StreamSound() override;

    int Load(const std::string& name) override;
    void Unload() override;
    void Restore() override;
    void Play() override;
    void PlayLoop() override;
    // Loop start and end in ms (end 0: the whole file), playing from start_ms.
    void PlayFrom(int loop_start_ms, int loop_end_ms, int start_ms) override;
    // Joins the refill thread, then stops and rewinds.
    void Stop() override;
    int IsPlaying() override;
    void SetVolume(int volume) override;
    int IsValid() override;

    // 0 data written or nothing to do yet; 1 the source ended during this refill; 2 the ring
    // could not be locked; 3 the source is not a stream; 4 the ring could not be unlocked.
    int Refill();
    void StopInternal();
    // 0 ring filled; 1 nothing loaded; 2 no opened source; 3 cannot lock; 4 not a stream;
    // 5 cannot unlock.
    int Prime(int start_ms);

  private:
    class RefillThread : public WorkerThread {
      public:
        explicit RefillThread(StreamSound* owner) : owner_(owner) {}
        void Body() override { owner_->ThreadBody(); }

      private:
        StreamSound* owner_;
    };

    void ThreadBody();
    // Plays out what the ring still holds after the source's end, then stops.
    void PlayOutRest();
    void PlayFromStart(bool loop);
    // From offset 0 with the ring looping, then the thread started.
    void StartPlaying(bool loop, DWORD loop_start);
    void WriteSilence(DWORD offset, DWORD bytes, bool* failed);

    IDirectSoundBuffer* buffer_ = nullptr;
    std::unique_ptr<SoundData> source_;
    bool loop_ = false;
    CriticalSection stream_lock_;
    DWORD last_write_cursor_ = 0;
    DWORD write_offset_ = 0;
    DWORD pending_ = 0;
    DWORD last_delivered_ = 0;  // by the last refill that wrote
    DWORD last_play_cursor_ = 0;
    DWORD loop_start_ = 0;
    DWORD bytes_per_second_ = 0;
    RefillThread thread_;
};
