// The plain button: a normal, a hover and a pressed cut; a click reports its target to the
// owner and shows the pressed cut for eight updates.
#pragma once

#include "controls/script_control.h"

class ButtonControl : public ScriptControl {
  public:
    static constexpr std::int32_t kPressedFrames = 8;

    ButtonControl(ScriptTask* owner, std::int32_t group);

    // Normal, hover and pressed cut, target.
    bool Init(std::span<const std::int32_t> payload) override;
    void Draw() override;
    void OnNormal() override;
    void OnHover() override;
    // Event 3 and mode 3: the pressed look, counted down in the first work integer.
    virtual void StartPressed();
    virtual void PressedStep();

    // The cut drawn; -1 (nothing) until the first update.
    std::int32_t CurrentCut() const { return current_cut_; }

  private:
    void StartPressedEntry() { StartPressed(); }
    void PressedStepEntry() { PressedStep(); }

    std::int32_t normal_cut_ = -1;
    std::int32_t hover_cut_ = -1;
    std::int32_t pressed_cut_ = -1;
    std::int32_t target_ = 0;
    std::int32_t current_cut_ = -1;
};
