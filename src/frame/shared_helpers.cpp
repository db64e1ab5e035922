/*
 * Does fixed-point trigonometry, random numbers, rectangle clipping, number formatting and
 * string-table loading for the rest of the program. Arithmetic that could exceed 32 bits is
 * carried out in 64 bits and then wrapped, clamped or shifted back. The random seed flag and the
 * string buffer are shared, unlocked state. The sine table is filled during static initialisation,
 * so other static initialisers cannot count on it.
 */
#include "frame/shared_helpers.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "frame/app_identity.h"
#include "platform/ms_crt.h"
#include "platform/win_resource.h"
#include "platform/win_time.h"

namespace {

struct TrigTables {
    int32_t sine[256];

    TrigTables() {
        const double pi = static_cast<double>(static_cast<float>(M_PI));
        for (int i = 0; i < 256; ++i) {
            sine[i] = static_cast<int32_t>(std::sin((2.0 * i) * pi * (1.0 / 256.0)) * 65536.0);
        }
    }
};

const TrigTables trig_tables;
bool random_seeded = false;
char res_string_buffer[1024];

int32_t Wrap(int64_t value) {
    // Keeps the low 32 bits: 2147483648 becomes -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

int32_t Clamp32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Decimal digits of a magnitude, most significant first.
std::string Digits(uint64_t magnitude) {
    std::string digits;
    // Runs at least once, so zero gives "0" and not an empty string.
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    return digits;
}

uint64_t Magnitude(int32_t value) {
    // Widened before negation, since the most negative int32_t has no positive counterpart.
    return value < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(value))
                     : static_cast<uint64_t>(value);
}

}  // namespace

const int32_t (&SineTable)[256] = trig_tables.sine;

int32_t FixedSinMul(int32_t angle, int32_t value) {
    // The mask wraps any angle into the table, negative ones too: -64 reads entry 192.
    int64_t product = static_cast<int64_t>(SineTable[angle & 0xFF]) * value;
    return static_cast<int32_t>(product >> 16);
}

void AddPolarOffset(int32_t& x, int32_t& y, int32_t angle, int32_t r) {
    // A quarter turn ahead turns sine into cosine. At angle 0 and r 100, x grows by 99, as 65535 *
    // 100 >> 16 drops the fraction.
    x = Wrap(static_cast<int64_t>(x) + FixedSinMul(Wrap(static_cast<int64_t>(angle) + 64), r));
    y = Wrap(static_cast<int64_t>(y) - FixedSinMul(angle, r));
}

int32_t RandomInt(int32_t n) {
    if (!random_seeded) {
        msvcrt::srand(timeGetTime());
        random_seeded = true;
    }
    int64_t r = msvcrt::rand();
    // For n = 10, a draw of 32766 gives 9 and 32767 gives 10, so callers must allow for n itself.
    return static_cast<int32_t>(r * n / 32767);
}

int ClipBlitRect(int32_t& x1_ref, int32_t& y1_ref, int32_t& x2_ref, int32_t& y2_ref, int32_t& w_ref,
                 int32_t& h_ref, int32_t W1, int32_t H1, int32_t W2, int32_t H2) {
    // 64-bit throughout: far-off rectangles must not overflow on the way to "nothing visible".
    int64_t x1 = x1_ref, y1 = y1_ref, x2 = x2_ref, y2 = y2_ref, w = w_ref, h = h_ref;
    // Rectangles that merely touch an area's edge count as outside.
    if (!(x1 < W1 && y1 < H1 && x2 < W2 && y2 < H2 && x1 + w > 0 && y1 + h > 0 && x2 + w > 0 &&
          y2 + h > 0)) {
        return 0;
    }
    // Each cut shifts the other rectangle equally: x1 = -5, x2 = 10, w = 20 becomes x1 = 0, x2 =
    // 15, w = 15.
    if (x1 < 0) {
        w += x1;
        x2 -= x1;
        x1 = 0;
    }
    if (y1 < 0) {
        h += y1;
        y2 -= y1;
        y1 = 0;
    }
    if (x1 + w >= W1) w = W1 - x1;
    if (y1 + h >= H1) h = H1 - y1;
    // Works on the already clipped values, so w may drop to 0 or below here.
    if (x2 < 0) {
        w += x2;
        x1 -= x2;
        x2 = 0;
    }
    if (y2 < 0) {
        h += y2;
        y1 -= y2;
        y2 = 0;
    }
    if (x2 + w >= W2) w = W2 - x2;
    if (y2 + h >= H2) h = H2 - y2;
    x1_ref = Clamp32(x1);
    y1_ref = Clamp32(y1);
    x2_ref = Clamp32(x2);
    y2_ref = Clamp32(y2);
    w_ref = Clamp32(w);
    h_ref = Clamp32(h);
    return 1;
}

std::string IntToText(int32_t value) {
    return (value < 0 ? "-" : "") + Digits(Magnitude(value));
}

std::string IntToPaddedText(int32_t value, int32_t n) {
    std::string digits = Digits(Magnitude(value));
    size_t count = n > 0 ? static_cast<size_t>(n) : 0;
    if (digits.size() > count) {
        digits.erase(0, digits.size() - count);
    } else {
        digits.insert(0, count - digits.size(), '0');
    }
    return (value < 0 ? "-" : "") + digits;
}

const char* LoadResString(UINT id) {
    int length = LoadStringA(GetAppInstance(), id, res_string_buffer, sizeof res_string_buffer);
    // A failed load returns length 0, which makes the text empty rather than leaving the previous
    // one.
    res_string_buffer[std::clamp<int>(length, 0, sizeof res_string_buffer - 1)] = '\0';
    return res_string_buffer;
}
