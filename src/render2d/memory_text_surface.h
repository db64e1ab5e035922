// A text surface in memory with the canvas texture's layout: 32-bit pixels, bytes b, g, r, a.
#pragma once

#include <vector>

#include "render2d/text_surface.h"

class MemoryTextSurface : public TextSurface {
  public:
    MemoryTextSurface(int width, int height);

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    std::uint8_t* Lock(int* pitch) override;
    void Unlock() override {}
    void PutSpan(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                 const std::uint8_t* alphas, int count, std::uint8_t* bits, int pitch) override;
    void FillRect(int x, int y, int width, int height, std::uint8_t r, std::uint8_t g,
                  std::uint8_t b, std::uint8_t a) override;

    // 0xAARRGGBB of one pixel; 0 outside the surface.
    std::uint32_t Pixel(int x, int y) const;
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

  private:
    int width_;
    int height_;
    std::vector<std::uint8_t> bytes_;
};
