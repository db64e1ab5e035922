// Reading ink back from a memory text surface.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/text_encoding.h"
#include "render2d/memory_text_surface.h"

inline int Alpha(const MemoryTextSurface& s, int x, int y) {
    return s.Pixel(x, y) >> 24;
}

// Runs of inked pixels (alpha above 0) along one row, from x0 up to x1: {first x, last x}.
inline std::vector<std::pair<int, int>> InkRuns(const MemoryTextSurface& s, int y, int x0 = 0,
                                                int x1 = 1 << 30) {
    std::vector<std::pair<int, int>> runs;
    for (int x = x0; x < std::min(x1, s.Width()); ++x) {
        if (Alpha(s, x, y) == 0) continue;
        if (!runs.empty() && runs.back().second == x - 1) {
            runs.back().second = x;
        } else {
            runs.emplace_back(x, x);
        }
    }
    return runs;
}

inline bool RowHasInk(const MemoryTextSurface& s, int y) {
    return !InkRuns(s, y).empty();
}

struct InkBounds {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;  // inclusive; x1 < 0 when no ink
};

inline InkBounds FindInk(const MemoryTextSurface& s) {
    InkBounds b;
    for (int y = 0; y < s.Height(); ++y) {
        for (int x = 0; x < s.Width(); ++x) {
            if (Alpha(s, x, y) == 0) continue;
            b.x0 = std::min(b.x0, x);
            b.y0 = std::min(b.y0, y);
            b.x1 = std::max(b.x1, x);
            b.y1 = std::max(b.y1, y);
        }
    }
    return b;
}

inline std::string Sjis(const char* utf8) {
    std::string out;
    platform::Utf8ToCp932(utf8, &out);
    return out;
}
