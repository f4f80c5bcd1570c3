// Trackbars ("msctls_trackbar32"): sliders that report their position to the parent as
// WM_HSCROLL or WM_VSCROLL, with TBM_* messages, and the class library's CSliderCtrl.
#include "platform/mfc/controls/Trackbar.h"
#include "platform/mfc/internal/Controls_p.h"
#include "platform/mfc/internal/Dispatch_p.h"

#include <QSlider>

namespace mfc_internal
{

namespace
{

class Slider : public Host<QSlider>
{
public:
    using Host::Host;
};

LRESULT trackbarProc(Window* w, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* s = qobject_cast<QSlider*>(w->widget.data());
    if (!s)
        return nativeDefault(w, hwnd, msg, wParam, lParam);
    // Range and position changes made by the program must not come back to the parent as scroll
    // messages, so signals stay blocked while the TBM_* cases run.
    QSignalBlocker b(s);
    switch (msg) {
    case TBM_SETRANGE:
        // Both ends are packed into lParam as signed 16-bit values: a low word of 0xFFF6 gives a
        // minimum of -10.
        s->setRange((short)LOWORD(lParam), (short)HIWORD(lParam));
        return 0;
    case TBM_SETRANGEMIN:
        s->setMinimum((int)lParam);
        return 0;
    case TBM_SETRANGEMAX:
        s->setMaximum((int)lParam);
        return 0;
    case TBM_GETRANGEMIN:
        return s->minimum();
    case TBM_GETRANGEMAX:
        return s->maximum();
    case TBM_SETPOS:
        s->setValue((int)lParam);
        return 0;
    case TBM_GETPOS:
        return s->value();
    default:
        // Signals are released before default handling, so that slider movement during it still
        // reaches the parent.
        b.unblock();
        return nativeDefault(w, hwnd, msg, wParam, lParam);
    }
}

QWidget* makeTrackbar(Window* w)
{
    auto* s = new Slider(w, (w->style & TBS_VERT) ? Qt::Vertical : Qt::Horizontal);
    s->setRange(0, 100);
    HWND h = w->hwnd;
    // Reports each change of value with 5 in the low word of wParam and the position in the high
    // word. The position is cut to 16 bits there, so -1 arrives as 0xFFFF, while TBM_GETPOS
    // returns the full value.
    QObject::connect(s, &QSlider::valueChanged, [h](int v) {
        Window* x = find(h);
        if (x && x->parent)
            dispatch(x->parent, (x->style & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(5, (WORD)v),
                (LPARAM)h);
    });
    // Letting go of the handle sends a closing message with 8 and no position; the parent can read
    // the final value with TBM_GETPOS.
    QObject::connect(s, &QSlider::sliderReleased, [h] {
        Window* x = find(h);
        if (x && x->parent)
            dispatch(x->parent, (x->style & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(8, 0), (LPARAM)h);
    });
    return s;
}

const char* const trackbarNames[] = { "msctls_trackbar32", nullptr };

} // namespace

const ControlClass trackbarClass { Kind::Trackbar, trackbarNames, recordProc<trackbarProc>, CS_DBLCLKS,
    makeTrackbar, applyTabStopStyle, newTemporary<CSliderCtrl>, nullptr, nullptr };

} // namespace mfc_internal

IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
