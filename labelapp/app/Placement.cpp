/*
 * Works out window and bar rectangles by arithmetic alone; callers pass in the screen's extent, so
 * no window is needed.
 */
#include "labelapp/app/Placement.h"

#include <algorithm>

namespace zelvane
{

CRect DefaultWindowRect()
{
    return CRect(30, 30, 30 + 750, 30 + 500);
}

CRect StartWindowRect(int left, int top, int width, int height, const CRect& screen)
{
    if (width < kMinWindowWidth || height < kMinWindowHeight || width > 2 * screen.Width()
        || height > 2 * screen.Height())
        return DefaultWindowRect();
    // 64-bit sums: edited values may be near the integer limits.
    const long long right = (long long)left + width;
    // The overlap with the screen, negative when the window lies wholly beside it: left -700 with
    // width 750 leaves 50 pixels, under the 100 required, so the default is used.
    const long long visibleAcross
        = std::min<long long>(right, screen.right) - std::max<long long>(left, screen.left);
    if (top < screen.top || top > screen.bottom - 30 || visibleAcross < 100)
        return DefaultWindowRect();
    return CRect(left, top, left + width, top + height);
}

CSize ClampBarSize(CSize size, const CRect& screen)
{
    // std::clamp needs an upper limit no lower than 24.
    const int maxX = std::max(24, (int)screen.Width());
    const int maxY = std::max(24, (int)screen.Height());
    return CSize(std::clamp((int)size.cx, 24, maxX), std::clamp((int)size.cy, 24, maxY));
}

} // namespace zelvane
