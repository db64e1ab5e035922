// The few Microsoft C runtime functions whose results the engine depends on, in their own
// namespace so that they never stand in for the C library's functions of the same name.
#pragma once

namespace msvcrt {

constexpr int kRandMax = 0x7FFF;

// The runtime's 15-bit generator: s = s * 214013 + 2531011, result (s >> 16) & 0x7FFF. The seed
// is 1 until srand is called. One state for the process, as in the single-threaded runtime.
int rand();
void srand(unsigned seed);

// The code page 932 lead-byte test: 0x81-0x9F and 0xE0-0xFC.
int _ismbblead(unsigned int c);

}  // namespace msvcrt
