// A window's own scroll bars: Qt scroll bars inside the window's widget, at its right and
// bottom edges, with the state the window set kept beside them.
#include "platform/mfc/WinUser.h"
#include "platform/mfc/gdi/WinGdi.h"
#include "platform/mfc/internal/Dispatch_p.h"
#include "platform/mfc/internal/ScrollBars_p.h"
#include "platform/mfc/internal/Window_p.h"

#include <QScrollBar>
#include <algorithm>

namespace mfc_internal
{

namespace
{

// Gives a window its own scroll bars and keeps their range, page and position in a record apart
// from the Qt widgets, created when first needed. The program's calls go through SetScrollInfo,
// which updates the record, shows or hides the bar and then copies the record to the widget. The
// user's actions go the other way: makeBar's handlers turn them into WM_HSCROLL or WM_VSCROLL and
// leave it to the window to set the position. Showing or hiding a bar changes the client size and
// can send WM_SIZE, so a window must be looked up again after any step that sends a message.
struct BarState {
    QScrollBar* widget = nullptr;
    // pos lies between nMin and maxPos once SetScrollInfo has run. trackPos is where the user has
    // dragged the thumb, and counts only while tracking is set.
    int nMin = 0, nMax = 0, pos = 0, trackPos = 0;
    // The number of units visible at once. 0 means no page was given.
    UINT page = 0;
    bool shown = false;
    // Set when the thumb moves and cleared on its release. Meanwhile refresh doesn't write pos to
    // the widget, which would pull the thumb from under the pointer.
    bool tracking = false;
};

// Derives from ControlData so that the window's scrollBars pointer can own it. barsOf and
// clientSize cast it back, so nothing else may be stored there.
struct WindowBars : ControlData {
    BarState bars[2]; // SB_HORZ, SB_VERT
};

// One thickness for both bars: a vertical bar's width is also a horizontal bar's height.
int extent()
{
    return GetSystemMetrics(SM_CXVSCROLL);
}

// With make false, a window that never had scroll bars gives null. The record belongs to the
// window, so the pointer mustn't be kept past a message that could destroy it.
WindowBars* barsOf(Window* w, bool make)
{
    if (!w)
        return nullptr;
    if (!w->scrollBars && make)
        w->scrollBars = std::make_unique<WindowBars>();
    return static_cast<WindowBars*>(w->scrollBars.get());
}

bool valid(int bar)
{
    return bar == SB_HORZ || bar == SB_VERT;
}

// The last position that still fills a page: range 0 to 99 with page 10 gives 99 - 9 = 90. A page
// of 0 or 1 gives nMax itself, and the result never falls below nMin.
int maxPos(const BarState& b)
{
    return std::max(b.nMin, b.nMax - std::max((int)b.page - 1, 0));
}

// The vertical codes serve both directions, since SB_LINELEFT and its kin have the same values as
// SB_LINEUP and its kin.
UINT scrollCode(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub:
        return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd:
        return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub:
        return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum:
        return SB_TOP;
    case QAbstractSlider::SliderToMaximum:
        return SB_BOTTOM;
    default:
        return SB_THUMBTRACK;
    }
}

void notify(HWND hwnd, int bar, UINT code, int pos)
{
    // The message has only 16 bits for the position, so 70000 arrives as 4464. GetScrollInfo gives
    // the full value.
    dispatch(hwnd, bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(code, (WORD)pos), 0);
}

QScrollBar* makeBar(Window* w, int bar)
{
    auto* q = new QScrollBar(bar == SB_HORZ ? Qt::Horizontal : Qt::Vertical, w->widget);
    // The handlers keep the handle and not the Window pointer, and look the window up each time,
    // as it may be gone by then.
    HWND hwnd = w->hwnd;
    // The window decides where the bar goes: Qt's own step is taken back, and the window is
    // told what the user asked for; a dragged thumb follows the pointer.
    QObject::connect(q, &QAbstractSlider::actionTriggered, q, [hwnd, bar, q](int action) {
        WindowBars* bars = barsOf(find(hwnd), false);
        if (!bars)
            return;
        BarState& b = bars->bars[bar];
        UINT code = scrollCode(action);
        if (code == SB_THUMBTRACK) {
            b.tracking = true;
            b.trackPos = q->sliderPosition();
        } else {
            // Qt emits actionTriggered before it takes over the new slider position as the value,
            // so putting the old one back here cancels the step.
            q->setSliderPosition(b.pos);
        }
        notify(hwnd, bar, code, code == SB_THUMBTRACK ? b.trackPos : b.pos);
    });
    QObject::connect(q, &QAbstractSlider::sliderReleased, q, [hwnd, bar]() {
        WindowBars* bars = barsOf(find(hwnd), false);
        if (!bars)
            return;
        BarState& b = bars->bars[bar];
        // Cleared before the message, so that a position set by its handler reaches the thumb.
        b.tracking = false;
        notify(hwnd, bar, SB_THUMBPOSITION, b.trackPos);
        // The SB_THUMBPOSITION handler may have destroyed the window.
        if (find(hwnd))
            notify(hwnd, bar, SB_ENDSCROLL, 0);
    });
    return q;
}

void showBar(Window* w, int bar, bool show)
{
    WindowBars* bars = barsOf(w, show);
    if (!bars)
        return;
    BarState& b = bars->bars[bar];
    DWORD bit = bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL;
    // Nothing to do only when the record and the style bit both agree with the request. This also
    // ends the recursion when a WM_SIZE handler sets the same scroll range again.
    if (b.shown == show && ((w->style & bit) != 0) == show)
        return;
    // Measured before b.shown changes, because clientSize subtracts the bars marked as shown.
    QSize before = clientSize(w);
    b.shown = show;
    if (show)
        w->style |= bit;
    else
        w->style &= ~bit;
    storeStyle(w);
    // The Qt bar is made on the first show and afterwards only hidden, so it keeps its
    // connections.
    if (show && !b.widget && w->widget)
        b.widget = makeBar(w, bar);
    if (b.widget)
        b.widget->setVisible(show);
    layoutScrollBars(w);
    QSize after = clientSize(w);
    // Sent last, with the bars already in place, since the handler may scroll, resize or destroy
    // the window. A 200 by 100 window that gains a vertical bar reports 184 by 100.
    if (w->created && after != before)
        dispatch(w->hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM((WORD)after.width(), (WORD)after.height()));
}

void refresh(BarState& b)
{
    if (!b.widget)
        return;
    QSignalBlocker block(b.widget);
    // Qt's maximum is the highest position, not the end of the content, so maxPos is passed and
    // not nMax.
    b.widget->setRange(b.nMin, maxPos(b));
    b.widget->setPageStep(std::max((int)b.page, 1));
    b.widget->setSingleStep(1);
    if (!b.tracking)
        b.widget->setValue(b.pos);
}

} // namespace

QSize clientSize(const Window* w)
{
    if (!w || !w->widget)
        return {};
    QSize s = w->widget->size();
    auto* bars = static_cast<const WindowBars*>(w->scrollBars.get());
    if (bars) {
        if (bars->bars[SB_VERT].shown)
            s.setWidth(std::max(0, s.width() - extent()));
        if (bars->bars[SB_HORZ].shown)
            s.setHeight(std::max(0, s.height() - extent()));
    }
    return s;
}

// Places the bars beside the client area. With both shown in 200 by 100, the client is 184 by 84,
// the vertical bar starts at x 184, the horizontal one at y 84, and the 16 by 16 corner belongs to
// neither.
void layoutScrollBars(Window* w)
{
    WindowBars* bars = barsOf(w, false);
    if (!bars || !w->widget)
        return;
    QSize c = clientSize(w);
    if (BarState& v = bars->bars[SB_VERT]; v.widget && v.shown)
        v.widget->setGeometry(c.width(), 0, extent(), c.height());
    if (BarState& h = bars->bars[SB_HORZ]; h.widget && h.shown)
        h.widget->setGeometry(0, c.height(), c.width(), extent());
}

} // namespace mfc_internal

using namespace mfc_internal;

int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL)
{
    Window* w = find(hwnd);
    if (!w || !valid(bar) || !info)
        return 0;
    BarState& b = barsOf(w, true)->bars[bar];
    // The range is stored first because the page and position limits are worked out from it.
    if (info->fMask & SIF_RANGE) {
        b.nMin = info->nMin;
        b.nMax = std::max(info->nMin, info->nMax);
    }
    if (info->fMask & SIF_PAGE)
        b.page = std::min<UINT>(info->nPage, (UINT)(b.nMax - b.nMin + 1));
    if (info->fMask & SIF_POS)
        b.pos = info->nPos;
    // Done even without SIF_POS, so a smaller range or larger page pulls the position back in.
    // maxPos is never below nMin, as clamp requires.
    b.pos = std::clamp(b.pos, b.nMin, maxPos(b));
    // A bar with nothing to scroll goes away unless the caller keeps it.
    bool needed = b.nMax > b.nMin && (b.page == 0 || (int)b.page <= b.nMax - b.nMin);
    // A call that sets only the position never shows or hides the bar. With range 0 to 99, a page
    // of 100 hides it and a page of 99 keeps it.
    if (info->fMask & (SIF_RANGE | SIF_PAGE))
        showBar(w, bar, needed || (info->fMask & SIF_DISABLENOSCROLL));
    // showBar may have sent WM_SIZE, whose handler can destroy the window or change these values,
    // so everything is read afresh.
    if (Window* x = find(hwnd)) {
        BarState& now = barsOf(x, true)->bars[bar];
        refresh(now);
        if (now.widget)
            now.widget->setEnabled(needed);
        return now.pos;
    }
    return 0;
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info)
{
    Window* w = find(hwnd);
    if (!w || !valid(bar) || !info)
        return FALSE;
    // A window without scroll bars gets an empty record here, so the call succeeds and gives
    // zeros.
    const BarState& b = barsOf(w, true)->bars[bar];
    if (info->fMask & SIF_RANGE) {
        info->nMin = b.nMin;
        info->nMax = b.nMax;
    }
    if (info->fMask & SIF_PAGE)
        info->nPage = b.page;
    if (info->fMask & SIF_POS)
        info->nPos = b.pos;
    // Outside a drag the track position is the ordinary one.
    if (info->fMask & SIF_TRACKPOS)
        info->nTrackPos = b.tracking ? b.trackPos : b.pos;
    return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw)
{
    int old = GetScrollPos(hwnd, bar);
    SCROLLINFO si { sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, pos, 0 };
    SetScrollInfo(hwnd, bar, &si, redraw);
    return old;
}

int GetScrollPos(HWND hwnd, int bar)
{
    SCROLLINFO si { sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0 };
    return GetScrollInfo(hwnd, bar, &si) ? si.nPos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw)
{
    SCROLLINFO si { sizeof(SCROLLINFO), SIF_RANGE, minPos, maxPos, 0, 0, 0 };
    // The handle and bar are checked here because SetScrollInfo returns a position, and its 0
    // could be a failure or a real position.
    return find(hwnd) && valid(bar) ? (SetScrollInfo(hwnd, bar, &si, redraw), TRUE) : FALSE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos)
{
    SCROLLINFO si { sizeof(SCROLLINFO), SIF_RANGE, 0, 0, 0, 0, 0 };
    if (!GetScrollInfo(hwnd, bar, &si))
        return FALSE;
    if (minPos)
        *minPos = si.nMin;
    if (maxPos)
        *maxPos = si.nMax;
    return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show)
{
    Window* w = find(hwnd);
    if (!w || (!valid(bar) && bar != SB_BOTH))
        return FALSE;
    if (bar == SB_HORZ || bar == SB_BOTH)
        showBar(w, SB_HORZ, show);
    // Looked up again, since showing the first bar may have sent WM_SIZE and the window may be
    // gone.
    if ((bar == SB_VERT || bar == SB_BOTH) && (w = find(hwnd)))
        showBar(w, SB_VERT, show);
    return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows)
{
    WindowBars* bars = barsOf(find(hwnd), false);
    if (!bars)
        return FALSE;
    // A bar is enabled or disabled as a whole: only ESB_DISABLE_BOTH greys it, a single arrow's
    // flag leaves it enabled. The next SetScrollInfo decides the state anew.
    for (int i : { SB_HORZ, SB_VERT })
        if ((bar == (UINT)i || bar == SB_BOTH) && bars->bars[i].widget)
            bars->bars[i].widget->setEnabled(arrows != ESB_DISABLE_BOTH);
    return TRUE;
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* rect, const RECT* clip)
{
    return ScrollWindowEx(hwnd, dx, dy, rect, clip, nullptr, nullptr,
               SW_INVALIDATE | SW_ERASE | (rect ? 0 : SW_SCROLLCHILDREN))
        != ERROR;
}

int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT*, const RECT*, HRGN, LPRECT update, UINT flags)
{
    Window* w = find(hwnd);
    if (!w)
        return ERROR;
    // The children are moved by hand, as repainting the parent wouldn't shift their widgets.
    if (flags & SW_SCROLLCHILDREN) {
        for (HWND child : childrenOf(hwnd)) {
            Window* c = find(child);
            if (c && c->widget)
                c->widget->move(c->widget->pos() + QPoint(dx, dy));
        }
    }
    // The whole client area is drawn again rather than moving the old pixels.
    QSize c = clientSize(w);
    if (update)
        *update = RECT { 0, 0, c.width(), c.height() };
    if (flags & SW_INVALIDATE)
        InvalidateRect(hwnd, nullptr, (flags & SW_ERASE) ? TRUE : FALSE);
    return COMPLEXREGION;
}
