// Progress bars ("msctls_progress32"), with PBM_* messages, and the class library's
// CProgressCtrl.
#include "platform/mfc/controls/Progress.h"
#include "platform/mfc/gdi/GdiBridge.h"
#include "platform/mfc/internal/Controls_p.h"

#include <QProgressBar>
#include <algorithm>

namespace mfc_internal
{

namespace
{

class ProgressBar : public Host<QProgressBar>
{
public:
    using Host::Host;
};

// Values are in the caller's units; the widget gets a scaled copy through show(). The lower limit
// may be above the upper one, as PBM_SETRANGE stores both as they come.
struct ProgressData : ControlData {
    int lower = 0, upper = 100, pos = 0, step = 10;
    COLORREF bar = CLR_DEFAULT, back = CLR_DEFAULT;
};

// The layout in which PBM_GETRANGE fills the caller's memory, so the order and size of the fields
// must stay.
struct PBRANGE {
    int iLow;
    int iHigh;
};

QWidget* makeProgress(Window* w)
{
    auto* p = new ProgressBar(w);
    p->setTextVisible(false);
    p->setRange(0, 100);
    p->setValue(0);
    // progressProc() uses this data without a null check, so it has to be attached when the widget
    // is made.
    w->data = std::make_unique<ProgressData>();
    return p;
}

void applyProgressStyle(Window* w)
{
    if (auto* p = qobject_cast<QProgressBar*>(w->widget.data())) {
        p->setFocusPolicy(Qt::NoFocus);
        p->setOrientation((w->style & PBS_VERTICAL) ? Qt::Vertical : Qt::Horizontal);
    }
}

// The data is the authority and is updated even without a widget. The messages that set something
// answer with the previous value.
LRESULT progressProc(Window* w, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* p = qobject_cast<QProgressBar*>(w->widget.data());
    auto* d = static_cast<ProgressData*>(w->data.get());
    auto show = [&] {
        if (!p)
            return;
        // Qt's range is the position's range; empty ranges show an empty bar.
        p->setRange(0, 10000);
        int span = d->upper - d->lower;
        // In a range of 0 to 200, position 50 shows as 50 * 10000 / 200 = 2500. The product is
        // taken in 64 bits, since an int would overflow from a distance of about 214,749.
        p->setValue(span > 0 ? (int)((long long)(d->pos - d->lower) * 10000 / span) : 0);
    };
    // std::clamp needs its limits in order, so a reversed range is sorted first.
    auto clampPos
        = [&](int v) { return std::clamp(v, std::min(d->lower, d->upper), std::max(d->lower, d->upper)); };
    switch (msg) {
    case PBM_SETRANGE: {
        // The old limits are packed into 16 bits each; after PBM_SETRANGE32 with larger values
        // just their low words are returned.
        LRESULT old = MAKELONG((WORD)d->lower, (WORD)d->upper);
        // The cast through short restores the sign: the word 0xFFF6 becomes -10.
        d->lower = (int)(short)LOWORD(lParam);
        d->upper = (int)(short)HIWORD(lParam);
        d->pos = clampPos(d->pos);
        show();
        return old;
    }
    case PBM_SETRANGE32: {
        LRESULT old = MAKELONG((WORD)d->lower, (WORD)d->upper);
        d->lower = (int)wParam;
        d->upper = (int)lParam;
        d->pos = clampPos(d->pos);
        show();
        return old;
    }
    case PBM_GETRANGE:
        if (lParam) {
            auto* r = reinterpret_cast<PBRANGE*>(lParam);
            r->iLow = d->lower;
            r->iHigh = d->upper;
        }
        // wParam chooses the limit returned, lower if nonzero, whether or not a structure was
        // given.
        return wParam ? d->lower : d->upper;
    case PBM_SETPOS: {
        int old = d->pos;
        d->pos = clampPos((int)wParam);
        show();
        return old;
    }
    case PBM_DELTAPOS: {
        int old = d->pos;
        d->pos = clampPos(d->pos + (int)wParam);
        show();
        return old;
    }
    case PBM_SETSTEP: {
        int old = d->step;
        d->step = (int)wParam;
        return old;
    }
    case PBM_STEPIT: {
        int old = d->pos;
        int v = d->pos + d->step;
        // Stepping past the end starts again from the beginning.
        if (d->upper > d->lower && v > d->upper)
            v = d->lower + (v - d->upper);
        d->pos = clampPos(v);
        show();
        return old;
    }
    case PBM_GETPOS:
        return d->pos;
    case PBM_SETBARCOLOR: {
        COLORREF old = d->bar;
        d->bar = (COLORREF)lParam;
        if (p) {
            QPalette pal = p->palette();
            if (d->bar != CLR_DEFAULT)
                pal.setColor(QPalette::Highlight, qColorOf(d->bar));
            p->setPalette(pal);
        }
        return old;
    }
    case PBM_SETBKCOLOR: {
        COLORREF old = d->back;
        d->back = (COLORREF)lParam;
        if (p) {
            QPalette pal = p->palette();
            if (d->back != CLR_DEFAULT)
                pal.setColor(QPalette::Base, qColorOf(d->back));
            p->setPalette(pal);
        }
        return old;
    }
    case WM_ERASEBKGND:
        // Claims the background as erased, because the widget paints its own.
        return 1;
    default:
        return nativeDefault(w, hwnd, msg, wParam, lParam);
    }
}

const char* const progressNames[] = { "msctls_progress32", nullptr };

} // namespace

const ControlClass progressClass { Kind::Progress, progressNames, recordProc<progressProc>, CS_DBLCLKS,
    makeProgress, applyProgressStyle, newTemporary<CProgressCtrl>, nullptr, nullptr };

} // namespace mfc_internal

IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
