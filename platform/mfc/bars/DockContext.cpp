// CDockContext: the drag of a bar between the frame's sides and floating, its outline, and
// the double click that floats or docks it back.
#include "platform/mfc/bars/DockContext.h"

#include "platform/mfc/afxwin.h"
#include "platform/mfc/bars/DragOutline.h"
#include "platform/mfc/bars/MiniFrameWnd.h"
#include "platform/mfc/frame/FrameWnd.h"

#include <algorithm>

namespace
{
// These methods carry one drag of a control bar from press to release. StartDrag records where the
// pointer holds the bar and takes the capture, Move goes through update to pick a side and redraw
// the outline, and EndDrag passes the last side and rectangle to the frame. CancelDrag and EndDrag
// both close through finish. g_active holds the context being dragged, so a second drag cannot
// start before the first one ends. ToggleDocking is the path without an outline.
CDockContext* g_active = nullptr;

// The order matters: on equal distances SideAt keeps the earlier side, and ToggleDocking falls
// back to the first allowed one.
const DWORD sides[] = { CBRS_ALIGN_TOP, CBRS_ALIGN_BOTTOM, CBRS_ALIGN_LEFT, CBRS_ALIGN_RIGHT };

CRect screenRectOf(CWnd* w)
{
    CRect r;
    w->GetWindowRect(&r);
    return r;
}
} // namespace

CDockContext::CDockContext(CControlBar* bar)
    : m_pBar(bar)
{
}

CDockContext::~CDockContext()
{
    // A context destroyed in mid-drag must not stay reachable through Active.
    if (g_active == this)
        g_active = nullptr;
}

CDockContext* CDockContext::Active()
{
    return g_active;
}

int CDockContext::OutlineThickness() const
{
    return m_dwSide ? thinOutline : thickOutline;
}

// Returns 0, meaning float, when Control is held, when bar and frame share no allowed side, or
// when the pointer is outside the frame's client area.
DWORD CDockContext::SideAt(CPoint screen, bool control) const
{
    CFrameWnd* frame = m_pBar->m_pDockSite;
    if (control || !frame || !frame->m_hWnd)
        return 0;
    DWORD allowed = m_pBar->m_dwDockStyle & frame->m_dwDockStyle;
    if (!allowed)
        return 0;
    // The frame's client area, and inside it what the bars leave to the view.
    CRect outer;
    frame->GetClientRect(&outer);
    frame->ClientToScreen(&outer);
    if (!outer.PtInRect(screen))
        return 0;
    // Without a view pane the inner rectangle equals the outer one, which leaves just a band of
    // snapDistance pixels inside each edge.
    CRect inner = outer;
    if (CWnd* pane = frame->GetDlgItem(CFrameWnd::AFX_IDW_PANE_FIRST_ID))
        inner = screenRectOf(pane);
    // Over a side's bars or near its edge of the view; the nearest edge of the frame wins.
    DWORD best = 0;
    int bestDistance = 0;
    for (DWORD side : sides) {
        if (!(allowed & side))
            continue;
        bool in = false;
        int distance = 0;
        switch (side) {
        case CBRS_ALIGN_TOP:
            in = screen.y < inner.top + snapDistance;
            distance = screen.y - outer.top;
            break;
        case CBRS_ALIGN_BOTTOM:
            in = screen.y >= inner.bottom - snapDistance;
            distance = outer.bottom - screen.y;
            break;
        case CBRS_ALIGN_LEFT:
            in = screen.x < inner.left + snapDistance;
            distance = screen.x - outer.left;
            break;
        default:
            in = screen.x >= inner.right - snapDistance;
            distance = outer.right - screen.x;
            break;
        }
        // Near a corner two sides can match. With outer.top 60, inner.top 100 and both left edges
        // at 0, the point (10, 110) is in for the top at distance 50 and for the left at distance
        // 10, so left wins.
        if (in && (!best || distance < bestDistance)) {
            best = side;
            bestDistance = distance;
        }
    }
    return best;
}

CRect CDockContext::outlineFor(CPoint screen, DWORD side) const
{
    CSize size = side ? m_pBar->CalcFixedLayout(FALSE, (side & CBRS_ORIENT_HORZ) != 0)
                      : m_pBar->CalcDynamicLayout(-1, 0) + m_szFrame;
    // The size can change with the side, so the hold offset is clamped to keep the pointer inside.
    // Held at 300 with the pointer at x 1000, a 250 wide outline uses 249 and spans 751 to 1001.
    CSize offset(std::clamp((int)m_szOffset.cx, 0, std::max(0, (int)size.cx - 1)),
        std::clamp((int)m_szOffset.cy, 0, std::max(0, (int)size.cy - 1)));
    return CRect(screen - offset, size);
}

void CDockContext::StartDrag(CPoint screen)
{
    if (!m_pBar->m_hWnd || g_active)
        return;
    m_bTracking = true;
    m_bDragging = false;
    m_bControl = false;
    m_ptStart = m_ptLast = screen;
    // A floating bar is held by its small frame, whose corner is the floating place.
    CRect bar = screenRectOf(m_pBar);
    // Stays zero for a docked bar; outlineFor adds it to the floating size.
    m_szFrame = CSize(0, 0);
    if (CWnd* mini = m_pBar->m_pMiniFrame) {
        CRect outer = screenRectOf(mini);
        m_szFrame = outer.Size() - bar.Size();
        bar = outer;
    }
    m_szOffset = screen - bar.TopLeft();
    m_dwSide = m_pBar->m_dwDockedSide;
    m_rectOutline = bar;
    g_active = this;
    // The bar takes the capture even when the press was on its small frame, so the drag's mouse
    // messages go to the bar.
    m_pBar->SetCapture();
}

void CDockContext::update(CPoint screen, bool control)
{
    // Stored before the threshold test, because OnKey repeats the update from this point when
    // Control changes.
    m_ptLast = screen;
    m_bControl = control;
    if (!m_bDragging) {
        // A click with a little wobble is no drag.
        if (std::abs((int)(screen.x - m_ptStart.x)) <= ::GetSystemMetrics(SM_CXDRAG)
            && std::abs((int)(screen.y - m_ptStart.y)) <= ::GetSystemMetrics(SM_CYDRAG))
            return;
        // Once set, the drag goes on even if the pointer returns to where it started.
        m_bDragging = true;
    }
    m_dwSide = SideAt(screen, control);
    m_rectOutline = outlineFor(screen, m_dwSide);
    if (!m_outline)
        m_outline = std::make_unique<DragOutline>();
    m_outline->show(m_rectOutline, OutlineThickness());
}

void CDockContext::Move(CPoint screen, bool control)
{
    if (m_bTracking)
        update(screen, control);
}

void CDockContext::finish()
{
    // The state is cleared before the capture is released, so a CancelDrag or Move reached from
    // that release finds no drag and returns at once.
    m_bTracking = false;
    if (g_active == this)
        g_active = nullptr;
    if (m_outline)
        m_outline->hide();
    if (::GetCapture() == m_pBar->m_hWnd)
        ::ReleaseCapture();
}

void CDockContext::CancelDrag()
{
    if (!m_bTracking)
        return;
    m_bDragging = false;
    finish();
}

void CDockContext::EndDrag(CPoint screen, bool control)
{
    if (!m_bTracking)
        return;
    // The release point counts as a last move, so the side and outline used below belong to it and
    // not to the previous Move.
    update(screen, control);
    bool dragged = m_bDragging;
    m_bDragging = false;
    // The outline and capture are gone before the frame rearranges its bars; m_dwSide and
    // m_rectOutline keep their values for the calls below.
    finish();
    CFrameWnd* frame = m_pBar->m_pDockSite;
    if (!dragged || !frame)
        return;
    if (m_dwSide)
        frame->DockControlBar(m_pBar, CFrameWnd::DockBarIdFor(m_dwSide), &m_rectOutline);
    else
        frame->FloatControlBar(m_pBar, m_rectOutline.TopLeft());
}

BOOL CDockContext::OnKey(UINT vk, bool down)
{
    if (!m_bTracking)
        return FALSE;
    if (vk == VK_ESCAPE) {
        if (down)
            CancelDrag();
        return TRUE;
    }
    if (vk == VK_CONTROL) {
        // Before the threshold there is no outline to redraw, so the key state is just noted.
        if (m_bDragging)
            update(m_ptLast, down);
        else
            m_bControl = down;
        return TRUE;
    }
    return FALSE;
}

void CDockContext::ToggleDocking()
{
    CFrameWnd* frame = m_pBar->m_pDockSite;
    if (!frame || !m_pBar->m_hWnd)
        return;
    // The first press of a double click may have started a drag, which must end before the bar
    // changes place.
    CancelDrag();
    if (!m_pBar->IsFloating()) {
        CPoint at = m_pBar->m_bFloatedBefore ? m_pBar->m_ptLastFloat : screenRectOf(m_pBar).TopLeft();
        frame->FloatControlBar(m_pBar, at);
        return;
    }
    // Back on the side it left, or the first side both the bar and the frame allow.
    DWORD allowed = m_pBar->m_dwDockStyle & frame->m_dwDockStyle;
    // A last side that is no longer allowed gives 0 here. If it was left and now top and right are
    // allowed, the loop picks top; with nothing allowed the bar stays floating.
    DWORD side = m_pBar->m_dwLastDockSide & allowed;
    for (DWORD s : sides)
        if (!side && (allowed & s))
            side = s;
    if (side)
        frame->DockControlBar(m_pBar, CFrameWnd::DockBarIdFor(side));
}
