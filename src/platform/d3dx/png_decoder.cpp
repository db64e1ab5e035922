// PNG through libpng: every colour type and bit depth is expanded to 8-bit B, G, R, A bytes,
// which on a little-endian machine are the 0xAARRGGBB words the loaders want.
#include <png.h>

#include <bit>
#include <csetjmp>
#include <cstring>

#include "platform/d3dx/image_decoder.h"

namespace platform {

// Decodes a PNG held in memory, or just its header. DecodePng owns the libpng structures, the
// memory reader and the row table, and installs the callbacks before ReadPng makes the decoding
// calls under a single setjmp. An error in any of those calls jumps back into ReadPng, which
// returns false, so success and failure both pass through the same cleanup.
static_assert(std::endian::native == std::endian::little, "pixels are stored as B, G, R, A bytes");

namespace {

struct MemoryReader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
};

void ReadFromMemory(png_structp png, png_bytep dest, png_size_t length) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    // pos never exceeds size, so the subtraction cannot wrap, whereas pos + length could.
    // png_error does not return, so the copy runs only when enough bytes remain.
    if (length > reader->size - reader->pos) png_error(png, "truncated");
    std::memcpy(dest, reader->data + reader->pos, length);
    reader->pos += length;
}

void IgnoreWarning(png_structp, png_const_charp) {}

void FailOnError(png_structp png, png_const_charp) {
    // libpng requires that its error callback never return.
    png_longjmp(png, 1);
}

ImageSourceLayout LayoutOf(int color_type, bool has_trns) {
    // Transparency is tested first, so a palette picture with a tRNS chunk reports Argb32, not
    // Palette8.
    if ((color_type & PNG_COLOR_MASK_ALPHA) != 0 || has_trns) return ImageSourceLayout::Argb32;
    if (color_type == PNG_COLOR_TYPE_PALETTE) return ImageSourceLayout::Palette8;
    if (color_type == PNG_COLOR_TYPE_GRAY) return ImageSourceLayout::Grey8;
    return ImageSourceLayout::Rgb24;
}

// Everything between setjmp and the end lives in the caller's frame or in libpng, so the
// long jump of an error skips no destructor.
bool ReadPng(png_structp png, png_infop info, bool header_only, DecodedImage* out,
             std::vector<png_bytep>* rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    // Set before the header is read, so libpng itself rejects an oversized side. The later check
    // adds the area limit: 16384 x 16384 passes here but has too many pixels.
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int color_type = png_get_color_type(png, info);
    const bool has_trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (!ImageSizeAcceptable(width, height)) return false;
    out->type = ImageFileType::Png;
    out->layout = LayoutOf(color_type, has_trns);
    out->width = width;
    out->height = height;
    if (header_only) return true;

    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    // The filler supplies the fourth byte only where none exists; the expansion above already
    // turns tRNS into alpha.
    if ((color_type & PNG_COLOR_MASK_ALPHA) == 0 && !has_trns) {
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    // Must follow every transformation request, since the row size tested next reflects them.
    png_read_update_info(png, info);
    // The row pointers are spaced width * 4 bytes apart, so any other row size would make rows
    // overlap or leave gaps.
    if (png_get_rowbytes(png, info) != std::size_t{width} * 4) return false;

    out->pixels.resize(std::size_t{width} * height);
    rows->resize(height);
    for (png_uint_32 y = 0; y < height; ++y) {
        (*rows)[y] = reinterpret_cast<png_bytep>(out->pixels.data() + std::size_t{y} * width);
    }
    png_read_image(png, rows->data());
    // Reads on to the end chunk, so a file cut off after its pixel data fails as well.
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

bool DecodePng(const std::uint8_t* data, std::size_t size, bool header_only, DecodedImage* out) {
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, FailOnError, IgnoreWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    MemoryReader reader{data, size, 0};
    png_set_read_fn(png, &reader, ReadFromMemory);
    std::vector<png_bytep> rows;
    const bool ok = ReadPng(png, info, header_only, out, &rows);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) out->pixels.clear();
    return ok;
}

}  // namespace platform
