#include "system_command_set.h"

namespace vcpasm {

namespace {

constexpr long long kFirst = '4';
// Words behind each opcode from '4' to '}', in opcode order; values a command pops from the
// stack are not among them.
constexpr signed char kWords[] = {
    1, 0, 1, 0, 0, 1, 1, 2, 1, 1, 1, 2, 2, 1, 1, 2, 2, 3, 2, 2, 0, 2, 0, 2, 6,  // '4' - 'L'
    2, 1, 1, 3, 1, 0, 5, 0, 1, 1, 6, 7, 1, 2, 2, 2, 2, 2, 0, 2, 0, 0, 1, 2, 3,  // 'M' - 'e'
    0, 1, 1, 2, 0, 0, 2, 1, 1, 2, 2, 2, 4, 3, 4, 0, 1, 1, 1, 1, 1, 3, 2, 2,     // 'f' - '}'
};
static_assert(sizeof kWords == '}' - '4' + 1);

}  // namespace

int SystemCommandWords(long long opcode) {
    if (opcode < kFirst || opcode >= kFirst + static_cast<long long>(sizeof kWords)) return -1;
    return kWords[opcode - kFirst];
}

}  // namespace vcpasm
