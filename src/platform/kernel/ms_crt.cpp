// The Microsoft C runtime's random generator and lead-byte test.
#include "platform/ms_crt.h"

#include <cstdint>

#include "platform/text_encoding.h"

namespace msvcrt {

namespace {
std::uint32_t rand_state = 1;
}

int rand() {
    rand_state = rand_state * 214013u + 2531011u;
    return static_cast<int>((rand_state >> 16) & 0x7FFF);
}

void srand(unsigned seed) {
    rand_state = seed;
}

int _ismbblead(unsigned int c) {
    return c <= 0xFF && platform::IsCp932LeadByte(static_cast<unsigned char>(c)) ? 1 : 0;
}

}  // namespace msvcrt
