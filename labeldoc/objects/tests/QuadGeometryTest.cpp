// Four-cornered outlines answer hit and band tests as their polygon regions do.
#include "labeldoc/objects/QuadGeometry.h"
#include "labeldoc/objects/tests/ObjectTesting.h"

#include <algorithm>
#include <cmath>

namespace
{

// Projects the point onto the segment and clamps to its ends; a zero-length segment measures to
// its single point. For (5, 3) and a segment from (0, 0) to (10, 0), t is 50 / 100 = 0.5 and the
// distance 3.
double distanceToSegment(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay, len = dx * dx + dy * dy;
    const double t = len > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / len, 0.0, 1.0) : 0.0;
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

} // namespace

using QuadGeometryTest = ObjectTest;

TEST_F(QuadGeometryTest, PointsAndRectanglesAnswerAsThePolygonRegion)
{
    const POINT quads[][4] = {
        { { 10, 10 }, { 90, 10 }, { 90, 60 }, { 10, 60 } }, // upright box
        { { 50, 5 }, { 95, 50 }, { 50, 95 }, { 5, 50 } }, // diamond
        { { 20, 5 }, { 98, 40 }, { 80, 90 }, { 2, 55 } }, // turned box
        { { 30, 30 }, { 31, 30 }, { 31, 31 }, { 30, 31 } }, // one unit
    };
    for (const auto& q : quads) {
        double x[4], y[4];
        QuadCorners(q, x, y);
        CRgn region;
        ASSERT_TRUE(region.CreatePolygonRgn(const_cast<POINT*>(q), 4, ALTERNATE));
        for (int py = 0; py < 100; ++py)
            for (int px = 0; px < 100; ++px) {
                // The region is asked about whole pixels, the quad about their centres.
                const double cx = px + 0.5, cy = py + 0.5;
                double nearest = 1e9; // the region may round a pixel on an edge either way
                // j trails i by one corner, starting at 3, so the closing edge is measured too.
                for (int i = 0, j = 3; i < 4; j = i++)
                    nearest = std::min(nearest, distanceToSegment(cx, cy, x[j], y[j], x[i], y[i]));
                // In the one-unit quad even the centre (30.5, 30.5) is skipped, so that quad
                // checks only points outside.
                if (nearest < 1.5)
                    continue;
                EXPECT_EQ(QuadCovers(x, y, cx, cy), bool(region.PtInRegion(px, py))) << px << "," << py;
            }
        // Small rectangles well inside, well outside and across an edge.
        for (int top = 0; top < 100; top += 7)
            for (int left = 0; left < 100; left += 7) {
                const RECT r { left, top, left + 5, top + 5 };
                const RECT inner { left + 2, top + 2, left + 3, top + 3 };
                const RECT outer { left - 2, top - 2, left + 7, top + 7 };
                const bool meets = QuadMeetsRect(x, y, r);
                // Two one-way checks leave two units of slack: a region reaching the inner square
                // forces a hit, and a hit needs the region to reach the outer one. With left 14,
                // the band spans 14..19, inner 16..17 and outer 12..21.
                EXPECT_TRUE(
                    (!region.RectInRegion(&inner) || meets) && (!meets || region.RectInRegion(&outer)))
                    << left << "," << top;
            }
        // Zero width must not count as meeting, even where the line lies inside the upright box.
        EXPECT_FALSE(QuadMeetsRect(x, y, RECT { 40, 40, 40, 50 })); // an empty rectangle
    }
}
