// CControlBar: bar and window styles, docking sides, idle updates through the frame's route.
#include "platform/mfc/bars/ControlBar.h"

#include "platform/mfc/afxwin.h"
#include "platform/mfc/bars/DockContext.h"
#include "platform/mfc/bars/MiniFrameWnd.h"
#include "platform/mfc/bars/SizingControlBar.h"
#include "platform/mfc/gdi/AfxGdi.h"

// Ties a bar to its frame and to the CDockContext that moves it. setUpBar() enters the bar in the
// frame's list, and OnDestroy() or the destructor takes it out. A press on dragHandle() starts a
// drag; while the context is tracking, mouse messages go to it in screen coordinates, otherwise to
// CWnd. On idle the bar passes its frame to the derived class's OnUpdateCmdUI().
IMPLEMENT_DYNAMIC(CControlBar, CWnd)

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
ON_WM_DESTROY()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
ON_WM_KEYDOWN()
ON_WM_KEYUP()
ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

CControlBar::~CControlBar()
{
    delete m_pDockContext;
    // Still set only if OnDestroy() did not run, as for a bar whose window was never made.
    if (m_pDockSite)
        m_pDockSite->RemoveControlBar(this);
}

void CControlBar::setUpBar(CWnd* parent, DWORD style)
{
    m_dwStyle = style & CBRS_ALL;
    // With a parent that is no frame this is null, and the mouse handlers then start no drag.
    m_pDockSite = dynamic_cast<CFrameWnd*>(parent);
    if (m_pDockSite) {
        m_pDockSite->AddControlBar(this);
        // CBRS_TOP is 0x2800; masked with 0xF000 it leaves 0x2000, the top side without its border
        // bit.
        m_dwDockedSide = m_dwStyle & CBRS_ALIGN_ANY;
    }
}

void CControlBar::SetBarStyle(DWORD style)
{
    // Only records the style: the docked side stays as it was and nothing is laid out here.
    m_dwStyle = style & CBRS_ALL;
}

void CControlBar::EnableDocking(DWORD dockStyle)
{
    m_dwDockStyle = dockStyle & CBRS_ALIGN_ANY;
}

BOOL CControlBar::IsVisible() const
{
    // A floating bar is as visible as its small window. Otherwise the bar's own style bit decides,
    // so it counts as visible even while its frame is hidden.
    if (m_pMiniFrame)
        return m_pMiniFrame->IsWindowVisible();
    return (GetStyle() & WS_VISIBLE) != 0;
}

CFrameWnd* CControlBar::GetDockingFrame() const
{
    return m_pDockSite;
}

CSize CControlBar::CalcFixedLayout(BOOL stretch, BOOL horz)
{
    CRect r;
    GetWindowRect(&r);
    if (!stretch)
        return r.Size();
    // A bar of 200 by 30 stretches to 32767 by 30 horizontally, or to 200 by 32767 vertically.
    return horz ? CSize(32767, r.Height()) : CSize(r.Width(), 32767);
}

CSize CControlBar::CalcDynamicLayout(int, DWORD)
{
    // The base bar ignores length and mode and keeps its present size.
    return CalcFixedLayout(FALSE, (m_dwStyle & CBRS_ORIENT_HORZ) != 0);
}

BOOL CControlBar::PreCreateWindow(CREATESTRUCT& cs)
{
    // Bar bits share values with window styles: CBRS_GRIPPER is also WS_DLGFRAME, so left in it
    // would give the window a dialog border.
    cs.style &= ~CBRS_ALL;
    cs.style |= WS_CLIPSIBLINGS;
    return CWnd::PreCreateWindow(cs);
}

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM)
{
    // Buttons and panes ask the frame's route, which starts at its active view.
    if (!IsVisible())
        return 0;
    // The dock site comes first; a bar without one falls back to its owner, if that is a frame.
    // wParam says whether commands without a handler are disabled.
    CFrameWnd* target = m_pDockSite;
    if (!target)
        target = dynamic_cast<CFrameWnd*>(GetOwner());
    if (target)
        OnUpdateCmdUI(target, (BOOL)wParam);
    return 0;
}

CDockContext* CControlBar::GetDockContext()
{
    // Owned by the bar and deleted in its destructor. The other handlers test the pointer
    // directly, so mere mouse movement creates no context.
    if (!m_pDockContext)
        m_pDockContext = new CDockContext(this);
    return m_pDockContext;
}

void CControlBar::OnLButtonDown(UINT flags, CPoint point)
{
    // The default handle is an empty rectangle, which contains no point, so a bar must override
    // dragHandle() to be dragged.
    if (m_pDockSite && dragHandle().PtInRect(point)) {
        // The bar can move during the drag, so its own client coordinates would be no steady
        // reference.
        ClientToScreen(&point);
        GetDockContext()->StartDrag(point);
        return;
    }
    CWnd::OnLButtonDown(flags, point);
}

void CControlBar::OnMouseMove(UINT flags, CPoint point)
{
    if (m_pDockContext && m_pDockContext->IsTracking()) {
        ClientToScreen(&point);
        m_pDockContext->Move(point, (flags & MK_CONTROL) != 0);
        return;
    }
    CWnd::OnMouseMove(flags, point);
}

void CControlBar::OnLButtonUp(UINT flags, CPoint point)
{
    if (m_pDockContext && m_pDockContext->IsTracking()) {
        ClientToScreen(&point);
        m_pDockContext->EndDrag(point, (flags & MK_CONTROL) != 0);
        return;
    }
    CWnd::OnLButtonUp(flags, point);
}

void CControlBar::OnLButtonDblClk(UINT flags, CPoint point)
{
    if (m_pDockSite && dragHandle().PtInRect(point)) {
        GetDockContext()->ToggleDocking();
        return;
    }
    CWnd::OnLButtonDblClk(flags, point);
}

void CControlBar::OnRButtonDown(UINT flags, CPoint point)
{
    if (m_pDockContext && m_pDockContext->IsTracking()) {
        m_pDockContext->CancelDrag();
        return;
    }
    CWnd::OnRButtonDown(flags, point);
}

void CControlBar::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    // A key the context uses goes no further; the rest get the normal handling.
    if (!m_pDockContext || !m_pDockContext->OnKey(key, true))
        CWnd::OnKeyDown(key, repeat, flags);
}

void CControlBar::OnKeyUp(UINT key, UINT repeat, UINT flags)
{
    if (!m_pDockContext || !m_pDockContext->OnKey(key, false))
        CWnd::OnKeyUp(key, repeat, flags);
}

void CControlBar::OnCaptureChanged(CWnd* wnd)
{
    // Another window took the mouse: the drag is over.
    if (m_pDockContext && m_pDockContext->IsTracking())
        m_pDockContext->CancelDrag();
    CWnd::OnCaptureChanged(wnd);
}

void CControlBar::OnDestroy()
{
    // Called whether or not a drag is running, so CancelDrag() must accept both.
    if (m_pDockContext)
        m_pDockContext->CancelDrag();
    if (m_pDockSite)
        m_pDockSite->RemoveControlBar(this);
    // Cleared so that the destructor does not remove the bar a second time.
    m_pDockSite = nullptr;
    CWnd::OnDestroy();
}

BOOL CControlBar::OnEraseBkgnd(CDC* dc)
{
    CRect r;
    GetClientRect(&r);
    dc->FillSolidRect(&r, ::GetSysColor(COLOR_BTNFACE));
    // TRUE reports the background as painted, so no default erase follows.
    return TRUE;
}

void CControlBar::PostNcDestroy()
{
    // Set m_bAutoDelete only for bars made with new, and touch no member after this line.
    if (m_bAutoDelete)
        delete this;
}
