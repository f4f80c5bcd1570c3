/*
 * Builds the static tables that route window messages, commands and notifications to member
 * functions. BEGIN_MESSAGE_MAP opens a class's table, the ON_ macros add rows, and END_MESSAGE_MAP
 * closes it and links it to the base class's map, so a lookup can climb from the derived class
 * upward. A row pairs a key with a thunk. The dispatcher packs the message into a MsgCall and
 * calls the thunk, which casts the target, unpacks the parameters and calls the handler. The
 * answer comes back in MsgCall::result, while the thunk's BOOL tells whether routing stops.
 */
#pragma once
// Message maps: static tables of (message, notification code, id range, handler). Each
// handler is wrapped in a typed thunk, so a handler with the wrong signature does not
// compile.
#include "platform/mfc/WinUser.h"
#include "platform/mfc/afxobj.h"

// Declarations are enough here because the thunks only pass pointers to these classes along; the
// handler's class must be complete where its message map is written.
class CCmdTarget;
class CWnd;
class CDC;
class CMenu;
class CCmdUI;
class CScrollBar;

namespace mfc_internal
{

// One message on its way through a message map.
struct MsgCall {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // Thunks for void handlers leave this alone, so such messages answer 0.
    LRESULT result = 0;
    UINT id = 0; // commands and notifications: the control or command id
    void* extra = nullptr; // CCmdUI* for command updates
};

// One plain function type serves each handler shape, because the member pointer is a template
// argument of the thunk and need not be stored in the table. TRUE means handled; FALSE lets the
// search go on.
typedef BOOL (*MsgThunk)(CCmdTarget* target, MsgCall& call);

// Argument conversions implemented by the window layer.
CWnd* wndFromHandle(HWND hwnd);
CDC* dcFromHandle(HDC dc);
CMenu* menuFromHandle(HMENU menu);
CPoint pointFromLParam(LPARAM lParam);

// The cast is unchecked: t must really be a T. That holds when the row was found through the
// target's own GetMessageMap chain.
template <class T> T* self(CCmdTarget* t)
{
    return static_cast<T*>(t);
}

} // namespace mfc_internal

// The entry macros fill this struct by position, so a change in field order must be carried into
// each of them.
struct AFX_MSGMAP_ENTRY {
    UINT nMessage; // WM_*, or 0xC000 for a registered message (then pRegistered names it)
    UINT nCode; // notification code or 0
    UINT nID; // first control or command id, 0 for window messages
    // Inclusive end of the range, equal to nID for a single id. Reflected rows with a BOOL handler
    // store MFC_REFLECT_EX here instead.
    UINT nLastID;
    // Points at the variable rather than holding its value, since a registered message number is
    // known only at run time. ON_NOTIFY_EX rows reuse the field for the address of notifyExMarker.
    const UINT* pRegistered;
    mfc_internal::MsgThunk pfn;
};

struct AFX_MSGMAP {
    // A function rather than a map pointer, so the base table is reached on demand and does not
    // depend on the initialization order of other source files.
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

#define afx_msg

// Leaves the access level at protected, so members declared after it need their own access label.
// The override requires a base class with a virtual GetMessageMap.
#define DECLARE_MESSAGE_MAP()                                                                                \
protected:                                                                                                   \
    static const AFX_MSGMAP* GetThisMessageMap();                                                            \
    const AFX_MSGMAP* GetMessageMap() const override;

// GetMessageMap is virtual and finds the map of the object's real class; GetThisMessageMap is
// static, so a derived class can name this exact map as its base. The macro ends inside an open
// array initializer, so only entry macros may follow until END_MESSAGE_MAP. The two typedefs let
// those macros refer to the class without repeating its name.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                               \
    const AFX_MSGMAP* theClass::GetMessageMap() const                                                        \
    {                                                                                                        \
        return GetThisMessageMap();                                                                          \
    }                                                                                                        \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                                          \
    {                                                                                                        \
        typedef theClass ThisClass;                                                                          \
        typedef baseClass TheBaseClass;                                                                      \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

// The zero row marks the end, which is needed because AFX_MSGMAP carries no count. Both statics
// live inside the function, so they last for the whole program and the returned pointer stays
// valid.
#define END_MESSAGE_MAP()                                                                                    \
    {                                                                                                        \
        0, 0, 0, 0, nullptr, nullptr                                                                         \
    }                                                                                                        \
    }                                                                                                        \
    ;                                                                                                        \
    static const AFX_MSGMAP messageMap = { &TheBaseClass::GetThisMessageMap, &_messageEntries[0] };          \
    return &messageMap;                                                                                      \
    }

// ---- Thunks: one per handler shape ----
namespace mfc_internal
{
using namespace std;
// Defines a thunk whose body may use p (the typed target), F (the handler) and c (the call). A
// handler that doesn't accept the arguments in the body fails to compile. These thunks return
// TRUE, so a matched message stops here. A comma in the body must sit inside parentheses, or the
// preprocessor takes it for another macro argument.
#define MFC_THUNK(name, body)                                                                                \
    template <class T, auto F> BOOL name(CCmdTarget* t, MsgCall& c)                                          \
    {                                                                                                        \
        (void)c;                                                                                             \
        T* p = self<T>(t);                                                                                   \
        body;                                                                                                \
        return TRUE;                                                                                         \
    }
// In the thunks below, a body that starts with c.result = takes its answer from the handler's
// return value; the notify thunks hand over the address of result instead. LOWORD and HIWORD are
// unsigned, so signed quantities go through short first: 0xFFFF becomes -1 rather than 65535.
MFC_THUNK(th_v, (p->*F)())
MFC_THUNK(th_lwl, c.result = (p->*F)(c.wParam, c.lParam))
MFC_THUNK(th_vwl, (p->*F)(c.wParam, c.lParam))
MFC_THUNK(th_v_id, (p->*F)(c.id))
MFC_THUNK(th_v_ui, (p->*F)(static_cast<CCmdUI*>(c.extra)))
MFC_THUNK(th_notify, (p->*F)(reinterpret_cast<NMHDR*>(c.lParam), &c.result))
MFC_THUNK(th_notify_range, (p->*F)(c.id, reinterpret_cast<NMHDR*>(c.lParam), &c.result))
MFC_THUNK(th_paint, (p->*F)())
MFC_THUNK(th_erase, c.result = (p->*F)(dcFromHandle(reinterpret_cast<HDC>(c.wParam))))
MFC_THUNK(th_mouse, (p->*F)((UINT)c.wParam, pointFromLParam(c.lParam)))
MFC_THUNK(
    th_wheel, c.result = (p->*F)((UINT)LOWORD(c.wParam), (short)HIWORD(c.wParam), pointFromLParam(c.lParam)))
MFC_THUNK(th_key, (p->*F)((UINT)c.wParam, (UINT)LOWORD(c.lParam), (UINT)HIWORD(c.lParam)))
MFC_THUNK(th_focus, (p->*F)(wndFromHandle(reinterpret_cast<HWND>(c.wParam))))
MFC_THUNK(th_bool, (p->*F)((BOOL)c.wParam))
MFC_THUNK(th_activate,
    (p->*F)((UINT)LOWORD(c.wParam), wndFromHandle(reinterpret_cast<HWND>(c.lParam)), (BOOL)HIWORD(c.wParam)))
MFC_THUNK(th_timer, (p->*F)((UINT_PTR)c.wParam))
MFC_THUNK(th_create, c.result = (p->*F)(reinterpret_cast<LPCREATESTRUCT>(c.lParam)))
MFC_THUNK(th_size, (p->*F)((UINT)c.wParam, (int)(short)LOWORD(c.lParam), (int)(short)HIWORD(c.lParam)))
MFC_THUNK(th_move, (p->*F)((int)(short)LOWORD(c.lParam), (int)(short)HIWORD(c.lParam)))
MFC_THUNK(th_sizing, (p->*F)((UINT)c.wParam, reinterpret_cast<LPRECT>(c.lParam)))
MFC_THUNK(th_minmax, (p->*F)(reinterpret_cast<MINMAXINFO*>(c.lParam)))
MFC_THUNK(th_winpos, (p->*F)(reinterpret_cast<WINDOWPOS*>(c.lParam)))
MFC_THUNK(th_drop, (p->*F)(reinterpret_cast<HDROP>(c.wParam)))
MFC_THUNK(th_setcursor,
    c.result = (p->*F)(wndFromHandle(reinterpret_cast<HWND>(c.wParam)), (UINT)(short)LOWORD(c.lParam),
        (UINT)HIWORD(c.lParam)))
MFC_THUNK(th_dlgcode, c.result = (p->*F)())
MFC_THUNK(th_syscommand, (p->*F)((UINT)c.wParam, c.lParam))
MFC_THUNK(th_querydragicon, c.result = reinterpret_cast<LRESULT>((p->*F)()))
MFC_THUNK(th_menuchar,
    c.result = (p->*F)(
        (UINT)LOWORD(c.wParam), (UINT)HIWORD(c.wParam), menuFromHandle(reinterpret_cast<HMENU>(c.lParam))))
MFC_THUNK(th_contextmenu, (p->*F)(wndFromHandle(reinterpret_cast<HWND>(c.wParam)), pointFromLParam(c.lParam)))
MFC_THUNK(th_scroll,
    (p->*F)((UINT)LOWORD(c.wParam), (UINT)(short)HIWORD(c.wParam),
        reinterpret_cast<CScrollBar*>(wndFromHandle(reinterpret_cast<HWND>(c.lParam)))))
MFC_THUNK(th_scroll_reflect, (p->*F)((UINT)LOWORD(c.wParam), (UINT)(short)HIWORD(c.wParam)))
MFC_THUNK(th_showwindow, (p->*F)((BOOL)c.wParam, (UINT)c.lParam))
MFC_THUNK(th_initmenu, (p->*F)(menuFromHandle(reinterpret_cast<HMENU>(c.wParam))))
MFC_THUNK(
    th_menuselect, (p->*F)((UINT)LOWORD(c.wParam), (UINT)HIWORD(c.wParam), reinterpret_cast<HMENU>(c.lParam)))
MFC_THUNK(th_initmenupopup,
    (p->*F)(
        menuFromHandle(reinterpret_cast<HMENU>(c.wParam)), (UINT)LOWORD(c.lParam), (BOOL)HIWORD(c.lParam)))
MFC_THUNK(th_nchittest, c.result = (LRESULT)(p->*F)(pointFromLParam(c.lParam)))
MFC_THUNK(th_drawitem, (p->*F)((int)c.wParam, reinterpret_cast<LPDRAWITEMSTRUCT>(c.lParam)))
MFC_THUNK(th_measureitem, (p->*F)((int)c.wParam, reinterpret_cast<LPMEASUREITEMSTRUCT>(c.lParam)))
MFC_THUNK(th_measureitem_reflect, (p->*F)(reinterpret_cast<LPMEASUREITEMSTRUCT>(c.lParam)))
MFC_THUNK(th_helpinfo, c.result = (p->*F)(reinterpret_cast<HELPINFO*>(c.lParam)))
MFC_THUNK(th_ctlcolor,
    c.result = reinterpret_cast<LRESULT>((p->*F)(dcFromHandle(reinterpret_cast<HDC>(c.wParam)),
        wndFromHandle(reinterpret_cast<HWND>(c.lParam)), (UINT)c.id)))
MFC_THUNK(th_ctlcolor_reflect,
    c.result = reinterpret_cast<LRESULT>((p->*F)(dcFromHandle(reinterpret_cast<HDC>(c.wParam)), (UINT)c.id)))
#undef MFC_THUNK

// Handlers whose BOOL result decides whether routing goes on.
template <class T, auto F> BOOL th_cmd_ex(CCmdTarget* t, MsgCall& c)
{
    // The handler's own BOOL is returned, so one that gives FALSE passes the command on to the
    // next candidate.
    return (self<T>(t)->*F)(c.id);
}
// The call is unnamed because a reflected handler gets no arguments: the control that receives it
// is also the one that sent it.
template <class T, auto F> BOOL th_reflect_ex(CCmdTarget* t, MsgCall&)
{
    return (self<T>(t)->*F)();
}
template <class T, auto F> BOOL th_notify_ex(CCmdTarget* t, MsgCall& c)
{
    // Two separate answers leave here: the return value steers routing, and result is what the
    // sender of the notification gets.
    return (self<T>(t)->*F)(c.id, reinterpret_cast<NMHDR*>(c.lParam), &c.result);
}
template <class T, auto F> BOOL th_notify_reflect_ex(CCmdTarget* t, MsgCall& c)
{
    return (self<T>(t)->*F)(reinterpret_cast<NMHDR*>(c.lParam), &c.result);
}
} // namespace mfc_internal

// Markers for entries the dispatcher treats specially.
#define MFC_REGISTERED_MESSAGE 0xC000
// Stored in nCode, which keeps an update row apart from the ON_COMMAND row for the same id, whose
// nCode is 0.
#define MFC_CMD_UPDATE 0xFFFE // ON_UPDATE_COMMAND_UI entries
#define MFC_CMD_EX 0xFFFD // ON_COMMAND_EX
#define MFC_NOTIFY_EX 0xFFFC // ON_NOTIFY_EX entries
// Stored in nLastID, because nCode already holds the real notification code. A plain reflected row
// has 0 there.
#define MFC_REFLECT_EX 0xFFFB

// The casts allow negative ids in a braced initializer, where narrowing is an error: -1 is stored
// as 0xFFFFFFFF. ThisClass comes from BEGIN_MESSAGE_MAP, and since the table sits in a member
// function, private handlers are accepted. An overloaded handler name does not work, because the
// template argument is deduced from &ThisClass::fn alone. The trailing comma is included, so rows
// are written without separators.
#define MFC_ENTRY(msg, code, id, last, thunk, fn)                                                            \
    { (UINT)(msg), (UINT)(code), (UINT)(id), (UINT)(last), nullptr,                                          \
        &mfc_internal::thunk<ThisClass, &ThisClass::fn> },

// ---- Commands and notifications ----
#define ON_COMMAND(id, fn) MFC_ENTRY(WM_COMMAND, 0, id, id, th_v, fn)
// The handler takes the id and returns BOOL; FALSE leaves the command for others.
#define ON_COMMAND_EX(id, fn) MFC_ENTRY(WM_COMMAND, MFC_CMD_EX, id, id, th_cmd_ex, fn)
// The handler receives the actual id and can derive an index from it: with a range of 100 to 109,
// command 103 gives 103 - 100 = 3.
#define ON_COMMAND_RANGE(id, idLast, fn) MFC_ENTRY(WM_COMMAND, 0, id, idLast, th_v_id, fn)
#define ON_COMMAND_EX_RANGE(id, idLast, fn) MFC_ENTRY(WM_COMMAND, MFC_CMD_EX, id, idLast, th_cmd_ex, fn)
// Takes a CCmdUI* from MsgCall::extra, so the dispatcher must set extra before it calls this row.
#define ON_UPDATE_COMMAND_UI(id, fn) MFC_ENTRY(WM_COMMAND, MFC_CMD_UPDATE, id, id, th_v_ui, fn)
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, fn)                                                           \
    MFC_ENTRY(WM_COMMAND, MFC_CMD_UPDATE, id, idLast, th_v_ui, fn)
// BN_CLICKED is 0, the same code ON_COMMAND uses, so a click row and a command row with the same
// id have identical keys.
#define ON_CONTROL(code, id, fn) MFC_ENTRY(WM_COMMAND, code, id, id, th_v, fn)
#define ON_CONTROL_RANGE(code, id, idLast, fn) MFC_ENTRY(WM_COMMAND, code, id, idLast, th_v_id, fn)
// Adding WM_REFLECT_BASE moves the message into a range of its own, so a control's row for its own
// notification can't be mistaken for a row about a child. The id is 0 because the control itself
// is the target.
#define ON_CONTROL_REFLECT(code, fn) MFC_ENTRY(WM_REFLECT_BASE + WM_COMMAND, code, 0, 0, th_v, fn)
#define ON_CONTROL_REFLECT_EX(code, fn)                                                                      \
    MFC_ENTRY(WM_REFLECT_BASE + WM_COMMAND, code, 0, MFC_REFLECT_EX, th_reflect_ex, fn)
#define ON_NOTIFY(code, id, fn) MFC_ENTRY(WM_NOTIFY, code, id, id, th_notify, fn)
#define ON_NOTIFY_RANGE(code, id, idLast, fn) MFC_ENTRY(WM_NOTIFY, code, id, idLast, th_notify_range, fn)
// Written out instead of using MFC_ENTRY, which would put nullptr in pRegistered. The marker
// address there is what tells this row from ON_NOTIFY, as nCode and the id fields are all taken.
#define ON_NOTIFY_EX(code, id, fn)                                                                           \
    { (UINT)WM_NOTIFY, (UINT)(code), (UINT)(id), (UINT)(id), &mfc_internal::notifyExMarker,                  \
        &mfc_internal::th_notify_ex<ThisClass, &ThisClass::fn> },
#define ON_NOTIFY_EX_RANGE(code, id, idLast, fn)                                                             \
    { (UINT)WM_NOTIFY, (UINT)(code), (UINT)(id), (UINT)(idLast), &mfc_internal::notifyExMarker,              \
        &mfc_internal::th_notify_ex<ThisClass, &ThisClass::fn> },
// Shares th_notify with ON_NOTIFY, so the same handler signature serves in the parent or in the
// control.
#define ON_NOTIFY_REFLECT(code, fn) MFC_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, code, 0, 0, th_notify, fn)
#define ON_NOTIFY_REFLECT_EX(code, fn)                                                                       \
    MFC_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, code, 0, MFC_REFLECT_EX, th_notify_reflect_ex, fn)
// The handler gets both raw parameters and must return a value, which becomes the message's
// result.
#define ON_MESSAGE(msg, fn) MFC_ENTRY(msg, 0, 0, 0, th_lwl, fn)
// var must be a variable that outlives the table, as only its address is kept. nMessage is the
// same for each registered message, so a match has to compare the value behind pRegistered.
#define ON_REGISTERED_MESSAGE(var, fn)                                                                       \
    { (UINT)MFC_REGISTERED_MESSAGE, 0, 0, 0, &(var), &mfc_internal::th_lwl<ThisClass, &ThisClass::fn> },
// The handler returns nothing: a message posted to a thread has no sender waiting for an answer.
#define ON_THREAD_MESSAGE(msg, fn) MFC_ENTRY(msg, 0, 0, 0, th_vwl, fn)

namespace mfc_internal
{
// Its address is the mark, not its value. Without extern, a const at namespace scope would be a
// separate object in each source file, and comparing addresses would fail.
extern const UINT notifyExMarker;
}

// Button, edit, combo, list box and static notifications.
#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_BN_DOUBLECLICKED(id, fn) ON_CONTROL(BN_DOUBLECLICKED, id, fn)
#define ON_BN_SETFOCUS(id, fn) ON_CONTROL(BN_SETFOCUS, id, fn)
#define ON_BN_KILLFOCUS(id, fn) ON_CONTROL(BN_KILLFOCUS, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(EN_CHANGE, id, fn)
#define ON_EN_UPDATE(id, fn) ON_CONTROL(EN_UPDATE, id, fn)
#define ON_EN_SETFOCUS(id, fn) ON_CONTROL(EN_SETFOCUS, id, fn)
#define ON_EN_KILLFOCUS(id, fn) ON_CONTROL(EN_KILLFOCUS, id, fn)
#define ON_EN_MAXTEXT(id, fn) ON_CONTROL(EN_MAXTEXT, id, fn)
#define ON_CBN_SELCHANGE(id, fn) ON_CONTROL(CBN_SELCHANGE, id, fn)
#define ON_CBN_DBLCLK(id, fn) ON_CONTROL(CBN_DBLCLK, id, fn)
#define ON_CBN_EDITCHANGE(id, fn) ON_CONTROL(CBN_EDITCHANGE, id, fn)
#define ON_CBN_EDITUPDATE(id, fn) ON_CONTROL(CBN_EDITUPDATE, id, fn)
#define ON_CBN_DROPDOWN(id, fn) ON_CONTROL(CBN_DROPDOWN, id, fn)
#define ON_CBN_CLOSEUP(id, fn) ON_CONTROL(CBN_CLOSEUP, id, fn)
#define ON_CBN_SELENDOK(id, fn) ON_CONTROL(CBN_SELENDOK, id, fn)
#define ON_CBN_SELENDCANCEL(id, fn) ON_CONTROL(CBN_SELENDCANCEL, id, fn)
#define ON_CBN_SETFOCUS(id, fn) ON_CONTROL(CBN_SETFOCUS, id, fn)
#define ON_CBN_KILLFOCUS(id, fn) ON_CONTROL(CBN_KILLFOCUS, id, fn)
// Codes are unique only within one kind of control: LBN_SELCHANGE and CBN_SELCHANGE are both 1.
// The id is what keeps such rows apart.
#define ON_LBN_SELCHANGE(id, fn) ON_CONTROL(LBN_SELCHANGE, id, fn)
#define ON_LBN_DBLCLK(id, fn) ON_CONTROL(LBN_DBLCLK, id, fn)
#define ON_LBN_SETFOCUS(id, fn) ON_CONTROL(LBN_SETFOCUS, id, fn)
#define ON_LBN_KILLFOCUS(id, fn) ON_CONTROL(LBN_KILLFOCUS, id, fn)
// STN_CLICKED is 0 too, so this row has the same key as ON_COMMAND for that id.
#define ON_STN_CLICKED(id, fn) ON_CONTROL(STN_CLICKED, id, fn)
#define ON_STN_DBLCLK(id, fn) ON_CONTROL(STN_DBLCLK, id, fn)

// ---- Window messages ----
#define ON_WM_CREATE() MFC_ENTRY(WM_CREATE, 0, 0, 0, th_create, OnCreate)
// The ON_WM_ macros fix the handler's name, so the class must have, or inherit, a member called
// exactly that.
#define ON_WM_DESTROY() MFC_ENTRY(WM_DESTROY, 0, 0, 0, th_v, OnDestroy)
#define ON_WM_NCDESTROY() MFC_ENTRY(WM_NCDESTROY, 0, 0, 0, th_v, OnNcDestroy)
#define ON_WM_CLOSE() MFC_ENTRY(WM_CLOSE, 0, 0, 0, th_v, OnClose)
#define ON_WM_PAINT() MFC_ENTRY(WM_PAINT, 0, 0, 0, th_paint, OnPaint)
// The handler's BOOL becomes the result; nonzero tells the system that the background needs no
// more erasing.
#define ON_WM_ERASEBKGND() MFC_ENTRY(WM_ERASEBKGND, 0, 0, 0, th_erase, OnEraseBkgnd)
#define ON_WM_SIZE() MFC_ENTRY(WM_SIZE, 0, 0, 0, th_size, OnSize)
// Coordinates are sign-extended, so a window moved 8 pixels left of the origin reports -8 and not
// 65528.
#define ON_WM_MOVE() MFC_ENTRY(WM_MOVE, 0, 0, 0, th_move, OnMove)
// The handler gets the sender's own rectangle, so changing it changes the size being dragged.
#define ON_WM_SIZING() MFC_ENTRY(WM_SIZING, 0, 0, 0, th_sizing, OnSizing)
#define ON_WM_GETMINMAXINFO() MFC_ENTRY(WM_GETMINMAXINFO, 0, 0, 0, th_minmax, OnGetMinMaxInfo)
#define ON_WM_WINDOWPOSCHANGED() MFC_ENTRY(WM_WINDOWPOSCHANGED, 0, 0, 0, th_winpos, OnWindowPosChanged)
#define ON_WM_WINDOWPOSCHANGING() MFC_ENTRY(WM_WINDOWPOSCHANGING, 0, 0, 0, th_winpos, OnWindowPosChanging)
#define ON_WM_MOUSEMOVE() MFC_ENTRY(WM_MOUSEMOVE, 0, 0, 0, th_mouse, OnMouseMove)
#define ON_WM_LBUTTONDOWN() MFC_ENTRY(WM_LBUTTONDOWN, 0, 0, 0, th_mouse, OnLButtonDown)
#define ON_WM_LBUTTONUP() MFC_ENTRY(WM_LBUTTONUP, 0, 0, 0, th_mouse, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() MFC_ENTRY(WM_LBUTTONDBLCLK, 0, 0, 0, th_mouse, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() MFC_ENTRY(WM_RBUTTONDOWN, 0, 0, 0, th_mouse, OnRButtonDown)
#define ON_WM_RBUTTONUP() MFC_ENTRY(WM_RBUTTONUP, 0, 0, 0, th_mouse, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() MFC_ENTRY(WM_RBUTTONDBLCLK, 0, 0, 0, th_mouse, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() MFC_ENTRY(WM_MBUTTONDOWN, 0, 0, 0, th_mouse, OnMButtonDown)
#define ON_WM_MBUTTONUP() MFC_ENTRY(WM_MBUTTONUP, 0, 0, 0, th_mouse, OnMButtonUp)
// Uses the client mouse thunk, but for this message the first argument is a hit-test code instead
// of key flags.
#define ON_WM_NCLBUTTONDOWN() MFC_ENTRY(WM_NCLBUTTONDOWN, 0, 0, 0, th_mouse, OnNcLButtonDown)
// The high word is a signed distance: 0xFF88 arrives as -120, one notch toward the user.
#define ON_WM_MOUSEWHEEL() MFC_ENTRY(WM_MOUSEWHEEL, 0, 0, 0, th_wheel, OnMouseWheel)
#define ON_WM_MOUSELEAVE() MFC_ENTRY(WM_MOUSELEAVE, 0, 0, 0, th_v, OnMouseLeave)
// lParam is split into repeat count and flags: 0x001E0001 gives a count of 1 and flags of 0x1E.
#define ON_WM_KEYDOWN() MFC_ENTRY(WM_KEYDOWN, 0, 0, 0, th_key, OnKeyDown)
#define ON_WM_KEYUP() MFC_ENTRY(WM_KEYUP, 0, 0, 0, th_key, OnKeyUp)
#define ON_WM_CHAR() MFC_ENTRY(WM_CHAR, 0, 0, 0, th_key, OnChar)
#define ON_WM_SYSKEYDOWN() MFC_ENTRY(WM_SYSKEYDOWN, 0, 0, 0, th_key, OnSysKeyDown)
#define ON_WM_SYSKEYUP() MFC_ENTRY(WM_SYSKEYUP, 0, 0, 0, th_key, OnSysKeyUp)
#define ON_WM_SETFOCUS() MFC_ENTRY(WM_SETFOCUS, 0, 0, 0, th_focus, OnSetFocus)
#define ON_WM_KILLFOCUS() MFC_ENTRY(WM_KILLFOCUS, 0, 0, 0, th_focus, OnKillFocus)
#define ON_WM_CAPTURECHANGED() MFC_ENTRY(WM_CAPTURECHANGED, 0, 0, 0, th_focus, OnCaptureChanged)
#define ON_WM_ENABLE() MFC_ENTRY(WM_ENABLE, 0, 0, 0, th_bool, OnEnable)
// wParam carries two values: the activation state in the low word and the minimized flag in the
// high word.
#define ON_WM_ACTIVATE() MFC_ENTRY(WM_ACTIVATE, 0, 0, 0, th_activate, OnActivate)
#define ON_WM_CANCELMODE() MFC_ENTRY(WM_CANCELMODE, 0, 0, 0, th_v, OnCancelMode)
#define ON_WM_TIMER() MFC_ENTRY(WM_TIMER, 0, 0, 0, th_timer, OnTimer)
#define ON_WM_DROPFILES() MFC_ENTRY(WM_DROPFILES, 0, 0, 0, th_drop, OnDropFiles)
// The hit-test code is sign-extended before the cast to UINT, so a negative code such as -2 still
// equals -2 when a handler casts it back to int.
#define ON_WM_SETCURSOR() MFC_ENTRY(WM_SETCURSOR, 0, 0, 0, th_setcursor, OnSetCursor)
#define ON_WM_GETDLGCODE() MFC_ENTRY(WM_GETDLGCODE, 0, 0, 0, th_dlgcode, OnGetDlgCode)
// wParam is passed whole, and the system uses its low four bits internally. A handler should
// compare nID & 0xFFF0: 0xF012 then matches SC_MOVE, 0xF010.
#define ON_WM_SYSCOMMAND() MFC_ENTRY(WM_SYSCOMMAND, 0, 0, 0, th_syscommand, OnSysCommand)
#define ON_WM_SYSCOLORCHANGE() MFC_ENTRY(WM_SYSCOLORCHANGE, 0, 0, 0, th_v, OnSysColorChange)
#define ON_WM_QUERYDRAGICON() MFC_ENTRY(WM_QUERYDRAGICON, 0, 0, 0, th_querydragicon, OnQueryDragIcon)
#define ON_WM_MENUCHAR() MFC_ENTRY(WM_MENUCHAR, 0, 0, 0, th_menuchar, OnMenuChar)
#define ON_WM_CONTEXTMENU() MFC_ENTRY(WM_CONTEXTMENU, 0, 0, 0, th_contextmenu, OnContextMenu)
// The position is only 16 bits wide here; handlers for longer ranges must ask the scroll bar for
// it. CScrollBar is only declared in this header, so the thunk has to use reinterpret_cast, which
// relies on CWnd lying at the start of CScrollBar.
#define ON_WM_HSCROLL() MFC_ENTRY(WM_HSCROLL, 0, 0, 0, th_scroll, OnHScroll)
#define ON_WM_VSCROLL() MFC_ENTRY(WM_VSCROLL, 0, 0, 0, th_scroll, OnVScroll)
// Calls HScroll, without the On prefix, and passes no scroll bar, since the control is handling
// its own message.
#define ON_WM_HSCROLL_REFLECT() MFC_ENTRY(WM_REFLECT_BASE + WM_HSCROLL, 0, 0, 0, th_scroll_reflect, HScroll)
#define ON_WM_VSCROLL_REFLECT() MFC_ENTRY(WM_REFLECT_BASE + WM_VSCROLL, 0, 0, 0, th_scroll_reflect, VScroll)
#define ON_WM_SHOWWINDOW() MFC_ENTRY(WM_SHOWWINDOW, 0, 0, 0, th_showwindow, OnShowWindow)
#define ON_WM_INITMENU() MFC_ENTRY(WM_INITMENU, 0, 0, 0, th_initmenu, OnInitMenu)
// The menu arrives as a raw HMENU, unlike OnInitMenu and OnInitMenuPopup, which get a CMenu*.
#define ON_WM_MENUSELECT() MFC_ENTRY(WM_MENUSELECT, 0, 0, 0, th_menuselect, OnMenuSelect)
#define ON_WM_INITMENUPOPUP() MFC_ENTRY(WM_INITMENUPOPUP, 0, 0, 0, th_initmenupopup, OnInitMenuPopup)
#define ON_WM_NCHITTEST() MFC_ENTRY(WM_NCHITTEST, 0, 0, 0, th_nchittest, OnNcHitTest)
#define ON_WM_DRAWITEM() MFC_ENTRY(WM_DRAWITEM, 0, 0, 0, th_drawitem, OnDrawItem)
// The handler answers by writing sizes into the sender's structure, not through the result.
#define ON_WM_MEASUREITEM() MFC_ENTRY(WM_MEASUREITEM, 0, 0, 0, th_measureitem, OnMeasureItem)
#define ON_WM_MEASUREITEM_REFLECT()                                                                          \
    MFC_ENTRY(WM_REFLECT_BASE + WM_MEASUREITEM, 0, 0, 0, th_measureitem_reflect, MeasureItem)
#define ON_WM_HELPINFO() MFC_ENTRY(WM_HELP, 0, 0, 0, th_helpinfo, OnHelpInfo)
// The last argument comes from MsgCall::id, so the dispatcher must fill id for this message as
// well as for commands. The returned brush handle becomes the result.
#define ON_WM_CTLCOLOR() MFC_ENTRY(WM_CTLCOLOR, 0, 0, 0, th_ctlcolor, OnCtlColor)
// Drops the window argument of OnCtlColor, because the control being painted is the target itself.
#define ON_WM_CTLCOLOR_REFLECT()                                                                             \
    MFC_ENTRY(WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0, 0, th_ctlcolor_reflect, CtlColor)
