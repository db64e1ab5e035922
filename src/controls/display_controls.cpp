/*
 * Turns payload words into cuts drawn at the control's position. Each Init refuses a payload too
 * short for the words it reads and stores what Draw needs. The controls with a bound variable
 * fetch its value again in every Draw, so they need no update step.
 */
#include "controls/display_controls.h"

#include <cmath>

#include "render2d/render_queue.h"

namespace {

// Wider bars than this are drawn this wide; far beyond any screen.
constexpr float kMaxBarWidth = 1 << 20;

}  // namespace

bool IndexedImageControl::Init(std::span<const std::int32_t> payload) {
    // The tests run in this order so that neither the subtraction nor the unsigned cast can wrap.
    // A count of 4 needs 7 words.
    if (payload.size() < 3 || payload[2] < 0 || payload.size() - 3 < std::size_t(payload[2])) {
        return false;
    }
    BindVariable(payload[0], payload[1]);
    cuts_.assign(payload.begin() + 3, payload.begin() + 3 + payload[2]);
    return true;
}

void IndexedImageControl::Draw() {
    if (!IsShown()) return;
    // A negative value becomes a huge index, so one comparison rejects both ends.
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
    // The ones digit stands furthest along: 3 digits with step 10 put it at offset 20.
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
    // Negated in 64 bits, because the magnitude of INT32_MIN does not fit in 32.
    std::int64_t v = value < 0 ? -value : value;
    // Works from the ones digit back: 407 with step 10 draws 7 at 20, 0 at 10 and 4 at 0. Zero
    // still draws one digit, and a number longer than digit_count_ loses its high digits.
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
    // Capped before the cast, since converting a float outside the integer's range is undefined.
    // With maximum 200 and full width 120, value 50 gives 30, and value 300 gives 180, wider than
    // the full width.
    return static_cast<std::int32_t>(std::fmin(width, kMaxBarWidth));
}

void GaugeControl::Draw() {
    if (!IsShown()) return;
    const std::int32_t value = GetValue();
    std::int32_t x = 0, y = 0;
    GetDrawPos(x, y);
    DrawCutPart(x, y, Sheet(), value < maximum_ ? partial_cut_ : full_cut_, BarWidth(value), 255,
                GetDepth());
}

bool QuadImageControl::Init(std::span<const std::int32_t> payload) {
    if (payload.size() < 2) return false;
    quad_sheet_ = payload[0];
    cut_ = payload[1];
    return true;
}

void QuadImageControl::Draw() {
    // Init stores the sheet number unchecked, so its range is tested here before use.
    if (!IsShown() || quad_sheet_ < 0 || quad_sheet_ >= RenderQueue::kSheetCount) return;
    std::int32_t x = 0, y = 0;
    GetDrawPos(x, y);
    DrawCutQuad(x, y, quad_sheet_, cut_, 255, GetDepth());
}
