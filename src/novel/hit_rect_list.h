// HitRectList: the hit areas of the choice menu on screen, in entry order. A point hits a
// rectangle only strictly inside it: points on an edge miss.
#pragma once

#include <cstdint>
#include <vector>

// Sums and products of layout numbers from scripts wrap as 32-bit integers do, instead of
// overflowing.
inline std::int32_t WrappingAdd(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
inline std::int32_t WrappingTimes(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

class HitRectList {
  public:
    struct Rect {
        std::int32_t x0, x1, y0, y1;
    };

    // Appends {x, x + w, y, y + h}, the sums wrapping.
    void Add(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
    void Clear() { rects_.clear(); }
    // The index of the first rectangle strictly around (x, y); -1 when none.
    std::int32_t FindAt(std::int32_t x, std::int32_t y) const;
    std::size_t Count() const { return rects_.size(); }
    const Rect& At(std::size_t i) const { return rects_[i]; }

  private:
    std::vector<Rect> rects_;
};
