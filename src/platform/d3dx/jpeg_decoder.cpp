// JPEG through libjpeg(-turbo), decoded straight to B, G, R, A bytes with alpha 255. A warning
// (a truncated or damaged stream that libjpeg would patch up with grey) refuses the file.
#include <csetjmp>
#include <cstdio>  // before jpeglib.h, which needs FILE and size_t

#include <jpeglib.h>

#include "platform/d3dx/image_decoder.h"

namespace platform {

namespace {

struct ErrorHandler {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void FailOnError(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<ErrorHandler*>(cinfo->err)->jump, 1);
}

void FailOnWarning(j_common_ptr cinfo, int level) {
    if (level < 0) FailOnError(cinfo);
}

// The caller owns everything that has a destructor, so the long jump skips none.
bool ReadJpeg(jpeg_decompress_struct* cinfo, ErrorHandler* errors, const std::uint8_t* data,
              std::size_t size, bool header_only, DecodedImage* out) {
    if (setjmp(errors->jump)) return false;
    jpeg_create_decompress(cinfo);
    jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK) return false;
    if (cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK) return false;
    if (!ImageSizeAcceptable(cinfo->image_width, cinfo->image_height)) return false;
    out->type = ImageFileType::Jpg;
    out->layout = cinfo->num_components == 1 ? ImageSourceLayout::Grey8 : ImageSourceLayout::Rgb24;
    out->width = cinfo->image_width;
    out->height = cinfo->image_height;
    if (header_only) return true;

    cinfo->out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(cinfo);
    if (cinfo->output_width != out->width || cinfo->output_height != out->height ||
        cinfo->output_components != 4) {
        return false;
    }
    out->pixels.resize(std::size_t{out->width} * out->height);
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(out->pixels.data() +
                                                  std::size_t{cinfo->output_scanline} * out->width);
        if (jpeg_read_scanlines(cinfo, &row, 1) != 1) return false;
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

}  // namespace

bool DecodeJpeg(const std::uint8_t* data, std::size_t size, bool header_only, DecodedImage* out) {
    jpeg_decompress_struct cinfo{};
    ErrorHandler errors{};
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = FailOnError;
    errors.base.emit_message = FailOnWarning;
    const bool ok = ReadJpeg(&cinfo, &errors, data, size, header_only, out);
    jpeg_destroy_decompress(&cinfo);
    if (!ok) out->pixels.clear();
    return ok;
}

}  // namespace platform
