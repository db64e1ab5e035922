// BMP files and headerless DIBs: OS/2 and Windows info headers, bottom-up or top-down rows,
// 1, 4 and 8 bits through a palette, 16, 24 and 32 bits plain or with bit-field masks.
// Alpha comes only from an explicit alpha mask; otherwise every pixel is opaque.
#include <algorithm>
#include <bit>

#include "platform/d3dx/image_decoder.h"

namespace platform {

namespace {

// Turns a bitmap held in memory into top-down rows of 0xAARRGGBB pixels, or, with header_only,
// into just its type, layout and size. DecodeBmp has the info header parsed into a BmpHeader,
// works out from it where the palette and the pixel bits start, and checks that both lie inside
// the buffer before reading either. Bit-field masks become Channel objects, which the row loop
// uses to pull the colours out of each pixel. No state is kept between calls.
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitfields = 3;
constexpr std::uint32_t kBiAlphaBitfields = 6;
constexpr std::size_t kFileHeaderSize = 14;

// One channel of a bit-field pixel, scaled to 8 bits.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    // Largest value the channel can hold, 31 for a five-bit one. It stays 0 for an empty mask, so
    // Extract has to test the mask before it divides.
    std::uint32_t max = 0;

    // An empty mask is accepted and means that the channel is absent. For 0x7C00 the shift becomes
    // 10 and max 31.
    static bool Make(std::uint32_t mask, Channel* out) {
        out->mask = mask;
        if (mask == 0) return true;
        out->shift = std::countr_zero(mask);
        const std::uint32_t bits = mask >> out->shift;
        // Adding one to a run of ones clears all of it: 31 & 32 is 0, but mask 0x5 gives 5 & 6 = 4
        // and is refused. A full 32-bit mask passes because the sum wraps to 0.
        if ((bits & (bits + 1)) != 0) return false;  // not one run of ones
        out->max = bits;
        return true;
    }

    std::uint32_t Extract(std::uint32_t pixel, std::uint32_t if_absent) const {
        if (mask == 0) return if_absent;
        const std::uint32_t v = (pixel & mask) >> shift;
        // Adding max / 2 rounds to nearest: 16 of 31 gives (4080 + 15) / 31 = 132, and 31 gives
        // 255. The product is 64-bit because a wide mask would overflow 32 bits.
        return static_cast<std::uint32_t>((std::uint64_t{v} * 255 + max / 2) / max);
    }
};

struct BmpHeader {
    std::uint32_t header_size = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;  // negative: rows from the top
    std::uint32_t bpp = 0;
    std::uint32_t compression = kBiRgb;
    std::uint32_t colors_used = 0;
    std::uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
    bool has_masks = false;
};

// p points at the info header and avail counts the bytes from there to the end of the buffer. The
// size field is checked against avail first, so the fixed fields below can be read without further
// tests.
bool ReadInfoHeader(const std::uint8_t* p, std::size_t avail, BmpHeader* h) {
    if (avail < 4) return false;
    h->header_size = ReadLe32(p);
    if (h->header_size < 12 || h->header_size > avail) return false;
    // The 12-byte header stores 16-bit unsigned sizes, so its height cannot be negative and its
    // rows run from the bottom.
    if (h->header_size == 12) {
        h->width = ReadLe16(p + 4);
        h->height = ReadLe16(p + 6);
        h->bpp = ReadLe16(p + 10);
        return ReadLe16(p + 8) == 1;
    }
    if (h->header_size < 40) return false;
    // The casts through int32 keep the sign, and the 64-bit fields let DecodeBmp negate even the
    // lowest height without overflow.
    h->width = static_cast<std::int32_t>(ReadLe32(p + 4));
    h->height = static_cast<std::int32_t>(ReadLe32(p + 8));
    h->bpp = ReadLe16(p + 14);
    h->compression = ReadLe32(p + 16);
    h->colors_used = ReadLe32(p + 32);
    if (ReadLe16(p + 12) != 1) return false;
    const bool bitfields = h->compression == kBiBitfields || h->compression == kBiAlphaBitfields;
    if (h->compression != kBiRgb && !bitfields) return false;
    if (!bitfields) return true;
    // Masks are part of a larger header, or follow a 40-byte one.
    const std::size_t mask_count = h->compression == kBiAlphaBitfields ? 4 : 3;
    const std::size_t masks_at = 40;
    // A header of 56 bytes or more has room for the alpha mask, so it is read there even with
    // plain bit-fields. After a 40-byte header the masks end at byte 52 or 56, beyond header_size,
    // hence the second check against avail.
    const std::size_t masks_end = masks_at + 4 * (h->header_size >= 56 ? 4 : mask_count);
    if (masks_end > avail) return false;
    for (std::size_t i = 0; i * 4 + masks_at < masks_end; ++i) {
        h->masks[i] = ReadLe32(p + masks_at + 4 * i);
    }
    h->has_masks = true;
    return true;
}

// Bytes of the bit-field masks that follow a 40-byte header.
std::size_t TrailingMasksSize(const BmpHeader& h) {
    if (h.header_size != 40 || !h.has_masks) return 0;
    return h.compression == kBiAlphaBitfields ? 16 : 12;
}

// Palette entries the header asks for; OS/2 headers give no count and imply a full palette.
std::size_t DeclaredPaletteEntries(const BmpHeader& h) {
    if (h.bpp > 8) return 0;
    const std::size_t full = std::size_t{1} << h.bpp;
    // At 4 bits, a count of 10 gives 10 entries, while 0 or 20 gives the full 16. The result
    // cannot exceed 256, the size of the palette array in DecodeBmp.
    return (h.colors_used == 0 || h.colors_used > full) ? full : h.colors_used;
}

}  // namespace

bool DecodeBmp(const std::uint8_t* data, std::size_t size, bool header_only, DecodedImage* out) {
    const bool has_file_header = size >= 2 && data[0] == 'B' && data[1] == 'M';
    const std::size_t info_at = has_file_header ? kFileHeaderSize : 0;
    if (size < info_at) return false;
    BmpHeader h;
    if (!ReadInfoHeader(data + info_at, size - info_at, &h)) return false;
    const bool bottom_up = h.height > 0;
    const std::int64_t height = bottom_up ? h.height : -h.height;
    if (!ImageSizeAcceptable(h.width > 0 ? h.width : 0, height)) return false;
    const std::uint32_t bpp = h.bpp;
    const bool paletted = bpp == 1 || bpp == 4 || bpp == 8;
    if (!paletted && bpp != 16 && bpp != 24 && bpp != 32) return false;
    if (h.has_masks && bpp != 16 && bpp != 32) return false;

    // Palette entries are three bytes after a 12-byte header and four after the others.
    const std::size_t entry = h.header_size == 12 ? 3 : 4;
    const std::size_t palette_at = info_at + h.header_size + TrailingMasksSize(h);
    if (palette_at > size) return false;
    std::size_t palette_entries = DeclaredPaletteEntries(h);
    std::size_t bits_at = palette_at + palette_entries * entry;
    if (has_file_header) {
        // The offset of the bits is what counts; writers often store a shorter palette.
        bits_at = ReadLe32(data + 10);
        // Both bounds matter later: the subtractions bits_at - palette_at and size - bits_at are
        // unsigned and would wrap.
        if (bits_at < palette_at || bits_at > size) return false;
        // Only the entries that fit before the bits are kept: a gap of 64 bytes holds 16 four-byte
        // entries, even if 256 were declared.
        palette_entries = std::min(palette_entries, (bits_at - palette_at) / entry);
    } else if (bits_at > size) {
        return false;
    }
    const std::size_t width = static_cast<std::size_t>(h.width);
    const std::size_t rows = static_cast<std::size_t>(height);
    // Rows are padded to a multiple of four bytes: three pixels at 24 bits take 9 bytes and a
    // stride of 12.
    const std::size_t stride = (width * bpp + 31) / 32 * 4;
    if (stride * rows > size - bits_at) return false;

    Channel channels[4];
    if (h.has_masks) {
        for (int i = 0; i < 4; ++i) {
            if (!Channel::Make(h.masks[i], &channels[i])) return false;
        }
    } else if (bpp == 16) {
        // 16-bit pixels without masks are 5-5-5. The alpha channel keeps its empty mask, so
        // Extract returns 255 for it.
        Channel::Make(0x7C00, &channels[0]);
        Channel::Make(0x03E0, &channels[1]);
        Channel::Make(0x001F, &channels[2]);
    }
    // Each failing return lies above this point, so a refused file leaves out unchanged.
    out->type = has_file_header ? ImageFileType::Bmp : ImageFileType::Dib;
    out->layout = paletted                    ? ImageSourceLayout::Palette8
                  : channels[3].mask != 0     ? ImageSourceLayout::Argb32
                  : bpp == 32 && !h.has_masks ? ImageSourceLayout::Xrgb32
                                              : ImageSourceLayout::Rgb24;
    out->width = static_cast<std::uint32_t>(width);
    out->height = static_cast<std::uint32_t>(rows);
    // The checks on the pixel data have run by now, so a truncated picture fails a header-only
    // query too.
    if (header_only) return true;

    std::uint32_t palette[256] = {};
    for (std::size_t i = 0; i < palette_entries; ++i) {
        const std::uint8_t* e = data + palette_at + i * entry;
        palette[i] = PackArgb(255, e[2], e[1], e[0]);
    }
    out->pixels.resize(width * rows);
    for (std::size_t y = 0; y < rows; ++y) {
        // For bottom-up files output row 0 comes from the last stored row.
        const std::uint8_t* src = data + bits_at + stride * (bottom_up ? rows - 1 - y : y);
        std::uint32_t* dst = out->pixels.data() + y * width;
        // One loop per layout, so that the common 24- and 32-bit rows carry no branches.
        if (paletted) {
            for (std::size_t x = 0; x < width; ++x) {
                const std::size_t bit = x * bpp;
                const std::uint32_t index =
                    (src[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
                // An index beyond the stored palette becomes opaque black.
                dst[x] = index < palette_entries ? palette[index] : PackArgb(255, 0, 0, 0);
            }
        } else if (bpp == 24) {
            for (std::size_t x = 0; x < width; ++x) {
                dst[x] = PackArgb(255, src[x * 3 + 2], src[x * 3 + 1], src[x * 3]);
            }
        } else if (bpp == 32 && !h.has_masks) {
            // Little-endian blue, green, red bytes already have the target layout; only the unused
            // top byte is forced to opaque.
            for (std::size_t x = 0; x < width; ++x) dst[x] = ReadLe32(src + x * 4) | 0xFF000000u;
        } else {
            for (std::size_t x = 0; x < width; ++x) {
                const std::uint32_t v = bpp == 16 ? ReadLe16(src + x * 2) : ReadLe32(src + x * 4);
                dst[x] = PackArgb(channels[3].Extract(v, 255), channels[0].Extract(v, 0),
                                  channels[1].Extract(v, 0), channels[2].Extract(v, 0));
            }
        }
    }
    return true;
}

}  // namespace platform
