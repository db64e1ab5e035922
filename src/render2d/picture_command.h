// A picture command: a rectangle of a sheet's picture copied 1:1 to the screen, tinted by a
// colour; it binds the picture's own tile textures when it draws.
#pragma once

#include "render2d/draw_command.h"

class PictureCommand : public TransformedDrawCommand {
  public:
    void Draw() override;

    virtual void SetPicture(std::int32_t sheet);
    virtual void SetRects(std::int32_t src_x, std::int32_t src_y, std::int32_t src_w,
                          std::int32_t src_h, std::int32_t dest_x, std::int32_t dest_y,
                          std::int32_t dest_w, std::int32_t dest_h, float z, std::int32_t screen_w,
                          std::int32_t screen_h);
    // Each component kept as its low byte.
    void SetColor(int r, int g, int b, int a);

    std::int32_t Sheet() const { return sheet_; }

  private:
    std::int32_t sheet_ = -1;
    std::int32_t dest_x_ = 0, dest_y_ = 0, dest_w_ = 0, dest_h_ = 0;
    std::int32_t screen_w_ = 0, screen_h_ = 0;
    std::int32_t src_x_ = 0, src_y_ = 0, src_w_ = 0, src_h_ = 0;
    std::uint8_t a_ = 255, r_ = 255, g_ = 255, b_ = 255;
};
