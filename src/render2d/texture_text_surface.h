// A text surface over a canvas texture of the texture table: glyph pixels go through the
// texture's own pixel writes, in its format.
#pragma once

#include "render2d/text_surface.h"

class Texture;

class TextureTextSurface : public TextSurface {
  public:
    explicit TextureTextSurface(int handle) : handle_(handle) {}

    // The texture's requested size; 0 × 0 for a handle that names no texture.
    int Width() const override;
    int Height() const override;
    std::uint8_t* Lock(int* pitch) override;
    void Unlock() override;
    // Canvas formats (A8R8G8B8, A1R5G5B5) row by row; other formats through the texture's
    // own pixel writes.
    void PutSpan(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                 const std::uint8_t* alphas, int count, std::uint8_t* bits, int pitch) override;
    void FillRect(int x, int y, int width, int height, std::uint8_t r, std::uint8_t g,
                  std::uint8_t b, std::uint8_t a) override;

  private:
    int handle_;
    Texture* locked_ = nullptr;
};
