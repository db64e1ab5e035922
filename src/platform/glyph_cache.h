// The GDI layer keeps every glyph it renders. Host seam for benchmarks and tests: this drops
// them all so that the next text is rendered from the font outlines again.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

void ClearGlyphCache();

// Counts the times the cache was emptied (by ClearGlyphCache or when full), so that a user
// keeping copies of glyphs knows when to drop them too. Safe from any thread.
std::uint64_t GlyphCacheGeneration();

struct GlyphCacheStats {
    std::size_t glyphs = 0;
    std::size_t bytes = 0;  // of glyph bitmaps
};
GlyphCacheStats GetGlyphCacheStats();

}  // namespace platform
