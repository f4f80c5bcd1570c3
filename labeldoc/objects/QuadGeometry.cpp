/*
 * Decides point and rectangle hits on a four-cornered outline with plain arithmetic. QuadCovers
 * counts edge crossings, while QuadMeetsRect projects both outlines onto the normals of their
 * edges and looks for a gap; QuadCorners turns integer corners into the arrays both take.
 */
#include "labeldoc/objects/QuadGeometry.h"

#include <algorithm>

namespace
{

struct Span {
    double low, high;
};

Span project(const double x[4], const double y[4], double ax, double ay)
{
    Span s { x[0] * ax + y[0] * ay, x[0] * ax + y[0] * ay };
    for (int i = 1; i < 4; ++i) {
        const double v = x[i] * ax + y[i] * ay;
        s.low = std::min(s.low, v);
        s.high = std::max(s.high, v);
    }
    return s;
}

} // namespace

bool QuadCovers(const double x[4], const double y[4], double px, double py)
{
    bool inside = false; // crossings to the right of the point, as ALTERNATE fills
    // The two y tests differ only when the edge's ends have different y, so the division can't be
    // by zero.
    for (int i = 0, j = 3; i < 4; j = i++)
        if ((y[i] > py) != (y[j] > py) && px < x[j] + (py - y[j]) * (x[i] - x[j]) / (y[i] - y[j]))
            inside = !inside;
    return inside;
}

bool QuadMeetsRect(const double x[4], const double y[4], const RECT& r)
{
    if (r.right <= r.left || r.bottom <= r.top)
        return false;
    const double rx[4] = { double(r.left), double(r.right), double(r.right), double(r.left) };
    const double ry[4] = { double(r.top), double(r.top), double(r.bottom), double(r.bottom) };
    // Two convex outlines meet unless an edge's direction of either separates them.
    auto separated = [](const double ax[4], const double ay[4], const double bx[4], const double by[4]) {
        for (int i = 0, j = 3; i < 4; j = i++) {
            const double nx = ay[i] - ay[j], ny = ax[j] - ax[i];
            // Two equal corners give no direction; both spans would be 0..0 and count as
            // separated.
            if (nx == 0 && ny == 0)
                continue;
            const Span a = project(ax, ay, nx, ny), b = project(bx, by, nx, ny);
            // Spans that merely touch count as apart, in keeping with right and bottom edges lying
            // outside.
            if (a.high <= b.low || b.high <= a.low)
                return true;
        }
        return false;
    };
    return !separated(x, y, rx, ry) && !separated(rx, ry, x, y);
}

void QuadCorners(const POINT p[4], double x[4], double y[4])
{
    for (int i = 0; i < 4; ++i) {
        x[i] = p[i].x;
        y[i] = p[i].y;
    }
}
