// Glyph bitmaps for text drawing, one character at a time, with their grey levels already
// turned into alpha. One process-wide instance serves every drawing call.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "render2d/gdi_glyph_source.h"
#include "save/font_face.h"

struct RasterGlyph {
    // Alpha bytes, rows top-down, pitch bytes apart; null when there is nothing to draw (a
    // blank glyph, or one the source could not give). Valid until the next glyph.
    const std::uint8_t* bitmap = nullptr;
    int width = 0;  // black box
    int height = 0;
    int origin_x = 0;  // left edge of the black box from the pen
    int top = 0;       // top of the black box from the top of the line
    int cell_inc_x = 0;
    int cell_inc_y = 0;
    int pitch = 0;
};

class GlyphRasterizer {
  public:
    GlyphRasterizer();
    virtual ~GlyphRasterizer();
    GlyphRasterizer(const GlyphRasterizer&) = delete;
    GlyphRasterizer& operator=(const GlyphRasterizer&) = delete;

    // Replaces the glyph source (tests); null goes back to GDI. The source must outlive its use.
    void SetSource(GlyphSource* source);

    bool CreateFont(int size, const char* face, int italic, int underline, int strikeout);
    void DeleteFont();
    // Of the current font, in pixels.
    int Ascent() const { return ascent_; }

    // The glyph of a Shift-JIS code (one byte, or lead byte × 256 + trail byte).
    void GetGlyph(UINT code, const MAT2& matrix, RasterGlyph* glyph);
    void GetGlyphUpright(UINT code, RasterGlyph* glyph);

  private:
    // Upright GDI glyphs already mapped to alpha, for the font last made: the typewriter
    // redraws the same characters every frame. Emptied with the GDI layer's own cache, when the
    // font changes and when it grows past a bound. Other sources are not cached.
    struct FontKey {
        int size = 0;
        std::string face;
        int italic = 0, underline = 0, strikeout = 0;
        bool operator==(const FontKey&) const = default;
    };
    struct MappedGlyph {
        RasterGlyph glyph;  // bitmap left null; it is alpha's data
        std::vector<std::uint8_t> alpha;
    };
    static constexpr std::size_t kMaxMappedGlyphs = 512;  // a few message boxes of glyphs
    void ForgetMappedGlyphs();

    GdiGlyphSource gdi_;
    GlyphSource* source_;
    int size_ = 0;
    int ascent_ = 0;
    std::vector<std::uint8_t> buffer_;  // only grows
    FontKey mapped_font_;
    std::uint64_t mapped_generation_ = 0;
    std::unordered_map<UINT, MappedGlyph> mapped_;
};

GlyphRasterizer& TextGlyphRasterizer();

// The font of one drawing call on TextGlyphRasterizer. A null face is the gothic face; a size
// of 0 or less, or a font that cannot be made, gives false and nothing to close.
bool OpenTextFont(int size, const char* face, int italic, int underline, int strikeout);
void CloseTextFont();
