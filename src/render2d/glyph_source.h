// Where the glyph rasteriser gets its fonts and 8-bit grey glyph bitmaps from: GDI in the
// game, a fixed source in tests so that their pixels do not depend on the font renderer.
#pragma once

#include "platform/win_gdi.h"

class GlyphSource {
  public:
    virtual ~GlyphSource() = default;

    // Makes the font of a drawing call current; false when it cannot be made.
    virtual bool CreateFont(int size, const char* face, int italic, int underline,
                            int strikeout) = 0;
    virtual void DeleteFont() = 0;
    // Ascent of the current font in pixels.
    virtual int Ascent() = 0;
    // GetGlyphOutlineA with GGO_GRAY8_BITMAP on the current font.
    virtual DWORD GetGlyphOutline(UINT code, GLYPHMETRICS* metrics, DWORD buffer_size, void* buffer,
                                  const MAT2* matrix) = 0;
};
