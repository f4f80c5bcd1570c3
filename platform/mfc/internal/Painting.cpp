// Painting: invalid regions, WM_ERASEBKGND and WM_PAINT into the window's backing image,
// which the widget shows, and the backing images as the drawing side's window surfaces.
#include "platform/mfc/gdi/GdiBridge.h"
#include "platform/mfc/gdi/WinGdi.h"
#include "platform/mfc/gdi/WindowSurface.h"
#include "platform/mfc/internal/Dispatch_p.h"
#include "platform/mfc/internal/Drawing_p.h"
#include "platform/mfc/internal/Painting_p.h"
#include "platform/mfc/internal/Window_p.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

namespace mfc_internal
{

namespace
{

// The window's backing image, made again when its size differs from the widget's. Old pixels are
// copied to the top left corner, so a surface grown from 100 to 120 wide keeps columns 0 to 99 and
// shows the face colour in 100 to 119.
QImage& ensureSurface(Window* w)
{
    QSize s = w->widget ? w->widget->size() : QSize(0, 0);
    if (w->surface.size() != s) {
        QImage n(s.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        COLORREF face = GetSysColor(15);
        n.fill(QColor(GetRValue(face), GetGValue(face), GetBValue(face)));
        if (!w->surface.isNull()) {
            QPainter p(&n);
            p.drawImage(0, 0, w->surface);
        }
        w->surface = n;
    }
    return w->surface;
}

} // namespace

// Only records the area and asks Qt for an update; WM_ERASEBKGND and WM_PAINT go out later, from
// paintWindow. A null `r` means the whole client area.
void requestPaint(Window* w, const QRect* r, bool erase)
{
    if (!w->widget)
        return;
    QRect all = w->widget->rect();
    QRect area = r ? r->intersected(all) : all;
    if (area.isEmpty())
        return;
    w->invalid += area;
    // One flag for the whole window: a later request without erase does not take back an earlier
    // one with it.
    if (erase)
        w->erasePending = true;
    // With redraw off the area stays in `invalid`, and the next Qt paint that covers it picks it
    // up.
    if (!w->redrawOff)
        w->widget->update(area);
}

void eraseBackground(Window* w, HBRUSH brush, int sysColor)
{
    if (!w->widget)
        return;
    QImage* s = &ensureSurface(w);
    QColor c;
    // A class brush of 1 to 31 names a system colour (its index plus one).
    uintptr_t value = reinterpret_cast<uintptr_t>(brush);
    // A brush value of 16 gives system colour 15. Null (0) is not in the range and falls back to
    // the `sysColor` argument, where a negative value means nothing is filled.
    if (value >= 1 && value <= 31) {
        sysColor = (int)value - 1;
        brush = nullptr;
    }
    if (!brush || !brushColor(brush, &c)) {
        if (sysColor < 0)
            return;
        c = qColorOf(GetSysColor(sysColor));
    }
    QPainter p(s);
    if (w->paintRegion)
        p.setClipRegion(*w->paintRegion);
    p.fillRect(s->rect(), c);
}

// Splits Qt's region in two: parts drawn outside WM_PAINT are just copied from the surface, the
// rest goes through the window procedure first.
void paintWindow(Window* w, QWidget* widget, QPaintEvent* e, const std::function<void(QPaintEvent*)>& native)
{
    HWND hwnd = w->hwnd;
    QRegion R = e->region();
    // A pixel both drawn on directly and invalid counts as invalid, so it is still painted.
    QRegion onlyBlit = w->blitOnly - w->invalid;
    QRegion winRgn = R - onlyBlit;
    // Qt asks for an area nobody invalidated, such as a newly uncovered one: it is erased too.
    bool exposure = !(winRgn - w->invalid).isEmpty();
    // Taken off before the messages go out, so what a handler invalidates while painting stays for
    // the next pass.
    w->blitOnly -= R;
    w->invalid -= R;
    if (!winRgn.isEmpty() && !w->destroying) {
        ensureSurface(w);
        QRegion rgn = winRgn;
        // Points at a local, so it must be null again before this block ends normally.
        w->paintRegion = &rgn;
        if (w->erasePending || exposure) {
            w->erasePending = false;
            HDC dc = GetDC(hwnd);
            dispatch(hwnd, WM_ERASEBKGND, (WPARAM)dc, 0);
            if (find(hwnd))
                ReleaseDC(hwnd, dc);
        }
        // The handler may have destroyed the window, and `w` with it; the handle tells.
        Window* x = find(hwnd);
        if (!x)
            return;
        x->nativePaint = false;
        dispatch(hwnd, WM_PAINT, 0, 0);
        x = find(hwnd);
        if (!x)
            return;
        x->paintRegion = nullptr;
        // Remembered for passes that only copy: they send no WM_PAINT that could set `nativePaint`
        // again.
        x->nativeLast = x->nativePaint;
    }
    if (w->nativeLast) {
        native(e);
        return;
    }
    QPainter p(widget);
    const QImage& s = ensureSurface(w);
    for (const QRect& r : R)
        p.drawImage(r.topLeft(), s, r);
}

// ---------------------------------------------------------------- the drawing side's window surfaces

namespace
{

// The drawing side reaches the windows' backing images through this.
class Surfaces : public WindowSurfaces
{
public:
    QImage* clientSurface(HWND hwnd) override
    {
        Window* w = find(hwnd);
        if (!w || !w->widget)
            return nullptr;
        return &ensureSurface(w);
    }
    void surfaceChanged(HWND hwnd, const RECT* changed) override
    {
        Window* w = find(hwnd);
        if (!w || !w->widget)
            return;
        QRect r = changed ? QRect(changed->left, changed->top, changed->right - changed->left,
                      changed->bottom - changed->top)
                          : w->widget->rect();
        // Inside WM_PAINT the paint itself shows the surface.
        if (w->paintRegion)
            return;
        // Keeps the next paintWindow from sending WM_PAINT for this area, which could paint over
        // what was just drawn.
        w->blitOnly += r;
        w->widget->update(r);
    }
    const QRegion* paintRegion(HWND hwnd) override
    {
        Window* w = find(hwnd);
        return w ? w->paintRegion : nullptr;
    }
    bool screenPixel(POINT p, COLORREF* out) override
    {
        // The whole screen where the window system lets programs grab it (X11); elsewhere
        // what this program's own windows show there.
        const QPoint at(p.x, p.y);
        QScreen* screen = QGuiApplication::screenAt(at);
        if (screen) {
            // The grab counts from the screen's own corner: x 2000 on a screen starting at 1920 is
            // 80.
            const QPoint local = at - screen->geometry().topLeft();
            QImage shot = screen->grabWindow(0, local.x(), local.y(), 1, 1).toImage();
            if (shot.width() == 1 && shot.height() == 1) {
                *out = colorrefOf(shot.pixelColor(0, 0));
                return true;
            }
        }
        QWidget* widget = QApplication::widgetAt(at);
        if (!widget)
            return false;
        QImage shot = widget->grab(QRect(widget->mapFromGlobal(at), QSize(1, 1))).toImage();
        if (shot.isNull())
            return false;
        *out = colorrefOf(shot.pixelColor(0, 0));
        return true;
    }
};

} // namespace

void installWindowSurfaces()
{
    static Surfaces surfaces;
    setWindowSurfaces(&surfaces);
}

} // namespace mfc_internal
