// Image decoders behind the D3DX loaders, fed files built here with libpng, libjpeg and small
// byte writers for BMP, TGA and PPM.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <cstring>

#include <string>
#include <vector>

#include "platform/d3dx/image_decoder.h"
#include "support/jpeg_writer.h"

namespace {

using platform::DecodedImage;
using platform::DecodeImage;
using platform::ImageFileType;
using platform::ImageSourceLayout;
using Bytes = std::vector<std::uint8_t>;

// A 3x2 picture with distinct colours and alphas; the expectations are built from it.
constexpr std::uint32_t kW = 3;
constexpr std::uint32_t kH = 2;
// Row by row from the top, so pixel (x, y) is entry y * kW + x. Entry 0 also serves as the PNG
// colour key, and entry 2 has zero alpha over a blue colour, which shows whether a decoder keeps
// the colour of fully transparent pixels.
const std::uint32_t kArgb[kW * kH] = {0x80FF0000, 0xFF00FF00, 0x000000FF,
                                      0x40102030, 0xC0FFFFFF, 0xFF7F8081};

// The expected value for formats that store no alpha, where the decoder has to fill in 255.
std::uint32_t Opaque(std::uint32_t argb) {
    return argb | 0xFF000000u;
}
std::uint8_t A(std::uint32_t c) {
    return c >> 24;
}
std::uint8_t R(std::uint32_t c) {
    return (c >> 16) & 0xFF;
}
std::uint8_t G(std::uint32_t c) {
    return (c >> 8) & 0xFF;
}
std::uint8_t B(std::uint32_t c) {
    return c & 0xFF;
}

// Appends little-endian values. U8 keeps just the low byte, so the wider writers can shift without
// masking: U16(0x1234) appends 34 then 12.
struct ByteWriter {
    Bytes bytes;
    void U8(std::uint32_t v) { bytes.push_back(static_cast<std::uint8_t>(v)); }
    void U16(std::uint32_t v) { U8(v), U8(v >> 8); }
    void U32(std::uint32_t v) { U16(v), U16(v >> 16); }
    void Text(const std::string& s) { bytes.insert(bytes.end(), s.begin(), s.end()); }
};

// ---- PNG ----

void AppendPng(png_structp png, png_bytep data, png_size_t length) {
    // The pointer is the Bytes given to png_set_write_fn. libpng calls this many times per file,
    // so each piece is added at the end.
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// The meaning of trns depends on the colour type: a palette gets one alpha per entry, while grey
// and RGB get a single transparent colour. The types with their own alpha channel leave it false,
// as PNG allows no tRNS chunk there.
struct PngShape {
    int color_type;
    int bit_depth;
    bool trns;
    bool interlace;
};

// Rows of samples for the colour type; palette pictures index their own palette of kArgb.
Bytes MakePng(const PngShape& shape) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back to this point. The empty result is what the caller
    // tests for.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, AppendPng, nullptr);
    png_set_IHDR(png, info, kW, kH, shape.bit_depth, shape.color_type,
                 shape.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[kW * kH];
    png_byte alphas[kW * kH];
    for (std::uint32_t i = 0; i < kW * kH; ++i) {
        // Palette entry i is the colour of pixel i, so a palette picture's samples are just the
        // pixel numbers 0 to 5.
        palette[i] = {R(kArgb[i]), G(kArgb[i]), B(kArgb[i])};
        alphas[i] = A(kArgb[i]);
    }
    if (shape.color_type == PNG_COLOR_TYPE_PALETTE) {
        png_set_PLTE(png, info, palette, kW * kH);
        if (shape.trns) png_set_tRNS(png, info, alphas, kW * kH, nullptr);
    } else if (shape.trns) {
        // Colour key: the first pixel's colour (or grey level) is transparent.
        png_color_16 key{};
        // A key is compared at the picture's own sample depth. These values from 0 to 255
        // therefore fit the 8-bit shapes; a 16-bit picture would need them multiplied by 257.
        key.red = R(kArgb[0]);
        key.green = G(kArgb[0]);
        key.blue = B(kArgb[0]);
        key.gray = R(kArgb[0]);
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    if (shape.bit_depth == 16) png_set_swap(png);  // we fill the 16-bit samples little-endian
    // Asked of libpng after the header is set: 1 for palette and grey, 2 for grey with alpha, 3
    // for RGB and 4 for RGBA. A 16-bit RGBA row thus takes 3 * 4 * 2 = 24 bytes.
    const int channels = png_get_channels(png, info);
    const int sample_bytes = shape.bit_depth == 16 ? 2 : 1;
    std::vector<Bytes> rows(kH, Bytes(kW * channels * sample_bytes));
    for (std::uint32_t y = 0; y < kH; ++y) {
        for (std::uint32_t x = 0; x < kW; ++x) {
            const std::uint32_t c = kArgb[y * kW + x];
            std::uint8_t s[4];
            int n = 0;
            switch (shape.color_type) {
                case PNG_COLOR_TYPE_PALETTE:
                    s[n++] = static_cast<std::uint8_t>(y * kW + x);
                    break;
                case PNG_COLOR_TYPE_GRAY:
                    s[n++] = R(c);
                    break;
                case PNG_COLOR_TYPE_GRAY_ALPHA:
                    s[n++] = R(c), s[n++] = A(c);
                    break;
                case PNG_COLOR_TYPE_RGB:
                    s[n++] = R(c), s[n++] = G(c), s[n++] = B(c);
                    break;
                default:
                    s[n++] = R(c), s[n++] = G(c), s[n++] = B(c), s[n++] = A(c);
                    break;
            }
            for (int k = 0; k < n; ++k) {
                // Byte offset of sample k of pixel x. For 16-bit RGB, the blue sample of pixel 1
                // is at (1 * 3 + 2) * 2 = 10.
                std::uint8_t* dst = &rows[y][(x * channels + k) * sample_bytes];
                if (sample_bytes == 2) {
                    dst[0] = s[k], dst[1] = s[k];  // v * 257 scales back to v exactly
                } else {
                    dst[0] = s[k];
                }
            }
        }
    }
    // png_write_image takes the whole picture as row pointers and runs all the Adam7 passes
    // itself, so interlaced shapes need no separate path.
    std::vector<png_bytep> row_ptrs;
    for (auto& r : rows) row_ptrs.push_back(r.data());
    png_write_image(png, row_ptrs.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Mirrors MakePng's choices: grey pictures carry the red channel, and keyed pixels lose their
// alpha but keep their colour.
std::uint32_t ExpectedPngPixel(const PngShape& shape, std::size_t i) {
    const std::uint32_t c = kArgb[i];
    const std::uint32_t key = kArgb[0];
    switch (shape.color_type) {
        case PNG_COLOR_TYPE_PALETTE:
            return shape.trns ? c : Opaque(c);
        case PNG_COLOR_TYPE_GRAY: {
            // Keying is by grey level, so more than the first pixel can match: pixels 0 and 4 both
            // have red 0xFF and both become transparent.
            const bool keyed = shape.trns && R(c) == R(key);
            return platform::PackArgb(keyed ? 0 : 255, R(c), R(c), R(c));
        }
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            return platform::PackArgb(A(c), R(c), R(c), R(c));
        case PNG_COLOR_TYPE_RGB: {
            // The XOR is zero in the low 24 bits only when all three colours match. Of the six
            // pixels just the first does, giving 0x00FF0000.
            const bool keyed = shape.trns && ((c ^ key) & 0x00FFFFFF) == 0;
            return keyed ? c & 0x00FFFFFF : Opaque(c);
        }
        default:
            return c;
    }
}

TEST(D3dxImagePng, EveryColourTypeBecomesArgb) {
    const PngShape shapes[] = {
        {PNG_COLOR_TYPE_RGB, 8, false, false},         {PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false},
        {PNG_COLOR_TYPE_GRAY, 8, false, false},        {PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
        {PNG_COLOR_TYPE_PALETTE, 8, false, false},     {PNG_COLOR_TYPE_PALETTE, 8, true, false},
        {PNG_COLOR_TYPE_RGB, 8, true, false},          {PNG_COLOR_TYPE_GRAY, 8, true, false},
        {PNG_COLOR_TYPE_RGB, 16, false, false},        {PNG_COLOR_TYPE_RGB_ALPHA, 16, false, true},
        {PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, false}, {PNG_COLOR_TYPE_RGB_ALPHA, 8, false, true},
    };
    for (const PngShape& shape : shapes) {
        SCOPED_TRACE(testing::Message() << "type " << shape.color_type << " depth "
                                        << shape.bit_depth << " trns " << shape.trns);
        const Bytes file = MakePng(shape);
        // Separates a failure to build the file from a failure to decode it.
        ASSERT_FALSE(file.empty());
        DecodedImage image;
        ASSERT_TRUE(DecodeImage(file.data(), file.size(), false, &image));
        EXPECT_EQ(image.type, ImageFileType::Png);
        ASSERT_EQ(image.width, kW);
        ASSERT_EQ(image.height, kH);
        ASSERT_EQ(image.pixels.size(), kW * kH);
        for (std::size_t i = 0; i < kW * kH; ++i) {
            // Exact equality holds for the 16-bit shapes too, because each sample was written as v
            // * 257.
            EXPECT_EQ(image.pixels[i], ExpectedPngPixel(shape, i)) << "pixel " << i;
        }
    }
}

TEST(D3dxImagePng, LowBitGreyIsExpanded) {
    // 1-bit grey, 3x2: rows 101 and 010 become white and black.
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, AppendPng, nullptr);
    png_set_IHDR(png, info, 3, 2, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Pixels fill each byte from the top bit: 0xA0 is 1010 0000 and 0x40 is 0100 0000. The first
    // three bits are the row and the other five are padding.
    png_byte rows[2][1] = {{0xA0}, {0x40}};
    png_bytep ptrs[2] = {rows[0], rows[1]};
    png_write_image(png, ptrs);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);

    DecodedImage image;
    ASSERT_TRUE(DecodeImage(out.data(), out.size(), false, &image));
    const std::vector<std::uint32_t> expected = {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF,
                                                 0xFF000000, 0xFFFFFFFF, 0xFF000000};
    EXPECT_EQ(image.pixels, expected);
    // The layout describes the samples after expansion, so 1-bit grey is reported as 8-bit grey.
    EXPECT_EQ(image.layout, ImageSourceLayout::Grey8);
}

TEST(D3dxImagePng, HeaderOnlyReadsSizeAndLayout) {
    const Bytes file = MakePng({PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false});
    DecodedImage image;
    // With the third argument true the call succeeds and fills in size and layout, but must leave
    // pixels empty.
    ASSERT_TRUE(DecodeImage(file.data(), file.size(), true, &image));
    EXPECT_EQ(image.width, kW);
    EXPECT_EQ(image.height, kH);
    EXPECT_EQ(image.layout, ImageSourceLayout::Argb32);
    EXPECT_TRUE(image.pixels.empty());
}

// ---- JPEG ----

Bytes MakeJpeg(int width, int height, int components, const std::vector<std::uint8_t>& samples) {
    return test_support::EncodeJpeg(width, height, components, samples, 100);
}

// 16x16 in four flat 8x8 blocks, so that quality 100 reproduces them within a step or two.
Bytes BlockJpeg(int components) {
    const std::uint8_t colours[4][3] = {
        {200, 30, 40}, {20, 180, 60}, {10, 40, 220}, {128, 128, 128}};
    std::vector<std::uint8_t> samples;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // Picks the block from the pixel position: (x, y) = (3, 10) gives 1 * 2 + 0 = 2, the
            // lower left one.
            const auto& c = colours[(y / 8) * 2 + x / 8];
            // A one-component picture takes only the first value of each colour, so its grey
            // levels are 200, 20, 10 and 128.
            for (int k = 0; k < components; ++k) samples.push_back(c[k]);
        }
    }
    return MakeJpeg(16, 16, components, samples);
}

TEST(D3dxImageJpeg, ColourAndGreyDecodeOpaque) {
    const std::uint8_t expected[4][3] = {
        {200, 30, 40}, {20, 180, 60}, {10, 40, 220}, {128, 128, 128}};
    for (int components : {3, 1}) {
        SCOPED_TRACE(components);
        const Bytes file = BlockJpeg(components);
        DecodedImage image;
        ASSERT_TRUE(DecodeImage(file.data(), file.size(), false, &image));
        EXPECT_EQ(image.type, ImageFileType::Jpg);
        ASSERT_EQ(image.width, 16u);
        ASSERT_EQ(image.height, 16u);
        for (int block = 0; block < 4; ++block) {
            // Samples near the middle of each block, away from edges where lossy coding and chroma
            // scaling can mix neighbours. Block 3 gives 128 + 64 + 8 + 4 = 204, which is row 12,
            // column 12.
            const std::uint32_t p =
                image.pixels[(block / 2) * 8 * 16 + 4 * 16 + (block % 2) * 8 + 4];
            const auto& e = expected[block];
            EXPECT_EQ(A(p), 255);
            EXPECT_NEAR(R(p), e[0], 3);
            // Grey must come back equal in all channels, so green and blue are compared with the
            // single stored value.
            EXPECT_NEAR(G(p), components == 3 ? e[1] : e[0], 3);
            EXPECT_NEAR(B(p), components == 3 ? e[2] : e[0], 3);
        }
    }
}

// ---- BMP and DIB ----

struct BmpShape {
    int bpp;
    bool top_down;
    // When false, the data starts at the info header and the decoder should report a Dib instead
    // of a Bmp.
    bool file_header;
    std::uint32_t header_size;  // 40 or 108 (with masks), 12 for OS/2
    bool alpha_mask;            // 32-bit bit fields with an alpha mask
};

// Writes the optional file header, the info header, masks, palette and rows in that order. A
// 16-bit shape needs a header of at least 56 bytes, because its 5-6-5 pixels are only described by
// the masks.
Bytes MakeBmp(const BmpShape& s) {
    // Rows are padded to a multiple of four bytes: 24 bpp needs 9 bytes and gets (72 + 31) / 32 *
    // 4 = 12.
    const std::uint32_t stride = (kW * s.bpp + 31) / 32 * 4;
    const bool bitfields = s.header_size >= 56 && (s.bpp == 32 || s.bpp == 16);
    // The 12-byte header has no field for the number of colours. In that 8-bit shape only the
    // pixel offset in the file header shows that the palette stops at 6 entries.
    const std::uint32_t palette_entries = s.bpp <= 8 ? kW * kH : 0;
    // OS/2 palettes use three bytes per entry; the later headers add an unused fourth.
    const std::uint32_t entry = s.header_size == 12 ? 3 : 4;
    // Offset of the first row from the start of the data. An 8-bit file with a 40-byte header has
    // it at 14 + 40 + 6 * 4 = 78.
    const std::uint32_t bits_at =
        (s.file_header ? 14 : 0) + s.header_size + palette_entries * entry;
    ByteWriter w;
    if (s.file_header) {
        w.Text("BM");
        w.U32(bits_at + stride * kH);
        w.U32(0);
        w.U32(bits_at);
    }
    w.U32(s.header_size);
    if (s.header_size == 12) {
        w.U16(kW), w.U16(kH), w.U16(1), w.U16(s.bpp);
    } else {
        w.U32(kW);
        // A negative height marks a top-down picture, so 2 rows are stored as 0xFFFFFFFE.
        w.U32(s.top_down ? static_cast<std::uint32_t>(-static_cast<std::int32_t>(kH)) : kH);
        w.U16(1), w.U16(s.bpp);
        // 3 is BI_BITFIELDS, which tells the reader to use the channel masks; 0 is plain
        // uncompressed RGB.
        w.U32(bitfields ? 3 : 0);
        w.U32(stride * kH), w.U32(2835), w.U32(2835), w.U32(palette_entries), w.U32(0);
        if (s.header_size >= 56) {
            if (s.bpp == 16) {
                w.U32(0xF800), w.U32(0x07E0), w.U32(0x001F), w.U32(0);
            } else {
                w.U32(0x00FF0000), w.U32(0x0000FF00), w.U32(0x000000FF);
                // A zero alpha mask means that the top byte of each pixel carries no alpha, and
                // the picture must decode as opaque.
                w.U32(s.alpha_mask ? 0xFF000000 : 0);
            }
            while (w.bytes.size() < (s.file_header ? 14u : 0u) + s.header_size) w.U8(0);
        }
    }
    for (std::uint32_t i = 0; i < palette_entries; ++i) {
        w.U8(B(kArgb[i])), w.U8(G(kArgb[i])), w.U8(R(kArgb[i]));
        if (entry == 4) w.U8(0);
    }
    for (std::uint32_t row = 0; row < kH; ++row) {
        const std::uint32_t y = s.top_down || s.header_size == 12 ? row : kH - 1 - row;
        // Picks the picture row stored at this place. The 12-byte header cannot express top-down,
        // so it is written bottom-up whatever the flag says; with two rows, bottom-up means row 1
        // and then row 0.
        const std::uint32_t file_y = s.header_size == 12 ? kH - 1 - row : y;
        // Remembered so that the loop after the pixels can pad this row to the stride.
        const std::size_t start = w.bytes.size();
        for (std::uint32_t x = 0; x < kW; ++x) {
            const std::uint32_t c = kArgb[file_y * kW + x];
            switch (s.bpp) {
                case 8:
                    w.U8(file_y * kW + x);
                    break;
                case 16:
                    // Drops the low bits to fit 5-6-5. Pixel 5, 7F 80 81, becomes 15, 32 and 16,
                    // packed as 0x7C10.
                    w.U16(((R(c) >> 3) << 11) | ((G(c) >> 2) << 5) | (B(c) >> 3));
                    break;
                case 24:
                    w.U8(B(c)), w.U8(G(c)), w.U8(R(c));
                    break;
                default:
                    // The alpha byte is written even for shapes without an alpha mask, which
                    // checks that the decoder ignores it there.
                    w.U32(c);
                    break;
            }
        }
        while (w.bytes.size() - start < stride) w.U8(0);
    }
    return w.bytes;
}

std::uint32_t ExpectedBmpPixel(const BmpShape& s, std::uint32_t c) {
    if (s.bpp == 16) {
        // Widens a 5- or 6-bit value to 8 bits, rounding to nearest. Green 0x80 is stored as 32
        // and returns as (32 * 255 + 31) / 63 = 130, not 128.
        const auto scale = [](std::uint32_t v, std::uint32_t max) {
            return (v * 255 + max / 2) / max;
        };
        return platform::PackArgb(255, scale(R(c) >> 3, 31), scale(G(c) >> 2, 63),
                                  scale(B(c) >> 3, 31));
    }
    return s.alpha_mask ? c : Opaque(c);
}

TEST(D3dxImageBmp, LayoutsAndOrientations) {
    const BmpShape shapes[] = {
        {24, false, true, 40, false},  {24, true, true, 40, false},   {32, false, true, 40, false},
        {32, true, true, 108, true},   {32, false, true, 108, false}, {8, false, true, 40, false},
        {16, false, true, 108, false}, {24, false, false, 40, false}, {8, true, false, 40, false},
        {24, false, true, 12, false},  {8, false, true, 12, false},
    };
    for (const BmpShape& s : shapes) {
        SCOPED_TRACE(testing::Message() << s.bpp << " bpp, top-down " << s.top_down << ", header "
                                        << s.header_size << ", file header " << s.file_header);
        const Bytes file = MakeBmp(s);
        DecodedImage image;
        ASSERT_TRUE(DecodeImage(file.data(), file.size(), false, &image));
        EXPECT_EQ(image.type, s.file_header ? ImageFileType::Bmp : ImageFileType::Dib);
        ASSERT_EQ(image.width, kW);
        ASSERT_EQ(image.height, kH);
        for (std::size_t i = 0; i < kW * kH; ++i) {
            // Every shape is compared in top-down order, so a decoder that misses a flip fails on
            // the first row.
            EXPECT_EQ(image.pixels[i], ExpectedBmpPixel(s, kArgb[i])) << "pixel " << i;
        }
    }
}

TEST(D3dxImageBmp, CraftedSizesAreRefused) {
    Bytes file = MakeBmp({24, false, true, 40, false});
    DecodedImage image;
    Bytes wide = file;
    // Bytes 18 to 21 hold the width: the 14-byte file header and the 4-byte header size come
    // first.
    wide[18] = 0xA0, wide[19] = 0x0F;  // width 4000, far more than the file holds
    EXPECT_FALSE(DecodeImage(wide.data(), wide.size(), false, &image));
    Bytes huge = file;
    // This height has no positive counterpart in 32 bits, so it cannot simply be negated like
    // other top-down heights.
    huge[22] = 0x00, huge[23] = 0x00, huge[24] = 0x00, huge[25] = 0x80;  // height INT_MIN
    EXPECT_FALSE(DecodeImage(huge.data(), huge.size(), false, &image));
    Bytes far_bits = file;
    // Puts the pixel offset at 0x7FFFFFF0, far past the end and so close to the signed limit that
    // adding the picture size in 32 bits would overflow.
    far_bits[10] = 0xF0, far_bits[11] = 0xFF, far_bits[12] = 0xFF, far_bits[13] = 0x7F;
    EXPECT_FALSE(DecodeImage(far_bits.data(), far_bits.size(), false, &image));
    Bytes rle = file;
    rle[30] = 1;  // RLE8 is not read
    EXPECT_FALSE(DecodeImage(rle.data(), rle.size(), false, &image));
}

// ---- TGA ----

struct TgaShape {
    int depth;  // 24 or 32 true colour, 8 colour-mapped
    bool rle;
    bool top_down;
};

// Writes the 18-byte header, a 3-byte id, the optional colour map and the pixels. The decoder has
// to step over the id text to find whatever comes next.
Bytes MakeTga(const TgaShape& s) {
    ByteWriter w;
    const bool mapped = s.depth == 8;
    w.U8(3);  // id length
    w.U8(mapped ? 1 : 0);
    // Type 1 is colour-mapped and 2 is true colour; adding 8 gives their run-length forms, 9 and
    // 10.
    w.U8((mapped ? 1 : 2) + (s.rle ? 8 : 0));
    w.U16(0), w.U16(mapped ? kW * kH : 0), w.U8(mapped ? 32 : 0);
    w.U16(0), w.U16(0), w.U16(kW), w.U16(kH);
    w.U8(s.depth);
    // Bit 0x20 means that the first row is the top one. The low four bits give the number of alpha
    // bits, 8 for 32-bit pixels and for the 32-bit colour map.
    w.U8((s.top_down ? 0x20 : 0) | (s.depth == 32 || mapped ? 8 : 0));
    w.Text("abc");
    if (mapped) {
        for (std::uint32_t c : kArgb) w.U32(c);
    }
    // Pixel numbers in file order, shared by the plain and the packed writers. A bottom-up picture
    // gives 3, 4, 5, 0, 1, 2.
    std::vector<std::uint32_t> order;
    for (std::uint32_t row = 0; row < kH; ++row) {
        const std::uint32_t y = s.top_down ? row : kH - 1 - row;
        for (std::uint32_t x = 0; x < kW; ++x) order.push_back(y * kW + x);
    }
    const auto pixel = [&](std::uint32_t i) {
        if (mapped) {
            w.U8(i);
        } else if (s.depth == 24) {
            w.U8(B(kArgb[i])), w.U8(G(kArgb[i])), w.U8(R(kArgb[i]));
        } else {
            w.U32(kArgb[i]);
        }
    };
    if (!s.rle) {
        for (std::uint32_t i : order) pixel(i);
    } else {
        // A run of the first pixel twice over row boundaries is not needed: one raw packet of
        // two, then a run packet repeating the third pixel once, then a raw packet of the rest.
        w.U8(0x01), pixel(order[0]), pixel(order[1]);
        // The high bit marks a run and the low seven bits hold the count minus one, so 0x80 is a
        // run of a single pixel.
        w.U8(0x80), pixel(order[2]);
        // A raw packet for the remaining three pixels: the count byte is 6 - 4 = 2, one less than
        // the count.
        w.U8(static_cast<std::uint32_t>(order.size()) - 4), pixel(order[3]), pixel(order[4]),
            pixel(order[5]);
    }
    return w.bytes;
}

TEST(D3dxImageTga, PlainRunLengthAndMapped) {
    const TgaShape shapes[] = {{24, false, false}, {32, false, true}, {24, true, true},
                               {32, true, false},  {8, false, false}, {8, true, true}};
    for (const TgaShape& s : shapes) {
        SCOPED_TRACE(testing::Message() << s.depth << " bits, rle " << s.rle);
        const Bytes file = MakeTga(s);
        DecodedImage image;
        ASSERT_TRUE(DecodeImage(file.data(), file.size(), false, &image));
        EXPECT_EQ(image.type, ImageFileType::Tga);
        ASSERT_EQ(image.pixels.size(), kW * kH);
        for (std::size_t i = 0; i < kW * kH; ++i) {
            // Mapped pictures keep their alpha because the colour map entries are full 32-bit
            // values.
            EXPECT_EQ(image.pixels[i], s.depth == 24 ? Opaque(kArgb[i]) : kArgb[i]) << i;
        }
    }
}

TEST(D3dxImageTga, RunPacketsLongerThanThePictureStopAtItsEnd) {
    ByteWriter w;
    w.U8(0), w.U8(0), w.U8(10), w.U16(0), w.U16(0), w.U8(0);
    // A 2x2 picture of 24 bits, stored from the top row down.
    w.U16(0), w.U16(0), w.U16(2), w.U16(2), w.U8(24), w.U8(0x20);
    w.U8(0xFF), w.U8(1), w.U8(2), w.U8(3);  // a run of 128 for a picture of 4
    DecodedImage image;
    ASSERT_TRUE(DecodeImage(w.bytes.data(), w.bytes.size(), false, &image));
    // The bytes 1, 2, 3 are blue, green and red, giving 0xFF030201. Exactly four pixels must come
    // out although the packet offers 128.
    EXPECT_EQ(image.pixels, std::vector<std::uint32_t>(4, 0xFF030201));
}

TEST(D3dxImageTga, RightToLeftBottomUpIsTurnedBothWays) {
    ByteWriter w;
    w.U8(0), w.U8(0), w.U8(3), w.U16(0), w.U16(0), w.U8(0);  // 8-bit grey
    // Bit 0x10 stores each row from right to left, and the absence of 0x20 puts the bottom row
    // first.
    w.U16(0), w.U16(0), w.U16(3), w.U16(2), w.U8(8), w.U8(0x10);
    for (std::uint32_t v : {1, 2, 3, 4, 5, 6}) w.U8(v);  // bottom row first, each right to left
    DecodedImage image;
    ASSERT_TRUE(DecodeImage(w.bytes.data(), w.bytes.size(), false, &image));
    std::vector<std::uint32_t> expected;
    // Both flips together reverse the file order completely. The multiplication copies the grey
    // level into all three channels, so 5 becomes 0xFF050505.
    for (std::uint32_t v : {6, 5, 4, 3, 2, 1}) expected.push_back(0xFF000000u | v * 0x010101u);
    EXPECT_EQ(image.pixels, expected);
}

// ---- PPM ----

TEST(D3dxImagePpm, BinaryTextAndWideSamples) {
    // The comment line must be skipped, and exactly one whitespace character after 255 separates
    // the header from the binary samples.
    std::string p6 = "P6\n# made by hand\n3 2\n255\n";
    std::string p3 = "P3 3 2 255\n";
    std::string wide = "P6 3 2 65535\n";
    for (std::uint32_t c : kArgb) {
        p6 += static_cast<char>(R(c)), p6 += static_cast<char>(G(c)), p6 += static_cast<char>(B(c));
        p3 += std::to_string(R(c)) + " " + std::to_string(G(c)) + " " + std::to_string(B(c)) + "\n";
        for (std::uint8_t v : {R(c), G(c), B(c)}) {
            // Samples above 255 take two bytes each. Writing v twice gives v * 257, which scales
            // back to v out of 65535.
            wide += static_cast<char>(v), wide += static_cast<char>(v);
        }
    }
    for (const std::string& text : {p6, p3, wide}) {
        DecodedImage image;
        ASSERT_TRUE(DecodeImage(text.data(), text.size(), false, &image)) << text.substr(0, 12);
        EXPECT_EQ(image.type, ImageFileType::Ppm);
        ASSERT_EQ(image.pixels.size(), kW * kH);
        for (std::size_t i = 0; i < kW * kH; ++i) EXPECT_EQ(image.pixels[i], Opaque(kArgb[i]));
    }
    // Levels are scaled by the stated maximum, so 15 of 15 must become 255.
    const std::string grey = "P2 2 1 15 0 15\n";
    DecodedImage image;
    ASSERT_TRUE(DecodeImage(grey.data(), grey.size(), false, &image));
    EXPECT_EQ(image.pixels, (std::vector<std::uint32_t>{0xFF000000, 0xFFFFFFFF}));
    // A sample of 16 exceeds the maximum of 15, and the file is refused rather than clamped.
    const std::string over = "P3 1 1 15 16 0 0\n";
    EXPECT_FALSE(DecodeImage(over.data(), over.size(), false, &image));
}

// ---- damaged files of every kind ----

TEST(D3dxImage, EveryTruncationIsRefused) {
    std::vector<std::pair<std::string, Bytes>> files = {
        {"png", MakePng({PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false})},
        {"png palette", MakePng({PNG_COLOR_TYPE_PALETTE, 8, true, false})},
        {"jpeg", BlockJpeg(3)},
        {"bmp", MakeBmp({24, false, true, 40, false})},
        {"dib", MakeBmp({8, false, false, 40, false})},
        {"tga", MakeTga({32, false, false})},
        {"tga rle", MakeTga({24, true, true})},
    };
    // The 18 bytes are 3 * 2 pixels of three samples, so the file ends exactly with the last
    // sample.
    const std::string p6 = "P6 3 2 255\n" + std::string(18, '\x40');
    files.push_back({"ppm", Bytes(p6.begin(), p6.end())});
    for (const auto& [name, file] : files) {
        DecodedImage whole;
        // The complete file has to decode first; otherwise the refusals below would prove nothing
        // about the cut.
        ASSERT_TRUE(DecodeImage(file.data(), file.size(), false, &whole)) << name;
        // Starts at zero bytes and stops one short of the full size. Even a cut in the closing PNG
        // chunk or in the padding of the last BMP row must be refused.
        for (std::size_t n = 0; n < file.size(); ++n) {
            // A copy of exactly n bytes, so that a read past the end is caught.
            const Bytes cut(file.begin(), file.begin() + n);
            DecodedImage image;
            EXPECT_FALSE(DecodeImage(cut.data(), cut.size(), false, &image)) << name << " " << n;
            // A failed decode must not leave a partly filled picture behind.
            EXPECT_TRUE(image.pixels.empty());
        }
    }
}

// Damaged bytes anywhere in a file must give a clean result either way (the sanitizer build
// catches any read outside the data).
TEST(D3dxImage, DamagedBytesNeverReadOutside) {
    const std::vector<Bytes> files = {
        MakePng({PNG_COLOR_TYPE_PALETTE, 8, true, true}),
        BlockJpeg(3),
        MakeBmp({8, false, true, 40, false}),
        MakeBmp({16, true, true, 108, false}),
        MakeTga({8, true, true}),
        MakeTga({32, true, false}),
    };
    // A fixed seed makes each run damage the same bytes, so a failure can be repeated.
    std::uint32_t seed = 12345;
    // A linear congruential generator. Unsigned overflow wraps by definition, and the shift drops
    // the low bits, which repeat after short cycles.
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
    for (const Bytes& file : files) {
        for (int round = 0; round < 300; ++round) {
            Bytes damaged = file;
            // Damages one to four bytes, cycling with the round number. The same position may be
            // hit twice.
            for (int k = 0; k < 1 + round % 4; ++k) {
                damaged[next() % damaged.size()] = static_cast<std::uint8_t>(next());
            }
            DecodedImage image;
            if (DecodeImage(damaged.data(), damaged.size(), false, &image)) {
                // Damage may leave a file readable, so success is allowed, but the pixel count
                // must match the reported size. Widening width first keeps the product from
                // wrapping at 32 bits.
                EXPECT_EQ(image.pixels.size(), std::size_t{image.width} * image.height);
            }
        }
    }
}

TEST(D3dxImage, UnknownDataIsRefused) {
    // The explicit lengths keep the embedded zero bytes, which a plain literal would cut off.
    // Eighteen zeros are as long as a TGA header but name no picture type.
    const std::vector<std::string> junk = {"", "hello world, this is no picture",
                                           std::string("DDS \x7c\0\0\0", 8), std::string(18, '\0'),
                                           "P7 1 1 255\n"};
    for (const std::string& data : junk) {
        DecodedImage image;
        EXPECT_FALSE(DecodeImage(data.data(), data.size(), false, &image)) << data;
    }
    DecodedImage image;
    // A null pointer must be refused even when the size claims that there is data.
    EXPECT_FALSE(DecodeImage(nullptr, 10, false, &image));
}

}  // namespace
