#pragma once
// How the drawing side reaches the pixels of windows: the seam between device contexts and
// whatever keeps the windows (the window layer, or a test's table of fake windows).
//
// Every window that the program draws itself (WM_PAINT handlers, owner-drawn controls,
// client and window DCs) has a backing image of its client area, as large as the client
// area, one image pixel per device pixel. Paint handlers and client DCs draw into it; the
// window shows it. So drawing outside WM_PAINT (XOR feedback, R2_NOT) works as on Windows:
// it changes the window's pixels until the next paint covers them.
#include "platform/win/wintypes.h"

class QImage;
class QRegion;

namespace mfc_internal
{

class WindowSurfaces
{
public:
    virtual ~WindowSurfaces() = default;
    // The backing image of the window's client area, kept at the client size; null for a
    // handle that has none.
    virtual QImage* clientSurface(HWND hwnd) = 0;
    // A rectangle of the surface changed (null: all of it), so the screen must show it.
    // Drawing contexts call this when they are released.
    virtual void surfaceChanged(HWND hwnd, const RECT* changed) = 0;
    // Inside the WM_PAINT of hwnd: the region being painted, in client coordinates; null
    // outside WM_PAINT. BeginPaint/CPaintDC clip to it and validate it.
    virtual const QRegion* paintRegion(HWND hwnd) = 0;
    // The colour of a pixel of the screen (GetPixel on the screen's DC); false where it
    // cannot be read.
    virtual bool screenPixel(POINT, COLORREF*) { return false; }
};

// Installs the keeper of the windows (null: none) and returns the one installed before.
WindowSurfaces* setWindowSurfaces(WindowSurfaces* surfaces);

// The installed keeper's answers; without one there are no window surfaces.
QImage* clientSurface(HWND hwnd);
void surfaceChanged(HWND hwnd, const RECT* changed);
const QRegion* paintRegion(HWND hwnd);
bool screenPixel(POINT p, COLORREF* out);

} // namespace mfc_internal
