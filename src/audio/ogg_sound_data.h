// Ogg Vorbis sources through vorbisfile: whole files from memory (archive entry or disk) decoded
// at once, streams from a disk file decoded as they are read. Decoded as 16-bit little-endian
// signed PCM; only mono and stereo are taken.
#pragma once

#include <vorbis/vorbisfile.h>

#include <memory>

#include "audio/sound_data.h"

class OggSoundData : public SoundData {
  public:
    OggSoundData();
    ~OggSoundData() override { Close(); }

    void Close() override;
    // 0, or 1 no file, 2 not a usable Ogg Vorbis file, 3 no memory for the PCM.
    int OpenWhole(const std::string& name) override;
    // 0, or 1 no file, 2 not a usable Ogg Vorbis file.
    int OpenStream(const std::string& name) override;
    int Read(void* destination, DWORD* count) override;
    int Seek(DWORD position) override;

  private:
    static std::size_t MemoryRead(void* destination, std::size_t size, std::size_t count,
                                  void* source);
    static int MemorySeek(void* source, ogg_int64_t offset, int origin);
    static int MemoryClose(void* source);
    static long MemoryTell(void* source);

    // Format and sizes from the opened decoder; false when they are not usable.
    bool TakeFormat(DWORD max_bytes, DWORD* total);
    // Decodes into destination; stops at the decoder's end or after repeated errors.
    DWORD Decode(std::uint8_t* destination, DWORD count, bool* ended);

    OggVorbis_File decoder_{};
    bool decoder_open_ = false;
    long memory_offset_ = 0;
    std::unique_ptr<std::uint8_t[]> pcm_buffer_;
};
