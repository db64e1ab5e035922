// One DirectSound buffer. Secondary buffers hold PCM and a play position in frames with a
// fraction for resampling; the primary buffer only carries the output format. Every field is
// guarded by the mixer's mutex.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/dsound8.h"

namespace platform::dsound {

// True for PCM that the mixer plays: 1 or 2 channels of 8 or 16 bits with a matching block
// alignment, at a rate DirectSound accepts.
bool IsMixablePcm(const WAVEFORMATEX& format);
// A secondary buffer's size: whole frames, within DirectSound's bounds.
bool IsBufferSizeAccepted(DWORD bytes, const WAVEFORMATEX& format);

class SoundBuffer final : public IDirectSoundBuffer {
  public:
    // Secondary buffer: null when the memory cannot be had.
    static SoundBuffer* CreateSecondary(const WAVEFORMATEX& format, DWORD bytes, DWORD flags);
    static SoundBuffer* CreatePrimary();

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetCurrentPosition(DWORD* play, DWORD* write) override;
    HRESULT GetStatus(DWORD* status) override;
    HRESULT GetVolume(LONG* volume) override;
    HRESULT Lock(DWORD offset, DWORD bytes, void** region1, DWORD* bytes1, void** region2,
                 DWORD* bytes2, DWORD flags) override;
    HRESULT Unlock(void* region1, DWORD bytes1, void* region2, DWORD bytes2) override;
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
    HRESULT SetCurrentPosition(DWORD offset) override;
    HRESULT SetFormat(const WAVEFORMATEX* format) override;
    HRESULT SetVolume(LONG volume) override;
    HRESULT Stop() override;
    HRESULT Restore() override;

    // Mixer side, under the mixer's lock.
    void MixInto(std::int32_t* accumulator, std::size_t frames, DWORD output_rate);
    // Output frames this buffer may still play before it waits for its writer; SIZE_MAX when
    // it does not wait.
    std::size_t FramesBeforeWriterWait(DWORD output_rate) const;
    void ForgetWriter() { tracked_ = false; }
    void Lose();

  private:
    SoundBuffer() = default;
    ~SoundBuffer();
    // Source frames that `frames` output frames consume, the neighbour read for resampling
    // included.
    std::uint64_t SourceFramesFor(std::size_t frames, DWORD output_rate) const;
    // The write cursor, in frames.
    std::uint32_t WriteFrame() const;
    void MarkWritten(const void* region, DWORD bytes);
    void StartTracking();

    std::atomic<ULONG> references_{1};
    bool primary_ = false;
    std::unique_ptr<std::uint8_t[]> data_;
    DWORD bytes_ = 0;
    std::uint32_t frames_ = 0;
    WAVEFORMATEX format_{};
    DWORD flags_ = 0;
    bool playing_ = false;
    bool looping_ = false;
    bool lost_ = false;
    std::uint32_t frame_ = 0;     // play position
    std::uint32_t fraction_ = 0;  // between frame_ and the next, of 2^32
    LONG volume_ = 0;
    std::int32_t gain_ = 32768;  // 1.0 in Q15
    // The writer bookkeeping of the frame drive, in frames counted from the last Play:
    // played_ frames were played, everything before written_until_ is fresh data, and the
    // writer last saw the cursor at observed_.
    bool tracked_ = false;
    bool written_while_playing_ = false;
    std::uint64_t played_ = 0;
    std::uint64_t written_until_ = 0;
    std::uint64_t observed_ = 0;
};

}  // namespace platform::dsound
