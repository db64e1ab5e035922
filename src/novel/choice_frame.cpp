// Stand-in until this subsystem is built.
#include "novel/choice_frame.h"

void SetChoiceFrame(int, std::int32_t, std::int32_t) {}
