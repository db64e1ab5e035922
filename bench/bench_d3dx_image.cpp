// Decoding a 640x480 picture held in memory, per file type, as the texture loaders do it.
#include <benchmark/benchmark.h>
#include <png.h>

#include <vector>

#include "platform/d3dx/image_decoder.h"
#include "support/jpeg_writer.h"

namespace {

constexpr int kW = 640;
constexpr int kH = 480;
using Bytes = std::vector<std::uint8_t>;

// A smooth gradient with some noise: compresses like a painted background.
std::uint8_t Sample(int x, int y, int c) {
    // The sum wraps at 256, so the ramps restart across the picture. The modulo adds 0 to 4 of
    // noise: x 10, y 20, c 1 gives 20 + 40 + 0 = 60. Channel 3 has no y slope, only the noise
    // varies down a column.
    return static_cast<std::uint8_t>((x * (c + 1) + y * (3 - c) + ((x * 7 + y * 13) % 5)) & 0xFF);
}

// libpng hands over its output in pieces through this callback; the io pointer is the vector given
// to png_set_write_fn, so each piece must be appended, not assigned.
void AppendPng(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

Bytes MakePng() {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, AppendPng, nullptr);
    png_set_IHDR(png, info, kW, kH, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(kW * 4);
    for (int y = 0; y < kH; ++y) {
        // x counts bytes, not pixels: byte 9 is channel 1 of pixel 2.
        for (int x = 0; x < kW * 4; ++x) row[x] = Sample(x / 4, y, x % 4);
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes MakeJpeg() {
    Bytes samples(kW * kH * 3);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW * 3; ++x) samples[y * kW * 3 + x] = Sample(x / 3, y, x % 3);
    }
    return test_support::EncodeJpeg(kW, kH, 3, samples, 90);
}

void Put16(Bytes* b, std::uint32_t v) {
    b->push_back(v & 0xFF), b->push_back(v >> 8);
}
// Low half first, and Put16 puts the low byte first, so 0x12345678 is stored as 78 56 34 12.
void Put32(Bytes* b, std::uint32_t v) {
    Put16(b, v & 0xFFFF), Put16(b, v >> 16);
}

// The pixels start at 54, after a 14-byte file header and a 40-byte info header. BMP rows must
// fill a multiple of 4 bytes; 640 * 3 = 1920 already does, so no padding is written. Another width
// could need it, in the rows and in the sizes.
Bytes MakeBmp() {
    Bytes b = {'B', 'M'};
    const std::uint32_t bits = kW * kH * 3;
    Put32(&b, 54 + bits), Put32(&b, 0), Put32(&b, 54);
    Put32(&b, 40), Put32(&b, kW), Put32(&b, kH), Put16(&b, 1), Put16(&b, 24), Put32(&b, 0);
    Put32(&b, bits), Put32(&b, 0), Put32(&b, 0), Put32(&b, 0), Put32(&b, 0);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW * 3; ++x) b.push_back(Sample(x / 3, y, x % 3));
    }
    return b;
}

// Run-length TGA, 32-bit, every packet raw (the worst case for the decoder's loop).
Bytes MakeTga() {
    Bytes b = {0, 0, 10};
    Put16(&b, 0), Put16(&b, 0), b.push_back(0), Put16(&b, 0), Put16(&b, 0);
    Put16(&b, kW), Put16(&b, kH), b.push_back(32), b.push_back(0x28);
    // 307200 pixels make exactly 2400 packets of 128, and 640 is 5 packets, so none crosses a row
    // or runs past the picture.
    for (int i = 0; i < kW * kH; i += 128) {
        // A clear top bit marks a raw packet, and the low bits hold the count less one: 127 means
        // 128 pixels follow.
        b.push_back(127);
        for (int k = 0; k < 128; ++k) {
            for (int c = 0; c < 4; ++c) b.push_back(Sample((i + k) % kW, (i + k) / kW, c));
        }
    }
    return b;
}

// The file is built before the call, so its encoding stays out of the timed loop. One image object
// serves all iterations.
void Decode(benchmark::State& state, const Bytes& file) {
    platform::DecodedImage image;
    for (auto _ : state) {
        const bool ok = platform::DecodeImage(file.data(), file.size(), false, &image);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(image.pixels.data());
    }
    // Items are pixels, which keeps the rates comparable between file types of different sizes.
    state.SetItemsProcessed(state.iterations() * kW * kH);
}

void BM_DecodePng(benchmark::State& state) {
    Decode(state, MakePng());
}
void BM_DecodeJpeg(benchmark::State& state) {
    Decode(state, MakeJpeg());
}
void BM_DecodeBmp(benchmark::State& state) {
    Decode(state, MakeBmp());
}
void BM_DecodeTga(benchmark::State& state) {
    Decode(state, MakeTga());
}

BENCHMARK(BM_DecodePng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeBmp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeTga)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
