// Three ways for an on-screen object to draw through the render queue: a cut as a picture
// (1:1, clipped), a cut as a textured screen quad (the text canvases' boxes), and a full-screen
// picture or colour rectangle. Stateless: a base class of the tasks that draw.
#pragma once

#include <cstdint>

class SpriteDrawer {
  public:
    virtual ~SpriteDrawer() = default;

    // A cut that does not exist draws the sheet's top-left 16 x 16 pixels at (x, y); a sheet
    // outside 0-15 or a negative cut draws nothing.
    static void DrawCut(std::int32_t x, std::int32_t y, std::int32_t sheet, std::int32_t cut,
                        int alpha, float key);
    // The left `width` pixels of the cut, 1:1 (a width beyond the cut's reads on into the
    // sheet); nothing for a width of 0 or less. A gauge's bar.
    static void DrawCutPart(std::int32_t x, std::int32_t y, std::int32_t sheet, std::int32_t cut,
                            std::int32_t width, int alpha, float key);
    // Drawn with the sheet's sheet texture; nothing for a cut that does not exist.
    static void DrawCutQuad(std::int32_t x, std::int32_t y, std::int32_t sheet, std::int32_t cut,
                            int alpha, float key);
    // Sheet -1: a 640 x 480 colour rectangle; sheet 0-15: that sheet's picture at (x, y)
    // truncated toward zero. Always queued with key 1.0, behind everything else.
    static void DrawScreenImage(std::int32_t sheet, int r, int g, int b, int a, float z, float x,
                                float y);
};

// The depth key of an integer priority: (0x100000 - priority) / 2^20 in unsigned arithmetic.
float DepthKey(std::uint32_t priority);
