// CMiniFrameWnd: the floating bar's own frame: caption strip, close box and resizing border,
// painted and followed by the layer rather than by the window manager.
#include "platform/mfc/bars/MiniFrameWnd.h"

#include "platform/mfc/afxwin.h"
#include "platform/mfc/bars/ControlBar.h"
#include "platform/mfc/bars/DockContext.h"
#include "platform/mfc/bars/SizingControlBar.h"
#include "platform/mfc/frame/FrameWnd.h"
#include "platform/mfc/gdi/AfxGdi.h"

#include <algorithm>

// Gives a floating bar a popup window whose border, caption and close box are drawn and tracked
// here. HitTest names the part under a point, and the mouse handlers and the cursor choice work
// from its answer. Caption presses go to the bar's CDockContext, while presses on the close box or
// an edge are followed through m_nTracking until the button is released or the capture is lost.
// Size flows both ways: RecalcSize fits the window to the bar, and OnSize fits the bar to the
// window.
IMPLEMENT_DYNAMIC(CMiniFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CMiniFrameWnd, CWnd)
ON_WM_CLOSE()
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_NCHITTEST()
ON_WM_SETCURSOR()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_MOUSEMOVE()
ON_WM_CAPTURECHANGED()
ON_WM_NCLBUTTONDOWN()
ON_MESSAGE(WM_NCLBUTTONDBLCLK, OnNcLButtonDblClk)
END_MESSAGE_MAP()

namespace
{
// The smallest floating window a resize leaves.
const CSize kMinimum(60, 30);
} // namespace

// The position is the corner of the whole window, while the size is built outward from the bar: a
// 500 by 200 bar gives 500 + 6 by 200 + 15 + 6, or 506 by 221.
BOOL CMiniFrameWnd::CreateFor(CControlBar* bar, CFrameWnd* owner, CPoint at)
{
    m_pBar = bar;
    CSize size = bar->CalcDynamicLayout(-1, 0);
    CString title;
    bar->GetWindowText(title);
    LPCTSTR cls
        = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), (HBRUSH)(COLOR_BTNFACE + 1));
    // A popup without the window system's caption: the layer draws its own.
    if (!CreateEx(WS_EX_TOOLWINDOW, cls, title, WS_POPUP, at.x, at.y, size.cx + 2 * borderWidth,
            size.cy + captionHeight + 2 * borderWidth, owner ? owner->m_hWnd : nullptr, nullptr))
        return FALSE;
    RecalcSize();
    return TRUE;
}

bool CMiniFrameWnd::resizable() const
{
    // A resizing border needs a bar that can store a new floating size, which CSizingControlBar
    // does in its OnSize.
    return m_pBar && m_pBar->IsKindOf(RUNTIME_CLASS(CSizingControlBar))
        && !(m_pBar->m_dwStyle & CBRS_SIZE_FIXED);
}

CRect CMiniFrameWnd::CaptionRect() const
{
    CRect r;
    GetClientRect(&r);
    r.DeflateRect(borderWidth, borderWidth);
    // In a very low window the caption is cut at the border instead of running past it. A 506 by
    // 221 client area gives a caption from (3, 3) to (503, 18) and a bar area from (3, 18) to
    // (503, 218).
    r.bottom = std::min((int)r.bottom, (int)r.top + captionHeight);
    return r;
}

CRect CMiniFrameWnd::CloseBoxRect() const
{
    CRect caption = CaptionRect();
    // The box is 11 pixels square, with 2 pixels of caption above, below and to its right.
    const int side = captionHeight - 4;
    return CRect(caption.right - side - 2, caption.top + 2, caption.right - 2, caption.top + 2 + side);
}

CRect CMiniFrameWnd::BarRect() const
{
    CRect r;
    GetClientRect(&r);
    r.DeflateRect(borderWidth, borderWidth);
    r.top = std::min((int)r.bottom, (int)r.top + captionHeight);
    return r;
}

UINT CMiniFrameWnd::HitTest(CPoint p) const
{
    CRect all;
    GetClientRect(&all);
    if (!all.PtInRect(p))
        return HTNOWHERE;
    if (CloseBoxRect().PtInRect(p))
        return HTCLOSE;
    if (resizable()) {
        // Corners reach 15 pixels along the 3 pixel border to be easy to grab, and are tested
        // before the plain edges, which would otherwise claim them. At the top border, x 10 gives
        // HTTOPLEFT and x 100 gives HTTOP.
        const int corner = captionHeight;
        const bool left = p.x < all.left + borderWidth, right = p.x >= all.right - borderWidth;
        const bool top = p.y < all.top + borderWidth, bottom = p.y >= all.bottom - borderWidth;
        const bool nearLeft = p.x < all.left + corner, nearRight = p.x >= all.right - corner;
        const bool nearTop = p.y < all.top + corner, nearBottom = p.y >= all.bottom - corner;
        if ((top && nearLeft) || (left && nearTop))
            return HTTOPLEFT;
        if ((top && nearRight) || (right && nearTop))
            return HTTOPRIGHT;
        if ((bottom && nearLeft) || (left && nearBottom))
            return HTBOTTOMLEFT;
        if ((bottom && nearRight) || (right && nearBottom))
            return HTBOTTOMRIGHT;
        if (left)
            return HTLEFT;
        if (right)
            return HTRIGHT;
        if (top)
            return HTTOP;
        if (bottom)
            return HTBOTTOM;
    }
    // The border of a fixed bar moves it as the caption does.
    return BarRect().PtInRect(p) ? HTCLIENT : HTCAPTION;
}

void CMiniFrameWnd::RecalcSize()
{
    if (!m_pBar)
        return;
    const CSize size = m_pBar->CalcDynamicLayout(-1, 0);
    const CSize outer(size.cx + 2 * borderWidth, size.cy + captionHeight + 2 * borderWidth);
    CRect r;
    GetWindowRect(&r);
    // An unchanged size is left alone, so a bar that has just taken its size from this window does
    // not cause another resize.
    if (r.Size() != outer)
        SetWindowPos(nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The base handler is not called, because the default answer to WM_CLOSE destroys the window.
void CMiniFrameWnd::OnClose()
{
    // Closing a floating bar hides it; the frame's bar toggle shows it again.
    ShowWindow(SW_HIDE);
    if (m_pBar && m_pBar->m_pDockSite)
        m_pBar->m_pDockSite->RecalcLayout();
}

void CMiniFrameWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // For a sizing bar this also records the new size: the move reaches its OnSize, which stores
    // m_szFloat, and CalcDynamicLayout then returns that value.
    const CRect place = BarRect();
    if (m_pBar && m_pBar->m_hWnd)
        m_pBar->MoveWindow(&place);
    Invalidate(FALSE);
}

void CMiniFrameWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    dc.FillSolidRect(&r, ::GetSysColor(COLOR_BTNFACE));
    dc.Draw3dRect(&r, ::GetSysColor(COLOR_BTNFACE), ::GetSysColor(COLOR_3DDKSHADOW));
    r.DeflateRect(1, 1);
    dc.Draw3dRect(&r, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));

    CRect caption = CaptionRect();
    dc.FillSolidRect(&caption, ::GetSysColor(COLOR_ACTIVECAPTION));
    CRect text = caption;
    text.left += 3;
    // The title stops 2 pixels before the close box, so a long one ends in an ellipsis instead of
    // running under it.
    text.right = CloseBoxRect().left - 2;
    CString title;
    GetWindowText(title);
    CFont* old = dc.SelectObject(CFont::FromHandle((HFONT)::GetStockObject(DEFAULT_GUI_FONT)));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(::GetSysColor(COLOR_CAPTIONTEXT));
    dc.DrawText(title, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    dc.SelectObject(old);

    // The close box: a small raised button with a cross, sunken while pressed.
    CRect box = CloseBoxRect();
    dc.FillSolidRect(&box, ::GetSysColor(COLOR_BTNFACE));
    const bool pressed = m_nTracking == HTCLOSE;
    dc.Draw3dRect(&box, ::GetSysColor(pressed ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT),
        ::GetSysColor(pressed ? COLOR_BTNHIGHLIGHT : COLOR_3DDKSHADOW));
    CPen pen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNTEXT));
    CPen* oldPen = dc.SelectObject(&pen);
    CRect cross = box;
    cross.DeflateRect(3, 3);
    // Two passes one pixel apart make each stroke of the cross 2 pixels wide.
    for (int d = 0; d < 2; ++d) {
        dc.MoveTo(cross.left + d, cross.top);
        dc.LineTo(cross.right + d, cross.bottom);
        dc.MoveTo(cross.right - 1 + d, cross.top);
        dc.LineTo(cross.left - 1 + d, cross.bottom);
    }
    // The pen is destroyed before the device context, so it must be deselected first.
    dc.SelectObject(oldPen);
}

LRESULT CMiniFrameWnd::OnNcHitTest(CPoint screen)
{
    ScreenToClient(&screen);
    return HitTest(screen);
}

BOOL CMiniFrameWnd::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    CPoint p;
    ::GetCursorPos(&p);
    ScreenToClient(&p);
    LPCTSTR shape = nullptr;
    // While an edge is followed its cursor stays, even if the pointer leaves the edge once the
    // minimum size is reached.
    switch (m_nTracking != HTNOWHERE && m_nTracking != HTCLOSE ? m_nTracking : HitTest(p)) {
    case HTLEFT:
    case HTRIGHT:
        shape = IDC_SIZEWE;
        break;
    case HTTOP:
    case HTBOTTOM:
        shape = IDC_SIZENS;
        break;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
        shape = IDC_SIZENWSE;
        break;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
        shape = IDC_SIZENESW;
        break;
    default:
        return CWnd::OnSetCursor(wnd, hitTest, message);
    }
    ::SetCursor(::LoadCursor(nullptr, shape));
    return TRUE;
}

void CMiniFrameWnd::OnLButtonDown(UINT flags, CPoint point)
{
    const UINT hit = HitTest(point);
    CPoint screen = point;
    ClientToScreen(&screen);
    if (hit == HTCAPTION) {
        // A caption press that arrives as a client message is sent on as a non-client one, so both
        // kinds start the drag in OnNcLButtonDown.
        SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y));
        return;
    }
    if (hit == HTCLIENT || hit == HTNOWHERE) {
        CWnd::OnLButtonDown(flags, point);
        return;
    }
    // The close box acts when released over it; an edge resizes while the button is down.
    m_nTracking = hit;
    // Kept in screen coordinates, because dragging the left or top edge moves the window and its
    // client origin with it.
    m_ptStart = screen;
    GetWindowRect(&m_rectStart);
    SetCapture();
    if (hit == HTCLOSE)
        invalidateCloseBox();
}

void CMiniFrameWnd::OnMouseMove(UINT flags, CPoint point)
{
    if (m_nTracking == HTNOWHERE || m_nTracking == HTCLOSE) {
        CWnd::OnMouseMove(flags, point);
        return;
    }
    CPoint screen = point;
    ClientToScreen(&screen);
    const CSize d = screen - m_ptStart;
    // Each move starts again from the rectangle at the press, so nothing adds up and the edge
    // meets the pointer again after passing a limit.
    CRect r = m_rectStart;
    const UINT t = m_nTracking;
    // The opposite edge stays fixed and the limit acts on the moving one. With left 100, right 300
    // and a move of 180, min(280, 240) stops the left edge at 240, which leaves a width of 60.
    if (t == HTLEFT || t == HTTOPLEFT || t == HTBOTTOMLEFT)
        r.left = std::min(r.left + d.cx, r.right - kMinimum.cx);
    if (t == HTRIGHT || t == HTTOPRIGHT || t == HTBOTTOMRIGHT)
        r.right = std::max(r.right + d.cx, r.left + kMinimum.cx);
    if (t == HTTOP || t == HTTOPLEFT || t == HTTOPRIGHT)
        r.top = std::min(r.top + d.cy, r.bottom - kMinimum.cy);
    if (t == HTBOTTOM || t == HTBOTTOMLEFT || t == HTBOTTOMRIGHT)
        r.bottom = std::max(r.bottom + d.cy, r.top + kMinimum.cy);
    SetWindowPos(nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void CMiniFrameWnd::OnLButtonUp(UINT flags, CPoint point)
{
    const UINT was = m_nTracking;
    if (was == HTNOWHERE) {
        CWnd::OnLButtonUp(flags, point);
        return;
    }
    // Cleared before the capture is released, so OnCaptureChanged finds nothing left to undo.
    m_nTracking = HTNOWHERE;
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    // The press counts if the button comes up over the box. WM_CLOSE is posted, so it is handled
    // after this method has returned.
    if (was == HTCLOSE) {
        invalidateCloseBox();
        if (CloseBoxRect().PtInRect(point))
            PostMessage(WM_CLOSE);
    }
}

void CMiniFrameWnd::OnLButtonDblClk(UINT flags, CPoint point)
{
    if (HitTest(point) == HTCAPTION) {
        CPoint screen = point;
        ClientToScreen(&screen);
        SendMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(screen.x, screen.y));
        return;
    }
    CWnd::OnLButtonDblClk(flags, point);
}

void CMiniFrameWnd::OnCaptureChanged(CWnd* wnd)
{
    // Losing the capture ends the press without closing; a resize keeps the size reached so far.
    if (m_nTracking != HTNOWHERE) {
        const bool box = m_nTracking == HTCLOSE;
        m_nTracking = HTNOWHERE;
        if (box)
            invalidateCloseBox();
    }
    CWnd::OnCaptureChanged(wnd);
}

void CMiniFrameWnd::invalidateCloseBox()
{
    const CRect box = CloseBoxRect();
    InvalidateRect(&box, FALSE);
}

void CMiniFrameWnd::OnNcLButtonDown(UINT hitTest, CPoint point)
{
    if (hitTest == HTCAPTION && m_pBar && m_pBar->m_hWnd && m_pBar->m_pDockSite) {
        // The point of a non-client message is already in screen coordinates, as StartDrag
        // expects.
        m_pBar->GetDockContext()->StartDrag(point);
        return;
    }
    CWnd::OnNcLButtonDown(hitTest, point);
}

LRESULT CMiniFrameWnd::OnNcLButtonDblClk(WPARAM hitTest, LPARAM)
{
    if (hitTest == HTCAPTION && m_pBar && m_pBar->m_hWnd && m_pBar->m_pDockSite) {
        m_pBar->GetDockContext()->ToggleDocking();
        return 0;
    }
    return Default();
}

void CMiniFrameWnd::PostNcDestroy()
{
    // The bar may already point to another small frame, which must stay.
    if (m_pBar && m_pBar->m_pMiniFrame == this)
        m_pBar->m_pMiniFrame = nullptr;
    // The window owns itself, so it must be created with new and not be touched after this.
    delete this;
}
