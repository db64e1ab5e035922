// Fixed values that tie Velmora's data files to the program: archives, compiled scripts and
// chunk-store images (cfg.cfg, save files, memory slots) are all written with these, so the
// engine and every tool include this one header. They are format constants, not secrets.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace data_keys {

// A text kept in the program as a 16-bit count followed by its bytes, each bitwise inverted;
// the loaders rebuild the plain text at run time.
template <std::size_t N>
struct InvertedText {
    std::uint16_t count;
    std::array<std::uint8_t, N> bytes;
};

template <std::size_t N>
constexpr InvertedText<N - 1> Invert(const char (&text)[N]) {
    InvertedText<N - 1> out{static_cast<std::uint16_t>(N - 1), {}};
    for (std::size_t i = 0; i + 1 < N; ++i) {
        out.bytes[i] = static_cast<std::uint8_t>(~static_cast<std::uint8_t>(text[i]));
    }
    return out;
}

// Archives (".adf"): the 12-byte ownership text that opens every directory, and the constant K
// of the directory transform (plain = NOT(stored) - K, modulo 256).
inline constexpr auto kArchiveOwnership = Invert("VELMORA-ARC1");
inline constexpr std::uint8_t kArchiveScramble = 0x5A;

// Compiled scripts: the one-byte key of the string pools.
inline constexpr std::uint8_t kScriptStringKey = 0xA7;

// Chunk-store images: the 12-byte store key, and the constant C of the key-byte transform
// (stored = NOT((k + C) mod 256)).
inline constexpr auto kStoreKey = Invert("VelmoraStore");
inline constexpr std::uint8_t kStoreKeyConstant = 0x3C;

static_assert(kArchiveOwnership.count == 12);
static_assert(kStoreKey.count == 12);

}  // namespace data_keys
