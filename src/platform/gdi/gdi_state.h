// The objects behind the GDI handles: fonts, memory device contexts and the rendered-glyph
// cache, all under one lock.
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <tuple>
#include <vector>

#include "platform/gdi/font_faces.h"
#include "platform/glyph_cache.h"
#include "platform/win_gdi.h"

namespace platform::gdi {

struct Font {
    FT_Face face = nullptr;  // null when no font file could be opened: every glyph is blank
    int em_x = 0;
    int em_y = 0;
    int weight = FW_NORMAL;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
};

struct DeviceContext {
    Font* font = nullptr;
};

struct Glyph {
    GLYPHMETRICS metrics{};
    std::vector<BYTE> bits;  // levels 0 to 64, rows top-down, each padded to 4 bytes
};

class GdiState {
  public:
    static GdiState& Get();

    std::mutex lock;
    FontFaces faces;
    std::set<Font*> fonts;
    std::set<DeviceContext*> contexts;

    // The system font every new device context starts with.
    Font* StockFont();
    bool IsFont(HGDIOBJ object);
    bool IsSelected(const Font* font) const;
    DeviceContext* Context(HDC dc);

    // The glyph of a Shift-JIS code in the font with no extra transform, rendered once.
    const Glyph& CachedGlyph(const Font& font, UINT code);
    void ClearGlyphs();
    GlyphCacheStats CacheStats() const { return {glyphs_.size(), cached_bytes_}; }

  private:
    GdiState() = default;
    ~GdiState();

    Font stock_font_;
    bool stock_font_ready_ = false;
    using GlyphKey = std::tuple<FT_Face, int, int, bool, UINT>;
    std::map<GlyphKey, Glyph> glyphs_;
    std::size_t cached_bytes_ = 0;
};

// Renders one glyph of a Shift-JIS code, with the font's italic shear and then the matrix
// (null for none).
void RenderGlyph(const Font& font, UINT code, const MAT2* matrix, Glyph* out);

}  // namespace platform::gdi
