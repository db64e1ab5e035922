// Netpbm pictures: P6 (binary colour), P3 (text colour), P5 and P2 (binary and text grey), with
// any maximum value up to 65535; samples are scaled to 8 bits and alpha is 255.
#include "platform/d3dx/image_decoder.h"

namespace platform {

namespace {

// Parses the header numbers with a cursor over the buffer, checks that the remaining bytes can
// hold the picture, then turns samples into ARGB pixels. Text samples keep coming from the same
// cursor, while binary samples are indexed from the point where the header ended. The size check
// has to come before the pixel buffer is allocated and before binary samples are read, as those
// are not checked one by one.
class PnmReader {
  public:
    PnmReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    // A decimal number after optional white space and '#' comments.
    bool Number(std::uint32_t* out) {
        SkipSpace();
        if (pos_ >= size_ || !IsDigit(data_[pos_])) return false;
        std::uint64_t v = 0;
        while (pos_ < size_ && IsDigit(data_[pos_])) {
            v = v * 10 + (data_[pos_++] - '0');
            // Tested after each digit, so the 64-bit value cannot overflow however long the number
            // is: 4294967295 passes, 4294967296 fails.
            if (v > 0xFFFFFFFFu) return false;
        }
        *out = static_cast<std::uint32_t>(v);
        return true;
    }

    // The single white-space byte that ends a binary header.
    bool EndOfHeader() {
        if (pos_ >= size_ || !IsSpace(data_[pos_])) return false;
        // Takes exactly one byte, because the next may be a sample whose value happens to equal a
        // space or newline.
        ++pos_;
        return true;
    }

    std::size_t pos() const { return pos_; }
    std::size_t remaining() const { return size_ - pos_; }
    // Does not check n: skipping past the end would make remaining() wrap round. DecodePpm makes
    // sure of two bytes before it skips the signature.
    void Skip(std::size_t n) { pos_ += n; }

  private:
    static bool IsDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }
    static bool IsSpace(std::uint8_t c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    }

    // A comment stops at its line end, which the next round consumes as white space, so several
    // comment lines in a row are passed over.
    void SkipSpace() {
        while (pos_ < size_) {
            if (IsSpace(data_[pos_])) {
                ++pos_;
            } else if (data_[pos_] == '#') {
                while (pos_ < size_ && data_[pos_] != '\n' && data_[pos_] != '\r') ++pos_;
            } else {
                break;
            }
        }
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

}  // namespace

bool DecodePpm(const std::uint8_t* data, std::size_t size, bool header_only, DecodedImage* out) {
    if (size < 2 || data[0] != 'P') return false;
    const char kind = static_cast<char>(data[1]);
    const bool binary = kind == '5' || kind == '6';
    const std::size_t channels = (kind == '3' || kind == '6') ? 3 : 1;
    if (!binary && kind != '2' && kind != '3') return false;

    PnmReader reader(data, size);
    reader.Skip(2);
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t max_value = 0;
    if (!reader.Number(&width) || !reader.Number(&height) || !reader.Number(&max_value)) {
        return false;
    }
    // A zero maximum would be a division by zero in scale.
    if (max_value == 0 || max_value > 65535 || !ImageSizeAcceptable(width, height)) return false;
    if (binary && !reader.EndOfHeader()) return false;
    // The area limit keeps this small: 16777216 pixels x 3 channels x 2 bytes is about 100
    // million, so the products cannot overflow.
    const std::size_t samples = std::size_t{width} * height * channels;
    const std::size_t sample_bytes = max_value > 255 ? 2 : 1;
    // Text samples take at least one byte each, binary ones exactly their width.
    if (samples * (binary ? sample_bytes : 1) > reader.remaining()) return false;

    out->type = ImageFileType::Ppm;
    out->layout = channels == 3 ? ImageSourceLayout::Rgb24 : ImageSourceLayout::Grey8;
    out->width = width;
    out->height = height;
    if (header_only) return true;

    const auto scale = [max_value](std::uint32_t v) {
        // Adding half the divisor rounds to nearest: with a maximum of 1023, sample 512 gives
        // (130560 + 511) / 1023 = 128, where plain division would give 127.
        return static_cast<std::uint32_t>((std::uint64_t{v} * 255 + max_value / 2) / max_value);
    };
    const std::uint8_t* bits = data + reader.pos();
    std::size_t next = 0;
    const auto sample = [&](std::uint32_t* v) {
        // Text can still run out or turn malformed here, since the earlier check assumed the
        // shortest possible samples.
        if (!binary) return reader.Number(v) && *v <= max_value;
        const std::uint8_t* p = bits + next * sample_bytes;
        // Two-byte samples are stored high byte first, so ReadLe16 does not fit them.
        ++next;
        *v = sample_bytes == 2 ? (std::uint32_t{p[0]} << 8) | p[1] : p[0];
        return *v <= max_value;
    };
    out->pixels.resize(std::size_t{width} * height);
    for (std::uint32_t& pixel : out->pixels) {
        std::uint32_t c[3];
        for (std::size_t k = 0; k < channels; ++k) {
            if (!sample(&c[k])) {
                // A bad sample drops the pixels decoded so far, but type, layout and size stay
                // filled in.
                out->pixels.clear();
                return false;
            }
        }
        if (channels == 1) c[1] = c[2] = c[0];
        pixel = PackArgb(255, scale(c[0]), scale(c[1]), scale(c[2]));
    }
    return true;
}

}  // namespace platform
