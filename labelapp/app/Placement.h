#pragma once
// Where the main window and the resizable bars may be put back: saved values that would leave
// the window off the screen or too small, or a bar at no size, give way to defaults.
#include "platform/mfc/gdi/Geometry.h"

namespace zelvane
{

constexpr int kMinWindowWidth = 320;
constexpr int kMinWindowHeight = 240;
// The window's default rectangle: 30, 30, 750 x 500.
CRect DefaultWindowRect();
// The saved rectangle when it is at least the minimum size, no larger than twice the screen,
// and its top edge (the title bar) lies on the screen with 100 pixels across; else the default.
CRect StartWindowRect(int left, int top, int width, int height, const CRect& screen);
// A bar size kept between 24 pixels and the screen's extent.
CSize ClampBarSize(CSize size, const CRect& screen);

} // namespace zelvane
