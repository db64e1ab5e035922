// Test helpers for the sound layer: the mixer driven by hand, its output captured, and RIFF
// files built chunk by chunk.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dsound8_hooks.h"

namespace sound_test {

// Mixes `frames` output frames by hand and returns them (interleaved stereo).
inline std::vector<std::int16_t> MixFrames(std::size_t frames) {
    std::vector<std::int16_t> out;
    out.reserve(frames * 2);
    platform::SetSoundCaptureHook([&out](const std::int16_t* stereo, std::size_t n) {
        out.insert(out.end(), stereo, stereo + 2 * n);
    });
    platform::MixSoundOutput(frames);
    platform::SetSoundCaptureHook({});
    return out;
}

inline void PutWord(std::vector<std::uint8_t>* out, std::uint32_t value, int bytes = 4) {
    for (int i = 0; i < bytes; ++i) out->push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A chunk with its pad byte.
inline std::vector<std::uint8_t> Chunk(const char* tag, const std::vector<std::uint8_t>& body) {
    std::vector<std::uint8_t> out(tag, tag + 4);
    PutWord(&out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() & 1) out.push_back(0);
    return out;
}

inline std::vector<std::uint8_t> Riff(const std::vector<std::vector<std::uint8_t>>& chunks) {
    std::vector<std::uint8_t> body = {'W', 'A', 'V', 'E'};
    for (const auto& chunk : chunks) body.insert(body.end(), chunk.begin(), chunk.end());
    return Chunk("RIFF", body);
}

// A "fmt " body of `size` bytes (16, 18 or more) for PCM; extra bytes count up from 1.
inline std::vector<std::uint8_t> FormatBody(int channels, int rate, int bits, int size = 16,
                                            int tag = 1) {
    std::vector<std::uint8_t> body;
    const int block = channels * bits / 8;
    PutWord(&body, static_cast<std::uint32_t>(tag), 2);
    PutWord(&body, static_cast<std::uint32_t>(channels), 2);
    PutWord(&body, static_cast<std::uint32_t>(rate));
    PutWord(&body, static_cast<std::uint32_t>(rate * block));
    PutWord(&body, static_cast<std::uint32_t>(block), 2);
    PutWord(&body, static_cast<std::uint32_t>(bits), 2);
    if (size >= 18) PutWord(&body, static_cast<std::uint32_t>(size - 18), 2);
    for (int i = 18; i < size; ++i) body.push_back(static_cast<std::uint8_t>(i - 17));
    return body;
}

inline std::vector<std::uint8_t> Samples16(const std::vector<std::int16_t>& samples) {
    std::vector<std::uint8_t> bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

}  // namespace sound_test
