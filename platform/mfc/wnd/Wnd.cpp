// CWnd: handle maps, creation, the class library's window procedure, and the dispatch of
// messages through the message maps with command routing and reflection.
#include "platform/mfc/afxwin.h"
#include "platform/mfc/internal/Controls_p.h"
#include "platform/mfc/internal/Dispatch_p.h"
#include "platform/mfc/internal/Hosting_p.h"
#include "platform/mfc/internal/Window_p.h"
#include "platform/mfc/internal/Wnd_p.h"

using namespace mfc_internal;

const UINT mfc_internal::notifyExMarker = 0;

// Friend of CWnd that gives the free functions here access to the protected m_pfnSuper.
struct CWndInternals {
    static WNDPROC& super(CWnd* c) { return c->m_pfnSuper; }
};

namespace
{
// The CWnd still waiting for its window. It is thread-local, so a window made on one thread cannot
// pick up an object that another thread is creating.
thread_local CWnd* g_creating = nullptr;
} // namespace

// ---------------------------------------------------------------- handle helpers

namespace mfc_internal
{

CWnd* wndFromHandle(HWND hwnd)
{
    return CWnd::FromHandle(hwnd);
}

// The coordinates are signed, as they can be negative on a screen left of or above the main one:
// an lParam of 0x0010FFF6 gives (-10, 16), where LOWORD would give 65526 for x.
CPoint pointFromLParam(LPARAM lParam)
{
    return CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
}

// Ties the waiting CWnd to its new window. The slot is emptied first, so a further window created
// meanwhile does not claim the same object. The old procedure must be saved before AfxWndProc is
// installed; otherwise DefWindowProc would call AfxWndProc again without end.
void attachCreatingWindow(HWND hwnd)
{
    CWnd* wnd = g_creating;
    if (!wnd)
        return;
    g_creating = nullptr;
    Window* w = find(hwnd);
    if (!w)
        return;
    wnd->m_hWnd = hwnd;
    w->wnd = wnd;
    CWndInternals::super(wnd) = procOf(hwnd);
    setProc(hwnd, AfxWndProc);
}

// Clearing the handle first makes the destructor skip its window lookup, so it does not touch the
// window's record.
void forgetTemporary(CWnd* wnd)
{
    wnd->m_hWnd = nullptr;
    delete wnd;
}

void setCreatingWindow(CWnd* wnd)
{
    g_creating = wnd;
}

} // namespace mfc_internal

// ---------------------------------------------------------------- CWnd

CObject* CWnd::CreateObject()
{
    return new CWnd;
}
CRuntimeClass CWnd::classCWnd
    = { "CWnd", (int)sizeof(CWnd), 0xFFFF, CWnd::CreateObject, RUNTIME_CLASS(CCmdTarget), nullptr };
static AFX_CLASSINIT _init_CWnd(&CWnd::classCWnd);
CRuntimeClass* CWnd::GetRuntimeClass() const
{
    return RUNTIME_CLASS(CWnd);
}

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
ON_WM_NCDESTROY()
ON_WM_DRAWITEM()
ON_WM_MEASUREITEM()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CWnd::CWnd()
    : m_hWnd(nullptr)
{
}

// A permanent object takes its window with it, while a temporary one only leaves its slot. The
// derived parts are already gone here, so messages sent during the destruction reach CWnd's own
// virtual methods and not the overrides.
CWnd::~CWnd()
{
    if (m_hWnd && find(m_hWnd)) {
        Window* w = find(m_hWnd);
        if (w->wnd == this)
            DestroyWindow();
        else if (w->temporary == this)
            w->temporary = nullptr;
    }
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd)
{
    Window* w = find(hwnd);
    return w ? w->wnd : nullptr;
}

// Prefers the permanent object and otherwise makes a temporary one, kept in the window's record so
// that repeated calls return the same pointer. The record holds that object, so callers must not
// delete it.
CWnd* CWnd::FromHandle(HWND hwnd)
{
    Window* w = find(hwnd);
    if (!w)
        return nullptr;
    if (w->wnd)
        return w->wnd;
    if (!w->temporary) {
        // A temporary object of the control's own class, so that the usual casts of
        // GetDlgItem's result ((CComboBox*)GetDlgItem(id)) name a real object.
        w->temporary = w->cls->makeTemporary();
        w->temporary->m_hWnd = hwnd;
    }
    return w->temporary;
}

BOOL CWnd::Attach(HWND hwnd)
{
    Window* w = find(hwnd);
    if (!w || w->wnd)
        return FALSE;
    w->wnd = this;
    m_hWnd = hwnd;
    return TRUE;
}

// Breaks the tie but leaves the window alive and its procedure unchanged. The record is cleared
// only if it names this object, so another object's tie survives.
HWND CWnd::Detach()
{
    HWND h = m_hWnd;
    if (Window* w = find(h); w && w->wnd == this)
        w->wnd = nullptr;
    m_hWnd = nullptr;
    return h;
}

BOOL CWnd::SubclassWindow(HWND hwnd)
{
    if (!Attach(hwnd))
        return FALSE;
    PreSubclassWindow();
    // Looked up again because an override of PreSubclassWindow may have destroyed the window.
    Window* w = find(hwnd);
    if (!w)
        return FALSE;
    WNDPROC old = procOf(hwnd);
    setProc(hwnd, AfxWndProc);
    // A procedure saved earlier is kept, so the default handling of this object does not change.
    if (!m_pfnSuper)
        m_pfnSuper = old;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    HWND h = parent ? ::GetDlgItem(parent->m_hWnd, (int)id) : nullptr;
    return h ? SubclassWindow(h) : FALSE;
}

// Puts the saved procedure back before Detach, which clears the m_hWnd needed for it. With no
// saved procedure this is a plain Detach.
HWND CWnd::UnsubclassWindow()
{
    Window* w = find(m_hWnd);
    if (w && m_pfnSuper) {
        setProc(m_hWnd, m_pfnSuper);
        m_pfnSuper = nullptr;
    }
    return Detach();
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&)
{
    return TRUE;
}

BOOL CWnd::Create(
    LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id, void*)
{
    return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
    CWnd* parent, UINT id, LPVOID param)
{
    // The rectangle's edges become a size: { 10, 20, 110, 70 } is passed on as position (10, 20)
    // and size 100 by 50.
    return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
        rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr, (HMENU)(uintptr_t)id, param);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, int x, int y, int cx,
    int cy, HWND parent, HMENU menuOrId, LPVOID param)
{
    CREATESTRUCT cs { param, AfxGetInstanceHandle(), menuOrId, parent, cy, cx, y, x, (LONG)style, windowName,
        className, exStyle };
    // PreCreateWindow may change any field, so the code after it must read cs and not the
    // arguments.
    if (!PreCreateWindow(cs))
        return FALSE;
    // A null class name or an integer atom cannot be used as a string, so both fall back to
    // "AfxWnd".
    const char* cls = cs.lpszClass && !IS_INTRESOURCE(cs.lpszClass) ? cs.lpszClass : "AfxWnd";
    DWORD ws = (DWORD)cs.style;
    int px = cs.x, py = cs.y, pcx = cs.cx, pcy = cs.cy;
    // CW_USEDEFAULT in x decides for y too, and in cx for cy; the other value of the pair is then
    // ignored.
    if (px == CW_USEDEFAULT)
        px = py = 0;
    if (pcx == CW_USEDEFAULT) {
        pcx = 400;
        pcy = 300;
    }
    // hMenu has two meanings: for a child it carries the control id, for other windows a menu
    // handle that is set after creation.
    int id = (ws & WS_CHILD) ? (int)(intptr_t)cs.hMenu : 0;
    g_creating = this;
    HWND h = createWindow(cs.dwExStyle, cls, cs.lpszName ? cs.lpszName : "", ws, QRect(px, py, pcx, pcy),
        cs.hwndParent, id, cs.lpCreateParams);
    // Cleared here as well, in case creation failed before the object was taken; a later window
    // would otherwise be tied to it.
    g_creating = nullptr;
    if (h && !(ws & WS_CHILD) && cs.hMenu)
        ::SetMenu(h, cs.hMenu);
    if (!h) {
        m_hWnd = nullptr;
        return FALSE;
    }
    return TRUE;
}

// destroyWindow may lead to a PostNcDestroy override that deletes this object, so no member is
// touched after it.
BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    HWND h = m_hWnd;
    if (!find(h))
        return FALSE;
    destroyWindow(h);
    return TRUE;
}

LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
    if (!wnd)
        return defWindowProc(hwnd, message, wParam, lParam);
    // Messages nest when a handler sends another one, so the records form a linked list on the
    // stack. Every way out must restore cur.previous, or currentMessage() would point into a
    // finished stack frame.
    CurrentMessage cur { MSG { hwnd, message, wParam, lParam, messageTime(), { 0, 0 } }, currentMessage() };
    currentMessage() = &cur;
    LRESULT r;
    try {
        r = wnd->WindowProc(message, wParam, lParam);
    } catch (CException* e) {
        // A handler's failure ends that message, not the program.
        currentMessage() = cur.previous;
        e->ReportError();
        e->Delete();
        return 0;
    } catch (...) {
        currentMessage() = cur.previous;
        throw;
    }
    currentMessage() = cur.previous;
    if (message == WM_NCDESTROY) {
        // The window is looked up afresh and its tie checked, since the handler may have detached
        // or deleted the object. Both pointers are cleared before PostNcDestroy, which comes last
        // because an override may delete wnd.
        Window* w = find(hwnd);
        if (w && w->wnd == wnd) {
            setProc(hwnd, CWndInternals::super(wnd) ? CWndInternals::super(wnd) : w->classProc);
            w->wnd = nullptr;
            wnd->m_hWnd = nullptr;
            wnd->PostNcDestroy();
        }
    }
    return r;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

// Tries the procedure saved at subclassing, then that of the window's class, then the general
// default.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_pfnSuper)
        return m_pfnSuper(m_hWnd, message, wParam, lParam);
    Window* w = find(m_hWnd);
    if (w && w->classProc)
        return w->classProc(m_hWnd, message, wParam, lParam);
    return defWindowProc(m_hWnd, message, wParam, lParam);
}

// Repeats the innermost current message with its original parameters, whatever the handler did to
// its own copies. Outside a message it returns 0.
LRESULT CWnd::Default()
{
    CurrentMessage* cur = currentMessage();
    if (!cur)
        return 0;
    return DefWindowProc(cur->msg.message, cur->msg.wParam, cur->msg.lParam);
}

const MSG* CWnd::GetCurrentMessage()
{
    CurrentMessage* cur = currentMessage();
    return cur ? &cur->msg : nullptr;
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    LRESULT r = 0;
    if (message == WM_COMMAND) {
        if (OnCommand(wParam, lParam)) {
            if (result)
                *result = 1;
            return TRUE;
        }
        return FALSE;
    }
    if (message == WM_NOTIFY) {
        NMHDR* nm = reinterpret_cast<NMHDR*>(lParam);
        if (nm && OnNotify(wParam, lParam, &r)) {
            if (result)
                *result = r;
            return TRUE;
        }
        return FALSE;
    }
    // lParam carries a pointer to an EventCall. The message counts as handled in either case, so
    // it does not reach DefWindowProc; whether a handler took the event is told through result.
    if (message == kHostedEventMessage) {
        BOOL handled = routeHostedEvent(this, (UINT)wParam, *reinterpret_cast<const EventCall*>(lParam));
        if (result)
            *result = handled;
        return TRUE;
    }
    const AFX_MSGMAP* map = GetMessageMap();
    MsgCall call { message, wParam, lParam };
    // The WM_CTLCOLOR family shares one map entry, and call.id tells the kinds apart:
    // WM_CTLCOLORSTATIC (0x0138) minus WM_CTLCOLORMSGBOX (0x0132) gives 6.
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        const AFX_MSGMAP_ENTRY* e = findWindowEntry(map, WM_CTLCOLOR);
        if (!e)
            return FALSE;
        call.id = message - WM_CTLCOLORMSGBOX;
        e->pfn(this, call);
        if (result)
            *result = call.result;
        return TRUE;
    }
    const AFX_MSGMAP_ENTRY* e = findWindowEntry(map, message);
    if (!e)
        return FALSE;
    e->pfn(this, call);
    if (result)
        *result = call.result;
    return TRUE;
}

// Offers a control's command to the control's own object first, then routes it by id. With no
// control the code is forced to 0, so an accelerator, whose high word is 1, finds the same handler
// as the menu item.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT id = LOWORD(wParam);
    HWND ctrl = reinterpret_cast<HWND>(lParam);
    int code = HIWORD(wParam);
    if (ctrl) {
        LRESULT r = 0;
        if (find(ctrl) && CWnd::FromHandlePermanent(ctrl)
            && CWnd::FromHandlePermanent(ctrl)->OnChildNotify(WM_COMMAND, wParam, lParam, &r))
            return TRUE;
        if (id == 0)
            return FALSE;
    } else {
        code = 0;
    }
    return OnCmdMsg(id, code, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result)
{
    NMHDR* nm = reinterpret_cast<NMHDR*>(lParam);
    HWND ctrl = nm->hwndFrom;
    // The control's own id is preferred; idFrom serves when the sender is not a known window.
    UINT id = find(ctrl) ? (UINT)::GetDlgCtrlID(ctrl) : (UINT)nm->idFrom;
    if (find(ctrl) && CWnd::FromHandlePermanent(ctrl)
        && CWnd::FromHandlePermanent(ctrl)->OnChildNotify(WM_NOTIFY, (WPARAM)id, lParam, result))
        return TRUE;
    AFX_NOTIFY_ n { result, nm };
    // Packs the notification code and WM_NOTIFY into one number: NM_CLICK (-2) becomes 0x004EFFFE.
    // The high word keeps it apart from plain command codes.
    return OnCmdMsg(id, (int)MAKELONG((WORD)nm->code, WM_NOTIFY), &n, nullptr);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    return ReflectChildNotify(message, wParam, lParam, result);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    switch (message) {
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_PARENTNOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
        // The qualified call skips overrides of OnWndMsg, so the reflected message goes straight
        // to the map lookup.
        return CWnd::OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, result);
    case WM_COMMAND: {
        MsgCall call { message, wParam, lParam };
        if (route(this, GetMessageMap(), RouteReflectCommand, HIWORD(wParam), 0, call)) {
            if (result)
                *result = 1;
            return TRUE;
        }
        return FALSE;
    }
    case WM_NOTIFY: {
        NMHDR* nm = reinterpret_cast<NMHDR*>(lParam);
        MsgCall call { WM_NOTIFY, wParam, lParam };
        BOOL r = route(this, GetMessageMap(), RouteReflectNotify, nm->code, 0, call);
        if (r && result)
            *result = call.result;
        return r;
    }
    default:
        if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
            const AFX_MSGMAP_ENTRY* e = findWindowEntry(GetMessageMap(), WM_REFLECT_BASE + WM_CTLCOLOR);
            if (!e)
                return FALSE;
            MsgCall call { WM_REFLECT_BASE + WM_CTLCOLOR, wParam, lParam };
            call.id = message - WM_CTLCOLORMSGBOX;
            e->pfn(this, call);
            if (result)
                *result = call.result;
            // A null brush counts as not handled, which lets the parent choose the colour instead.
            return call.result != 0;
        }
        return FALSE;
    }
}

BOOL CWnd::ReflectLastMsg(HWND child, LRESULT* result)
{
    CWnd* c = FromHandlePermanent(child);
    CurrentMessage* cur = currentMessage();
    if (!c || !cur)
        return FALSE;
    return c->OnChildNotify(cur->msg.message, cur->msg.wParam, cur->msg.lParam, result);
}

void CWnd::PreSubclassWindow()
{
}
void CWnd::PostNcDestroy()
{
}
void CWnd::DoDataExchange(CDataExchange*)
{
}
void CWnd::CalcWindowRect(LPRECT, UINT)
{
}
int CWnd::OnToolHitTest(CPoint, TOOLINFO*) const
{
    return -1;
}

// A CUserException thrown in DoDataExchange ends the exchange and gives FALSE; items exchanged
// before it keep their new values. Other exceptions pass through to the caller.
BOOL CWnd::UpdateData(BOOL saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (CUserException* e) {
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return sendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return postMessage(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::SendDlgItemMessage(int id, UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::SendDlgItemMessage(m_hWnd, id, message, wParam, lParam);
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL deep)
{
    for (HWND c : childrenOf(m_hWnd)) {
        dispatch(c, message, wParam, lParam);
        // The message may have destroyed the child, so it is checked before descending. The stack
        // object merely carries the handle for the recursion and is not entered in the window's
        // record.
        if (deep && find(c)) {
            CWnd tmp;
            tmp.m_hWnd = c;
            tmp.SendMessageToDescendants(message, wParam, lParam, TRUE);
            tmp.m_hWnd = nullptr;
        }
    }
}
