#pragma once
// Inside the window layer: invalid regions, WM_ERASEBKGND and WM_PAINT from Qt's paint
// events, and the windows' backing images as the drawing side's window surfaces.
#include "platform/win/wintypes.h"

#include <functional>

class QPaintEvent;
class QRect;
class QWidget;

namespace mfc_internal
{

struct Window;

// Adds a rectangle of the client area (null: all of it) to the region that needs WM_PAINT.
void requestPaint(Window* w, const QRect* r, bool erase);
// Paints a widget: WM_ERASEBKGND and WM_PAINT into the backing image, which is then shown,
// or Qt's own painting (`native`) where the class procedure left the paint to the control.
void paintWindow(Window* w, QWidget* widget, QPaintEvent* e, const std::function<void(QPaintEvent*)>& native);
// Fills the paint region (all of the client area outside WM_PAINT) of the window's backing
// image with the brush's colour, or the system colour for a brush without one (-1: nothing).
void eraseBackground(Window* w, HBRUSH brush, int sysColor);
// The window layer as the keeper of the drawing side's window surfaces.
void installWindowSurfaces();

} // namespace mfc_internal
