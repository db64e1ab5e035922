// A text canvas: a surface divided into text boxes, each with a rectangle, font, colour and
// text. A box is rasterised only when its text is set or the whole canvas is redrawn after a
// font change; nothing is drawn per frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render2d/text_surface.h"

struct TextBox {
    int x = 0;  // canvas pixels, clipped to the canvas
    int y = 0;
    int w = 0;
    int h = 0;
    const char* face = nullptr;  // kept alive by the caller for the whole run
    int size = 0;
    std::string text;
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    int italic = 0;
    int underline = 0;
    int strikeout = 0;
};

class TextCanvas {
  public:
    TextCanvas() = default;
    virtual ~TextCanvas();
    TextCanvas(const TextCanvas&) = delete;
    TextCanvas& operator=(const TextCanvas&) = delete;

    // The surface the canvas draws into (the canvas owns it); its size limits the boxes.
    void SetSurface(std::unique_ptr<TextSurface> surface);
    // Draws into a texture of the texture table, limited by its requested size.
    void SetTexture(int handle);
    // The texture handle, -1 when the canvas draws into no texture.
    int TextureHandle() const { return texture_handle_; }
    TextSurface* Surface() const { return surface_.get(); }

    // Appends a box with the rectangle clipped on every edge to the canvas; returns its index.
    int AddBox(int x, int y, int w, int h, int size, const char* face);
    // Clears the box and, with a text, draws it breaking lines at line feeds only and keeps
    // text, colour and flags; without one (null) the box keeps an empty text and its colour.
    void SetText(int box, const char* text, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                 int italic, int underline, int strikeout);
    // Draws every box again, wrapping at the box width.
    void Redraw();
    void SetFont(const char* face);
    // Deletes every box; the pixels stay.
    void Clear();
    // Clear, and the canvas has no surface any more.
    void Release();

    int BoxCount() const { return static_cast<int>(boxes_.size()); }
    const TextBox* Box(int index) const;

  private:
    void ClearBox(const TextBox& box);

    std::unique_ptr<TextSurface> surface_;
    int texture_handle_ = -1;
    std::vector<TextBox> boxes_;
};
