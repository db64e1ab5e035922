// Decoders behind the D3DX image loaders: PNG, JPEG, BMP/DIB, TGA and PPM files held in memory
// become a plain top-down array of 0xAARRGGBB pixels. Every decoder treats its input as
// untrusted: sizes are checked against the data before anything is allocated or read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// Same order as D3DXIMAGE_FILEFORMAT.
enum class ImageFileType { Bmp = 0, Jpg = 1, Tga = 2, Png = 3, Dds = 4, Ppm = 5, Dib = 6 };

// What the file stores per pixel, before conversion.
enum class ImageSourceLayout { Rgb24, Xrgb32, Argb32, Palette8, Grey8 };

struct DecodedImage {
    ImageFileType type = ImageFileType::Bmp;
    ImageSourceLayout layout = ImageSourceLayout::Rgb24;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint32_t> pixels;  // width * height, rows from the top; empty for header reads
};

// Largest picture accepted, so that a crafted header cannot ask for a huge buffer.
constexpr std::uint32_t kMaxImageSide = 16384;
constexpr std::uint64_t kMaxImagePixels = std::uint64_t{16} << 20;

inline bool ImageSizeAcceptable(std::uint64_t width, std::uint64_t height) {
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           width * height <= kMaxImagePixels;
}

// Decodes the file, or with header_only set reads just its type, layout and size. Returns
// false for data that is not a whole, well-formed file of a known type.
bool DecodeImage(const void* data, std::size_t size, bool header_only, DecodedImage* out);

// One decoder per file type; each is called only for data that carries its signature
// (TGA, which has none, is tried last).
bool DecodePng(const std::uint8_t* data, std::size_t size, bool header_only, DecodedImage* out);
bool DecodeJpeg(const std::uint8_t* data, std::size_t size, bool header_only, DecodedImage* out);
bool DecodeBmp(const std::uint8_t* data, std::size_t size, bool header_only, DecodedImage* out);
bool DecodeTga(const std::uint8_t* data, std::size_t size, bool header_only, DecodedImage* out);
bool DecodePpm(const std::uint8_t* data, std::size_t size, bool header_only, DecodedImage* out);

inline std::uint32_t PackArgb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}

inline std::uint32_t ReadLe16(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8);
}

inline std::uint32_t ReadLe32(const std::uint8_t* p) {
    return ReadLe16(p) | (ReadLe16(p + 2) << 16);
}

}  // namespace platform
