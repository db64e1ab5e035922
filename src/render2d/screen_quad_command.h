// A screen quad: four pre-transformed vertices (top-left, top-right, bottom-left, bottom-right)
// drawn as two triangles with whatever texture the queue bound to stage 0 for its sheet.
#pragma once

#include "render2d/draw_command.h"

class ScreenQuadCommand : public TransformedDrawCommand {
  public:
    ScreenQuadCommand();

    void Draw() override;

    // Written by the caller for each use: a pool entry keeps what an earlier frame wrote.
    QuadVertex vertices[4];
    std::int32_t sheet = -1;  // -1: no texture
};
