// Rectangle clipping shared by the text surfaces; see text_surface.h.
#include "render2d/text_surface.h"

#include <algorithm>

ClippedRect ClipRect(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height,
                     int area_width, int area_height) {
    ClippedRect r;
    if (width <= 0 || height <= 0) return r;
    r.x0 = static_cast<int>(std::clamp<std::int64_t>(x, 0, area_width));
    r.y0 = static_cast<int>(std::clamp<std::int64_t>(y, 0, area_height));
    r.x1 = static_cast<int>(std::clamp<std::int64_t>(x + width, 0, area_width));
    r.y1 = static_cast<int>(std::clamp<std::int64_t>(y + height, 0, area_height));
    return r;
}
