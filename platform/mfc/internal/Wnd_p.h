#pragma once
// Inside the window layer: how CWnd objects meet the window records, and the searches of the
// message maps.
#include "platform/mfc/WinUser.h"

class CCmdTarget;
class CWnd;
struct AFX_MSGMAP;
struct AFX_MSGMAP_ENTRY;

namespace mfc_internal
{

// The CWnd whose CreateEx (or dialog) is making the next window on this thread: it is
// attached to the window before WM_NCCREATE arrives.
void setCreatingWindow(CWnd* wnd);
void attachCreatingWindow(HWND hwnd);
// A temporary CWnd of a window that ended.
void forgetTemporary(CWnd* wnd);

// ---- message maps (CmdTarget.cpp)
struct MsgCall;
// What a search of the message maps looks for.
enum RouteKind { RouteCommand, RouteUpdate, RouteNotify, RouteReflectCommand, RouteReflectNotify };
// Along the map chain the first matching entry decides, as in the class library: its handler is
// called (only reported with probeOnly).
bool route(CCmdTarget* target, const AFX_MSGMAP* map, RouteKind kind, UINT code, UINT id, MsgCall& call,
    bool probeOnly = false);
// The entry of a window message (or a registered message) along the map chain, or null.
const AFX_MSGMAP_ENTRY* findWindowEntry(const AFX_MSGMAP* map, UINT message);
// What OnCmdMsg carries for WM_NOTIFY.
struct AFX_NOTIFY_ {
    LRESULT* pResult;
    NMHDR* pNMHDR;
};

} // namespace mfc_internal
