// The game's glyph source: a memory device context with a GDI font selected for one drawing
// call.
#pragma once

#include "render2d/glyph_source.h"

class GdiGlyphSource : public GlyphSource {
  public:
    ~GdiGlyphSource() override;

    bool CreateFont(int size, const char* face, int italic, int underline, int strikeout) override;
    void DeleteFont() override;
    int Ascent() override { return ascent_; }
    DWORD GetGlyphOutline(UINT code, GLYPHMETRICS* metrics, DWORD buffer_size, void* buffer,
                          const MAT2* matrix) override;

  private:
    HDC dc_ = nullptr;
    HFONT font_ = nullptr;
    HGDIOBJ previous_font_ = nullptr;
    int ascent_ = 0;
};
