/*
 * Stores each hit area as edge pairs and searches them in order.
 */
#include "novel/hit_rect_list.h"

void HitRectList::Add(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    rects_.push_back({x, WrappingAdd(x, w), y, WrappingAdd(y, h)});
}

std::int32_t HitRectList::FindAt(std::int32_t x, std::int32_t y) const {
    for (std::size_t i = 0; i < rects_.size(); ++i) {
        const Rect& r = rects_[i];
        // With x = 10 and w = 5, x hits from 11 to 14; a width of 1 never hits.
        if (r.x0 < x && x < r.x1 && r.y0 < y && y < r.y1) return static_cast<std::int32_t>(i);
    }
    return -1;
}
