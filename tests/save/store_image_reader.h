// Test-side reading of chunk-store images, written independently of the store: header fields,
// the key transform and the payload scrambling.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/data_keys.h"
#include "archive/lzss_codec.h"

namespace store_test {

using Bytes = std::vector<std::uint8_t>;

// Builds chunk-store images from plain records and checks a given image against them. An image is
// a 40-byte header, the info block, the transformed key and then the payload. PlainRecords lays
// out the records, Scrambled covers them with the key, and UnpackedImage joins the parts.
// ImageMismatch builds such an image for comparison and undoes any packing before the scrambling.
// Integers are little-endian, and U32At does no length check, so its caller must know that four
// bytes are there.
inline std::uint32_t U32At(const Bytes& image, std::size_t at) {
    return image[at] | image[at + 1] << 8 | image[at + 2] << 16 |
           static_cast<std::uint32_t>(image[at + 3]) << 24;
}

inline void AppendU32(Bytes* out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The key bytes are kept inverted in data_keys. ~b is an int, and the cast keeps its low eight
// bits.
inline std::string ProgramKey() {
    std::string key;
    for (std::uint8_t b : data_keys::kStoreKey.bytes) key.push_back(static_cast<char>(~b));
    return key;
}

struct Record {
    std::string name;
    Bytes data;
    bool operator==(const Record&) const = default;
};

// A record is name length, data length, name and data, without padding or terminator: "New" with
// four data bytes takes 8 + 3 + 4 = 15 bytes.
inline Bytes PlainRecords(const std::vector<Record>& records) {
    Bytes out;
    for (const Record& r : records) {
        AppendU32(&out, static_cast<std::uint32_t>(r.name.size()));
        AppendU32(&out, static_cast<std::uint32_t>(r.data.size()));
        out.insert(out.end(), r.name.begin(), r.name.end());
        out.insert(out.end(), r.data.begin(), r.data.end());
    }
    return out;
}

// Adds the key byte and inverts, modulo 256: 0x01 under key byte 0x02 gives ~0x03 = 0xFC. The key
// repeats over the data, so it may be empty only when the data is.
inline Bytes Scrambled(Bytes plain, const std::string& key) {
    for (std::size_t i = 0; i < plain.size(); ++i) {
        plain[i] =
            static_cast<std::uint8_t>(~(plain[i] + static_cast<std::uint8_t>(key[i % key.size()])));
    }
    return plain;
}

// Undoes Scrambled in reverse order: 0xFC inverts to 0x03, and 0x03 less 0x02 is 0x01.
inline Bytes Unscrambled(Bytes stored, const std::string& key) {
    for (std::size_t i = 0; i < stored.size(); ++i) {
        stored[i] = static_cast<std::uint8_t>(static_cast<std::uint8_t>(~stored[i]) -
                                              static_cast<std::uint8_t>(key[i % key.size()]));
    }
    return stored;
}

// An image with the payload stored unpacked.
inline Bytes UnpackedImage(const std::vector<Record>& records, const Bytes& info,
                           const std::string& key) {
    const Bytes payload = Scrambled(PlainRecords(records), key);
    Bytes out;
    const std::string magic = "KORVA_GAME_SAVE_";
    out.insert(out.end(), magic.begin(), magic.end());
    AppendU32(&out, static_cast<std::uint32_t>(records.size()));
    AppendU32(&out, static_cast<std::uint32_t>(key.size()));
    AppendU32(&out, static_cast<std::uint32_t>(payload.size()));
    // Zero as the unpacked size, at offset 28, marks a payload that is not packed.
    AppendU32(&out, 0);
    AppendU32(&out, static_cast<std::uint32_t>(info.size()));
    AppendU32(&out, 0);
    out.insert(out.end(), info.begin(), info.end());
    for (char k : key) {
        out.push_back(static_cast<std::uint8_t>(
            ~(static_cast<std::uint8_t>(k) + data_keys::kStoreKeyConstant)));
    }
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// Checks an image field by field against the records and info block it should hold, whether
// its payload was packed or not; returns what differs, empty when nothing does.
inline std::string ImageMismatch(const Bytes& image, const std::vector<Record>& records,
                                 const Bytes& info, const std::string& key = ProgramKey()) {
    const Bytes unpacked = UnpackedImage(records, info, key);
    const std::size_t headerPart = 40 + info.size() + key.size();
    // Comes first because the comparisons and U32At calls below read up to headerPart unchecked.
    if (image.size() < headerPart) return "image shorter than its header";
    // Stops at 24 because the two payload sizes, at 24 and 28, depend on packing and are checked
    // separately.
    if (!std::equal(image.begin(), image.begin() + 24, unpacked.begin())) {
        return "magic, record count or key length differ";
    }
    if (!std::equal(image.begin() + 32, image.begin() + headerPart, unpacked.begin() + 32)) {
        return "info size, title, info block or key differ";
    }
    const std::uint32_t stored = U32At(image, 24);
    const std::uint32_t size = U32At(image, 28);
    // Must hold before Decode is told to read that many bytes.
    if (image.size() != headerPart + stored) return "stored payload size differs";
    Bytes payload(image.begin() + static_cast<std::ptrdiff_t>(headerPart), image.end());
    if (size != 0) {
        LzssCodec codec;
        std::uint8_t* out = nullptr;
        if (codec.Decode(payload.data(), stored, &out, size, true) != 0)
            return "payload unpacks badly";
        payload.assign(out, out + size);
        delete[] out;
    }
    // The scrambling lies beneath the packing, so it is undone last.
    if (Unscrambled(payload, key) != PlainRecords(records)) return "records differ";
    return "";
}

}  // namespace store_test
