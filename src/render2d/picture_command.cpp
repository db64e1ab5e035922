/*
 * Stores the two rectangles, depth and tint of one picture draw and passes them to the sheet's
 * tiled picture when the queue executes the command. The setters only record values; no device
 * call happens before Draw.
 */
#include "render2d/picture_command.h"

#include "graphics/graphics.h"
#include "graphics/render_state_lists.h"
#include "render2d/render_queue.h"

void PictureCommand::SetPicture(std::int32_t sheet) {
    sheet_ = sheet;
}

void PictureCommand::SetRects(std::int32_t src_x, std::int32_t src_y, std::int32_t src_w,
                              std::int32_t src_h, std::int32_t dest_x, std::int32_t dest_y,
                              std::int32_t dest_w, std::int32_t dest_h, float z,
                              std::int32_t screen_w, std::int32_t screen_h) {
    src_x_ = src_x;
    src_y_ = src_y;
    src_w_ = src_w;
    src_h_ = src_h;
    dest_x_ = dest_x;
    dest_y_ = dest_y;
    dest_w_ = dest_w;
    dest_h_ = dest_h;
    // Only the depth uses the inherited position; the destination corner stays in dest_x_ and
    // dest_y_.
    position_[2] = z;
    screen_w_ = screen_w;
    screen_h_ = screen_h;
}

void PictureCommand::SetColor(int r, int g, int b, int a) {
    // Values wrap instead of clamping: 256 becomes 0 and -1 becomes 255.
    auto c = [](int v) { return static_cast<std::uint8_t>(v & 0xFF); };
    r_ = c(r);
    g_ = c(g);
    b_ = c(b);
    a_ = c(a);
}

void PictureCommand::Draw() {
    // Looked up at draw time, so a picture loaded after queuing is the one drawn.
    TiledPicture* picture = GetRenderQueue()->GetPicture(sheet_);
    IDirect3DDevice8* device = Graphics::Device();
    if (!picture || !device) return;
    Graphics::ApplyTextureStageStates(0, Graphics::QuadStageStates, 4);
    device->SetVertexShader(kScreenVertexFormat);
    ApplyBlendStates();
    picture->Draw(dest_x_, dest_y_, position_[2], dest_w_, dest_h_, screen_w_, screen_h_, src_x_,
                  src_y_, src_w_, src_h_, a_, r_, g_, b_);
}
