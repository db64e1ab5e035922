// The frame pictures drawn behind a text choice: pair 0 while the choice is under the mouse,
// pair 1 otherwise, each a sheet and a cut. Set by the system script's settings.
#pragma once

#include <cstdint>

struct ChoiceFrameSheet {
    std::int32_t sheet = -1;
    std::int32_t cut = -1;
};

// Pairs other than 0 and 1 are ignored.
void SetChoiceFrame(int pair, std::int32_t sheet, std::int32_t cut);
// Pair 0 when hovered, else pair 1.
ChoiceFrameSheet GetChoiceFrame(bool hovered);
