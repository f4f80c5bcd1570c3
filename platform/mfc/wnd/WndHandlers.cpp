// CWnd's default message handlers: each runs the default window procedure.
#include "platform/mfc/afxwin.h"
#include "platform/mfc/internal/App_p.h"
#include "platform/mfc/internal/Window_p.h"

using namespace mfc_internal;

// Default() takes no arguments here or in the handlers below, so a by-value argument changed in an
// override does not reach the default processing. The result matters: Win32 stops the creation of
// the window when WM_CREATE answers -1.
int CWnd::OnCreate(LPCREATESTRUCT)
{
    return (int)Default();
}
void CWnd::OnDestroy()
{
    Default();
}
void CWnd::OnNcDestroy()
{
    // The main window's end asks the program's run loop to end, as WM_QUIT.
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
        ::PostQuitMessage(0);
    }
    // Runs while m_hWnd and the window record still point at this object; the lines after it take
    // that link apart.
    Default();
    HWND h = m_hWnd;
    Window* w = find(h);
    // The record is released only if it still names this object, so another CWnd that has taken
    // over the handle keeps its procedure.
    if (w && w->wnd == this) {
        // Puts back the procedure that was there before subclassing, or the class's own if none
        // was saved, so later messages bypass this object.
        setProc(h, m_pfnSuper ? m_pfnSuper : w->classProc);
        w->wnd = nullptr;
    }
    m_hWnd = nullptr;
    // Must stay last: an override of PostNcDestroy may delete the object, so no member may be
    // touched afterwards.
    PostNcDestroy();
}
void CWnd::OnClose()
{
    Default();
}
void CWnd::OnPaint()
{
    Default();
}
BOOL CWnd::OnEraseBkgnd(CDC*)
{
    return (BOOL)Default();
}
void CWnd::OnSize(UINT, int, int)
{
    Default();
}
void CWnd::OnMove(int, int)
{
    Default();
}
void CWnd::OnSizing(UINT, LPRECT)
{
    Default();
}
void CWnd::OnGetMinMaxInfo(MINMAXINFO*)
{
    Default();
}
void CWnd::OnWindowPosChanged(WINDOWPOS*)
{
    Default();
}
void CWnd::OnWindowPosChanging(WINDOWPOS*)
{
    Default();
}
void CWnd::OnMouseMove(UINT, CPoint)
{
    Default();
}
void CWnd::OnLButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnLButtonDblClk(UINT, CPoint)
{
    Default();
}
void CWnd::OnRButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnRButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnRButtonDblClk(UINT, CPoint)
{
    Default();
}
void CWnd::OnMButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnMButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnNcLButtonDown(UINT, CPoint)
{
    Default();
}
BOOL CWnd::OnMouseWheel(UINT, short, CPoint)
{
    return (BOOL)Default();
}
void CWnd::OnMouseLeave()
{
    Default();
}
void CWnd::OnKeyDown(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnKeyUp(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnChar(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnSysKeyDown(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnSysKeyUp(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnSetFocus(CWnd*)
{
    Default();
}
void CWnd::OnKillFocus(CWnd*)
{
    Default();
}
void CWnd::OnCaptureChanged(CWnd*)
{
    Default();
}
void CWnd::OnEnable(BOOL)
{
    Default();
}
void CWnd::OnActivate(UINT, CWnd*, BOOL)
{
    Default();
}
void CWnd::OnCancelMode()
{
    Default();
}
void CWnd::OnTimer(UINT_PTR)
{
    Default();
}
void CWnd::OnDropFiles(HDROP)
{
    Default();
}
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT)
{
    return (BOOL)Default();
}
UINT CWnd::OnGetDlgCode()
{
    return (UINT)Default();
}
void CWnd::OnSysCommand(UINT, LPARAM)
{
    Default();
}
void CWnd::OnSysColorChange()
{
    Default();
}
HCURSOR CWnd::OnQueryDragIcon()
{
    // The default procedure hands the cursor back as a message result, hence the cast.
    return reinterpret_cast<HCURSOR>(Default());
}
LRESULT CWnd::OnMenuChar(UINT, UINT, CMenu*)
{
    return Default();
}
void CWnd::OnContextMenu(CWnd*, CPoint)
{
    Default();
}
void CWnd::OnHScroll(UINT, UINT, CScrollBar* bar)
{
    // A non-null bar means a scroll bar control sent the message, so the control gets it first and
    // Default() runs only if it declines. The cast relies on the CWnd part lying at the start of
    // CScrollBar.
    if (bar && ReflectLastMsg(reinterpret_cast<CWnd*>(bar)->m_hWnd))
        return;
    Default();
}
void CWnd::OnVScroll(UINT, UINT, CScrollBar* bar)
{
    if (bar && ReflectLastMsg(reinterpret_cast<CWnd*>(bar)->m_hWnd))
        return;
    Default();
}
void CWnd::OnShowWindow(BOOL, UINT)
{
    Default();
}
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL)
{
    Default();
}
void CWnd::OnInitMenu(CMenu*)
{
    Default();
}
void CWnd::OnMenuSelect(UINT, UINT, HMENU)
{
    Default();
}
LRESULT CWnd::OnNcHitTest(CPoint)
{
    return Default();
}
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT dis)
{
    // For a menu item hwndItem holds a menu handle and not a window, so menus skip the reflection.
    if (dis && dis->CtlType != ODT_MENU && ReflectLastMsg(dis->hwndItem))
        return;
    Default();
}
void CWnd::OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis)
{
    // The measure structure carries no window handle, so the control has to be found by its id; id
    // 0 belongs to menus.
    if (mis && mis->CtlType != ODT_MENU && id) {
        if (ReflectLastMsg(::GetDlgItem(m_hWnd, id)))
            return;
    }
    Default();
}
BOOL CWnd::OnHelpInfo(HELPINFO*)
{
    return (BOOL)Default();
}
HBRUSH CWnd::OnCtlColor(CDC*, CWnd* wnd, UINT)
{
    // Receives the brush chosen by the reflected handler. It is used only when ReflectLastMsg
    // reports the message as handled; otherwise the default brush goes back.
    LRESULT r = 0;
    if (wnd && ReflectLastMsg(wnd->m_hWnd, &r))
        return reinterpret_cast<HBRUSH>(r);
    return reinterpret_cast<HBRUSH>(Default());
}
