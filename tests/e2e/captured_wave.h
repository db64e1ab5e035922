// Sound captured by velmora-replay --audio: the WAVE file our writer makes (16-bit stereo,
// "fmt " of 16 bytes, then "data"), and loudness over stretches of frames.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace e2e {

struct Wave {
    int rate = 0;
    int channels = 0;
    int bits = 0;
    std::vector<std::int16_t> samples;
};

inline std::uint32_t WaveWord(const std::string& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i) {
        value |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + i])) << (8 * i);
    }
    return value;
}

inline bool ReadWave(const std::string& bytes, Wave* wave) {
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") ||
        bytes.compare(12, 4, "fmt ") || bytes.compare(36, 4, "data")) {
        return false;
    }
    wave->channels = static_cast<int>(WaveWord(bytes, 22, 2));
    wave->rate = static_cast<int>(WaveWord(bytes, 24, 4));
    wave->bits = static_cast<int>(WaveWord(bytes, 34, 2));
    const std::uint32_t size = WaveWord(bytes, 40, 4);
    if (44 + std::size_t{size} > bytes.size()) return false;
    wave->samples.resize(size / 2);
    std::memcpy(wave->samples.data(), bytes.data() + 44, size);
    return true;
}

// Root mean square of the game frames [first, last) of the stereo capture, 60 frames a second.
inline double LoudnessOfFrames(const Wave& wave, int first, int last) {
    const std::size_t from = static_cast<std::size_t>(first) * wave.rate / 60;
    const std::size_t to = static_cast<std::size_t>(last) * wave.rate / 60;
    double sum = 0;
    for (std::size_t i = 2 * from; i < 2 * to && i < wave.samples.size(); ++i) {
        sum += static_cast<double>(wave.samples[i]) * wave.samples[i];
    }
    return to > from ? std::sqrt(sum / (2.0 * (to - from))) : 0.0;
}

}  // namespace e2e
