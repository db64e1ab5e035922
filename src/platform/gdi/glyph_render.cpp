// One glyph through FreeType into the GGO_GRAY8_BITMAP layout: an unhinted outline, sheared
// for italic, rendered with 256 levels and scaled down to GDI's 65.
#include <ft2build.h>
#include FT_OUTLINE_H

#include <string>

#include "platform/gdi/gdi_state.h"
#include "platform/text_encoding.h"

namespace platform::gdi {
namespace {

// GDI's italic leans by about a fifth of the height.
constexpr FT_Fixed kItalicShear = 0x3333;

// The Unicode code point of a character code as GDI takes it for a Shift-JIS font: one byte,
// or lead byte × 256 + trail byte. 0 when the code names no character.
FT_ULong CodePoint(UINT code) {
    std::string bytes;
    if (code > 0xFF) bytes.push_back(static_cast<char>((code >> 8) & 0xFF));
    bytes.push_back(static_cast<char>(code & 0xFF));
    const std::string utf8 = Cp932ToUtf8(bytes);
    const auto* u = reinterpret_cast<const unsigned char*>(utf8.data());
    // Exactly one character must come out: two single bytes are no double-byte code.
    FT_ULong cp = 0;
    if (utf8.size() == 1 && u[0] < 0x80) {
        cp = u[0];
    } else if (utf8.size() == 2 && (u[0] & 0xE0) == 0xC0) {
        cp = ((u[0] & 0x1Fu) << 6) | (u[1] & 0x3Fu);
    } else if (utf8.size() == 3 && (u[0] & 0xF0) == 0xE0) {
        cp = ((u[0] & 0x0Fu) << 12) | ((u[1] & 0x3Fu) << 6) | (u[2] & 0x3Fu);
    }
    return cp == 0xFFFD ? 0 : cp;
}

FT_Matrix ToFtMatrix(const MAT2& m) {
    const auto fixed = [](const FIXED& f) {
        return static_cast<FT_Fixed>(f.value) * 0x10000 + f.fract;
    };
    // GDI: x' = eM11·x + eM21·y, y' = eM12·x + eM22·y.
    return FT_Matrix{fixed(m.eM11), fixed(m.eM21), fixed(m.eM12), fixed(m.eM22)};
}

bool IsIdentity(const FT_Matrix& m) {
    return m.xx == 0x10000 && m.xy == 0 && m.yx == 0 && m.yy == 0x10000;
}

SHORT RoundFixed(FT_Fixed v) {
    return static_cast<SHORT>((v + 0x100) >> 16);
}

void MakeBlank(SHORT inc_x, SHORT inc_y, Glyph* out) {
    out->bits.clear();
    out->metrics = GLYPHMETRICS{1, 1, POINT{0, 0}, inc_x, inc_y};
}

}  // namespace

void RenderGlyph(const Font& font, UINT code, const MAT2* matrix, Glyph* out) {
    FT_Face face = font.face;
    if (!face || font.em_x <= 0 || font.em_y <= 0 ||
        FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(font.em_x),
                           static_cast<FT_UInt>(font.em_y)) != 0) {
        MakeBlank(0, 0, out);
        return;
    }
    const FT_UInt index = FT_Get_Char_Index(face, CodePoint(code));
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        MakeBlank(0, 0, out);
        return;
    }
    FT_GlyphSlot slot = face->glyph;
    if (font.italic) {
        FT_Matrix shear{0x10000, kItalicShear, 0, 0x10000};
        FT_Outline_Transform(&slot->outline, &shear);
    }
    // The unhinted advance, so that a full-width glyph advances by exactly the em.
    FT_Vector advance{slot->linearHoriAdvance, 0};
    if (matrix) {
        FT_Matrix m = ToFtMatrix(*matrix);
        if (!IsIdentity(m)) {
            FT_Outline_Transform(&slot->outline, &m);
            FT_Vector_Transform(&advance, &m);
        }
    }
    const SHORT inc_x = RoundFixed(advance.x);
    const SHORT inc_y = RoundFixed(advance.y);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) {
        MakeBlank(inc_x, inc_y, out);
        return;
    }
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.width == 0 || bitmap.rows == 0 || bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
        MakeBlank(inc_x, inc_y, out);
        return;
    }
    const UINT width = bitmap.width;
    const UINT rows = bitmap.rows;
    const UINT pitch = (width + 3) & ~3u;
    out->bits.assign(static_cast<std::size_t>(pitch) * rows, 0);
    for (UINT y = 0; y < rows; ++y) {
        const unsigned char* src = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
        BYTE* dst = out->bits.data() + static_cast<std::size_t>(y) * pitch;
        for (UINT x = 0; x < width; ++x) dst[x] = static_cast<BYTE>((src[x] * 64u + 127u) / 255u);
    }
    out->metrics =
        GLYPHMETRICS{width, rows, POINT{slot->bitmap_left, slot->bitmap_top}, inc_x, inc_y};
}

}  // namespace platform::gdi
