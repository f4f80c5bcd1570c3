#pragma once
// Windows for the drawing tests: the window side's surface seam, answered from a table of
// fake window handles, each with its backing image, optional paint region and the list of
// rectangles reported changed.
#include "platform/win/wintypes.h"

#include <QImage>
#include <QRegion>
#include <optional>
#include <vector>

namespace gdi_test
{

struct FakeWindow {
    QImage surface;
    std::optional<QRegion> paintRegion;
    std::vector<RECT> changed; // as reported by surfaceChanged
};

// A new fake window with a white client area of the given size; gone at scope end.
class ScopedWindow
{
public:
    ScopedWindow(int width, int height);
    ~ScopedWindow();
    ScopedWindow(const ScopedWindow&) = delete;
    ScopedWindow& operator=(const ScopedWindow&) = delete;
    HWND hwnd() const { return hwnd_; }
    FakeWindow& window();
    // Stand-in for a window class: what CPaintDC and CClientDC ask of a window.
    HWND GetSafeHwnd() const { return hwnd_; }

private:
    HWND hwnd_;
};

} // namespace gdi_test
