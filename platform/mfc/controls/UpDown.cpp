// Up-down controls ("msctls_updown32"): arrow buttons that step a position, optionally
// shown in a buddy edit, with UDM_* messages and UDN_DELTAPOS, and the class library's
// CSpinButtonCtrl.
#include "platform/mfc/controls/UpDown.h"
#include "platform/mfc/internal/Controls_p.h"
#include "platform/mfc/internal/Dispatch_p.h"
#include "platform/mfc/internal/ItemViews_p.h"

#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace mfc_internal
{

namespace
{

// State of one up-down control, held in Window::data. The default range is inverted (lower 100
// above upper 0), so code that needs real bounds takes the min and max of the two fields instead
// of trusting their names.
struct UpDownData : ControlData {
    int lower = 100, upper = 0, pos = 0;
    HWND buddy = nullptr;
};

class UpDownWidget : public Host<QWidget>
{
public:
    using Host::Host;
};

// Shows the position in the buddy if UDS_SETBUDDYINT is set; without that style the buddy is
// remembered but its text is left alone. The longest int, "-2147483648", needs 12 bytes with its
// terminator and so fits in buf.
void updateBuddy(Window* w)
{
    auto* d = static_cast<UpDownData*>(w->data.get());
    if (d->buddy && (w->style & UDS_SETBUDDYINT)) {
        char buf[16];
        snprintf(buf, sizeof buf, "%d", d->pos);
        SetWindowText(d->buddy, buf);
    }
}

// Lets the buddy's text override the stored position, so a number the user typed is the starting
// point for the next step. strtol takes a leading number, so "12abc" gives 12, while text with no
// number keeps the old position. The result is not clamped here; step and UDM_SETPOS clamp what
// they store.
int readBuddy(Window* w)
{
    auto* d = static_cast<UpDownData*>(w->data.get());
    if (d->buddy && (w->style & UDS_SETBUDDYINT)) {
        BOOL ok = FALSE;
        char buf[32];
        GetWindowText(d->buddy, buf, sizeof buf);
        char* end;
        long v = strtol(buf, &end, 10);
        ok = end != buf;
        if (ok)
            d->pos = (int)v;
    }
    return d->pos;
}

// Performs one arrow click: sync from the buddy, ask the parent through UDN_DELTAPOS, then store,
// display and announce the new position. A nonzero answer to the notification cancels the step.
void step(HWND hwnd, int delta)
{
    Window* w = find(hwnd);
    if (!w)
        return;
    auto* d = static_cast<UpDownData*>(w->data.get());
    readBuddy(w);
    // "Up" moves toward the maximum; the default range runs 100..0.
    if (d->lower > d->upper)
        delta = -delta;
    NMUPDOWN nm {};
    nm.iPos = d->pos;
    nm.iDelta = delta;
    if (sendNm(w, &nm.hdr, UDN_DELTAPOS))
        return;
    // The notification handler may have destroyed the control, so the handle is looked up again
    // before the window is used.
    w = find(hwnd);
    if (!w)
        return;
    int lo = std::min(d->lower, d->upper), hi = std::max(d->lower, d->upper);
    // The delta is read back from nm, so a handler can alter the step. With a range of 0..100 and
    // position 100, a delta of 1 gives 101, which becomes 0 with UDS_WRAP and 100 without.
    int v = d->pos + nm.iDelta;
    if (v < lo || v > hi) {
        if (w->style & UDS_WRAP)
            v = v < lo ? hi : lo;
        else
            v = std::clamp(v, lo, hi);
    }
    d->pos = v;
    updateBuddy(w);
    // Sent after the position and buddy are updated, so a handler that queries either sees the new
    // value. The message carries just the low 16 bits of it.
    if (w->parent)
        dispatch(w->parent, (w->style & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL,
            MAKEWPARAM(SB_THUMBPOSITION, (WORD)v), (LPARAM)hwnd);
}

// Remembers the buddy even if its window can't be found yet; a null handle detaches. With an
// alignment style, the control takes its width out of the buddy's rectangle, so the pair fills the
// space the buddy had.
void attachBuddy(Window* w, HWND buddy)
{
    auto* d = static_cast<UpDownData*>(w->data.get());
    d->buddy = buddy;
    Window* b = find(buddy);
    if (!b || !b->widget || !w->widget)
        return;
    if (w->style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) {
        QRect br = b->widget->geometry();
        int width = w->widget->width();
        if (w->style & UDS_ALIGNRIGHT) {
            b->widget->resize(br.width() - width, br.height());
            // QRect::right() is the last pixel inside, hence the + 1. A buddy at x 10 with width
            // 100 and a control 16 wide: right() is 109, the control starts at 94 and the buddy
            // keeps 10 to 93.
            w->widget->setGeometry(br.right() - width + 1, br.top(), width, br.height());
        } else {
            b->widget->setGeometry(br.left() + width, br.top(), br.width() - width, br.height());
            w->widget->setGeometry(br.left(), br.top(), width, br.height());
        }
    }
    updateBuddy(w);
}

QWidget* makeUpDown(Window* w)
{
    auto* q = new UpDownWidget(w);
    auto* layout = new QVBoxLayout(q);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* up = new QToolButton(q);
    auto* down = new QToolButton(q);
    bool horz = w->style & UDS_HORZ;
    up->setArrowType(horz ? Qt::RightArrow : Qt::UpArrow);
    down->setArrowType(horz ? Qt::LeftArrow : Qt::DownArrow);
    up->setAutoRepeat(true);
    down->setAutoRepeat(true);
    up->setFocusPolicy(Qt::NoFocus);
    down->setFocusPolicy(Qt::NoFocus);
    up->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    down->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(horz ? down : up);
    layout->addWidget(horz ? up : down);
    // The click handlers capture the handle, not the Window pointer, so step can detect that the
    // window is gone.
    HWND h = w->hwnd;
    QObject::connect(up, &QToolButton::clicked, [h] { step(h, 1); });
    QObject::connect(down, &QToolButton::clicked, [h] { step(h, -1); });
    w->data = std::make_unique<UpDownData>();
    return q;
}

LRESULT upDownProc(Window* w, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* d = static_cast<UpDownData*>(w->data.get());
    switch (msg) {
    case UDM_SETRANGE:
        // Each bound is a signed 16-bit half, and the cast to short restores the sign: 0xFFFB
        // becomes -5. The current position is not adjusted to the new range.
        d->upper = (short)LOWORD(lParam);
        d->lower = (short)HIWORD(lParam);
        return 0;
    case UDM_GETRANGE:
        return MAKELONG((WORD)d->upper, (WORD)d->lower);
    case UDM_SETRANGE32:
        d->lower = (int)wParam;
        d->upper = (int)lParam;
        return 0;
    case UDM_GETRANGE32:
        if (wParam)
            *reinterpret_cast<int*>(wParam) = d->lower;
        if (lParam)
            *reinterpret_cast<int*>(lParam) = d->upper;
        return 0;
    case UDM_SETPOS: {
        // Read before the change, so the returned old position includes what was typed in the
        // buddy.
        int old = readBuddy(w);
        int lo = std::min(d->lower, d->upper), hi = std::max(d->lower, d->upper);
        d->pos = std::clamp((int)(short)LOWORD(lParam), lo, hi);
        updateBuddy(w);
        return old;
    }
    case UDM_GETPOS:
        return MAKELONG((WORD)readBuddy(w), 0);
    case UDM_SETBUDDY: {
        HWND old = d->buddy;
        attachBuddy(w, reinterpret_cast<HWND>(wParam));
        return reinterpret_cast<LRESULT>(old);
    }
    case UDM_GETBUDDY:
        return reinterpret_cast<LRESULT>(d->buddy);
    case WM_CREATE:
        // An auto-buddy takes the control created just before it.
        if (w->style & UDS_AUTOBUDDY) {
            // The first child has no sibling before it and stays without a buddy.
            std::vector<HWND> sibs = childrenOf(w->parent);
            auto it = std::find(sibs.begin(), sibs.end(), hwnd);
            if (it != sibs.end() && it != sibs.begin())
                attachBuddy(w, *(it - 1));
        }
        return 0;
    case WM_PAINT:
        w->nativePaint = true;
        return 0;
    case WM_ERASEBKGND:
        return 1;
    default:
        return nativeDefault(w, hwnd, msg, wParam, lParam);
    }
}

const char* const upDownNames[] = { "msctls_updown32", nullptr };

} // namespace

const ControlClass upDownClass { Kind::UpDown, upDownNames, recordProc<upDownProc>, CS_DBLCLKS, makeUpDown,
    applyTabStopStyle, newTemporary<CSpinButtonCtrl>, nullptr, nullptr };

} // namespace mfc_internal

IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)
