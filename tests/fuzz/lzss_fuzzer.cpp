// The LZSS codec: any stream unpacks to exactly its size or fails cleanly, into a buffer of
// its own or a given one; any input it packs unpacks back to itself.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "archive/lzss_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // The first two bytes give the unpacked size, up to 64 KiB; the rest is the stream.
    const std::uint32_t unpacked = data[0] | static_cast<std::uint32_t>(data[1]) << 8;
    const std::uint8_t* stream = data + 2;
    const auto stream_size = static_cast<std::uint32_t>(size - 2);
    {
        LzssCodec codec;
        std::uint8_t* out = nullptr;
        if (codec.Decode(stream, stream_size, &out, unpacked, true) == 0 && out == nullptr) abort();
        delete[] out;
    }
    {
        LzssCodec codec;
        std::vector<std::uint8_t> buffer(unpacked);
        std::uint8_t* out = buffer.data();
        codec.Decode(stream, stream_size, &out, unpacked, false);
    }
    LzssCodec codec;
    std::uint8_t* packed = nullptr;
    std::uint32_t packed_size = 0;
    const auto n = static_cast<std::uint32_t>(size);
    if (codec.Encode(data, &packed, n, &packed_size, true) != 0) {
        if (packed != nullptr) abort();
        return 0;
    }
    if (packed_size >= n - 8) abort();
    std::uint8_t* back = nullptr;
    if (codec.Decode(packed, packed_size, &back, n, true) != 0) abort();
    if (std::memcmp(back, data, n) != 0) abort();
    delete[] back;
    delete[] packed;
    return 0;
}
