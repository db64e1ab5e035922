/*
 * Turns draw requests into pooled render queue commands: a routine takes a command from the pool,
 * fills in blend mode, geometry and colour, then queues it by its pool index with a depth key.
 * When the pool hands out no command, the request is silently dropped. Cuts and sheet images
 * normally become picture commands clipped to 640 x 480, while DrawCutQuad and the plain colour
 * rectangle fill in four vertices by hand. Pool entries are reused, so a field the command depends
 * on has to be written again before queueing.
 */
#include "render2d/sprite_drawer.h"

#include <cmath>

#include "render2d/render_queue.h"

namespace {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr float kFullScreenKey = 1.0f;

// Truncation toward zero that saturates instead of overflowing; NaN gives 0.
std::int32_t TruncateToInt(float v) {
    // NaN has to go first: it fails both comparisons below and would reach the cast, which is
    // undefined for it.
    if (std::isnan(v)) return 0;
    // 2147483520 is 2^31 - 128, the largest float below 2^31, so whatever passes this test fits
    // the cast.
    if (v >= 2147483520.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

// A cut as a picture command, as wide as the cut or as *width.
void QueueCutPicture(std::int32_t x, std::int32_t y, std::int32_t sheet, std::int32_t cut,
                     const std::int32_t* width, int alpha, float key) {
    if (sheet < 0 || sheet >= RenderQueue::kSheetCount || cut < 0) return;
    RenderQueue* queue = GetRenderQueue();
    std::int32_t index = 0;
    PictureCommand* picture = queue->AllocPicture(&index);
    if (!picture) return;
    // These values are what gets drawn if the lookups leave them alone: a 16 x 16 piece from the
    // sheet's corner with no origin offset.
    std::int32_t cx = 0, cy = 0, ox = 0, oy = 0, w = 16, h = 16;
    queue->GetCutPos(sheet, cut, cx, cy);
    queue->GetCutOrigin(sheet, cut, ox, oy);
    queue->GetCutSize(sheet, cut, w, h);
    // The replaced width serves as both source and destination width below, so the cut is
    // shortened, not squeezed: 20 on a 64-pixel cut shows its left 20 pixels.
    if (width) w = *width;
    picture->SetBlendMode(1);
    picture->SetPicture(sheet);
    // The sums are made in 64 bits and then narrowed, because overflow in a 32-bit signed addition
    // would be undefined.
    const auto wrap = [](std::int64_t v) { return static_cast<std::int32_t>(v); };
    picture->SetRects(cx, cy, w, h, wrap(std::int64_t{x} + ox), wrap(std::int64_t{y} + oy), w, h,
                      key, kScreenWidth, kScreenHeight);
    picture->SetColor(255, 255, 255, alpha);
    queue->QueuePicture(0, index, key);
}

}  // namespace

float DepthKey(std::uint32_t priority) {
    // A higher priority gives a smaller key: 0 gives 1.0, 0x80000 gives 0.5 and 0x100000 gives 0.
    // Beyond that the subtraction wraps, so 0x100001 gives about 4096.
    return static_cast<float>(0x100000u - priority) / 1048576.0f;
}

void SpriteDrawer::DrawCut(std::int32_t x, std::int32_t y, std::int32_t sheet, std::int32_t cut,
                           int alpha, float key) {
    QueueCutPicture(x, y, sheet, cut, nullptr, alpha, key);
}

void SpriteDrawer::DrawCutPart(std::int32_t x, std::int32_t y, std::int32_t sheet, std::int32_t cut,
                               std::int32_t width, int alpha, float key) {
    if (width > 0) QueueCutPicture(x, y, sheet, cut, &width, alpha, key);
}

void SpriteDrawer::DrawCutQuad(std::int32_t x, std::int32_t y, std::int32_t sheet, std::int32_t cut,
                               int alpha, float key) {
    RenderQueue* queue = GetRenderQueue();
    const CutTable* cuts = queue->GetCutTable(sheet);
    const Cut* c = cuts ? cuts->Get(cut) : nullptr;
    // Checked before allocating, so a missing cut uses up no pool entry.
    if (!c) return;
    std::int32_t index = 0;
    ScreenQuadCommand* quad = queue->AllocScreenQuad(&index);
    if (!quad) return;
    const float fx = static_cast<float>(std::int64_t{x} + c->origin_x);
    const float fy = static_cast<float>(std::int64_t{y} + c->origin_y);
    quad->sheet = sheet;
    quad->SetBlendMode(1);
    quad->SetPosition(fx, fy, key);
    quad->SetRotation(0, 0, 0);
    quad->SetScale(1, 1, 1);
    quad->BuildWorld();
    // The loop below leaves u and v alone, so the texture coordinates come from this call only.
    queue->SetQuadUVs(sheet, cut, &quad->vertices[0].u, kScreenVertexFormat);
    const float fw = static_cast<float>(c->w);
    const float fh = static_cast<float>(c->h);
    const float xs[4] = {fx, fx + fw, fx, fx + fw};
    const float ys[4] = {fy, fy, fy + fh, fy + fh};
    const D3DCOLOR color = PackColor(alpha, 255, 255, 255);
    for (int i = 0; i < 4; ++i) {
        QuadVertex& v = quad->vertices[i];
        v.x = xs[i];
        v.y = ys[i];
        v.z = key;
        v.rhw = 1.0f;
        v.color = color;
    }
    queue->QueueScreenQuad(0, index, key);
}

// z reaches only the vertices of the colour rectangle; the picture branch uses kFullScreenKey for
// its depth as well as for its place in the queue.
void SpriteDrawer::DrawScreenImage(std::int32_t sheet, int r, int g, int b, int a, float z, float x,
                                   float y) {
    RenderQueue* queue = GetRenderQueue();
    std::int32_t index = 0;
    if (sheet == -1) {
        ScreenQuadCommand* quad = queue->AllocScreenQuad(&index);
        if (!quad) return;
        quad->sheet = -1;
        quad->SetBlendMode(1);
        quad->SetPosition(0, 0, 0);
        quad->SetRotation(0, 0, 0);
        quad->SetScale(1, 1, 1);
        quad->BuildWorld();
        const float xs[4] = {x, x + kScreenWidth, x, x + kScreenWidth};
        const float ys[4] = {y, y, y + kScreenHeight, y + kScreenHeight};
        const D3DCOLOR color = PackColor(a, r, g, b);
        for (int i = 0; i < 4; ++i) {
            quad->vertices[i] = QuadVertex{xs[i], ys[i], z, 1.0f, color, 0.0f, 0.0f};
        }
        queue->QueueScreenQuad(0, index, kFullScreenKey);
        return;
    }
    if (sheet < 0 || sheet >= RenderQueue::kSheetCount) return;
    PictureCommand* picture = queue->AllocPicture(&index);
    if (!picture) return;
    picture->SetBlendMode(1);
    picture->SetPicture(sheet);
    picture->SetRects(0, 0, kScreenWidth, kScreenHeight, TruncateToInt(x), TruncateToInt(y),
                      kScreenWidth, kScreenHeight, kFullScreenKey, kScreenWidth, kScreenHeight);
    picture->SetColor(r, g, b, a);
    queue->QueuePicture(0, index, kFullScreenKey);
}
