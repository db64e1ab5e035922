// Stand-in until this subsystem is built.
// The two frame pictures of the choice menus (0 and 1): a sheet and a cut each.
#pragma once

#include <cstdint>

void SetChoiceFrame(int n, std::int32_t sheet, std::int32_t cut);
