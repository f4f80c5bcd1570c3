// CScrollView: sizes in device units, the window's scroll bars kept in step with the client
// size, and scrolling by bar, wheel and position.
#include "platform/mfc/docview/ScrollView.h"

#include "platform/mfc/afxwin.h"
#include "platform/mfc/gdi/AfxGdi.h"

#include <algorithm>

// Shows a window-sized part of a larger area and moves that part about. The position is not kept
// in a field: the window's scroll bars hold it, and GetDeviceScrollPosition reads it back. Bar
// messages, the wheel and ScrollToPosition all end in OnScrollBy, which limits the target, shifts
// the pixels and stores the new position. UpdateBars recomputes the ranges after a resize or new
// sizes, and OnPrepareDC turns the position into a drawing offset. Until SetScrollSizes sets a
// mapping mode, UpdateBars does nothing.
IMPLEMENT_DYNAMIC(CScrollView, CView)

BEGIN_MESSAGE_MAP(CScrollView, CView)
ON_WM_SIZE()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

const SIZE CScrollView::sizeDefault = { 0, 0 };

namespace
{

// Logical size to pixels in the given mapping mode, on a DC of the window.
CSize toDevice(CWnd* wnd, int mapMode, SIZE size)
{
    // One logical unit is one pixel here, so no DC is needed and the sizes can be set before the
    // window exists.
    if (mapMode == MM_TEXT)
        return CSize(size);
    CClientDC dc(wnd);
    dc.SetMapMode(mapMode);
    CSize s(size);
    dc.LPtoDP(&s);
    // The metric modes count y upwards, so a converted height may be negative, while the callers
    // need a plain extent.
    return CSize(std::abs(s.cx), std::abs(s.cy));
}

} // namespace

// A zero page or line step is derived: a total of 1000 x 800 pixels gives pages of 100 x 80 and
// lines of 10 x 8. The pages must be settled first, since the lines are computed from them.
void CScrollView::SetScrollSizes(int mapMode, SIZE total, const SIZE& page, const SIZE& line)
{
    m_nMapMode = mapMode;
    m_totalLog = CSize(total);
    m_totalDev = toDevice(this, mapMode, total);
    m_pageDev = toDevice(this, mapMode, page);
    m_lineDev = toDevice(this, mapMode, line);
    if (m_pageDev.cx == 0)
        m_pageDev.cx = m_totalDev.cx / 10;
    if (m_pageDev.cy == 0)
        m_pageDev.cy = m_totalDev.cy / 10;
    // A page under 10 pixels would divide to 0, and the line step would then not move at all.
    if (m_lineDev.cx == 0)
        m_lineDev.cx = std::max(m_pageDev.cx / 10, 1);
    if (m_lineDev.cy == 0)
        m_lineDev.cy = std::max(m_pageDev.cy / 10, 1);
    // Without a window the sizes are just stored; OnSize sets up the bars later.
    if (m_hWnd) {
        UpdateBars();
        Invalidate(TRUE);
    }
}

CPoint CScrollView::GetDeviceScrollPosition() const
{
    return CPoint(::GetScrollPos(m_hWnd, SB_HORZ), ::GetScrollPos(m_hWnd, SB_VERT));
}

CPoint CScrollView::GetScrollPosition() const
{
    CPoint p = GetDeviceScrollPosition();
    if (m_nMapMode != MM_TEXT && m_nMapMode != 0 && m_hWnd) {
        CClientDC dc(const_cast<CScrollView*>(this));
        dc.SetMapMode(m_nMapMode);
        dc.DPtoLP(&p);
    }
    return p;
}

void CScrollView::GetDeviceScrollSizes(int& mapMode, SIZE& total, SIZE& page, SIZE& line) const
{
    mapMode = m_nMapMode;
    total = m_totalDev;
    page = m_pageDev;
    line = m_lineDev;
}

void CScrollView::ScrollToPosition(POINT logical)
{
    CPoint p(logical);
    if (m_nMapMode != MM_TEXT && m_nMapMode != 0) {
        CClientDC dc(this);
        dc.SetMapMode(m_nMapMode);
        dc.LPtoDP(&p);
    }
    CPoint now = GetDeviceScrollPosition();
    // The target becomes a distance from the present position, so it gets the same limits as any
    // other scroll. Going from (0, 80) to (10, 20) passes (10, -60).
    OnScrollBy(CSize(p.x - now.x, p.y - now.y), TRUE);
}

void CScrollView::OnPrepareDC(CDC* dc, CPrintInfo* info)
{
    if (m_nMapMode != 0)
        dc->SetMapMode(m_nMapMode);
    // A scrolled view draws with a negative origin: at position 80, the row at pixel 80 lands on
    // the top edge. Printed pages take no scroll offset.
    if (!dc->IsPrinting()) {
        CPoint p = GetDeviceScrollPosition();
        dc->SetViewportOrg(-p.x, -p.y);
    }
    CView::OnPrepareDC(dc, info);
}

void CScrollView::UpdateBars()
{
    // Showing or hiding a bar resizes the client area, which comes back through OnSize while this
    // method is still running.
    if (m_bInsideUpdate || m_nMapMode == 0 || !m_hWnd)
        return;
    m_bInsideUpdate = true;
    // The room with no bars decides which bars are needed; a needed bar takes room from the
    // other direction.
    CRect client;
    GetClientRect(&client);
    DWORD style = GetStyle();
    int vBar = GetSystemMetrics(SM_CXVSCROLL), hBar = GetSystemMetrics(SM_CYHSCROLL);
    CSize room(client.Width() + ((style & WS_VSCROLL) ? vBar : 0),
        client.Height() + ((style & WS_HSCROLL) ? hBar : 0));
    bool needH = m_totalDev.cx > room.cx, needV = m_totalDev.cy > room.cy;
    // With room for 400 x 300, bars of 16 and a total of 1000 x 290, the horizontal bar leaves 284
    // rows, so the vertical bar is needed too.
    if (needH && !needV)
        needV = m_totalDev.cy > room.cy - hBar;
    if (needV && !needH)
        needH = m_totalDev.cx > room.cx - vBar;
    CSize view(room.cx - (needV ? vBar : 0), room.cy - (needH ? hBar : 0));
    CPoint pos = GetDeviceScrollPosition();
    CPoint maxPos(std::max(0, (int)(m_totalDev.cx - view.cx)), std::max(0, (int)(m_totalDev.cy - view.cy)));
    CPoint newPos(std::min(pos.x, maxPos.x), std::min(pos.y, maxPos.y));
    // A larger view lowers the highest position, so the content is shifted back to leave no gap
    // past its end.
    if (newPos != pos) {
        ScrollWindow(pos.x - newPos.x, pos.y - newPos.y);
    }
    SCROLLINFO si { sizeof(SCROLLINFO), SIF_ALL & ~SIF_TRACKPOS, 0, 0, 0, 0, 0 };
    // The maximum is inclusive. For a total of 1000 and a view of 384, the last position is 999 -
    // 384 + 1 = 616, which is 1000 - 384. An unneeded bar gets an empty range, which hides it.
    si.nMax = needH ? m_totalDev.cx - 1 : 0;
    si.nPage = needH ? (UINT)view.cx : 0;
    si.nPos = newPos.x;
    ::SetScrollInfo(m_hWnd, SB_HORZ, &si, TRUE);
    si.nMax = needV ? m_totalDev.cy - 1 : 0;
    si.nPage = needV ? (UINT)view.cy : 0;
    si.nPos = newPos.y;
    ::SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
    m_bInsideUpdate = false;
}

void CScrollView::OnSize(UINT type, int cx, int cy)
{
    CView::OnSize(type, cx, cy);
    UpdateBars();
}

void CScrollView::OnHScroll(UINT code, UINT pos, CScrollBar*)
{
    OnScroll(MAKEWORD(code, 0xFF), pos);
}

void CScrollView::OnVScroll(UINT code, UINT pos, CScrollBar*)
{
    OnScroll(MAKEWORD(0xFF, code), pos);
}

BOOL CScrollView::OnMouseWheel(UINT, short delta, CPoint)
{
    // Three lines a notch, vertically when there is a vertical bar.
    bool vertical = (GetStyle() & WS_VSCROLL) != 0;
    if (!vertical && !(GetStyle() & WS_HSCROLL))
        return FALSE;
    // A positive delta means the wheel turned away from the user, which scrolls towards the top.
    // One notch back, -120, gives 3 lines.
    int lines = -delta * 3 / WHEEL_DELTA;
    CSize by = vertical ? CSize(0, lines * m_lineDev.cy) : CSize(lines * m_lineDev.cx, 0);
    return OnScrollBy(by, TRUE);
}

BOOL CScrollView::OnScroll(UINT scrollCode, UINT pos, BOOL doScroll)
{
    // Turns a bar code into a distance from the present position. The ends of the range may
    // overshoot, as OnScrollBy limits the result; codes without a case give 0.
    auto step = [&](int bar, BYTE code, int line, int page) -> int {
        int now = ::GetScrollPos(m_hWnd, bar);
        int lo = 0, hi = 0;
        ::GetScrollRange(m_hWnd, bar, &lo, &hi);
        switch (code) {
        case SB_TOP:
            return -now;
        case SB_BOTTOM:
            return hi - now;
        case SB_LINEUP:
            return -line;
        case SB_LINEDOWN:
            return line;
        case SB_PAGEUP:
            return -page;
        case SB_PAGEDOWN:
            return page;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            SCROLLINFO si { sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0 };
            ::GetScrollInfo(m_hWnd, bar, &si);
            return (code == SB_THUMBTRACK ? si.nTrackPos : (int)pos) - now;
        }
        default:
            return 0;
        }
    };
    CSize by(0, 0);
    if (LOBYTE(scrollCode) != 0xFF)
        by.cx = step(SB_HORZ, LOBYTE(scrollCode), m_lineDev.cx, m_pageDev.cx);
    if (HIBYTE(scrollCode) != 0xFF)
        by.cy = step(SB_VERT, HIBYTE(scrollCode), m_lineDev.cy, m_pageDev.cy);
    return OnScrollBy(by, doScroll);
}

// Returns whether the position changes. With `doScroll` FALSE it answers that without moving
// anything, and a direction that has no bar keeps its position.
BOOL CScrollView::OnScrollBy(CSize size, BOOL doScroll)
{
    CPoint now = GetDeviceScrollPosition();
    CPoint target = now;
    DWORD style = GetStyle();
    auto clampTo = [&](int bar, int value) {
        int lo = 0, hi = 0;
        ::GetScrollRange(m_hWnd, bar, &lo, &hi);
        SCROLLINFO si { sizeof(SCROLLINFO), SIF_PAGE, 0, 0, 0, 0, 0 };
        ::GetScrollInfo(m_hWnd, bar, &si);
        // For a range up to 799 and a page of 284 the highest position is 799 - 283 = 516. The
        // inner max keeps a page of 0 from raising the limit by one.
        int top = std::max(lo, hi - std::max((int)si.nPage - 1, 0));
        return std::clamp(value, lo, top);
    };
    if (style & WS_HSCROLL)
        target.x = clampTo(SB_HORZ, now.x + size.cx);
    if (style & WS_VSCROLL)
        target.y = clampTo(SB_VERT, now.y + size.cy);
    if (target == now)
        return FALSE;
    if (doScroll) {
        // The pixels move against the scroll: going 80 down shifts them 80 up.
        ScrollWindow(now.x - target.x, now.y - target.y);
        if (target.x != now.x)
            ::SetScrollPos(m_hWnd, SB_HORZ, target.x, TRUE);
        if (target.y != now.y)
            ::SetScrollPos(m_hWnd, SB_VERT, target.y, TRUE);
    }
    return TRUE;
}
