// GDI glyphs for the text canvases; see gdi_glyph_source.h.
#include "render2d/gdi_glyph_source.h"

GdiGlyphSource::~GdiGlyphSource() {
    DeleteFont();
}

bool GdiGlyphSource::CreateFont(int size, const char* face, int italic, int underline,
                                int strikeout) {
    // Releases the font of an earlier call, so repeated calls do not leak handles.
    DeleteFont();
    dc_ = CreateCompatibleDC(nullptr);
    if (!dc_) return false;
    // A positive height asks GDI for the cell height, and the width is half of it: size 24 asks
    // for an average width of 12.
    font_ = CreateFontA(size, size / 2, 0, 0, FW_NORMAL, italic, underline, strikeout,
                        SHIFTJIS_CHARSET, 0, 0, ANTIALIASED_QUALITY, 0, face);
    if (!font_) {
        DeleteFont();
        return false;
    }
    previous_font_ = SelectObject(dc_, font_);
    TEXTMETRICA metrics{};
    // Without metrics the size stands in for the ascent.
    ascent_ = GetTextMetricsA(dc_, &metrics) ? metrics.tmAscent : size;
    return true;
}

void GdiGlyphSource::DeleteFont() {
    // GDI does not delete an object properly while it is selected, so the old font goes back
    // first. Each handle is tested, which lets this run after a partly failed CreateFont or twice
    // in a row.
    if (dc_ && previous_font_) SelectObject(dc_, previous_font_);
    if (font_) DeleteObject(font_);
    if (dc_) DeleteDC(dc_);
    dc_ = nullptr;
    font_ = nullptr;
    previous_font_ = nullptr;
    ascent_ = 0;
}

DWORD GdiGlyphSource::GetGlyphOutline(UINT code, GLYPHMETRICS* metrics, DWORD buffer_size,
                                      void* buffer, const MAT2* matrix) {
    if (!dc_) return GDI_ERROR;
    return GetGlyphOutlineA(dc_, code, GGO_GRAY8_BITMAP, metrics, buffer_size, buffer, matrix);
}
