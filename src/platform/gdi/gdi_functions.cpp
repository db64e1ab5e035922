// The gdi32 entry points over GdiState; see win_gdi.h.
#include <ft2build.h>
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstring>

#include "platform/gdi/gdi_state.h"
#include "platform/win_gdi.h"

using platform::gdi::DeviceContext;
using platform::gdi::Font;
using platform::gdi::GdiState;
using platform::gdi::Glyph;

namespace {

// GDI's size when a font asks for height 0.
constexpr int kDefaultHeight = 16;
// Sizes come from game data: beyond this a glyph bitmap would only waste memory.
constexpr long long kMaxEm = 2048;

// Drops the sign and caps the size: -20 gives 20 and 5000 gives 2048. The wide parameter lets the
// smallest int be negated and a doubled width be passed without overflow.
int EmSize(long long v) {
    return static_cast<int>(std::min(v < 0 ? -v : v, kMaxEm));
}

// Stock brushes are only ever handed back to the window code, never drawn with here.
BYTE stock_brushes[BLACK_BRUSH + 1];

// Scales font design units to pixels, adding half a unit for rounding: 1900 units of 2048 at em 16
// give (30400 + 1024) / 2048 = 15. A face without design units gives 0 instead of a division by
// zero.
LONG ScaleUnits(FT_Face face, long units, int em) {
    if (face->units_per_EM == 0) return 0;
    return static_cast<LONG>((static_cast<long long>(units) * em + face->units_per_EM / 2) /
                             face->units_per_EM);
}

// A null matrix counts as identity, so both forms take the cached path in GetGlyphOutlineA.
bool IsIdentity(const MAT2* m) {
    return !m ||
           (m->eM11.value == 1 && m->eM11.fract == 0 && m->eM12.value == 0 && m->eM12.fract == 0 &&
            m->eM21.value == 0 && m->eM21.fract == 0 && m->eM22.value == 1 && m->eM22.fract == 0);
}

}  // namespace

HDC CreateCompatibleDC(HDC) {
    GdiState& state = GdiState::Get();
    std::lock_guard guard(state.lock);
    auto* dc = new DeviceContext;
    // Starting with the stock font means a context's font pointer is never null, which
    // GetTextMetricsA and GetGlyphOutlineA rely on when they dereference it.
    dc->font = state.StockFont();
    state.contexts.insert(dc);
    return reinterpret_cast<HDC>(dc);
}

BOOL DeleteDC(HDC dc) {
    GdiState& state = GdiState::Get();
    std::lock_guard guard(state.lock);
    DeviceContext* context = state.Context(dc);
    // Handles are looked up in the set of live contexts before use, so an unknown or already
    // deleted one fails without being dereferenced.
    if (!context) return FALSE;
    state.contexts.erase(context);
    delete context;
    return TRUE;
}

HFONT CreateFontA(int height, int width, int, int, int weight, DWORD italic, DWORD underline,
                  DWORD strikeout, DWORD, DWORD, DWORD, DWORD, DWORD, LPCSTR face) {
    GdiState& state = GdiState::Get();
    std::lock_guard guard(state.lock);
    auto* font = new Font;
    // Positive and negative heights both give the em size here.
    font->em_y = height == 0 ? kDefaultHeight : EmSize(height);
    // The width is the average width of a half-width character: half the em.
    const int half = EmSize(width);
    // Height 24 with width 10 gives em_x 20. Height 25 with width 12 counts as the natural width,
    // since 25 / 2 is 12, and em_x stays 25 instead of becoming 24. The doubled width is capped
    // again by EmSize.
    font->em_x = width == 0 || half == font->em_y / 2 ? font->em_y : EmSize(2LL * half);
    font->weight = weight == 0 ? FW_NORMAL : weight;
    font->italic = italic != 0;
    font->underline = underline != 0;
    font->strikeout = strikeout != 0;
    // The face stays owned by `faces`; the Font only borrows it. It may be null, and the font is
    // still created, with blank glyphs.
    font->face = state.faces.Find(face ? face : "");
    state.fonts.insert(font);
    return reinterpret_cast<HFONT>(font);
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    GdiState& state = GdiState::Get();
    std::lock_guard guard(state.lock);
    DeviceContext* context = state.Context(dc);
    // Fonts are the only objects that can be selected; anything else returns null and leaves the
    // context as it was.
    if (!context || !state.IsFont(object)) return nullptr;
    Font* previous = context->font;
    context->font = reinterpret_cast<Font*>(object);
    return reinterpret_cast<HGDIOBJ>(previous);
}

BOOL DeleteObject(HGDIOBJ object) {
    GdiState& state = GdiState::Get();
    std::lock_guard guard(state.lock);
    const auto* bytes = reinterpret_cast<const BYTE*>(object);
    // Brush handles are addresses inside this array, not Font objects, so they are sorted out
    // first. Deleting a stock object reports success and frees nothing.
    if (bytes >= stock_brushes && bytes < stock_brushes + sizeof stock_brushes) return TRUE;
    Font* font = reinterpret_cast<Font*>(object);
    if (font == state.StockFont()) return TRUE;
    // Refusing a font that some context still has selected keeps that context from pointing at
    // freed memory; the caller must select another font first.
    if (state.fonts.count(font) == 0 || state.IsSelected(font)) return FALSE;
    // Cached glyphs are keyed by face and size, not by Font address, so they stay valid after the
    // font is gone.
    state.fonts.erase(font);
    delete font;
    return TRUE;
}

HGDIOBJ GetStockObject(int object) {
    // Each brush is represented by the address of its own byte, so handles are distinct and
    // stable, and no lock is needed to hand one out.
    if (object >= WHITE_BRUSH && object <= BLACK_BRUSH)
        return reinterpret_cast<HGDIOBJ>(&stock_brushes[object]);
    if (object == SYSTEM_FONT) {
        GdiState& state = GdiState::Get();
        std::lock_guard guard(state.lock);
        return reinterpret_cast<HGDIOBJ>(state.StockFont());
    }
    return nullptr;
}

BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics) {
    GdiState& state = GdiState::Get();
    std::lock_guard guard(state.lock);
    DeviceContext* context = state.Context(dc);
    if (!context || !metrics) return FALSE;
    const Font& font = *context->font;
    std::memset(metrics, 0, sizeof *metrics);
    // Without a face, or before one is read, the cell is exactly the em: all ascent, no descent.
    LONG ascent = font.em_y;
    LONG descent = 0;
    if (FT_Face face = font.face) {
        // GDI's cell is the OS/2 Windows ascent and descent; hhea when there is no OS/2.
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        const long up = os2 ? os2->usWinAscent : face->ascender;
        // The hhea descender is negative below the baseline, whereas usWinDescent is a positive
        // distance, hence the minus sign.
        const long down = os2 ? os2->usWinDescent : -face->descender;
        ascent = ScaleUnits(face, up, font.em_y);
        descent = ScaleUnits(face, down, font.em_y);
    }
    metrics->tmHeight = ascent + descent;
    metrics->tmAscent = ascent;
    metrics->tmDescent = descent;
    // The leading is the part of the cell beyond the em: ascent 14 and descent 3 at em 16 give
    // height 17 and leading 1. A cell smaller than the em gives 0.
    metrics->tmInternalLeading = metrics->tmHeight > font.em_y ? metrics->tmHeight - font.em_y : 0;
    // Reverses the doubling in CreateFontA: a requested width of 10 became em_x 20 and is reported
    // as 10 again.
    metrics->tmAveCharWidth = font.em_x / 2;
    metrics->tmMaxCharWidth = font.em_x;
    metrics->tmWeight = font.weight;
    metrics->tmDigitizedAspectX = 96;
    metrics->tmDigitizedAspectY = 96;
    metrics->tmFirstChar = 0x20;
    metrics->tmLastChar = 0xFC;
    metrics->tmDefaultChar = 0x1F;
    metrics->tmBreakChar = 0x20;
    metrics->tmItalic = font.italic ? 0xFF : 0;
    metrics->tmUnderlined = font.underline ? 0xFF : 0;
    metrics->tmStruckOut = font.strikeout ? 0xFF : 0;
    metrics->tmCharSet = static_cast<BYTE>(SHIFTJIS_CHARSET);
    return TRUE;
}

// Callers usually ask twice: first with no buffer to learn the size, then with one to receive the
// bits. A blank glyph has size 0, which is a valid answer and not an error.
DWORD GetGlyphOutlineA(HDC dc, UINT code, UINT format, GLYPHMETRICS* metrics, DWORD buffer_size,
                       LPVOID buffer, const MAT2* matrix) {
    GdiState& state = GdiState::Get();
    std::lock_guard guard(state.lock);
    DeviceContext* context = state.Context(dc);
    if (!context || !metrics || (format != GGO_GRAY8_BITMAP && format != GGO_METRICS))
        return GDI_ERROR;
    Glyph transformed;
    const Glyph* glyph = &transformed;
    if (IsIdentity(matrix)) {
        // This points into the cache, where a later ClearGlyphs would destroy it, so the lock must
        // stay held until the bits are copied.
        glyph = &state.CachedGlyph(*context->font, code);
    } else {
        // The cache key has no room for a matrix, so transformed glyphs are rendered into the
        // local object each time.
        platform::gdi::RenderGlyph(*context->font, code, matrix, &transformed);
    }
    *metrics = glyph->metrics;
    // The metrics are already stored at this point, so they are filled in for size queries and for
    // a too small buffer as well.
    if (format == GGO_METRICS) return 0;
    const DWORD size = static_cast<DWORD>(glyph->bits.size());
    if (!buffer || buffer_size == 0) return size;
    if (buffer_size < size) return GDI_ERROR;
    if (size != 0) std::memcpy(buffer, glyph->bits.data(), size);
    return size;
}
