// Host seam for benchmarks and tests: the GDI layer keeps every glyph it renders, and this
// drops them all so that the next text is rendered from the font outlines again.
#pragma once

namespace platform {

void ClearGlyphCache();

}  // namespace platform
