// RIFF WAVE sources, walked with the multimedia file functions. Only PCM of 1 or 2 channels of
// 8 or 16 bits whose "fmt " fields agree is taken, and the "data" chunk must follow "fmt ".
#pragma once

#include "audio/sound_data.h"
#include "platform/win_mmio.h"

class WaveSoundData : public SoundData {
  public:
    ~WaveSoundData() override { Close(); }

    void Close() override;
    // 0, or 1 no file, 3 mmio refused the image, 4 no RIFF "WAVE", 5 no usable "fmt ", 6 no
    // "data" after it.
    int OpenWhole(const std::string& name) override;
    // 0, or 1 no file, 2 mmio cannot open it, 3 no RIFF "WAVE", 4 no "fmt ", 5 not usable PCM,
    // 6 no "data" after it.
    int OpenStream(const std::string& name) override;
    int Read(void* destination, DWORD* count) override;
    int Seek(DWORD position) override;

    DWORD FormatChunkSize() const { return format_chunk_size_; }

  private:
    enum class Walk { kOk, kNoRiff, kNoFormat, kBadFormat, kNoData };
    // RIFF "WAVE", then "fmt " (read into the format), then "data" (left in *data, the position
    // at its contents).
    Walk WalkChunks(HMMIO mmio, DWORD file_size, MMCKINFO* data);

    DWORD data_offset_ = 0;
    DWORD format_chunk_size_ = 0;
};
