// CCmdTarget and the message maps: commands, updates and notifications routed to the first
// matching entry along a class's chain of maps.
#include "platform/mfc/afxwin.h"
#include "platform/mfc/internal/Dispatch_p.h"
#include "platform/mfc/internal/Window_p.h"
#include "platform/mfc/internal/Wnd_p.h"

using namespace mfc_internal;

namespace mfc_internal
{

namespace
{

// The first entry along the map chain (the class's own map, then its bases') that matches.
template <class Match> const AFX_MSGMAP_ENTRY* firstEntry(const AFX_MSGMAP* map, Match match)
{
    for (const AFX_MSGMAP* m = map; m;) {
        // An entry with a null pfn ends each table, so a table without that terminator would be
        // read past its end.
        for (const AFX_MSGMAP_ENTRY* e = m->lpEntries; e && e->pfn; ++e)
            if (match(*e))
                return e;
        if (!m->pfnGetBaseMap)
            break;
        const AFX_MSGMAP* base = m->pfnGetBaseMap();
        // A map that names itself as its base also ends the chain; without this test the loop
        // would never finish.
        if (base == m)
            break;
        m = base;
    }
    return nullptr;
}

} // namespace

// Returns true when an entry matches and its handler returns nonzero. A handler that returns FALSE
// makes the command count as not handled, and the search does not go on to later entries or base
// maps.
bool route(CCmdTarget* target, const AFX_MSGMAP* map, RouteKind kind, UINT code, UINT id, MsgCall& call,
    bool probeOnly)
{
    const AFX_MSGMAP_ENTRY* e = firstEntry(map, [&](const AFX_MSGMAP_ENTRY& entry) {
        switch (kind) {
        case RouteCommand:
            // Ranges are inclusive at both ends. An MFC_CMD_EX entry matches just code 0, the code
            // of menus and buttons, not a control's other notifications.
            return entry.nMessage == WM_COMMAND && id >= entry.nID && id <= entry.nLastID
                && (entry.nCode == code || (entry.nCode == MFC_CMD_EX && code == 0));
        case RouteUpdate:
            return entry.nMessage == WM_COMMAND && entry.nCode == MFC_CMD_UPDATE && id >= entry.nID
                && id <= entry.nLastID;
        case RouteNotify:
            return entry.nMessage == WM_NOTIFY && entry.nCode == code && id >= entry.nID
                && id <= entry.nLastID;
        case RouteReflectCommand:
            // Reflected entries are matched by code alone, with no test of the id.
            return entry.nMessage == WM_REFLECT_BASE + WM_COMMAND && entry.nCode == code;
        case RouteReflectNotify:
            return entry.nMessage == WM_REFLECT_BASE + WM_NOTIFY && entry.nCode == code;
        }
        return false;
    });
    if (!e)
        return false;
    // A probe stops here, so asking whether a handler exists has no side effects.
    if (probeOnly)
        return true;
    call.id = id;
    return e->pfn(target, call) != FALSE;
}

// Finds the entry for a plain window message, registered message or reflected message; null means
// the map chain has none.
const AFX_MSGMAP_ENTRY* findWindowEntry(const AFX_MSGMAP* map, UINT message)
{
    return firstEntry(map, [&](const AFX_MSGMAP_ENTRY& e) {
        // A registered message's number is known only at run time, so the entry points to the
        // variable holding it. Zero never matches, which keeps an unset variable from catching
        // anything.
        if (e.nMessage == MFC_REGISTERED_MESSAGE)
            return e.pRegistered && *e.pRegistered == message && message != 0;
        // Reflected messages may carry a notification code in nCode; for other messages a nonzero
        // code disqualifies the entry.
        return e.nMessage == message && e.nID == 0 && (e.nCode == 0 || message >= WM_REFLECT_BASE);
    });
}

} // namespace mfc_internal

CRuntimeClass CCmdTarget::classCCmdTarget
    = { "CCmdTarget", (int)sizeof(CCmdTarget), 0xFFFF, nullptr, RUNTIME_CLASS(CObject), nullptr };
static AFX_CLASSINIT _init_CCmdTarget(&CCmdTarget::classCCmdTarget);
CRuntimeClass* CCmdTarget::GetRuntimeClass() const
{
    return RUNTIME_CLASS(CCmdTarget);
}

// The root of the map chain: no base map, and a table holding just the terminator, so a search
// that gets here ends with no match.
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

// Sorts the request by nCode: -1 is an update, otherwise the high word tells notifications and
// reflected messages from plain commands, and the low word carries the code.
BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo)
{
    MsgCall call { WM_COMMAND, 0, 0 };
    if (pHandlerInfo) // only asks whether a handler exists
        return route(this, GetMessageMap(), RouteCommand, LOWORD((UINT)nCode), nID, call, true);
    UINT code = (UINT)nCode;
    // Tested before the code is split, since -1 would otherwise yield a high word of 0xFFFF and be
    // taken for a command.
    if (code == (UINT)-1) { // CN_UPDATE_COMMAND_UI
        call.extra = pExtra;
        return route(this, GetMessageMap(), RouteUpdate, 0, nID, call);
    }
    UINT kind = HIWORD(code);
    if (kind == WM_NOTIFY || kind == WM_REFLECT_BASE + WM_NOTIFY) {
        auto* n = static_cast<AFX_NOTIFY_*>(pExtra);
        call.message = WM_NOTIFY;
        call.lParam = reinterpret_cast<LPARAM>(n ? n->pNMHDR : nullptr);
        // Notification codes are often negative but only 16 bits arrive, so the sign is restored:
        // 0xFFFE becomes 0xFFFFFFFE, which is -2 as the map entry stores it.
        BOOL r = route(this, GetMessageMap(), kind == WM_NOTIFY ? RouteNotify : RouteReflectNotify,
            (UINT)(int)(short)LOWORD(code) | (LOWORD(code) & 0x8000 ? 0xFFFF0000u : 0), nID, call);
        // The result is copied back whether or not a handler took the notification.
        if (n && n->pResult)
            *n->pResult = call.result;
        return r;
    }
    if (kind == WM_REFLECT_BASE + WM_COMMAND)
        return route(this, GetMessageMap(), RouteReflectCommand, LOWORD(code), nID, call);
    return route(this, GetMessageMap(), RouteCommand, LOWORD(code), nID, call);
}

// The three wait cursor calls pass +1, -1 or 0 to the application, so each Begin needs its End;
// with no application object they do nothing.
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
