// Rasterising Shift-JIS text into a text surface. The pen starts at (x, y); a line feed moves
// it down by the size, a space right by half the size and the full-width space by the size;
// drawing stops once the pen is below height. Pixels clip only to the surface.
#pragma once

#include <cstdint>
#include <string_view>

#include "render2d/text_surface.h"

// Breaks lines only at line feeds: longer lines run past width.
void DrawTextLines(TextSurface& surface, int x, int y, std::string_view text, int width, int height,
                   std::uint8_t r, std::uint8_t g, std::uint8_t b, int size, const char* face,
                   int italic, int underline, int strikeout);

// Also moves to the next line after any character that leaves no room for a full-width one.
void DrawTextWrapped(TextSurface& surface, int x, int y, std::string_view text, int width,
                     int height, std::uint8_t r, std::uint8_t g, std::uint8_t b, int size,
                     const char* face, int italic, int underline, int strikeout);

// The Shift-JIS character code at *position (one byte, or lead byte × 256 + trail byte), and
// steps past it; a lead byte that ends the text stands alone.
unsigned NextTextCode(std::string_view text, std::size_t* position);
