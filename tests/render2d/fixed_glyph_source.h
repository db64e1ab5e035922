// A glyph source with fixed, renderer-independent glyphs for canvas tests. Every character
// is a box one pixel in from its cell on the left and two pixels below the line top, with
// grey levels cycling through 1 to 64 (every pixel of the box is ink); a few codes stand for a
// source that misbehaves.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "render2d/glyph_rasterizer.h"

class FixedGlyphSource : public GlyphSource {
  public:
    static constexpr UINT kFailing = 'E';       // GetGlyphOutline fails
    static constexpr UINT kBlank = 'Z';         // size 0, advances like a half-width glyph
    static constexpr UINT kOverbright = 'X';    // levels above 64
    static constexpr UINT kInconsistent = 'H';  // black box larger than its bitmap

    FixedGlyphSource() { TextGlyphRasterizer().SetSource(this); }
    ~FixedGlyphSource() override { TextGlyphRasterizer().SetSource(nullptr); }

    bool CreateFont(int size, const char* face, int, int, int) override {
        size_ = size;
        faces.push_back(face ? face : "(null)");
        return true;
    }
    void DeleteFont() override { ++closed; }
    int Ascent() override { return size_ - size_ / 8; }

    DWORD GetGlyphOutline(UINT code, GLYPHMETRICS* m, DWORD buffer_size, void* buffer,
                          const MAT2*) override {
        if (buffer) codes.push_back(code);
        if (code == kFailing || fail_all) return GDI_ERROR;
        const bool full = code > 0xFF;
        const int cell = full ? size_ : size_ / 2;
        *m = GLYPHMETRICS{static_cast<UINT>(cell - 2), static_cast<UINT>(size_ - 4),
                          POINT{1, Ascent() - 2}, static_cast<SHORT>(cell), 0};
        if (code == kBlank) return 0;
        const UINT pitch = (m->gmBlackBoxX + 3) & ~3u;
        const DWORD size = pitch * m->gmBlackBoxY;
        if (code == kInconsistent) m->gmBlackBoxY *= 2;
        if (!buffer) return size;
        if (buffer_size < size) return GDI_ERROR;
        auto* bytes = static_cast<BYTE*>(buffer);
        for (DWORD i = 0; i < size; ++i) {
            const UINT col = i % pitch;
            bytes[i] = col >= m->gmBlackBoxX ? 0 : static_cast<BYTE>(1 + i % 64);
            if (code == kOverbright) bytes[i] = 200;
        }
        return size;
    }

    bool fail_all = false;
    std::vector<std::string> faces;
    std::vector<UINT> codes;
    int closed = 0;

  private:
    int size_ = 0;
};
