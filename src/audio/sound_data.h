// A sound source: one WAVE or Ogg Vorbis file delivering PCM to a DirectSound buffer. A whole
// source decodes the file into memory and fills one static buffer (effects, voices); a stream
// source keeps the file open and fills a ring of at most two seconds through Read (music).
// Sizes and positions are bytes of PCM, always whole frames.
#pragma once

#include <cstdint>
#include <string>

#include "archive/file_data.h"
#include "platform/dsound8.h"

class SoundData {
  public:
    SoundData();
    virtual ~SoundData() = default;
    SoundData(const SoundData&) = delete;
    SoundData& operator=(const SoundData&) = delete;

    virtual void Close() {}
    // 0 on success; the failure codes are the decoder's.
    virtual int OpenWhole(const std::string& name);
    virtual int OpenStream(const std::string& name);
    // 0, or 2 (refused), 3 (cannot lock), 4 (cannot unlock).
    int CreateStaticBuffer();
    // 0, or 2 (refused).
    int CreateStreamBuffer();

    // Up to *count bytes at the read position; *count becomes what was delivered. 0 more
    // follows, 1 the end limit or the file's end was reached, 2 not a stream source.
    virtual int Read(void* destination, DWORD* count) = 0;
    // 0 taken (rounded down to a whole frame), 1 not a stream source, 2 at or past the end limit.
    virtual int Seek(DWORD position);
    DWORD GetPos() const { return read_position_; }

    void SetBufferOut(IDirectSoundBuffer** out) { buffer_out_ = out; }
    int TotalMs() const { return BytesToMs(total_); }
    int PosMs() const { return BytesToMs(read_position_); }
    void SetEndMs(int ms);
    void ResetEnd() { end_ = total_; }
    // -1 when nothing is opened.
    int BytesToMs(DWORD bytes) const;
    int MsToBytes(int ms) const;

    DWORD Total() const { return total_; }
    DWORD End() const { return end_; }
    DWORD RingSize() const { return ring_; }
    const WAVEFORMATEX& Format() const { return format_; }
    bool IsOpened() const { return opened_ != 0; }
    bool IsStreaming() const { return streaming_ != 0; }
    const DSBUFFERDESC& Description() const { return description_; }

  protected:
    static constexpr DWORD kWholeFlags =
        DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS | DSBCAPS_LOCDEFER;
    static constexpr DWORD kStreamFlags = kWholeFlags | DSBCAPS_CTRLPOSITIONNOTIFY;
    // A whole source is decoded into memory: a voice or an effect, minutes at the most.
    static constexpr DWORD kMaxWholeBytes = 128u << 20;
    static constexpr DWORD kMaxStreamBytes = 0x7FFFFFFFu;

    // A PCM format the mixer plays whose fields agree with each other.
    static bool IsUsablePcm(const WAVEFORMATEX& format);
    // Sizes become whole frames.
    DWORD WholeFrames(DWORD bytes) const { return bytes - bytes % format_.nBlockAlign; }
    // Whole source of `total` bytes, or a stream with a ring of two seconds at most.
    void SetWholeSize(DWORD total);
    void SetStreamSize(DWORD total);
    // The read limit of the request at the read position: 1 when it reaches the end.
    int ClipToEnd(DWORD* count) const;

    IDirectSoundBuffer** buffer_out_ = nullptr;
    DSBUFFERDESC description_{};
    const std::uint8_t* pcm_ = nullptr;
    DWORD total_ = 0;
    DWORD end_ = 0;
    DWORD ring_ = 0;
    int opened_ = 0;
    WAVEFORMATEX format_{};
    FileData file_;
    std::uint8_t* image_ = nullptr;
    std::uint8_t streaming_ = 0;
    DWORD read_position_ = 0;
};

// The decoder by the name's extension, compared byte for byte: "wav" and "WAV" are WAVE, "ogg"
// and "OGG" Ogg Vorbis. Null for any other extension or a failed open.
SoundData* OpenSoundData(const std::string& name, IDirectSoundBuffer** buffer_out);
SoundData* OpenSoundDataStream(const std::string& name, IDirectSoundBuffer** buffer_out);
