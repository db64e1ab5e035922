/*
 * Interprets the button's animation programs, word by word, from the machine's code image.
 * OnNormal and OnHover start their program when the state changes and then advance it one step per
 * call. A click sends the target and raises the pressed event, whose handler starts the pressed
 * program and its mode. All three programs share one program counter, wait, loop and alpha state,
 * which StartAnimation resets.
 */
#include "controls/anim_button_control.h"

#include "script/vcp_machine.h"

AnimButtonControl::AnimButtonControl(ScriptTask* owner, std::int32_t group)
    : ScriptControl(owner, group) {
    SetClickable();
    SetEventHandler(kEventPressed, &AnimButtonControl::StartPressedEntry);
    SetModeHandler(kModePressed, &AnimButtonControl::PressedStepEntry);
}

bool AnimButtonControl::Init(std::span<const std::int32_t> payload) {
    if (payload.size() < 4) return false;
    // The payload holds byte addresses, while pc_ counts 32-bit words: address 40 becomes index
    // 10.
    for (int i = 0; i < 3; ++i) starts_[i] = static_cast<std::uint32_t>(payload[i]) >> 2;
    target_ = payload[3];
    StartAnimation(kNormal);
    return true;
}

void AnimButtonControl::Draw() {
    if (!IsShown()) return;
    std::int32_t x = 0, y = 0;
    GetDrawPos(x, y);
    // The shift drops the 16 fraction bits: kOpaque, 0xFF0000, gives 255, and the raw 255 of a
    // fresh program gives 0.
    DrawCut(x, y, Sheet(), current_cut_, alpha_ >> 16, GetDepth());
}

void AnimButtonControl::OnNormal() {
    if (!IsShown()) return;
    if (animation_ != kNormal) StartAnimation(kNormal);
    StepAnimation();
}

void AnimButtonControl::OnHover() {
    if (!IsShown()) return;
    // Started only on a change; otherwise each update would begin the program again at its first
    // word.
    if (animation_ != kHover) StartAnimation(kHover);
    if (LeftClicked()) {
        SendEvent(0, target_, 0, 0, 0);
        RaiseEvent(kEventPressed);
    }
    StepAnimation();
}

void AnimButtonControl::StartPressed() {
    SetMode(kModePressed);
    StartAnimation(kPressed);
}

void AnimButtonControl::PressedStep() {
    if (StepAnimation() == 1) RaiseEvent(kEventUpdating);
}

// Starts at the raw alpha 255, nearly transparent, as scripts expect: a program that shows
// its cut sets the alpha itself.
void AnimButtonControl::StartAnimation(std::int32_t animation) {
    animation_ = animation;
    pc_ = starts_[animation];
    alpha_ = 255;
    wait_ = 0;
    loop_counter_ = 0;
    alpha_step_ = 0;
}

bool AnimButtonControl::ReadWord(std::uint32_t index, std::int32_t* word) const {
    if (!machine_ || index >= machine_->CodeWordCount()) return false;
    const std::int32_t* at = machine_->CodePointer(index * 4);
    if (!at) return false;
    *word = *at;
    return true;
}

std::int32_t AnimButtonControl::StepAnimation() {
    if (animation_ == kNone) return 0;
    // A wait of 3 skips the program for the next two updates, in which only the fade moves, and
    // the third runs it again. A wait of 1 or less holds nothing.
    if (wait_ > 0 && --wait_ > 0) {
        StepAlpha();
        return 0;
    }
    if (!machine_) return 0;
    std::int32_t result = 0;
    std::int32_t code = 0;
    std::int32_t operand = 0;
    // A code or operand past the code image ends the step where it stands, like the bound.
    for (int n = 0; n < kMaxCodesPerStep && ReadWord(pc_, &code); ++n) {
        if (code == kEndStep) {
            ++pc_;
            break;
        }
        const bool has_operand = code == kSetCut || code == kWait || code == kJump ||
                                 code == kResult || code == kLoop || code == kSetAlpha ||
                                 code == kSetAlphaStep;
        if (has_operand && !ReadWord(pc_ + 1, &operand)) break;
        // Moved on before the switch, so that kJump can replace pc_ and kLoop can record the word
        // after itself.
        pc_ += has_operand ? 2 : 1;
        switch (code) {
            case kSetCut:
                current_cut_ = operand;
                break;
            case kWait:
                // This does not end the step: the codes up to the next kEndStep still run in this
                // update.
                wait_ = operand;
                break;
            case kJump:
                pc_ = static_cast<std::uint32_t>(operand) >> 2;
                break;
            case kResult:
                result = operand;
                break;
            case kLoop:
                // Holds the repeats still owed: operand 3 stores 2 and the body runs three times,
                // while 0 or 1 runs it once. There is a single counter, so an inner loop would
                // overwrite the outer one.
                loop_counter_ = operand > 1 ? operand - 1 : 0;
                loop_start_ = pc_;
                break;
            case kLoopEnd:
                if (loop_counter_ > 0) {
                    --loop_counter_;
                    pc_ = loop_start_;
                }
                break;
            case kSetAlpha:
                // Stored unchecked; the StepAlpha call that closes the step brings it into 0 to
                // kOpaque.
                alpha_ = operand;
                break;
            case kSetAlphaStep:
                alpha_step_ = operand;
                break;
            default:
                break;
        }
    }
    StepAlpha();
    return result;
}

void AnimButtonControl::StepAlpha() {
    // Both terms can be any 32-bit value from the program, hence the 64-bit sum. Passing either
    // end clamps the alpha and ends the fade: 0xFE0000 plus a step of 0x020000 stops at 0xFF0000.
    const std::int64_t sum = std::int64_t{alpha_} + alpha_step_;
    if (sum < 0) {
        alpha_ = 0;
        alpha_step_ = 0;
    } else if (sum > kOpaque) {
        alpha_ = kOpaque;
        alpha_step_ = 0;
    } else {
        alpha_ = static_cast<std::int32_t>(sum);
    }
}
