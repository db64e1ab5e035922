// Small helpers shared across the engine: fixed-point motion on a 256-entry 16.16 sine table
// (angles in 1/256 turns), random numbers on the Microsoft runtime's generator, clipping of a
// source and destination rectangle in step, decimal text, and texts of the string table.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win_types.h"

// sin(2i * pi / 256) in 16.16, with pi as the single-precision value, truncated: the quarter
// turns give 65535 and -65535. Computed before the entry point runs.
extern const int32_t (&SineTable)[256];

// value * sine(angle), in the units of value, rounded toward minus infinity.
int32_t FixedSinMul(int32_t angle, int32_t value);
// Moves (x, y) by r in direction angle: 0 along +x, 64 up the screen (y decreasing). The sums
// wrap at 32 bits instead of overflowing.
void AddPolarOffset(int32_t& x, int32_t& y, int32_t angle, int32_t r);

// rand() * n / 32767 truncated toward zero: 0 to n, n only when rand() gives 32767. Seeded
// from the millisecond clock on the first call.
int32_t RandomInt(int32_t n);

// Clips a w x h rectangle at (x1, y1) in a W1 x H1 area and at (x2, y2) in a W2 x H2 area,
// keeping both the same size and in step. 0 (nothing changed) when one lies wholly outside its
// area; 1 otherwise, with w or h at 0 or below when the visible parts do not overlap.
int ClipBlitRect(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2, int32_t& w, int32_t& h,
                 int32_t W1, int32_t H1, int32_t W2, int32_t H2);

// Decimal digits, "-" first for negative values (the most negative value included).
std::string IntToText(int32_t value);
// Exactly n digits of the absolute value, zero padded, higher digits dropped; "-" first for
// negative values: (7, 3) "007", (-7, 3) "-007", (1234, 3) "234".
std::string IntToPaddedText(int32_t value, int32_t n);

// A text of the string table in one shared 1024-byte buffer; "" for a missing id. The next
// call overwrites it.
const char* LoadResString(UINT id);
