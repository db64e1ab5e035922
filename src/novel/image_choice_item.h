// ImageChoiceItem: a choice drawn as an animated cut. Its four animations (normal, hover,
// chosen, not chosen) are programs of 32-bit words in the code image of the story script that
// built the menu; one step runs each frame:
//   0 end of step | 1 s sheet | 2 c cut | 3 n wait n steps | 4 a jump to byte address a |
//   5 r the step's result | 6 n loop n times from the next word | 7 end of loop |
//   8 a alpha = a | 9 s alpha step (16.16) | anything else is skipped.
// The item shares the code image, so it animates on when the story frame that held it loads
// another file or returns.
#pragma once

#include <cstdint>
#include <memory>

#include "novel/choice_item.h"

class VCPMachine;

class ImageChoiceItem : public ChoiceItem {
  public:
    enum Animation : int { kNormal = 0, kHover = 1, kChosen = 2, kNotChosen = 3 };
    // Program words one step reads at most: a program that never reaches an end goes on in
    // the next step from where it was cut.
    static constexpr std::uint32_t kWordsPerStep = 4096;
    static constexpr std::int32_t kFullAlpha = 0xFF0000;

    explicit ImageChoiceItem(Task* owner);

    // Byte addresses, kept as word indices.
    void SetAnimations(std::int32_t a0, std::int32_t a1, std::int32_t a2, std::int32_t a3);
    void SetScriptMachine(const VCPMachine& machine);
    void SetDrawOffset(std::int32_t x, std::int32_t y);
    void StartAnimation(int i);

    void Draw() override;
    void SetHover(int hovered) override;
    void EnterShown() override;
    void EnterNotChosen() override;
    void EnterChosen() override;
    void ShownMode() override { StepAlpha(); }
    void IdleMode() override { StepAlpha(); }
    void ChosenMode() override { AnimateThenDie(); }
    void NotChosenMode() override { AnimateThenDie(); }

    // One step of the program; its result (0 unless operation 5 set one).
    std::int32_t StepAnimation();
    // The step, then the alpha moved by its step and held within 0 to 0xFF0000.
    std::int32_t StepAlpha();
    void AnimateThenDie();

    std::int32_t Sheet() const { return sheet_; }
    std::int32_t Cut() const { return cut_; }
    std::int32_t Alpha() const { return alpha_; }
    std::uint32_t ProgramCounter() const { return pc_; }

  private:
    // False past the code image.
    bool Fetch(std::int32_t* word);

    std::shared_ptr<const std::int32_t[]> code_;
    std::uint32_t code_words_ = 0;
    std::uint32_t starts_[4] = {};
    std::uint32_t pc_ = 0;
    std::int32_t cut_ = 0;
    std::int32_t sheet_ = 0;
    std::int32_t wait_ = 0;
    std::uint32_t loop_start_ = 0;
    std::int32_t loop_count_ = 0;
    std::int32_t alpha_ = 0;
    std::int32_t alpha_step_ = 0;
    std::int32_t draw_x_ = 0;
    std::int32_t draw_y_ = 0;
};
