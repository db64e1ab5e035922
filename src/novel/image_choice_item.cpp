/*
 * Interprets the animation programs of a picture choice and draws the cut they select. Events and
 * hover changes only point pc_ at one of four start words; the mode methods then run one step per
 * call, which leaves sheet_, cut_ and alpha_ for Draw. The start addresses and the code must be
 * set before the first event, since StartAnimation copies the start word at that moment.
 */
#include "novel/image_choice_item.h"

#include "script/vcp_machine.h"

namespace {

enum AnimationOp : std::int32_t {
    kOpEnd = 0,
    kOpSheet = 1,
    kOpCut = 2,
    kOpWait = 3,
    kOpJump = 4,
    kOpResult = 5,
    kOpLoop = 6,
    kOpLoopEnd = 7,
    kOpAlpha = 8,
    kOpAlphaStep = 9,
};

// The unsigned cast turns a negative address into a large index, which Fetch then checks against
// code_words_. Address 12 is word 3.
std::uint32_t WordIndex(std::int32_t byte_address) {
    return static_cast<std::uint32_t>(byte_address) / 4;
}

}  // namespace

ImageChoiceItem::ImageChoiceItem(Task* owner) : ChoiceItem(owner) {}

void ImageChoiceItem::SetAnimations(std::int32_t a0, std::int32_t a1, std::int32_t a2,
                                    std::int32_t a3) {
    starts_[0] = WordIndex(a0);
    starts_[1] = WordIndex(a1);
    starts_[2] = WordIndex(a2);
    starts_[3] = WordIndex(a3);
}

void ImageChoiceItem::SetScriptMachine(const VCPMachine& machine) {
    code_ = machine.SharedCode();
    code_words_ = code_ ? machine.CodeWordCount() : 0;
}

void ImageChoiceItem::SetDrawOffset(std::int32_t x, std::int32_t y) {
    draw_x_ = x;
    draw_y_ = y;
}

void ImageChoiceItem::StartAnimation(int i) {
    if (i < 0 || i > kNotChosen) return;
    pc_ = starts_[i];
    // Only the program position, wait and loop count restart; sheet, cut, alpha and alpha step
    // carry over until the new program sets them.
    wait_ = 0;
    loop_count_ = 0;
}

void ImageChoiceItem::Draw() {
    if (!visible_) return;
    std::int32_t x = 0, y = 0;
    GetPos(x, y);
    DrawCut(x + draw_x_, y + draw_y_, sheet_, cut_, alpha_ >> 16, kFrameKey);
}

void ImageChoiceItem::SetHover(int hovered) {
    // Repeated reports of the same state must not restart the animation, and once chosen_ is set
    // the chosen animation plays on whatever the pointer does.
    if (!chosen_ && hovered != hovered_) {
        if (hovered && !hovered_) {
            StartAnimation(kHover);
        } else if (!hovered && hovered_) {
            StartAnimation(kNormal);
        }
    }
    hovered_ = hovered;
}

// The window reports the pointer before a new item's first event: an item that opens under
// the mouse starts hovered.
void ImageChoiceItem::EnterShown() {
    StartAnimation(hovered_ ? kHover : kNormal);
    ChoiceItem::EnterShown();
}

void ImageChoiceItem::EnterNotChosen() {
    StartAnimation(kNotChosen);
    ChoiceItem::EnterNotChosen();
}

void ImageChoiceItem::EnterChosen() {
    chosen_ = 1;
    StartAnimation(kChosen);
    ChoiceItem::EnterChosen();
}

bool ImageChoiceItem::Fetch(std::int32_t* word) {
    if (!code_ || pc_ >= code_words_) return false;
    *word = code_[pc_++];
    return true;
}

std::int32_t ImageChoiceItem::StepAnimation() {
    // After a wait of 3 the next two calls return 0 and the third runs on (3, 2, 1, 0). A wait of
    // 1 delays nothing.
    if (wait_ > 0 && --wait_ > 0) return 0;
    if (!code_) return 0;
    std::int32_t result = 0;
    for (std::uint32_t read = 0; read < kWordsPerStep; ++read) {
        std::int32_t op = 0, operand = 0;
        // Past the end of the code the program ends its step and stays there.
        if (!Fetch(&op) || op == kOpEnd) break;
        const bool has_operand = op == kOpSheet || op == kOpCut || op == kOpWait || op == kOpJump ||
                                 op == kOpResult || op == kOpLoop || op == kOpAlpha ||
                                 op == kOpAlphaStep;
        if (has_operand && !Fetch(&operand)) break;
        switch (op) {
            case kOpSheet:
                sheet_ = operand;
                break;
            case kOpCut:
                cut_ = operand;
                break;
            case kOpWait:
                // Storing the count does not end the step: the words after it still run until an
                // end word.
                wait_ = operand;
                break;
            case kOpJump:
                pc_ = WordIndex(operand);
                break;
            case kOpResult:
                result = operand;
                break;
            case kOpLoop:
                // The body has run once when the loop end is reached, so n - 1 repeats remain: 3
                // stores 2 and gives three passes, 0 or 1 gives one. The unsigned subtraction
                // wraps instead of overflowing.
                loop_count_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(operand) - 1u);
                loop_start_ = pc_;
                break;
            case kOpLoopEnd:
                if (loop_count_ > 0) {
                    --loop_count_;
                    pc_ = loop_start_;
                }
                break;
            case kOpAlpha:
                alpha_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(operand) << 16);
                break;
            case kOpAlphaStep:
                alpha_step_ = operand;
                break;
            default:
                break;
        }
    }
    return result;
}

std::int32_t ImageChoiceItem::StepAlpha() {
    const std::int32_t result = StepAnimation();
    // The 64-bit sum cannot overflow. At either bound the step is cleared, which ends the fade:
    // 0xFE0000 + 0x20000 is held at 0xFF0000.
    const std::int64_t alpha = std::int64_t{alpha_} + alpha_step_;
    if (alpha < 0) {
        alpha_ = 0;
        alpha_step_ = 0;
    } else if (alpha > kFullAlpha) {
        alpha_ = kFullAlpha;
        alpha_step_ = 0;
    } else {
        alpha_ = static_cast<std::int32_t>(alpha);
    }
    return result;
}

void ImageChoiceItem::AnimateThenDie() {
    if (StepAlpha() == 1) Kill();
}
