// Targa files, plain and run-length encoded: true colour of 15, 16, 24 and 32 bits, 8-bit grey,
// and 8-bit indices into a colour map. Rows run bottom-up unless the descriptor says top-down.
// A file has no signature, so the header is checked hard before it is believed.
#include <algorithm>

#include "platform/d3dx/image_decoder.h"

namespace platform {

namespace {

// Turns a Targa header into a TgaLayout, locates the colour map and pixel data from it, and
// converts each stored pixel to ARGB. ReadLayout accepts only known combinations of type and
// depth, which the later switches rely on. DecodeTga then checks the file length before it
// allocates, expands the colour map, decodes plain or packet data in file order, and finally flips
// rows or columns. The flips come last because run packets may cross from one row into the next.
constexpr std::size_t kHeaderSize = 18;
constexpr std::uint8_t kTopDownBit = 0x20;
constexpr std::uint8_t kRightToLeftBit = 0x10;

enum Kind { kColorMapped = 1, kTrueColor = 2, kGrey = 3 };

// A 15/16/24/32-bit B, G, R(, A) value to 0xAARRGGBB.
std::uint32_t TrueColor(const std::uint8_t* p, std::uint32_t bytes, bool alpha_bit) {
    switch (bytes) {
        case 2: {
            const std::uint32_t v = ReadLe16(p);
            // Repeats the top bits in the low ones so that the full range is reached: 31 becomes
            // 255, and 16 becomes 128 + 4 = 132.
            const auto expand = [](std::uint32_t c) { return (c << 3) | (c >> 2); };
            // The top bit counts as alpha only if the header declares alpha bits; otherwise the
            // pixel is opaque.
            const std::uint32_t a = !alpha_bit || (v & 0x8000) != 0 ? 255 : 0;
            return PackArgb(a, expand((v >> 10) & 31), expand((v >> 5) & 31), expand(v & 31));
        }
        case 3:
            return PackArgb(255, p[2], p[1], p[0]);
        default:
            return PackArgb(p[3], p[2], p[1], p[0]);
    }
}

struct TgaLayout {
    Kind kind;
    bool rle;
    std::uint32_t pixel_bytes;  // bytes of one stored pixel or index
    // Pixel value that refers to the first stored map entry.
    std::uint32_t map_first = 0;
    std::uint32_t map_length = 0;
    std::uint32_t map_bytes = 0;
};

bool ReadLayout(const std::uint8_t* h, TgaLayout* t) {
    const std::uint8_t map_type = h[1];
    const std::uint8_t image_type = h[2];
    const std::uint8_t depth = h[16];
    if (map_type > 1) return false;
    // Types 9, 10 and 11 are the run-length forms of 1, 2 and 3. Type 8 stays 8 and type 12
    // becomes 4, so the range check below refuses both.
    t->rle = image_type >= 9;
    const int kind = t->rle ? image_type - 8 : image_type;
    if (kind < kColorMapped || kind > kGrey) return false;
    t->kind = static_cast<Kind>(kind);
    t->map_first = ReadLe16(h + 3);
    t->map_length = map_type == 1 ? ReadLe16(h + 5) : 0;
    const std::uint8_t map_depth = h[7];
    // Checked for every kind of picture, because a true-colour or grey file may carry a map too,
    // and its size is needed to find the pixels behind it.
    if (map_type == 1) {
        if (map_depth != 15 && map_depth != 16 && map_depth != 24 && map_depth != 32) return false;
        t->map_bytes = (map_depth + 7) / 8;
    }
    switch (t->kind) {
        case kColorMapped:
            if (map_type != 1 || depth != 8) return false;
            break;
        case kTrueColor:
            if (depth != 15 && depth != 16 && depth != 24 && depth != 32) return false;
            break;
        case kGrey:
            if (depth != 8) return false;
            break;
    }
    // Rounds up to whole bytes, so a depth of 15 gives 22 / 8 = 2, the same as 16.
    t->pixel_bytes = (depth + 7) / 8;
    return true;
}

}  // namespace

bool DecodeTga(const std::uint8_t* data, std::size_t size, bool header_only, DecodedImage* out) {
    if (size < kHeaderSize) return false;
    TgaLayout t;
    if (!ReadLayout(data, &t)) return false;
    const std::uint32_t width = ReadLe16(data + 12);
    const std::uint32_t height = ReadLe16(data + 14);
    const std::uint8_t descriptor = data[17];
    if (!ImageSizeAcceptable(width, height)) return false;
    const bool alpha_bit = (descriptor & 0x0F) != 0;

    // The first header byte is the length of an identification block between the header and the
    // map.
    const std::size_t map_at = kHeaderSize + data[0];
    const std::size_t pixels_at = map_at + std::size_t{t.map_length} * t.map_bytes;
    if (pixels_at > size) return false;
    const std::size_t avail = size - pixels_at;
    const std::size_t count = std::size_t{width} * height;
    // A run packet of at most 128 pixels costs one byte plus one pixel.
    const std::size_t least =
        t.rle ? (count + 127) / 128 * (1 + t.pixel_bytes) : count * t.pixel_bytes;
    // For run-length data this is only a lower bound: 300 pixels of 3 bytes need at least 3
    // packets of 4 bytes, so 12. It stops a tiny file from claiming a huge picture; the packet
    // loop makes the exact check. For plain data it is exact, and the copy loop relies on it.
    if (least > avail) return false;

    out->type = ImageFileType::Tga;
    out->layout = t.kind == kColorMapped            ? ImageSourceLayout::Palette8
                  : t.kind == kGrey                 ? ImageSourceLayout::Grey8
                  : t.pixel_bytes == 4              ? ImageSourceLayout::Argb32
                  : t.pixel_bytes == 2 && alpha_bit ? ImageSourceLayout::Argb32
                                                    : ImageSourceLayout::Rgb24;
    out->width = width;
    out->height = height;
    if (header_only) return true;

    std::vector<std::uint32_t> map(t.map_length);
    for (std::uint32_t i = 0; i < t.map_length; ++i) {
        map[i] = TrueColor(data + map_at + std::size_t{i} * t.map_bytes, t.map_bytes, alpha_bit);
    }
    const auto convert = [&](const std::uint8_t* p) -> std::uint32_t {
        switch (t.kind) {
            case kColorMapped: {
                // Wraps round when the index lies below map_first, so that comparison is made
                // before slot is used. With map_first 16 and 4 entries, index 18 reads slot 2,
                // while 15 and 20 give opaque black.
                const std::uint32_t slot = p[0] - t.map_first;
                return p[0] >= t.map_first && slot < map.size() ? map[slot]
                                                                : PackArgb(255, 0, 0, 0);
            }
            case kGrey:
                return PackArgb(255, p[0], p[0], p[0]);
            default:
                return TrueColor(p, t.pixel_bytes, alpha_bit);
        }
    };

    // Decode in file order, then turn rows and columns in place as the descriptor says.
    std::vector<std::uint32_t>& pixels = out->pixels;
    pixels.resize(count);
    const std::uint8_t* src = data + pixels_at;
    const std::uint8_t* end = data + size;
    if (!t.rle) {
        for (std::size_t i = 0; i < count; ++i) pixels[i] = convert(src + i * t.pixel_bytes);
    } else {
        std::size_t i = 0;
        while (i < count && src != end) {
            const std::uint8_t packet = *src++;
            // The low seven bits hold the run length less one: 0x82 repeats one stored pixel three
            // times, 0x02 is followed by three separate pixels.
            const std::size_t run = std::size_t{packet & 0x7Fu} + 1;
            const bool repeat = (packet & 0x80) != 0;
            const std::size_t stored = repeat ? 1 : run;
            // Tested before any pixel of the packet is read; leaving the loop here ends in the
            // failure branch below.
            if (static_cast<std::size_t>(end - src) < stored * t.pixel_bytes) break;
            // A last run longer than the picture is cut off at count, not treated as an error.
            for (std::size_t k = 0; k < run && i < count; ++k, ++i) {
                pixels[i] = convert(src + (repeat ? 0 : k * t.pixel_bytes));
            }
            src += stored * t.pixel_bytes;
        }
        if (i < count) {  // the packets ran out before the picture did
            pixels.clear();
            return false;
        }
    }
    if ((descriptor & kTopDownBit) == 0) {
        // Swaps row y with its mirror row up to the middle: of 5 rows, 0 and 4 then 1 and 3 change
        // places, and row 2 stays.
        for (std::size_t y = 0; y < height / 2; ++y) {
            std::swap_ranges(pixels.begin() + y * width, pixels.begin() + (y + 1) * width,
                             pixels.begin() + (height - 1 - y) * width);
        }
    }
    if ((descriptor & kRightToLeftBit) != 0) {
        for (std::size_t y = 0; y < height; ++y) {
            std::reverse(pixels.begin() + y * width, pixels.begin() + (y + 1) * width);
        }
    }
    return true;
}

}  // namespace platform
