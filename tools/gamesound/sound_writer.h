// Sound files written from PCM in memory: RIFF WAVE (PCM, a 16-byte "fmt " chunk, then "data")
// and Ogg Vorbis through libvorbisenc. Used by gamesound for the demo game, and by the tests and
// benchmarks for their fixtures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gamesound {

// Interleaved 16-bit samples.
struct PcmClip {
    int rate = 22050;
    int channels = 2;
    std::vector<std::int16_t> samples;

    std::size_t Frames() const { return channels > 0 ? samples.size() / channels : 0; }
};

// 8-bit clips are written from the samples' high bytes, offset to unsigned.
std::vector<std::uint8_t> WaveBytes(const PcmClip& clip, int bits = 16);
// quality from -0.1 to 1.0; empty on an encoder failure.
std::vector<std::uint8_t> OggVorbisBytes(const PcmClip& clip, float quality = 0.4f);

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace gamesound
