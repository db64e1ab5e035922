/*
 * Writes a 32-bit picture to disk as an 8-bit RGB PNG through libpng. The arguments are checked
 * first, then the file is opened and libpng's structures are made, and the header, rows and end
 * follow in that order. Each failure sets the error text, so the error pointer must not be null.
 */
#include "platform/png_writer.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace platform {
namespace {

// Closes the file on every return path, including the one reached by longjmp.
struct FileCloser {
    std::FILE* file;
    ~FileCloser() {
        if (file) std::fclose(file);
    }
};

}  // namespace

bool WritePng(const std::string& path, const std::uint32_t* pixels, int width, int height,
              int pitch, std::string* error) {
    // The pitch is in bytes and may exceed four per pixel, but not fall short of it.
    if (!pixels || width <= 0 || height <= 0 || pitch < width * 4) {
        *error = "no picture to write";
        return false;
    }
    FileCloser out{std::fopen(path.c_str(), "wb")};
    if (!out.file) {
        *error = "cannot open " + path;
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        *error = "out of memory";
        return false;
    }
    std::vector<png_byte> row(static_cast<size_t>(width) * 3);
    // libpng reports its errors by longjmp; nothing here owns memory across it but the row
    // vector, which is freed by this frame's normal exit either way.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        *error = "cannot write " + path;
        return false;
    }
    png_init_io(png, out.file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        // Step in bytes, since padding may follow each row.
        const auto* src = reinterpret_cast<const std::uint32_t*>(
            reinterpret_cast<const std::uint8_t*>(pixels) + static_cast<size_t>(y) * pitch);
        for (int x = 0; x < width; ++x) {
            // Red, green and blue come from bits 16, 8 and 0, so 0xFF102030 is stored as 10 20 30
            // and the top byte is dropped.
            row[x * 3] = static_cast<png_byte>(src[x] >> 16);
            row[x * 3 + 1] = static_cast<png_byte>(src[x] >> 8);
            row[x * 3 + 2] = static_cast<png_byte>(src[x]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Forces buffered data out while a failure can still be reported; the closer ignores fclose's
    // result.
    if (std::fflush(out.file) != 0) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace platform
