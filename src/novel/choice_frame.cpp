/*
 * Holds two frame pictures shared by the whole program; until set, both carry sheet and cut -1.
 */
#include "novel/choice_frame.h"

namespace {

ChoiceFrameSheet ChoiceFrameSheets[2];

}  // namespace

void SetChoiceFrame(int pair, std::int32_t sheet, std::int32_t cut) {
    if (pair == 0 || pair == 1) ChoiceFrameSheets[pair] = {sheet, cut};
}

ChoiceFrameSheet GetChoiceFrame(bool hovered) {
    return ChoiceFrameSheets[hovered ? 0 : 1];
}
