/*
 * Provides a memory DC with its own bitmap as a drawing target, and readers that turn the result
 * into values a test can compare. The constructor selects the bitmap and fills it, the readers
 * fetch the image from the bitmap again on each call, and the destructor restores the old
 * selection before freeing anything. The screen metrics set here are separate from any canvas and
 * stay in force until they are reset.
 */
#include "platform/mfc/gdi/tests/GdiTestUtil.h"

namespace gdi_test
{

void useTestScreen()
{
    mfc_internal::ScreenMetrics m;
    m.widthPixels = 1024;
    m.heightPixels = 768;
    m.widthMm = 320;
    m.heightMm = 240;
    mfc_internal::setScreenMetrics(m);
}

Canvas::Canvas(int w, int h, COLORREF fill, bool mono)
    : w_(w)
    , h_(h)
{
    dc_ = CreateCompatibleDC(nullptr);
    HDC screen = GetDC(nullptr);
    // The colour bitmap is made from the screen DC because a new memory DC holds a monochrome
    // bitmap, and one compatible with that would be monochrome too.
    bitmap_ = mono ? CreateBitmap(w, h, 1, 1, nullptr) : CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(nullptr, screen);
    old_ = SelectObject(dc_, bitmap_);
    HBRUSH b = CreateSolidBrush(fill);
    RECT r { 0, 0, w, h };
    FillRect(dc_, &r, b);
    DeleteObject(b);
}

Canvas::~Canvas()
{
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
}

QImage Canvas::image() const
{
    return mfc_internal::imageFromBitmap(bitmap_);
}

COLORREF Canvas::at(int x, int y) const
{
    QImage img = image();
    if (!img.valid(x, y))
        return CLR_INVALID;
    return mfc_internal::colorrefOf(QColor::fromRgb(img.pixel(x, y)));
}

QRect Canvas::inkBox(COLORREF background) const
{
    QImage img = image();
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (mfc_internal::colorrefOf(QColor::fromRgb(img.pixel(x, y))) != background)
                box |= QRect(x, y, 1, 1);
    return box;
}

int Canvas::count(COLORREF color) const
{
    QImage img = image();
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += mfc_internal::colorrefOf(QColor::fromRgb(img.pixel(x, y))) == color;
    return n;
}

std::string Canvas::art(COLORREF background) const
{
    QImage img = image();
    // The leading newline starts the picture on its own line in a failure message, so its columns
    // line up.
    std::string out = "\n";
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x)
            out += mfc_internal::colorrefOf(QColor::fromRgb(img.pixel(x, y))) == background ? '.' : '#';
        out += '\n';
    }
    return out;
}

} // namespace gdi_test
