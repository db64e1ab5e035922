// The pen walk over a text and the glyph blit; see text_drawing.h.
#include "render2d/text_drawing.h"

#include "platform/text_encoding.h"
#include "render2d/glyph_rasterizer.h"

namespace {

constexpr unsigned kLineFeed = 10;
constexpr unsigned kSpace = 0x20;
constexpr unsigned kFullWidthSpace = 0x8140;

// Every pixel of the black box is written, transparent ones too, so a glyph fully replaces
// what lay under it.
void Blit(TextSurface& surface, std::uint8_t* bits, int pitch, std::int64_t left, std::int64_t top,
          const RasterGlyph& glyph, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    const ClippedRect c =
        ClipRect(left, top, glyph.width, glyph.height, surface.Width(), surface.Height());
    for (int py = c.y0; py < c.y1; ++py) {
        const std::uint8_t* row = glyph.bitmap + (py - top) * glyph.pitch + (c.x0 - left);
        surface.PutSpan(c.x0, py, r, g, b, row, c.x1 - c.x0, bits, pitch);
    }
}

void DrawText(TextSurface& surface, int x, int y, std::string_view text, int width, int height,
              std::uint8_t r, std::uint8_t g, std::uint8_t b, int size, const char* face,
              int italic, int underline, int strikeout, bool wrap) {
    if (!OpenTextFont(size, face, italic, underline, strikeout)) return;
    int pitch = 0;
    std::uint8_t* bits = surface.Lock(&pitch);
    if (bits) {
        GlyphRasterizer& rasterizer = TextGlyphRasterizer();
        RasterGlyph glyph;
        // Without wrapping the pen only moves right until the next line feed, and no black box
        // starts further left of its pen than its em, under two ascents: past this the rest of
        // the line is invisible and is not fetched, so that a long line or a huge size does not
        // cost a glyph per character.
        const std::int64_t unreachable_x =
            std::int64_t{surface.Width()} - x + 2 * std::int64_t{rasterizer.Ascent()};
        std::int64_t pen_x = 0;
        std::int64_t pen_y = 0;
        std::size_t position = 0;
        while (position < text.size() && text[position] != '\0') {
            const unsigned code = NextTextCode(text, &position);
            if (code == kLineFeed) {
                pen_y += size;
                pen_x = 0;
            } else if (code == kSpace) {
                pen_x += size / 2;
            } else if (code == kFullWidthSpace) {
                pen_x += size;
            } else if (wrap || pen_x < unreachable_x) {
                rasterizer.GetGlyphUpright(code, &glyph);
                if (glyph.bitmap) {
                    Blit(surface, bits, pitch, x + pen_x + glyph.origin_x, y + pen_y + glyph.top,
                         glyph, r, g, b);
                }
                pen_x += glyph.cell_inc_x;
            }
            if (wrap && pen_x + size > width) {
                pen_y += size;
                pen_x = 0;
            }
            if (pen_y > height) break;
        }
        surface.Unlock();
    }
    CloseTextFont();
}

}  // namespace

unsigned NextTextCode(std::string_view text, std::size_t* position) {
    const auto lead = static_cast<unsigned char>(text[(*position)++]);
    if (!platform::IsCp932LeadByte(lead) || *position >= text.size() || text[*position] == '\0')
        return lead;
    return lead * 256u + static_cast<unsigned char>(text[(*position)++]);
}

void DrawTextLines(TextSurface& surface, int x, int y, std::string_view text, int width, int height,
                   std::uint8_t r, std::uint8_t g, std::uint8_t b, int size, const char* face,
                   int italic, int underline, int strikeout) {
    DrawText(surface, x, y, text, width, height, r, g, b, size, face, italic, underline, strikeout,
             false);
}

void DrawTextWrapped(TextSurface& surface, int x, int y, std::string_view text, int width,
                     int height, std::uint8_t r, std::uint8_t g, std::uint8_t b, int size,
                     const char* face, int italic, int underline, int strikeout) {
    DrawText(surface, x, y, text, width, height, r, g, b, size, face, italic, underline, strikeout,
             true);
}
