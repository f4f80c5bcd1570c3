#pragma once
// How a window's pixels are kept: the seam between the window side of the framework
// (CWnd, message dispatch) and the drawing side (CDC and the GDI objects).
//
// Every window that the program draws itself (WM_PAINT handlers, owner-drawn controls,
// client and window DCs) has a backing image of its client area, as large as the client
// area, one image pixel per device pixel. Paint handlers and client DCs draw into it;
// the widget shows it. So drawing outside WM_PAINT (XOR feedback, R2_NOT) works as on
// Windows: it changes the window's pixels until the next paint covers them.
#include "platform/win/wintypes.h"

class QImage;
class QRegion;
class QWidget;

namespace mfc_internal {

// The backing image of the window's client area, created on first use and kept at the
// client size. Null for a window handle that has no widget.
QImage* clientSurface(HWND hwnd);

// Tells the widget that a rectangle of its surface changed (null: all of it), so the
// screen shows it. Drawing contexts call this when they are released.
void surfaceChanged(HWND hwnd, const RECT* changed);

// Inside the WM_PAINT of hwnd: the region being painted, in client coordinates.
// Null outside WM_PAINT. BeginPaint/CPaintDC clip to it and validate it.
const QRegion* paintRegion(HWND hwnd);

// The widget behind a window handle, or null.
QWidget* widgetFor(HWND hwnd);

} // namespace mfc_internal
