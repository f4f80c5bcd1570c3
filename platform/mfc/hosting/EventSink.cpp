// Event arguments and the walk through event-sink maps.
#include "platform/mfc/hosting/EventSink.h"
#include "platform/mfc/internal/Hosting_p.h"
#include "platform/mfc/wnd/CmdTarget.h"

namespace
{

template <class T, class V> CEventArg tagged(VARTYPE vt, T CEventArg::*field, V value)
{
    // Only the member that `field` points to is filled; the others keep their defaults, so a
    // reader has to choose the member by `vt`.
    CEventArg a;
    a.vt = vt;
    a.*field = (T)value;
    return a;
}

} // namespace

CEventArg CEventArg::I2(short v)
{
    return tagged(VT_I2, &CEventArg::iVal, v);
}
CEventArg CEventArg::I4(LONG v)
{
    return tagged(VT_I4, &CEventArg::lVal, v);
}
CEventArg CEventArg::R8(double v)
{
    return tagged(VT_R8, &CEventArg::dblVal, v);
}
CEventArg CEventArg::Date(double v)
{
    return tagged(VT_DATE, &CEventArg::dblVal, v);
}
CEventArg CEventArg::Bstr(LPCTSTR v)
{
    // A null text is sent as an empty string, so the handler's LPCTSTR is never null.
    return tagged(VT_BSTR, &CEventArg::strVal, CString(v ? v : ""));
}
CEventArg CEventArg::Bool(BOOL v)
{
    // Any nonzero value becomes TRUE, and it goes into lVal because eventArgument reads VT_BOOL
    // from there.
    return tagged(VT_BOOL, &CEventArg::lVal, v ? TRUE : FALSE);
}
CEventArg CEventArg::PBool(BOOL* v)
{
    return tagged(VT_BOOL | VT_BYREF, &CEventArg::byref, (void*)v);
}
CEventArg CEventArg::PI2(short* v)
{
    return tagged(VT_I2 | VT_BYREF, &CEventArg::byref, (void*)v);
}
CEventArg CEventArg::PI4(LONG* v)
{
    return tagged(VT_I4 | VT_BYREF, &CEventArg::byref, (void*)v);
}

const AFX_EVENTSINKMAP* CCmdTarget::GetThisEventSinkMap()
{
    // The root of every chain: the null pfn ends the entry walk at once, and the null base
    // function ends the map walk.
    static const AFX_EVENTSINKMAP_ENTRY none[] = { { 0, 0, nullptr } };
    static const AFX_EVENTSINKMAP map = { nullptr, none };
    return &map;
}

const AFX_EVENTSINKMAP* CCmdTarget::GetEventSinkMap() const
{
    return GetThisEventSinkMap();
}

namespace mfc_internal
{

BOOL routeHostedEvent(CCmdTarget* target, UINT id, const EventCall& call)
{
    for (const AFX_EVENTSINKMAP* map = target->GetEventSinkMap(); map;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        // The most derived map is searched first, so its entry hides a base entry with the same
        // pair. The first match decides: if its thunk returns FALSE, the search still stops.
        for (const AFX_EVENTSINKMAP_ENTRY* e = map->lpEntries; e->pfn; ++e)
            if (e->nCtlID == id && e->dispid == call.dispid)
                return e->pfn(target, call);
    }
    return FALSE;
}

} // namespace mfc_internal
