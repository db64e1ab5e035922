// The six texture classes, one per pixel format (the type number is the row of
// TextureFormatTable). Pixel values as the engine stores them: r, g, b, a taken by their low
// 8 bits, 16-bit values little-endian; A1R5G5B5 premultiplies the colour by a / 256 and makes
// every pixel with a nonzero alpha opaque.
#pragma once

#include <cstdint>

#include "graphics/texture.h"

namespace texture_layout {

struct R8G8B8 {
    static constexpr D3DFORMAT kFormat = D3DFMT_R8G8B8;
    static constexpr int kBytes = 3;
    static std::uint32_t Put(int r, int g, int b, int) {
        return ((r & 255) << 16) | ((g & 255) << 8) | (b & 255);
    }
    static std::uint32_t Fill(int r, int g, int b, int a) { return Put(r, g, b, a); }
};

struct X8R8G8B8 {
    static constexpr D3DFORMAT kFormat = D3DFMT_X8R8G8B8;
    static constexpr int kBytes = 4;
    static std::uint32_t Put(int r, int g, int b, int) {
        return ((r & 255) << 16) | ((g & 255) << 8) | (b & 255);
    }
    static std::uint32_t Fill(int r, int g, int b, int a) { return Put(r, g, b, a); }
};

struct A8R8G8B8 {
    static constexpr D3DFORMAT kFormat = D3DFMT_A8R8G8B8;
    static constexpr int kBytes = 4;
    static std::uint32_t Put(int r, int g, int b, int a) {
        return (static_cast<std::uint32_t>(a & 255) << 24) | ((r & 255) << 16) | ((g & 255) << 8) |
               (b & 255);
    }
    static std::uint32_t Fill(int r, int g, int b, int a) { return Put(r, g, b, a); }
};

struct X1R5G5B5 {
    static constexpr D3DFORMAT kFormat = D3DFMT_X1R5G5B5;
    static constexpr int kBytes = 2;
    static std::uint32_t Put(int r, int g, int b, int) {
        return (((r & 255) >> 3) << 10) + (((g & 255) >> 3) << 5) + ((b & 255) >> 3);
    }
    static std::uint32_t Fill(int r, int g, int b, int a) { return Put(r, g, b, a); }
};

struct R5G6B5 {
    static constexpr D3DFORMAT kFormat = D3DFMT_R5G6B5;
    static constexpr int kBytes = 2;
    static std::uint32_t Put(int r, int g, int b, int) {
        return (((r & 255) >> 3) << 11) + (((g & 255) >> 2) << 5) + ((b & 255) >> 3);
    }
    static std::uint32_t Fill(int r, int g, int b, int a) { return Put(r, g, b, a); }
};

struct A1R5G5B5 {
    static constexpr D3DFORMAT kFormat = D3DFMT_A1R5G5B5;
    static constexpr int kBytes = 2;
    static std::uint32_t Put(int r, int g, int b, int a) {
        const int alpha = a & 255;
        if (alpha == 0) return 0;
        auto scaled = [alpha](int c) { return (((c & 255) * alpha) >> 8) >> 3; };
        return 0x8000u + (scaled(r) << 10) + (scaled(g) << 5) + scaled(b);
    }
    // The X1R5G5B5 value, alpha bit clear.
    static std::uint32_t Fill(int r, int g, int b, int a) { return X1R5G5B5::Put(r, g, b, a); }
};

}  // namespace texture_layout

// Pixel writes of one layout.
template <typename Layout>
class FormatTexture : public Texture {
  public:
    FormatTexture() : Texture(Layout::kFormat) {}

    void PutPixel(int x, int y, int r, int g, int b, int a, BYTE* bits, int pitch) override {
        if (x < 0 || y < 0 || x >= RequestedWidth() || y >= RequestedHeight()) return;
        Store(bits + static_cast<std::ptrdiff_t>(y) * pitch + x * Layout::kBytes,
              Layout::Put(r, g, b, a));
    }

    void ClearPixels() override;
    void FillRect(int x, int y, int width, int height, int r, int g, int b, int a) override;

  protected:
    static void Store(BYTE* p, std::uint32_t value) {
        for (int i = 0; i < Layout::kBytes; ++i) p[i] = static_cast<BYTE>(value >> (8 * i));
    }
};

class TextureR8G8B8 final : public FormatTexture<texture_layout::R8G8B8> {};
class TextureX8R8G8B8 final : public FormatTexture<texture_layout::X8R8G8B8> {};
class TextureX1R5G5B5 final : public FormatTexture<texture_layout::X1R5G5B5> {};
class TextureR5G6B5 final : public FormatTexture<texture_layout::R5G6B5> {};

class TextureA8R8G8B8 final : public FormatTexture<texture_layout::A8R8G8B8> {
  public:
    // Pixels of exactly (r, g, b) get alpha 0, all others alpha 255.
    void ApplyColorKey(int r, int g, int b) override;
    // Alpha bytes from a "QUARLEN_ALPHA_LF" file, over the part both share; a file shorter than
    // its header's size is refused.
    int LoadAlphaFile(const std::string& name) override;
};

class TextureA1R5G5B5 final : public FormatTexture<texture_layout::A1R5G5B5> {
  public:
    // Pixels whose 15 colour bits are the key's X1R5G5B5 value lose the alpha bit, all others
    // get it.
    void ApplyColorKey(int r, int g, int b) override;
};
