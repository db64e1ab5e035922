// Host seam for benchmarks and tests: the GDI layer keeps every glyph it renders, and this
// drops them all so that the next text is rendered from the font outlines again.
#pragma once

#include <cstddef>

namespace platform {

void ClearGlyphCache();

struct GlyphCacheStats {
    std::size_t glyphs = 0;
    std::size_t bytes = 0;  // of glyph bitmaps
};
GlyphCacheStats GetGlyphCacheStats();

}  // namespace platform
