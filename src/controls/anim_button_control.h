// The animated button: its look is a small program in the creating script's code image, one
// for the normal, the hover and the pressed state. Each update runs the current program up to
// its next end-of-step code; a wait code holds it for frames, alpha codes fade the cut.
#pragma once

#include "controls/script_control.h"

class VCPMachine;

class AnimButtonControl : public ScriptControl {
  public:
    enum Animation : std::int32_t { kNone = -1, kNormal = 0, kHover = 1, kPressed = 2 };
    enum Code : std::int32_t {
        kSetCut = 0,
        kWait = 1,
        kJump = 2,
        kEndStep = 3,
        kResult = 4,
        kLoop = 5,
        kLoopEnd = 6,
        kSetAlpha = 7,
        kSetAlphaStep = 8,
    };
    static constexpr std::int32_t kOpaque = 0xFF0000;
    // A program that never reaches its end-of-step code ends its step after this many codes
    // and goes on from there in the next update.
    static constexpr int kMaxCodesPerStep = 65536;

    AnimButtonControl(ScriptTask* owner, std::int32_t group);

    void SetScript(VCPMachine* machine) override { machine_ = machine; }
    // Byte addresses of the normal, hover and pressed animations, then the target.
    bool Init(std::span<const std::int32_t> payload) override;
    void Draw() override;
    void OnNormal() override;
    void OnHover() override;
    // Event 3 and mode 3: the pressed animation, until a step's result is 1.
    virtual void StartPressed();
    virtual void PressedStep();

    void StartAnimation(std::int32_t animation);
    // One step of the current program; the step's result (code 4), 0 without one.
    std::int32_t StepAnimation();
    void StepAlpha();

    std::int32_t CurrentAnimation() const { return animation_; }
    std::int32_t CurrentCut() const { return current_cut_; }
    std::int32_t Alpha() const { return alpha_; }

  private:
    void StartPressedEntry() { StartPressed(); }
    void PressedStepEntry() { PressedStep(); }
    // The code word at word index `index`; false outside the code image.
    bool ReadWord(std::uint32_t index, std::int32_t* word) const;

    std::int32_t target_ = 0;
    VCPMachine* machine_ = nullptr;
    std::uint32_t starts_[3] = {};
    std::int32_t animation_ = kNone;
    std::uint32_t pc_ = 0;
    std::uint32_t loop_start_ = 0;
    std::int32_t loop_counter_ = 0;
    std::int32_t current_cut_ = -1;
    std::int32_t wait_ = 0;
    std::int32_t alpha_ = 0;       // 16.16
    std::int32_t alpha_step_ = 0;  // 16.16 per step
};
