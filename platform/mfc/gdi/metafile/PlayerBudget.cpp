// What playing may cost, and how far from the surface a drawing may reach.
//
// The drawing layer steps one-pixel lines pixel by pixel, also where they run outside the
// surface, so a shape's cost is the area it covers on the surface plus the length of its
// outline. A shape (or its pen, or text its font) reaching farther than kReach pixels beyond
// the surface is not drawn: no picture meant to be seen needs it, and its outline alone could
// stall the player. Nor is a shape whose pen is wider than a pen can be drawn.
#include "platform/mfc/gdi/metafile/Player.h"

#include <algorithm>
#include <cmath>

namespace metafile
{

namespace
{
constexpr double kReach = double(1 << 18);
// Qt's pens are narrower than 2^15 pixels.
constexpr double kWidestPen = double(1 << 15);
}

bool Player::charge(uint64_t work)
{
    work_ += work + 1;
    if (work_ > limits_.maxWork)
        overBudget_ = true;
    return !overBudget_;
}

bool Player::admit(double left, double top, double right, double bottom, Stroke stroke, uint64_t extra)
{
    if (stroke == Stroke::Text && fontHeight_ * std::fabs(deviceY(1) - deviceY(0)) > kReach)
        return false;
    const bool usesPen = stroke == Stroke::Figure || stroke == Stroke::Shape;
    const double pen = usesPen ? penWidth_ * std::fabs(deviceX(1) - deviceX(0)) / 2 : 0;
    if (pen >= kWidestPen / 2)
        return false;
    const double x0 = std::min(deviceX(left), deviceX(right)) - pen;
    const double x1 = std::max(deviceX(left), deviceX(right)) + pen;
    const double y0 = std::min(deviceY(top), deviceY(bottom)) - pen;
    const double y1 = std::max(deviceY(top), deviceY(bottom)) + pen;
    if (!(x0 >= surfLeft_ - kReach && x1 <= surfRight_ + kReach && y0 >= surfTop_ - kReach
            && y1 <= surfBottom_ + kReach))
        return false;
    const double w = std::min(x1, surfRight_) - std::max(x0, surfLeft_);
    const double h = std::min(y1, surfBottom_) - std::max(y0, surfTop_);
    const double area = w > 0 && h > 0 ? (w + 2) * (h + 2) : 0;
    const double length = stroke == Stroke::Shape ? 2 * ((x1 - x0) + (y1 - y0)) : 0;
    return charge(uint64_t(area + length) + extra);
}

bool Player::admitPoints(const std::vector<POINT>& pts)
{
    if (pts.empty())
        return charge(0);
    double l = pts[0].x, r = l, t = pts[0].y, b = t;
    double length = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        const POINT& p = pts[i];
        l = std::min<double>(l, p.x);
        r = std::max<double>(r, p.x);
        t = std::min<double>(t, p.y);
        b = std::max<double>(b, p.y);
        if (i > 0) {
            const POINT& q = pts[i - 1];
            length
                += std::max(std::fabs(deviceX(p.x) - deviceX(q.x)), std::fabs(deviceY(p.y) - deviceY(q.y)));
        }
    }
    // A figure within reach has segments within reach: their lengths are bounded.
    return admit(l, t, r, b, Stroke::Figure, pts.size() + uint64_t(std::min(length, 1e18)));
}

LONG Player::logicalX(double device) const
{
    const double refPixels = (device - tx_) / sx_;
    const double v = (refPixels - map_.viewportOrg.x) / map_.scaleX() + map_.windowOrg.x;
    return LONG(std::clamp(std::round(v), -2147483647.0, 2147483647.0));
}

LONG Player::logicalY(double device) const
{
    const double refPixels = (device - ty_) / sy_;
    const double v = (refPixels - map_.viewportOrg.y) / map_.scaleY() + map_.windowOrg.y;
    return LONG(std::clamp(std::round(v), -2147483647.0, 2147483647.0));
}

RECT Player::withinReach(RECT r) const
{
    auto cutX = [&](LONG v) {
        const double d = deviceX(v);
        return d < surfLeft_ - kReach ? logicalX(surfLeft_ - kReach)
            : d > surfRight_ + kReach ? logicalX(surfRight_ + kReach)
                                      : v;
    };
    auto cutY = [&](LONG v) {
        const double d = deviceY(v);
        return d < surfTop_ - kReach   ? logicalY(surfTop_ - kReach)
            : d > surfBottom_ + kReach ? logicalY(surfBottom_ + kReach)
                                       : v;
    };
    return RECT { cutX(r.left), cutY(r.top), cutX(r.right), cutY(r.bottom) };
}

} // namespace metafile
