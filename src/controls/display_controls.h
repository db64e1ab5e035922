// The five controls that only show something: a cut chosen by a bound value, a decimal number,
// one fixed cut, a bar as wide as a bound value's share of a maximum, and one cut of any sheet
// drawn as a textured screen quad. None takes clicks.
#pragma once

#include <array>
#include <vector>

#include "controls/script_control.h"

// Shared by the display classes: no hover look, nothing to update.
class DisplayControl : public ScriptControl {
  public:
    using ScriptControl::ScriptControl;
    void OnNormal() override {}
    void OnHover() override {}
};

class IndexedImageControl : public DisplayControl {
  public:
    using DisplayControl::DisplayControl;
    // Bound variable, count N, then N cuts (-1 draws nothing).
    bool Init(std::span<const std::int32_t> payload) override;
    void Draw() override;

  private:
    std::vector<std::int32_t> cuts_;
};

class NumberControl : public DisplayControl {
  public:
    // More digits than any screen holds are refused.
    static constexpr std::int32_t kMaxDigits = 64;

    using DisplayControl::DisplayControl;
    // Bound variable, digit count, digit step, ten digit cuts.
    bool Init(std::span<const std::int32_t> payload) override;
    // Right-aligned without leading zeros; a negative value shows its magnitude, since the
    // digit cuts hold no sign.
    void Draw() override;

  private:
    std::array<std::int32_t, 10> digit_cuts_ = {};
    std::int32_t digit_count_ = 0;
    std::int32_t digit_step_ = 0;
    std::int64_t last_digit_offset_ = 0;
};

class ImageControl : public DisplayControl {
  public:
    using DisplayControl::DisplayControl;
    bool Init(std::span<const std::int32_t> payload) override;
    void Draw() override;

  private:
    std::int32_t cut_ = -1;
};

class GaugeControl : public DisplayControl {
  public:
    using DisplayControl::DisplayControl;
    // Bound variable, maximum, partial cut, full cut, full width.
    bool Init(std::span<const std::int32_t> payload) override;
    // The left part of the partial cut (value below the maximum) or of the full cut, as wide
    // as value / maximum of the full width, in single precision. A maximum of 0 or below has
    // no share to show: the bar is empty.
    void Draw() override;
    // The width drawn for a value.
    std::int32_t BarWidth(std::int32_t value) const;

  private:
    std::int32_t maximum_ = 0;
    std::int32_t partial_cut_ = -1;
    std::int32_t full_cut_ = -1;
    std::int32_t full_width_ = 0;
};

class QuadImageControl : public DisplayControl {
  public:
    using DisplayControl::DisplayControl;
    // Its own sheet (the header's is not used), then the cut.
    bool Init(std::span<const std::int32_t> payload) override;
    void Draw() override;

  private:
    std::int32_t quad_sheet_ = -1;
    std::int32_t cut_ = -1;
};
