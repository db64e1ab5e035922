#include "controls/display_controls.h"

#include <cmath>

#include "render2d/render_queue.h"

namespace {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
// Wider bars than this are drawn this wide; far beyond any screen.
constexpr float kMaxBarWidth = 1 << 20;

}  // namespace

bool IndexedImageControl::Init(std::span<const std::int32_t> payload) {
    if (payload.size() < 3 || payload[2] < 0 || payload.size() - 3 < std::size_t(payload[2])) {
        return false;
    }
    BindVariable(payload[0], payload[1]);
    cuts_.assign(payload.begin() + 3, payload.begin() + 3 + payload[2]);
    return true;
}

void IndexedImageControl::Draw() {
    if (!IsShown()) return;
    const auto v = static_cast<std::uint32_t>(GetValue());
    if (v >= cuts_.size() || cuts_[v] == -1) return;
    std::int32_t x = 0, y = 0;
    GetDrawPos(x, y);
    DrawOwnCut(x, y, cuts_[v]);
}

bool NumberControl::Init(std::span<const std::int32_t> payload) {
    if (payload.size() < 14 || payload[2] < 0 || payload[2] > kMaxDigits) return false;
    BindVariable(payload[0], payload[1]);
    digit_count_ = payload[2];
    digit_step_ = payload[3];
    last_digit_offset_ = std::int64_t{digit_count_ - 1} * digit_step_;
    for (int d = 0; d < 10; ++d) digit_cuts_[d] = payload[4 + d];
    return true;
}

void NumberControl::Draw() {
    if (!IsShown() || digit_count_ <= 0) return;
    std::int32_t x = 0, y = 0;
    GetDrawPos(x, y);
    std::int64_t px = x + last_digit_offset_;
    const std::int64_t value = GetValue();
    std::int64_t v = value < 0 ? -value : value;
    for (std::int32_t n = 0; n < digit_count_; ++n) {
        DrawOwnCut(static_cast<std::int32_t>(px), y, digit_cuts_[v % 10]);
        if (v < 10) break;
        px -= digit_step_;
        v /= 10;
    }
}

bool ImageControl::Init(std::span<const std::int32_t> payload) {
    if (payload.empty()) return false;
    cut_ = payload[0];
    return true;
}

void ImageControl::Draw() {
    if (!IsShown()) return;
    std::int32_t x = 0, y = 0;
    GetDrawPos(x, y);
    DrawOwnCut(x, y, cut_);
}

bool GaugeControl::Init(std::span<const std::int32_t> payload) {
    if (payload.size() < 6) return false;
    BindVariable(payload[0], payload[1]);
    maximum_ = payload[2];
    partial_cut_ = payload[3];
    full_cut_ = payload[4];
    full_width_ = payload[5];
    return true;
}

std::int32_t GaugeControl::BarWidth(std::int32_t value) const {
    if (maximum_ <= 0) return 0;
    const float ratio = static_cast<float>(value) / static_cast<float>(maximum_);
    const float width = static_cast<float>(full_width_) * ratio;
    if (!(width > 0.0f)) return 0;
    return static_cast<std::int32_t>(std::fmin(width, kMaxBarWidth));
}

void GaugeControl::Draw() {
    const std::int32_t sheet = Sheet();
    if (!IsShown() || sheet < 0 || sheet >= RenderQueue::kSheetCount) return;
    const std::int32_t value = GetValue();
    const std::int32_t cut = value < maximum_ ? partial_cut_ : full_cut_;
    const std::int32_t width = BarWidth(value);
    if (width == 0) return;
    RenderQueue* queue = GetRenderQueue();
    std::int32_t index = 0;
    PictureCommand* picture = queue->AllocPicture(&index);
    if (!picture) return;
    std::int32_t cx = 0, cy = 0, ox = 0, oy = 0, w = 16, h = 16;
    queue->GetCutPos(sheet, cut, cx, cy);
    queue->GetCutOrigin(sheet, cut, ox, oy);
    queue->GetCutSize(sheet, cut, w, h);
    std::int32_t x = 0, y = 0;
    GetDrawPos(x, y);
    const float z = GetDepth();
    picture->SetBlendMode(1);
    picture->SetPicture(sheet);
    picture->SetRects(cx, cy, width, h, static_cast<std::int32_t>(std::int64_t{x} + ox),
                      static_cast<std::int32_t>(std::int64_t{y} + oy), width, h, z, kScreenWidth,
                      kScreenHeight);
    picture->SetColor(255, 255, 255, 255);
    queue->QueuePicture(0, index, z);
}

bool QuadImageControl::Init(std::span<const std::int32_t> payload) {
    if (payload.size() < 2) return false;
    quad_sheet_ = payload[0];
    cut_ = payload[1];
    return true;
}

void QuadImageControl::Draw() {
    if (!IsShown() || quad_sheet_ < 0 || quad_sheet_ >= RenderQueue::kSheetCount) return;
    std::int32_t x = 0, y = 0;
    GetDrawPos(x, y);
    DrawCutQuad(x, y, quad_sheet_, cut_, 255, GetDepth());
}
