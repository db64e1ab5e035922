// Picks the decoder for an image file held in memory by its signature.
#include "platform/d3dx/image_decoder.h"

#include <cstring>

namespace platform {

namespace {

// Matches the leading bytes against known signatures and passes the whole buffer to the first
// decoder that fits, returning its verdict unchanged. The order matters: TGA has no signature to
// test, so it comes last and receives whatever nothing else claimed.
bool StartsWith(const std::uint8_t* data, std::size_t size, const char* magic, std::size_t n) {
    return size >= n && std::memcmp(data, magic, n) == 0;
}

// A headerless DIB starts with the size of its info header.
bool LooksLikeDib(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return false;
    const std::uint32_t header = ReadLe32(data);
    return header == 12 || header == 40 || header == 52 || header == 56 || header == 108 ||
           header == 124;
}

bool LooksLikePpm(const std::uint8_t* data, std::size_t size) {
    // The third byte must be white space or a comment start, which keeps other data that happens
    // to begin with 'P' and a digit from being taken for a picture.
    if (size < 3 || data[0] != 'P') return false;
    const char kind = static_cast<char>(data[1]);
    const char next = static_cast<char>(data[2]);
    const bool space = next == ' ' || next == '\t' || next == '\n' || next == '\r' || next == '#';
    return space && (kind == '2' || kind == '3' || kind == '5' || kind == '6');
}

}  // namespace

bool DecodeImage(const void* data, std::size_t size, bool header_only, DecodedImage* out) {
    if (data == nullptr || out == nullptr) return false;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    *out = DecodedImage{};
    if (StartsWith(bytes, size, "\x89PNG\r\n\x1a\n", 8)) {
        return DecodePng(bytes, size, header_only, out);
    }
    if (StartsWith(bytes, size, "\xFF\xD8\xFF", 3))
        return DecodeJpeg(bytes, size, header_only, out);
    if (StartsWith(bytes, size, "BM", 2) || LooksLikeDib(bytes, size)) {
        return DecodeBmp(bytes, size, header_only, out);
    }
    if (LooksLikePpm(bytes, size)) return DecodePpm(bytes, size, header_only, out);
    // Refused by name, because otherwise the file would fall through to the TGA decoder.
    if (StartsWith(bytes, size, "DDS ", 4)) return false;
    return DecodeTga(bytes, size, header_only, out);
}

}  // namespace platform
