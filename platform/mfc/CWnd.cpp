// CCmdTarget and CWnd: handle maps, the class library's window procedure, message-map
// dispatch with command routing and reflection, and the CWnd operations.
#include "platform/mfc/afxwin.h"
#include "platform/mfc/gdi/WinGdi.h"
#include "platform/mfc/internal/App_p.h"
#include "platform/mfc/internal/Controls_p.h"
#include "platform/mfc/internal/Dispatch_p.h"
#include "platform/mfc/internal/Drawing_p.h"
#include "platform/mfc/internal/Input_p.h"
#include "platform/mfc/internal/Painting_p.h"
#include "platform/mfc/internal/QtText_p.h"
#include "platform/mfc/internal/Window_p.h"
#include "platform/mfc/internal/Wnd_p.h"

#include <QApplication>
#include <QWidget>

using namespace mfc_internal;

const UINT mfc_internal::notifyExMarker = 0;

// Lets the free functions here reach a window object's saved procedure. It hands out a reference
// because attachCreatingWindow assigns through it, while AfxWndProc only reads it.
struct CWndInternals {
    static WNDPROC& super(CWnd* c) { return c->m_pfnSuper; }
};

namespace
{
// The object whose window is being created on this thread. CreateEx or setCreatingWindow sets it
// and attachCreatingWindow takes it. Being per thread, two threads creating windows at once can't
// bind each other's objects.
thread_local CWnd* g_creating = nullptr;

// Packs the two things a notification handler needs into the single pExtra pointer of OnCmdMsg.
// OnNotify builds it on its stack, so it is valid only until that OnCmdMsg call returns.
struct AFX_NOTIFY_ {
    LRESULT* pResult;
    NMHDR* pNMHDR;
};

// Selects which fields of a map entry route compares. The two reflected kinds ignore the id range,
// because there the map belongs to the control that sent the message.
enum RouteKind { RouteCommand, RouteUpdate, RouteNotify, RouteReflectCommand, RouteReflectNotify };

// First matching entry along the map chain decides, as in the class library.
bool route(CCmdTarget* target, const AFX_MSGMAP* map, RouteKind kind, UINT code, UINT id, MsgCall& call,
    bool probeOnly = false)
{
    // Walks from the most derived map towards the base. An entry with a null pfn ends each table,
    // and a map with no base function, or one that names itself as base, ends the chain.
    for (const AFX_MSGMAP* m = map; m;) {
        for (const AFX_MSGMAP_ENTRY* e = m->lpEntries; e && e->pfn; ++e) {
            bool hit = false;
            switch (kind) {
            case RouteCommand:
                // A command entry covers the whole range nID to nLastID, so an entry for 100 to
                // 105 also takes 103. Entries marked MFC_CMD_EX match only code 0, that is plain
                // commands and not other control notifications.
                hit = e->nMessage == WM_COMMAND && id >= e->nID && id <= e->nLastID
                    && (e->nCode == code || (e->nCode == MFC_CMD_EX && code == 0));
                break;
            case RouteUpdate:
                hit = e->nMessage == WM_COMMAND && e->nCode == MFC_CMD_UPDATE && id >= e->nID
                    && id <= e->nLastID;
                break;
            case RouteNotify:
                hit = e->nMessage == WM_NOTIFY && e->nCode == code && id >= e->nID && id <= e->nLastID;
                break;
            case RouteReflectCommand:
                hit = e->nMessage == WM_REFLECT_BASE + WM_COMMAND && e->nCode == code;
                break;
            case RouteReflectNotify:
                hit = e->nMessage == WM_REFLECT_BASE + WM_NOTIFY && e->nCode == code;
                break;
            }
            if (hit) {
                // A probe must answer without side effects, so it leaves before the handler is
                // called.
                if (probeOnly)
                    return true;
                call.id = id;
                // A handler that returns FALSE still ends the search. The caller sees the command
                // as unhandled, but no base class entry is tried.
                return e->pfn(target, call) != FALSE;
            }
        }
        if (!m->pfnGetBaseMap)
            break;
        const AFX_MSGMAP* base = m->pfnGetBaseMap();
        if (base == m)
            break;
        m = base;
    }
    return false;
}

// Finds the entry for a plain window message, searching the most derived map first. Returns null
// when the chain has none, which OnWndMsg turns into a call of the default procedure.
const AFX_MSGMAP_ENTRY* findWindowEntry(const AFX_MSGMAP* map, UINT message)
{
    for (const AFX_MSGMAP* m = map; m;) {
        for (const AFX_MSGMAP_ENTRY* e = m->lpEntries; e && e->pfn; ++e) {
            if (e->nMessage == MFC_REGISTERED_MESSAGE) {
                // A registered message gets its number at run time, so the entry points to the
                // variable that holds it. The test against 0 keeps a variable that is still zero
                // from matching message 0.
                if (e->pRegistered && *e->pRegistered == message && message != 0)
                    return e;
            } else if (e->nMessage == message && e->nID == 0
                && (e->nCode == 0 || message >= WM_REFLECT_BASE)) {
                // Entries with an id or a code belong to command and notification routing and are
                // passed over here. From WM_REFLECT_BASE upwards the code is not checked, only the
                // id must be 0.
                return e;
            }
        }
        if (!m->pfnGetBaseMap)
            break;
        const AFX_MSGMAP* base = m->pfnGetBaseMap();
        if (base == m)
            break;
        m = base;
    }
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------- handle helpers

namespace mfc_internal
{

CWnd* wndFromHandle(HWND hwnd)
{
    return CWnd::FromHandle(hwnd);
}

// The macros take each half as a signed 16-bit number, which keeps positions left of or above the
// origin negative: 0x0010FFFF gives x = -1 and y = 16.
CPoint pointFromLParam(LPARAM lParam)
{
    return CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
}

// Binds the object waiting in g_creating to its new window and puts AfxWndProc in front of the
// window's procedure. Does nothing when no object is waiting.
void attachCreatingWindow(HWND hwnd)
{
    CWnd* wnd = g_creating;
    if (!wnd)
        return;
    // Cleared before anything else, so that a further window created while this one is being set
    // up does not bind to the same object.
    g_creating = nullptr;
    Window* w = find(hwnd);
    if (!w)
        return;
    wnd->m_hWnd = hwnd;
    w->wnd = wnd;
    // The old procedure has to be saved before setProc replaces it, since DefWindowProc forwards
    // unhandled messages to it.
    CWndInternals::super(wnd) = procOf(hwnd);
    setProc(hwnd, AfxWndProc);
}

// Deletes a temporary wrapper but not its window. With the handle cleared first, the destructor
// skips its window lookup and leaves the window's record alone.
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

// ---------------------------------------------------------------- CCmdTarget

CRuntimeClass CCmdTarget::classCCmdTarget
    = { "CCmdTarget", (int)sizeof(CCmdTarget), 0xFFFF, nullptr, RUNTIME_CLASS(CObject), nullptr };
static AFX_CLASSINIT _init_CCmdTarget(&CCmdTarget::classCCmdTarget);
CRuntimeClass* CCmdTarget::GetRuntimeClass() const
{
    return RUNTIME_CLASS(CCmdTarget);
}

// The root of every map chain: its only entry has a null pfn, which ends the table, and its null
// base function ends the walk.
const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    static const AFX_MSGMAP_ENTRY entries[] = { { 0, 0, 0, 0, nullptr, nullptr } };
    static const AFX_MSGMAP map = { nullptr, &entries[0] };
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

// Decodes nCode and picks the kind of routing. The low word is the notification code and the high
// word the message it came with, 0 for a plain command. The value -1 as a whole means an update
// request.
BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo)
{
    MsgCall call { WM_COMMAND, 0, 0 };
    // The pointer is only tested, never written through. Only command entries are probed, so an
    // update handler alone does not count as a handler.
    if (pHandlerInfo) // only asks whether a handler exists
        return route(this, GetMessageMap(), RouteCommand, LOWORD((UINT)nCode), nID, call, true);
    UINT code = (UINT)nCode;
    // Has to be tested before the split into words, because -1 would otherwise read as high word
    // 0xFFFF and low word 0xFFFF. The CCmdUI passed by DoUpdate travels on in call.extra.
    if (code == (UINT)-1) { // CN_UPDATE_COMMAND_UI
        call.extra = pExtra;
        return route(this, GetMessageMap(), RouteUpdate, 0, nID, call);
    }
    UINT kind = HIWORD(code);
    if (kind == WM_NOTIFY || kind == WM_REFLECT_BASE + WM_NOTIFY) {
        auto* n = static_cast<AFX_NOTIFY_*>(pExtra);
        call.message = WM_NOTIFY;
        call.lParam = reinterpret_cast<LPARAM>(n ? n->pNMHDR : nullptr);
        // OnNotify could pass only 16 bits of the code, so the sign is extended again. NM_CLICK is
        // -2: it arrives as low word 0xFFFE and becomes 0xFFFFFFFE, the value held in the map
        // entry.
        BOOL r = route(this, GetMessageMap(), kind == WM_NOTIFY ? RouteNotify : RouteReflectNotify,
            (UINT)(int)(short)LOWORD(code) | (LOWORD(code) & 0x8000 ? 0xFFFF0000u : 0), nID, call);
        // The result is stored even when no handler was found, in which case it is whatever the
        // fresh call record holds.
        if (n && n->pResult)
            *n->pResult = call.result;
        return r;
    }
    if (kind == WM_REFLECT_BASE + WM_COMMAND)
        return route(this, GetMessageMap(), RouteReflectCommand, LOWORD(code), nID, call);
    return route(this, GetMessageMap(), RouteCommand, LOWORD(code), nID, call);
}

// Begin adds one to the application's wait count and End takes one away, so the calls must be
// paired. RestoreWaitCursor passes 0, which leaves the count as it is. Without an application
// object none of them does anything.
void CCmdTarget::BeginWaitCursor()
{
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(1);
}
void CCmdTarget::EndWaitCursor()
{
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(-1);
}
void CCmdTarget::RestoreWaitCursor()
{
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(0);
}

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

// These four messages need work for every window: unbinding at the end, and offering drawing,
// measuring and colour messages to the child concerned. The other On functions run only when a
// derived class maps them or calls them.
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

// A permanent object takes its window down with it, while a temporary one only removes itself from
// the window's record. The derived part is already gone here, so messages sent during this
// destruction reach only CWnd's own handlers.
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

// Returns only an object that was bound by creation, Attach or subclassing, never a temporary
// wrapper. Null for an unknown handle.
CWnd* CWnd::FromHandlePermanent(HWND hwnd)
{
    Window* w = find(hwnd);
    return w ? w->wnd : nullptr;
}

// Looks for the permanent object first, then for the wrapper made earlier, and makes a wrapper
// only as a last step. Repeated calls thus give the same pointer while the wrapper lives. The
// wrapper belongs to the window's record, so callers must not delete it.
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
        // Only the wrapper learns the handle; w->wnd stays null. AfxWndProc therefore never sends
        // messages to a temporary object.
        w->temporary->m_hWnd = hwnd;
    }
    return w->temporary;
}

// Fails for an unknown window and for one that already has a permanent object. It records the
// binding only and leaves the window procedure as it is; SubclassWindow adds that step.
BOOL CWnd::Attach(HWND hwnd)
{
    Window* w = find(hwnd);
    if (!w || w->wnd)
        return FALSE;
    w->wnd = this;
    m_hWnd = hwnd;
    return TRUE;
}

// Breaks the binding without destroying the window or restoring its procedure. If AfxWndProc is
// still installed, it finds no object and uses defWindowProc from then on.
HWND CWnd::Detach()
{
    HWND h = m_hWnd;
    if (Window* w = find(h); w && w->wnd == this)
        w->wnd = nullptr;
    m_hWnd = nullptr;
    return h;
}

// Binds first, then calls the hook, then replaces the procedure. PreSubclassWindow can therefore
// use m_hWnd, but messages it causes do not yet come through a newly installed AfxWndProc.
BOOL CWnd::SubclassWindow(HWND hwnd)
{
    if (!Attach(hwnd))
        return FALSE;
    PreSubclassWindow();
    // Looked up again after the hook, which is overridable and may have destroyed the window.
    Window* w = find(hwnd);
    if (!w)
        return FALSE;
    WNDPROC old = procOf(hwnd);
    setProc(hwnd, AfxWndProc);
    // A procedure saved earlier is kept, so this call does not overwrite it.
    if (!m_pfnSuper)
        m_pfnSuper = old;
    return TRUE;
}

// Returns FALSE when the parent is null or has no such control, as well as when the control
// already has a permanent object.
BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    HWND h = parent ? ::GetDlgItem(parent->m_hWnd, (int)id) : nullptr;
    return h ? SubclassWindow(h) : FALSE;
}

HWND CWnd::UnsubclassWindow()
{
    Window* w = find(m_hWnd);
    // The procedure has to be restored before Detach, which clears m_hWnd. Emptying m_pfnSuper
    // lets a later SubclassWindow save a new one. The window itself lives on and its handle is
    // returned.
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

// Adds WS_CHILD whatever style is given, so the id is taken as a control id and not as a menu. The
// last argument is not used.
BOOL CWnd::Create(
    LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id, void*)
{
    return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
    CWnd* parent, UINT id, LPVOID param)
{
    // Turns edges into position and size: left 10 and right 110 become x 10 and width 100. The id
    // goes through the menu parameter, which holds either one depending on WS_CHILD.
    return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
        rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr, (HMENU)(uintptr_t)id, param);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, int x, int y, int cx,
    int cy, HWND parent, HMENU menuOrId, LPVOID param)
{
    // The order is that of the platform structure, with height before width and y before x.
    // Everything below is read back from cs, so that changes made by a PreCreateWindow override
    // take effect.
    CREATESTRUCT cs { param, AfxGetInstanceHandle(), menuOrId, parent, cy, cx, y, x, (LONG)style, windowName,
        className, exStyle };
    if (!PreCreateWindow(cs))
        return FALSE;
    // A missing class name, or one given as a number instead of a string, falls back to the
    // general window class.
    const char* cls = cs.lpszClass && !IS_INTRESOURCE(cs.lpszClass) ? cs.lpszClass : "AfxWnd";
    DWORD ws = (DWORD)cs.style;
    int px = cs.x, py = cs.y, pcx = cs.cx, pcy = cs.cy;
    // A default x also sets y to 0, and a default width also replaces the height, whatever values
    // y and height had.
    if (px == CW_USEDEFAULT)
        px = py = 0;
    if (pcx == CW_USEDEFAULT) {
        pcx = 400;
        pcy = 300;
    }
    // hMenu has two meanings: the control id for a child window, the menu handle for any other,
    // which is attached once the window exists.
    int id = (ws & WS_CHILD) ? (int)(intptr_t)cs.hMenu : 0;
    g_creating = this;
    HWND h = createWindow(cs.dwExStyle, cls, cs.lpszName ? cs.lpszName : "", ws, QRect(px, py, pcx, pcy),
        cs.hwndParent, id, cs.lpCreateParams);
    // Normally already taken by attachCreatingWindow. Clearing it here covers a creation that
    // failed earlier, after which the next window would otherwise bind to this object.
    g_creating = nullptr;
    if (h && !(ws & WS_CHILD) && cs.hMenu)
        ::SetMenu(h, cs.hMenu);
    if (!h) {
        // Binding happens during creation, so the handle may already be set when creation fails
        // afterwards.
        m_hWnd = nullptr;
        return FALSE;
    }
    return TRUE;
}

// Returns FALSE when there is no window or the handle is no longer known. After destroyWindow no
// member is touched, because a PostNcDestroy override may have deleted the object by then.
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

// The procedure installed on every bound window. It records the message as the current one, passes
// it to the object's WindowProc and, on the last message, makes sure the object is unbound.
LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
    if (!wnd)
        return defWindowProc(hwnd, message, wParam, lParam);
    // The records form a chain through the stack: a message sent from within a handler gets its
    // own record, and the outer one is put back when it ends. Default and ReflectLastMsg depend on
    // this, so each way out restores the previous record.
    CurrentMessage cur { MSG { hwnd, message, wParam, lParam, messageTime(), { 0, 0 } }, currentMessage() };
    currentMessage() = &cur;
    LRESULT r;
    try {
        r = wnd->WindowProc(message, wParam, lParam);
    } catch (CException* e) {
        // A handler's failure ends that message, not the program.
        currentMessage() = cur.previous;
        e->ReportError();
        // Exceptions of this family are thrown as pointers and delete themselves, so whoever
        // catches one must call Delete.
        e->Delete();
        return 0;
    } catch (...) {
        currentMessage() = cur.previous;
        throw;
    }
    currentMessage() = cur.previous;
    // Covers windows whose WM_NCDESTROY did not reach CWnd::OnNcDestroy. If it did, w->wnd is
    // already null and the block is skipped, so PostNcDestroy runs once. The object may be deleted
    // by then, which is why wnd is compared before it is used.
    if (message == WM_NCDESTROY) {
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

// The message map goes first, and the default procedure sees only what the map did not handle.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

// Prefers the procedure that was replaced by subclassing, then the window class's own, then the
// general default. It never goes back through AfxWndProc, so calling it from a handler does not
// enter the message map again.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_pfnSuper)
        return m_pfnSuper(m_hWnd, message, wParam, lParam);
    Window* w = find(m_hWnd);
    if (w && w->classProc)
        return w->classProc(m_hWnd, message, wParam, lParam);
    return defWindowProc(m_hWnd, message, wParam, lParam);
}

// Runs the default procedure with the message as it arrived. Changes a handler made to its own
// arguments are not seen. Returns 0 when no message is being handled.
LRESULT CWnd::Default()
{
    CurrentMessage* cur = currentMessage();
    if (!cur)
        return 0;
    return DefWindowProc(cur->msg.message, cur->msg.wParam, cur->msg.lParam);
}

// The pointer leads into AfxWndProc's stack frame and is valid only while that message is being
// handled. Null outside a message.
const MSG* CWnd::GetCurrentMessage()
{
    CurrentMessage* cur = currentMessage();
    return cur ? &cur->msg : nullptr;
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

// Returns whether the message was handled and puts the answer in result, which may be null.
// Commands and notifications take the routing path and never look up a plain window entry.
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
    const AFX_MSGMAP* map = GetMessageMap();
    MsgCall call { message, wParam, lParam };
    // The colour messages are consecutive numbers that share one WM_CTLCOLOR entry. The distance
    // from the first tells the handler the control type: WM_CTLCOLORSTATIC, 0x138, less 0x132
    // gives 6.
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
    // Finding an entry already counts as handled, and the handler's own return value is not looked
    // at. A handler that wants the default behaviour too has to call Default.
    e->pfn(this, call);
    if (result)
        *result = call.result;
    return TRUE;
}

// Offers a control's notification to the control itself first, then routes it through this
// window's map. wParam 0x03000065 is code 0x300 from control 0x65, that is 101.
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
        // Without an id there is nothing to match entries against, so the notification stays
        // unhandled.
        if (id == 0)
            return FALSE;
    } else {
        // Menus and accelerators send no control handle. An accelerator has 1 in the high word,
        // and setting the code to 0 makes both match the same command entry.
        code = 0;
    }
    return OnCmdMsg(id, code, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result)
{
    NMHDR* nm = reinterpret_cast<NMHDR*>(lParam);
    HWND ctrl = nm->hwndFrom;
    // The id is asked of the window itself when the handle is known. The sender's idFrom is used
    // only for a handle that is not a known window.
    UINT id = find(ctrl) ? (UINT)::GetDlgCtrlID(ctrl) : (UINT)nm->idFrom;
    if (find(ctrl) && CWnd::FromHandlePermanent(ctrl)
        && CWnd::FromHandlePermanent(ctrl)->OnChildNotify(WM_NOTIFY, (WPARAM)id, lParam, result))
        return TRUE;
    AFX_NOTIFY_ n { result, nm };
    // The code shares one int with WM_NOTIFY in the high word, which cuts it to 16 bits: -2
    // becomes 0xFFFE. OnCmdMsg widens it again.
    return OnCmdMsg(id, (int)MAKELONG((WORD)nm->code, WM_NOTIFY), &n, nullptr);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    return ReflectChildNotify(message, wParam, lParam, result);
}

// Runs on the child: looks in the child's own map for reflected entries of a message that went to
// its parent. FALSE tells the parent to handle the message itself.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    switch (message) {
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_PARENTNOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
        // Adding WM_REFLECT_BASE keeps these apart from messages meant for the window directly.
        // Naming CWnd:: skips OnWndMsg overrides, while the map searched is still that of the
        // derived class.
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
        // The code comes straight from the header with all its 32 bits, so no sign has to be
        // restored here. The id 0 is a filler, since reflected entries match by code alone.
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
            // A null brush counts as not handled, so the parent goes on to its own default
            // colouring.
            return call.result != 0;
        }
        return FALSE;
    }
}

// Passes the message now being handled on to a child, with its original parameters. Works only for
// a child with a permanent object; otherwise it returns FALSE and the callers fall back to
// Default.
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

// DoDataExchange moves data between controls and members in the direction given by the argument.
// Failed validation leaves it by throwing a CUserException, which becomes FALSE here; other
// exceptions pass through to the caller.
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

// Sends to each child and, when deep is set, to that child's own descendants before the next
// sibling.
void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL deep)
{
    for (HWND c : childrenOf(m_hWnd)) {
        dispatch(c, message, wParam, lParam);
        // The child is checked again because the message just sent may have destroyed it.
        if (deep && find(c)) {
            CWnd tmp;
            tmp.m_hWnd = c;
            tmp.SendMessageToDescendants(message, wParam, lParam, TRUE);
            tmp.m_hWnd = nullptr;
        }
    }
}

// ---- text, state, geometry ----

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
    // The length excludes the terminator, so the copy is allowed one more: a text of 5 characters
    // is read with a limit of 6. ReleaseBuffer then sets the string's length to what was really
    // copied.
    int n = ::GetWindowTextLength(m_hWnd);
    ::GetWindowText(m_hWnd, text.GetBufferSetLength(n), n + 1);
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
void CWnd::MoveWindow(LPCRECT r, BOOL repaint)
{
    ::MoveWindow(m_hWnd, r->left, r->top, r->right - r->left, r->bottom - r->top, repaint);
}
BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    // The special positions are handle values cast to object pointers, so they have to be
    // recognised before insertAfter is followed. A null pointer means the top.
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
// A RECT lies in memory as two points, left-top and right-bottom, so each corner is converted as a
// point. ScreenToClient and MapWindowPoints use the same layout.
void CWnd::ClientToScreen(LPRECT r) const
{
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(r));
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(r) + 1);
}
void CWnd::ScreenToClient(LPPOINT p) const
{
    ::ScreenToClient(m_hWnd, p);
}
void CWnd::ScreenToClient(LPRECT r) const
{
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(r));
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(r) + 1);
}
void CWnd::MapWindowPoints(CWnd* to, LPPOINT points, UINT count) const
{
    ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, points, count);
}
void CWnd::MapWindowPoints(CWnd* to, LPRECT rect) const
{
    ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, reinterpret_cast<LPPOINT>(rect), 2);
}

// Works out the position in screen coordinates for every case and converts it back at the end for
// a child. Does nothing for a window without a widget.
void CWnd::CenterWindow(CWnd* alternateOwner)
{
    Window* w = find(m_hWnd);
    if (!w || !w->widget)
        return;
    CRect me;
    GetWindowRect(&me);
    CRect area;
    HWND center = alternateOwner ? alternateOwner->m_hWnd : nullptr;
    if (!center) {
        if (w->style & WS_CHILD)
            center = w->parent;
        else
            center = w->owner;
    }
    Window* c = find(center);
    // A child is centred in its parent's client area, even when an alternate owner is given. A
    // top-level window uses the owner's whole rectangle.
    if (w->style & WS_CHILD) {
        ::GetClientRect(w->parent, &area);
        ::MapWindowPoints(w->parent, nullptr, reinterpret_cast<LPPOINT>(&area), 2);
    } else if (c && c->widget && c->widget->isVisible() && !c->widget->isMinimized()) {
        ::GetWindowRect(center, &area);
    } else {
        // With no owner, or one that is hidden or minimised, the window is centred on the screen.
        area = CRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    }
    // Half of the spare width goes on each side: an area 1000 wide starting at 0 and a window 300
    // wide give x = 350. For a larger window the offset turns negative.
    int x = area.left + (area.Width() - me.Width()) / 2;
    int y = area.top + (area.Height() - me.Height()) / 2;
    // Keep a top-level window on the screen.
    if (!(w->style & WS_CHILD)) {
        // The limit at 0 is applied last, so a window too large for the screen keeps its left and
        // top edges visible. With a screen of 1000 and a window of 1200 the inner limit is -200
        // and the result 0.
        x = std::max(0, std::min(x, GetSystemMetrics(SM_CXSCREEN) - me.Width()));
        y = std::max(0, std::min(y, GetSystemMetrics(SM_CYSCREEN) - me.Height()));
    } else {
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
    return dc ? ::ReleaseDC(m_hWnd, dcHandle(dc)) : 0;
}
// Stops or resumes painting both in the window's record and in the Qt widget, then lets the window
// procedure see the message. It is a switch and not a count, so a single TRUE ends any number of
// FALSE calls.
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
    dispatch(m_hWnd, WM_SETREDRAW, redraw, 0);
}

void CWnd::SetFont(CFont* font, BOOL redraw)
{
    SendMessage(WM_SETFONT, (WPARAM)fontHandleOf(font), redraw);
}
CFont* CWnd::GetFont() const
{
    return fontFromHandle(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)));
}
HICON CWnd::SetIcon(HICON icon, BOOL bigIcon)
{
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

// Removes bits before adding, so a bit named in both ends up set: style 5 with remove 1 and add 2
// gives 6. Returns FALSE when nothing changes, in which case flags are ignored as well.
BOOL CWnd::ModifyStyle(HWND hwnd, DWORD remove, DWORD add, UINT flags)
{
    DWORD s = (DWORD)::GetWindowLong(hwnd, GWL_STYLE);
    DWORD n = (s & ~remove) | add;
    if (s == n)
        return FALSE;
    ::SetWindowLong(hwnd, GWL_STYLE, (LONG)n);
    // The record is updated and applyStyle called, so that the change is not confined to the
    // stored window value.
    if (Window* w = find(hwnd)) {
        w->style = n;
        applyStyle(w);
    }
    // Non-zero flags, such as SWP_FRAMECHANGED, are passed along in a call that neither moves,
    // resizes, reorders nor activates the window.
    if (flags)
        ::SetWindowPos(
            hwnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    return TRUE;
}

// Follows the same steps as ModifyStyle, but on the extended style.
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
// Falls back to the parent when no owner was set, so it can be non-null for a child that never had
// SetOwner called.
CWnd* CWnd::GetOwner() const
{
    Window* w = find(m_hWnd);
    return w ? FromHandle(w->owner ? w->owner : ::GetParent(m_hWnd)) : nullptr;
}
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
// Climbs through parents as long as the window is a child and returns the first one that is not. A
// window that is no child itself is its own answer; a broken chain gives null.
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
// There is no object for the desktop, so callers have to expect null.
CWnd* CWnd::GetDesktopWindow()
{
    return nullptr;
}
// Searches depth first: a child, then everything below it, then its next sibling. With
// onlyPermanent set, a child with the right id but no permanent object is passed over and the
// search goes on beneath it.
CWnd* CWnd::GetDescendantWindow(int id, BOOL onlyPermanent) const
{
    for (HWND c : childrenOf(m_hWnd)) {
        if (::GetDlgCtrlID(c) == id) {
            CWnd* w = onlyPermanent ? FromHandlePermanent(c) : FromHandle(c);
            if (w)
                return w;
        }
        CWnd tmp;
        tmp.m_hWnd = c;
        CWnd* found = tmp.GetDescendantWindow(id, onlyPermanent);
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
    // Emptied before the lookup, so a missing control leaves an empty text and not the caller's
    // old one.
    text.Empty();
    if (!h)
        return 0;
    int n = ::GetWindowTextLength(h);
    ::GetWindowText(h, text.GetBufferSetLength(n), n + 1);
    text.ReleaseBuffer();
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
// Tries every id from first to last, so the buttons of a group need ids within that range. Returns
// the first checked one, or 0 when none is.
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
    // Without a caption the application's name is the title.
    return ::MessageBox(m_hWnd, text, caption ? caption : AfxGetAppName(), type);
}

BOOL CWnd::EnableToolTips(BOOL)
{
    return TRUE;
}

// ---- default handlers: all run the default window procedure ----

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
    // The main window's end ends the program's message loop.
    CWinApp* app = AfxGetApp();
    // Tested while the object is still whole, because PostNcDestroy at the end may delete it.
    if (app && app->m_pMainWnd == this) {
        quitMainLoop(0);
    }
    // Has to run before the unbinding below, as the default procedure needs m_hWnd and m_pfnSuper.
    Default();
    HWND h = m_hWnd;
    Window* w = find(h);
    // Puts the former procedure back and clears the binding. AfxWndProc relies on w->wnd being
    // null afterwards to know that its own clean-up is not needed.
    if (w && w->wnd == this) {
        setProc(h, m_pfnSuper ? m_pfnSuper : w->classProc);
        w->wnd = nullptr;
    }
    m_hWnd = nullptr;
    // Comes last because an override commonly deletes the object here, so no member may be used
    // after it.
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
// The arguments are ignored here, as in the handlers around it: Default repeats the stored
// message. An override that passes a changed point to the base class does not change what the
// default procedure sees.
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
    // A scroll bar control gets the first chance to handle its own message, and the default runs
    // only if it does not. A window's built-in bars come without an object and go straight to
    // Default.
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
LRESULT CWnd::OnNcHitTest(CPoint)
{
    return Default();
}
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT dis)
{
    // For a menu, hwndItem holds a menu handle and not a window, so menu items are never
    // reflected.
    if (dis && dis->CtlType != ODT_MENU && ReflectLastMsg(dis->hwndItem))
        return;
    Default();
}
void CWnd::OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis)
{
    // This message carries no control handle, so the child is found by its id. Id 0 can't name a
    // control and goes to the default, like menu items.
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
    LRESULT r = 0;
    // The child may supply its own brush. A null brush makes the reflection report FALSE, and the
    // default brush is used instead.
    if (wnd && ReflectLastMsg(wnd->m_hWnd, &r))
        return reinterpret_cast<HBRUSH>(r);
    return reinterpret_cast<HBRUSH>(Default());
}

// ---------------------------------------------------------------- CCmdUI

void CCmdUI::Enable(BOOL on)
{
    // A menu item takes precedence over a control. It is addressed by its position m_nIndex, not
    // by its command id.
    if (m_pMenu) {
        m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
    } else if (m_pOther) {
        m_pOther->EnableWindow(on);
    }
    // Set even when there is neither menu nor control, and for both values of on. It tells
    // DoUpdate that the state was decided, so that it does not grey the command itself.
    m_bEnableChanged = TRUE;
}

// For a menu item any non-zero value means checked. A button receives the number unchanged, so 2
// can select the third state of a three-state button.
void CCmdUI::SetCheck(int check)
{
    if (m_pMenu)
        m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
    else if (m_pOther)
        m_pOther->SendMessage(BM_SETCHECK, (WPARAM)check);
}

void CCmdUI::SetText(LPCTSTR text)
{
    if (m_pMenu) {
        // ModifyMenu replaces the item's flags together with its text, so the greyed and checked
        // states are read first and handed back.
        UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION);
        m_pMenu->ModifyMenu(
            m_nIndex, MF_BYPOSITION | MF_STRING | (state & (MF_GRAYED | MF_CHECKED)), m_nID, text);
    } else if (m_pOther) {
        m_pOther->SetWindowText(text);
    }
}

// Asks the target to update one command's item, and greys it if nobody could carry the command
// out. Returns whether an update handler took it, not whether the item is enabled.
BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler)
{
    m_bEnableChanged = FALSE;
    // The code -1 selects the update entries in OnCmdMsg, and this object reaches the handler as
    // the extra pointer. The handler answers by calling Enable, SetCheck or SetText on it.
    BOOL handled = target->OnCmdMsg(m_nID, -1, this, nullptr);
    if (!handled && disableIfNoHandler && !m_bEnableChanged) {
        // Commands without a handler are greyed, as the class library does.
        int info = 0;
        // A non-null last argument turns the call into a probe: the command's handler is looked
        // for but not run. The value of info is never read.
        if (!target->OnCmdMsg(m_nID, 0, nullptr, &info))
            Enable(FALSE);
    }
    return handled;
}
