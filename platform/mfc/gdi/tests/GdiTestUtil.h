#pragma once
// Small helpers for pixel checks: a memory DC on a colour bitmap, pixel reads, and the
// bounding box of pixels that differ from the background.
#include "platform/mfc/gdi/GdiBridge.h"
#include "platform/mfc/gdi/GdiTesting.h"
#include "platform/mfc/gdi/WinGdi.h"

#include <QImage>
#include <string>

namespace gdi_test
{

// Fixed screen metrics for the tests: 1024 x 768 pixels on 320 x 240 mm, 96 pixels per inch.
void useTestScreen();

// A memory DC holding a w x h colour bitmap, filled with `fill`.
class Canvas
{
public:
    Canvas(int w, int h, COLORREF fill = RGB(255, 255, 255), bool mono = false);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC dc() const { return dc_; }
    HBITMAP bitmap() const { return bitmap_; }
    int width() const { return w_; }
    int height() const { return h_; }
    // The pixel, read straight from the bitmap (not through the DC's mapping or clip).
    COLORREF at(int x, int y) const;
    QImage image() const;
    // Pixels that differ from `background`: their bounding box (empty: none) and count.
    QRect inkBox(COLORREF background = RGB(255, 255, 255)) const;
    int count(COLORREF color) const;
    // A picture of the pixels: '.' background, '#' anything else. For failure messages.
    std::string art(COLORREF background = RGB(255, 255, 255)) const;

private:
    int w_, h_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
};

} // namespace gdi_test
