// The CWnd operations over the Win32 window functions: text, state, geometry, painting,
// fonts, styles, family, dialog items, input, menus.
#include "platform/mfc/afxwin.h"
#include "platform/mfc/gdi/WinGdi.h"
#include "platform/mfc/internal/Dispatch_p.h"
#include "platform/mfc/internal/Drawing_p.h"
#include "platform/mfc/internal/Window_p.h"

#include <algorithm>

using namespace mfc_internal;

void CWnd::SetWindowText(LPCTSTR text)
{
    ::SetWindowText(m_hWnd, text);
}
int CWnd::GetWindowText(LPTSTR buf, int max) const
{
    return ::GetWindowText(m_hWnd, buf, max);
}
void CWnd::GetWindowText(CString& text) const
{
    // The count excludes the terminating null, so n characters are reserved and n + 1 is passed:
    // for "Save" that is 4 and 5.
    int n = ::GetWindowTextLength(m_hWnd);
    ::GetWindowText(m_hWnd, text.GetBufferSetLength(n), n + 1);
    // Sets the string's length again from the terminating null, since the text copied may be
    // shorter than the length asked for before.
    text.ReleaseBuffer();
}
int CWnd::GetWindowTextLength() const
{
    return ::GetWindowTextLength(m_hWnd);
}
BOOL CWnd::ShowWindow(int cmd)
{
    return ::ShowWindow(m_hWnd, cmd);
}
BOOL CWnd::IsWindowVisible() const
{
    return ::IsWindowVisible(m_hWnd);
}
BOOL CWnd::EnableWindow(BOOL enable)
{
    return ::EnableWindow(m_hWnd, enable);
}
BOOL CWnd::IsWindowEnabled() const
{
    return ::IsWindowEnabled(m_hWnd);
}
BOOL CWnd::IsIconic() const
{
    return ::IsIconic(m_hWnd);
}
BOOL CWnd::IsZoomed() const
{
    return ::IsZoomed(m_hWnd);
}
void CWnd::MoveWindow(int x, int y, int cx, int cy, BOOL repaint)
{
    ::MoveWindow(m_hWnd, x, y, cx, cy, repaint);
}
// Turns edges into a size: left 10 and right 110 give a width of 100. The rectangle is read
// without a test, so it must not be null.
void CWnd::MoveWindow(LPCRECT r, BOOL repaint)
{
    ::MoveWindow(m_hWnd, r->left, r->top, r->right - r->left, r->bottom - r->top, repaint);
}
BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    // insertAfter may be one of the special HWND values dressed up as a CWnd pointer. Those are
    // compared first because they point at no object, and reading m_hWnd through them would crash.
    // A real window gives its handle, and null means the top of the order.
    HWND after = insertAfter == reinterpret_cast<const CWnd*>(HWND_TOPMOST) ? HWND_TOPMOST
        : insertAfter == reinterpret_cast<const CWnd*>(HWND_BOTTOM)         ? HWND_BOTTOM
        : insertAfter == reinterpret_cast<const CWnd*>(HWND_NOTOPMOST)      ? HWND_NOTOPMOST
        : insertAfter                                                       ? insertAfter->m_hWnd
                                                                            : HWND_TOP;
    return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, flags);
}
void CWnd::GetWindowRect(LPRECT r) const
{
    ::GetWindowRect(m_hWnd, r);
}
void CWnd::GetClientRect(LPRECT r) const
{
    ::GetClientRect(m_hWnd, r);
}
void CWnd::ClientToScreen(LPPOINT p) const
{
    ::ClientToScreen(m_hWnd, p);
}
// A RECT is four LONGs in a row, so it can be read as two POINTs: the first is left and top, the
// second, at + 1, is right and bottom. Both corners are converted in place.
void CWnd::ClientToScreen(LPRECT r) const
{
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(r));
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(r) + 1);
}
void CWnd::ScreenToClient(LPPOINT p) const
{
    ::ScreenToClient(m_hWnd, p);
}
// Converts the two corners in place, by the same view of a RECT as two points as in
// ClientToScreen.
void CWnd::ScreenToClient(LPRECT r) const
{
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(r));
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(r) + 1);
}
void CWnd::MapWindowPoints(CWnd* to, LPPOINT points, UINT count) const
{
    ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, points, count);
}
// Passes the rectangle as 2 points. A null target window means that the result is in screen
// coordinates.
void CWnd::MapWindowPoints(CWnd* to, LPRECT rect) const
{
    ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, reinterpret_cast<LPPOINT>(rect), 2);
}

// Works in screen coordinates throughout, then turns the result back into the parent's client
// coordinates for a child. A window without a record or widget stays where it is.
void CWnd::CenterWindow(CWnd* alternateOwner)
{
    Window* w = find(m_hWnd);
    if (!w || !w->widget)
        return;
    CRect me;
    GetWindowRect(&me);
    CRect area;
    HWND center = alternateOwner ? alternateOwner->m_hWnd : nullptr;
    // Without an explicit window, a child refers to its parent and a top-level window to its
    // owner, which may be null.
    if (!center) {
        if (w->style & WS_CHILD)
            center = w->parent;
        else
            center = w->owner;
    }
    Window* c = find(center);
    // A child is centred in its parent's client area. The area is mapped to the screen because
    // GetWindowRect gave the window's own rectangle in screen coordinates too.
    if (w->style & WS_CHILD) {
        ::GetClientRect(w->parent, &area);
        ::MapWindowPoints(w->parent, nullptr, reinterpret_cast<LPPOINT>(&area), 2);
    } else if (c && c->widget && c->widget->isVisible() && !c->widget->isMinimized()) {
        ::GetWindowRect(center, &area);
    } else {
        // Reached when there is no reference window or it is hidden or minimized, as its rectangle
        // would then be no useful place to centre on.
        area = CRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    }
    // Half of the spare room goes on each side: an area from 0 to 1920 and a width of 400 give
    // 760. A window larger than the area gets a negative share and starts before the area's edge.
    int x = area.left + (area.Width() - me.Width()) / 2;
    int y = area.top + (area.Height() - me.Height()) / 2;
    // Keep a top-level window on the screen.
    if (!(w->style & WS_CHILD)) {
        // The upper limit is applied first and zero last, so an oversized window keeps its top
        // left corner visible: 2000 wide on a 1920 screen gives a limit of -80, which becomes 0.
        x = std::max(0, std::min(x, GetSystemMetrics(SM_CXSCREEN) - me.Width()));
        y = std::max(0, std::min(y, GetSystemMetrics(SM_CYSCREEN) - me.Height()));
    } else {
        // SetWindowPos expects a child's position relative to its parent's client area, so the
        // screen position is converted back.
        POINT p { x, y };
        ::ScreenToClient(w->parent, &p);
        x = p.x;
        y = p.y;
    }
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::BringWindowToTop()
{
    ::BringWindowToTop(m_hWnd);
}
BOOL CWnd::SetForegroundWindow()
{
    return ::SetForegroundWindow(m_hWnd);
}
CWnd* CWnd::GetForegroundWindow()
{
    return FromHandle(::GetForegroundWindow());
}
CWnd* CWnd::GetActiveWindow()
{
    return FromHandle(::GetActiveWindow());
}
CWnd* CWnd::SetActiveWindow()
{
    // The window returned is the one that was active before the call, not this one.
    return FromHandle(::SetActiveWindow(m_hWnd));
}

void CWnd::Invalidate(BOOL erase)
{
    ::InvalidateRect(m_hWnd, nullptr, erase);
}
void CWnd::InvalidateRect(LPCRECT r, BOOL erase)
{
    ::InvalidateRect(m_hWnd, r, erase);
}
void CWnd::ValidateRect(LPCRECT r)
{
    ::ValidateRect(m_hWnd, r);
}
void CWnd::UpdateWindow()
{
    ::UpdateWindow(m_hWnd);
}
BOOL CWnd::RedrawWindow(LPCRECT r, void*, UINT flags)
{
    return ::RedrawWindow(m_hWnd, r, nullptr, flags);
}
BOOL CWnd::GetUpdateRect(LPRECT r, BOOL erase)
{
    return ::GetUpdateRect(m_hWnd, r, erase);
}
CDC* CWnd::GetDC()
{
    return dcFromHandle(::GetDC(m_hWnd));
}
CDC* CWnd::GetWindowDC()
{
    return dcFromHandle(::GetDC(m_hWnd));
}
int CWnd::ReleaseDC(CDC* dc)
{
    // A null context is accepted and gives 0, without reaching the system call.
    return dc ? ::ReleaseDC(m_hWnd, dcHandle(dc)) : 0;
}
// Keeps three things in step: the flag in the window record, the widget's own updating, and the
// window procedure, which is told by message. A handle without a record is ignored, and no message
// is sent for it.
void CWnd::SetRedraw(BOOL redraw)
{
    Window* w = find(m_hWnd);
    if (!w)
        return;
    if (redraw) {
        w->redrawOff = 0;
        if (w->widget)
            w->widget->setUpdatesEnabled(true);
    } else {
        w->redrawOff = 1;
        if (w->widget)
            w->widget->setUpdatesEnabled(false);
    }
    // Sent after the flag and widget have changed, so a handler for this message already finds the
    // new state.
    dispatch(m_hWnd, WM_SETREDRAW, redraw, 0);
}

void CWnd::SetFont(CFont* font, BOOL redraw)
{
    // The font travels as a message, which leaves it to the window procedure to store it and to
    // honour redraw, passed in the last parameter.
    SendMessage(WM_SETFONT, (WPARAM)fontHandleOf(font), redraw);
}
CFont* CWnd::GetFont() const
{
    // The window itself is asked for its font; the class keeps no copy here.
    return fontFromHandle(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)));
}
HICON CWnd::SetIcon(HICON icon, BOOL bigIcon)
{
    // The message answers with the icon that was set before, which the caller gets back.
    return reinterpret_cast<HICON>(SendMessage(WM_SETICON, bigIcon ? ICON_BIG : ICON_SMALL, (LPARAM)icon));
}
HICON CWnd::GetIcon(BOOL bigIcon) const
{
    return reinterpret_cast<HICON>(SendMessage(WM_GETICON, bigIcon ? ICON_BIG : ICON_SMALL));
}

DWORD CWnd::GetStyle() const
{
    return (DWORD)::GetWindowLong(m_hWnd, GWL_STYLE);
}
DWORD CWnd::GetExStyle() const
{
    return (DWORD)::GetWindowLong(m_hWnd, GWL_EXSTYLE);
}

// Changes style bits by handle and returns whether the style really changed. The window record and
// the widget are brought into line before the optional SetWindowPos, so the frame is worked out
// from the new style.
BOOL CWnd::ModifyStyle(HWND hwnd, DWORD remove, DWORD add, UINT flags)
{
    DWORD s = (DWORD)::GetWindowLong(hwnd, GWL_STYLE);
    // Removal comes before addition, so a bit named in both ends up set. With s = 3, remove = 1
    // and add = 4 the result is 6.
    DWORD n = (s & ~remove) | add;
    // FALSE means there was nothing to change and is no error. The flags are not acted on in that
    // case.
    if (s == n)
        return FALSE;
    ::SetWindowLong(hwnd, GWL_STYLE, (LONG)n);
    if (Window* w = find(hwnd)) {
        w->style = n;
        applyStyle(w);
    }
    // The zero position and size are ignored because of SWP_NOMOVE and SWP_NOSIZE; the call exists
    // for the caller's extra flags, such as SWP_FRAMECHANGED.
    if (flags)
        ::SetWindowPos(
            hwnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    return TRUE;
}

// The counterpart of ModifyStyle for the extended style, with the same order of steps, the same
// result and the same treatment of flags.
BOOL CWnd::ModifyStyleEx(HWND hwnd, DWORD remove, DWORD add, UINT flags)
{
    DWORD s = (DWORD)::GetWindowLong(hwnd, GWL_EXSTYLE);
    DWORD n = (s & ~remove) | add;
    if (s == n)
        return FALSE;
    ::SetWindowLong(hwnd, GWL_EXSTYLE, (LONG)n);
    if (Window* w = find(hwnd)) {
        w->exStyle = n;
        applyStyle(w);
    }
    if (flags)
        ::SetWindowPos(
            hwnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    return TRUE;
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags)
{
    return ModifyStyle(m_hWnd, remove, add, flags);
}
BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags)
{
    return ModifyStyleEx(m_hWnd, remove, add, flags);
}

int CWnd::GetDlgCtrlID() const
{
    return ::GetDlgCtrlID(m_hWnd);
}
int CWnd::SetDlgCtrlID(int id)
{
    if (Window* w = find(m_hWnd))
        w->id = id;
    return (int)::SetWindowLong(m_hWnd, GWL_ID, id);
}
CWnd* CWnd::GetDlgItem(int id) const
{
    return FromHandle(::GetDlgItem(m_hWnd, id));
}
void CWnd::GetDlgItem(int id, HWND* out) const
{
    *out = ::GetDlgItem(m_hWnd, id);
}
CWnd* CWnd::GetParent() const
{
    return FromHandle(::GetParent(m_hWnd));
}
CWnd* CWnd::SetParent(CWnd* parent)
{
    return FromHandle(::SetParent(m_hWnd, parent ? parent->m_hWnd : nullptr));
}
// An owner set explicitly takes precedence; without one, the parent window is the answer. A handle
// without a record gives null.
CWnd* CWnd::GetOwner() const
{
    Window* w = find(m_hWnd);
    return w ? FromHandle(w->owner ? w->owner : ::GetParent(m_hWnd)) : nullptr;
}
// Passing null clears the explicit owner, after which GetOwner falls back to the parent.
void CWnd::SetOwner(CWnd* owner)
{
    if (Window* w = find(m_hWnd))
        w->owner = owner ? owner->m_hWnd : nullptr;
}
CWnd* CWnd::GetTopLevelParent() const
{
    return FromHandle(::GetAncestor(m_hWnd, GA_ROOT));
}
CWnd* CWnd::GetTopLevelOwner() const
{
    return FromHandle(::GetAncestor(m_hWnd, GA_ROOTOWNER));
}
// Climbs the parent links until it meets a window without WS_CHILD. A button in a panel in a
// dialog leads to the dialog, while a top-level window yields itself. A parent with no record ends
// the climb with null.
CWnd* CWnd::GetParentOwner() const
{
    HWND h = m_hWnd;
    Window* w = find(h);
    while (w && (w->style & WS_CHILD))
        w = find(w->parent);
    return w ? FromHandle(w->hwnd) : nullptr;
}
CWnd* CWnd::GetWindow(UINT cmd) const
{
    return FromHandle(::GetWindow(m_hWnd, cmd));
}
CWnd* CWnd::GetTopWindow() const
{
    return FromHandle(::GetTopWindow(m_hWnd));
}
CWnd* CWnd::GetNextWindow(UINT flag) const
{
    return FromHandle(::GetWindow(m_hWnd, flag));
}
CWnd* CWnd::GetNextDlgTabItem(CWnd* control, BOOL previous) const
{
    return FromHandle(::GetNextDlgTabItem(m_hWnd, control ? control->m_hWnd : nullptr, previous));
}
CWnd* CWnd::GetNextDlgGroupItem(CWnd* control, BOOL previous) const
{
    return FromHandle(::GetNextDlgGroupItem(m_hWnd, control ? control->m_hWnd : nullptr, previous));
}
BOOL CWnd::IsChild(const CWnd* wnd) const
{
    // A null argument is answered with FALSE before its handle would be read.
    return wnd && ::IsChild(m_hWnd, wnd->m_hWnd);
}
CWnd* CWnd::ChildWindowFromPoint(POINT p) const
{
    return FromHandle(::ChildWindowFromPoint(m_hWnd, p));
}
CWnd* CWnd::WindowFromPoint(POINT p)
{
    return FromHandle(::WindowFromPoint(p));
}
CWnd* CWnd::FindWindow(LPCTSTR className, LPCTSTR windowName)
{
    return FromHandle(::FindWindow(className, windowName));
}
CWnd* CWnd::GetDesktopWindow()
{
    return nullptr;
}
// Searches depth first: a child is tested, then everything below it, and only then its next
// sibling. With duplicate ids the first match in that order wins.
CWnd* CWnd::GetDescendantWindow(int id, BOOL onlyPermanent) const
{
    for (HWND c : childrenOf(m_hWnd)) {
        if (::GetDlgCtrlID(c) == id) {
            // With onlyPermanent, a matching window that has no permanent CWnd yields null here,
            // and the search goes on instead of stopping.
            CWnd* w = onlyPermanent ? FromHandlePermanent(c) : FromHandle(c);
            if (w)
                return w;
        }
        // A borrowed wrapper on the stack lets the recursion run on a child for which no CWnd
        // object may exist.
        CWnd tmp;
        tmp.m_hWnd = c;
        CWnd* found = tmp.GetDescendantWindow(id, onlyPermanent);
        // The handle must be let go before tmp goes out of scope, because the CWnd destructor
        // would otherwise treat the child window as its own and destroy it.
        tmp.m_hWnd = nullptr;
        if (found)
            return found;
    }
    return nullptr;
}

void CWnd::SetDlgItemText(int id, LPCTSTR text)
{
    ::SetDlgItemText(m_hWnd, id, text);
}
int CWnd::GetDlgItemText(int id, LPTSTR buf, int max) const
{
    return (int)::GetDlgItemText(m_hWnd, id, buf, max);
}
int CWnd::GetDlgItemText(int id, CString& text) const
{
    HWND h = ::GetDlgItem(m_hWnd, id);
    // Emptied before the item is tested, so a missing item leaves an empty string and not the
    // caller's old text.
    text.Empty();
    if (!h)
        return 0;
    int n = ::GetWindowTextLength(h);
    ::GetWindowText(h, text.GetBufferSetLength(n), n + 1);
    text.ReleaseBuffer();
    // Measured after ReleaseBuffer, so it counts the characters really copied and not the length
    // asked for.
    return text.GetLength();
}
void CWnd::SetDlgItemInt(int id, UINT value, BOOL isSigned)
{
    ::SetDlgItemInt(m_hWnd, id, value, isSigned);
}
UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const
{
    return ::GetDlgItemInt(m_hWnd, id, translated, isSigned);
}
void CWnd::CheckDlgButton(int id, UINT check)
{
    ::CheckDlgButton(m_hWnd, id, check);
}
UINT CWnd::IsDlgButtonChecked(int id) const
{
    return ::IsDlgButtonChecked(m_hWnd, id);
}
void CWnd::CheckRadioButton(int first, int last, int check)
{
    ::CheckRadioButton(m_hWnd, first, last, check);
}
// Returns the first checked id in the range, both ends included. Any non-zero state counts as
// checked, the indeterminate one too. As 0 means none, no button in the group should use it as its
// id.
int CWnd::GetCheckedRadioButton(int first, int last)
{
    for (int id = first; id <= last; ++id)
        if (::IsDlgButtonChecked(m_hWnd, id))
            return id;
    return 0;
}

CWnd* CWnd::SetFocus()
{
    return FromHandle(::SetFocus(m_hWnd));
}
CWnd* CWnd::GetFocus()
{
    return FromHandle(::GetFocus());
}
CWnd* CWnd::SetCapture()
{
    return FromHandle(::SetCapture(m_hWnd));
}
CWnd* CWnd::GetCapture()
{
    return FromHandle(::GetCapture());
}
UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, void (*proc)(HWND, UINT, UINT_PTR, DWORD))
{
    // Without a callback the timer reports through WM_TIMER to this window.
    return ::SetTimer(m_hWnd, id, elapse, proc);
}
BOOL CWnd::KillTimer(UINT_PTR id)
{
    return ::KillTimer(m_hWnd, id);
}
void CWnd::DragAcceptFiles(BOOL accept)
{
    ::DragAcceptFiles(m_hWnd, accept);
}
BOOL CWnd::SetProp(LPCTSTR name, HANDLE data)
{
    return ::SetProp(m_hWnd, name, data);
}
HANDLE CWnd::GetProp(LPCTSTR name) const
{
    return ::GetProp(m_hWnd, name);
}
HANDLE CWnd::RemoveProp(LPCTSTR name)
{
    return ::RemoveProp(m_hWnd, name);
}

CMenu* CWnd::GetMenu() const
{
    return CMenu::FromHandle(::GetMenu(m_hWnd));
}
BOOL CWnd::SetMenu(CMenu* menu)
{
    // A null menu takes the window's present menu away.
    return ::SetMenu(m_hWnd, menu ? menu->m_hMenu : nullptr);
}
void CWnd::DrawMenuBar()
{
    ::DrawMenuBar(m_hWnd);
}
CMenu* CWnd::GetSystemMenu(BOOL revert) const
{
    return CMenu::FromHandle(::GetSystemMenu(m_hWnd, revert));
}

int CWnd::MessageBox(LPCTSTR text, LPCTSTR caption, UINT type)
{
    // A null caption is replaced by the application's name; otherwise Win32 would show its own
    // default title.
    return ::MessageBox(m_hWnd, text, caption ? caption : AfxGetAppName(), type);
}

BOOL CWnd::EnableToolTips(BOOL)
{
    return TRUE;
}
