#pragma once
// The pixels of a one-pixel line, as the drawing side steps them: one pixel per step along the
// major axis, the minor axis rounded to the nearest pixel (halves away from the start).
#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace gdi
{

// Calls visit(x, y) for each point from (x0, y0) towards (x1, y1), the end point only when
// includeLast is set. Coordinates may span the whole int range.
template <class Visit> void stepLine(int x0, int y0, int x1, int y1, bool includeLast, Visit&& visit)
{
    const int64_t dx = std::llabs(int64_t(x1) - x0), dy = std::llabs(int64_t(y1) - y0);
    const int64_t sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
    const int64_t steps = std::max(dx, dy) + (includeLast ? 1 : 0);
    for (int64_t i = 0; i < steps; ++i) {
        int64_t x, y;
        if (dx >= dy) {
            x = x0 + sx * i;
            y = y0 + sy * ((2 * i * dy + dx) / (2 * std::max<int64_t>(dx, 1)));
        } else {
            y = y0 + sy * i;
            x = x0 + sx * ((2 * i * dx + dy) / (2 * dy));
        }
        visit(int(x), int(y));
    }
}

} // namespace gdi
