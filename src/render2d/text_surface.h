// The pixels text is drawn into: a canvas texture in the game, a memory buffer in tools and
// tests. The calls follow a texture's: lock once, put rows of pixels with the bits and pitch
// the lock gave, unlock; fills lock by themselves.
#pragma once

#include <cstdint>

class TextSurface {
  public:
    virtual ~TextSurface() = default;

    // The requested size: every write clips to it.
    virtual int Width() const = 0;
    virtual int Height() const = 0;

    // Bits of the whole surface, or null when it cannot be locked.
    virtual std::uint8_t* Lock(int* pitch) = 0;
    virtual void Unlock() = 0;
    // One row of count pixels from (x, y) rightwards with alphas[i], already clipped to the
    // requested size by the caller.
    virtual void PutSpan(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                         const std::uint8_t* alphas, int count, std::uint8_t* bits, int pitch) = 0;
    // Fills the part of the rectangle that lies on the surface; must not be called while the
    // surface is locked.
    virtual void FillRect(int x, int y, int width, int height, std::uint8_t r, std::uint8_t g,
                          std::uint8_t b, std::uint8_t a) = 0;
};

// A rectangle clipped to a width × height area; empty when nothing of it lies inside.
struct ClippedRect {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;  // exclusive
    int y1 = 0;
    bool Empty() const { return x0 >= x1 || y0 >= y1; }
};
ClippedRect ClipRect(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height,
                     int area_width, int area_height);

// Rows of 32-bit pixels with bytes B, G, R, A (A8R8G8B8 in memory), which the typewriter writes
// a whole box of per character: vectorised loops.
// count pixels of the colour with alphas[i] as their alpha.
void PutArgbRow(std::uint8_t* p, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                const std::uint8_t* alphas, int count);
// count pixels of one value 0xAARRGGBB.
void FillArgbRow(std::uint8_t* p, std::uint32_t pixel, int count);
