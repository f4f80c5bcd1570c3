// Event arguments and the walk through event-sink maps.
#include "platform/mfc/hosting/EventSink.h"
#include "platform/mfc/internal/Hosting_p.h"
#include "platform/mfc/wnd/CmdTarget.h"

namespace
{

CEventArg tagged(VARTYPE vt)
{
    CEventArg a;
    a.vt = vt;
    return a;
}

} // namespace

CEventArg CEventArg::I2(short v)
{
    CEventArg a = tagged(VT_I2);
    a.iVal = v;
    return a;
}
CEventArg CEventArg::I4(LONG v)
{
    CEventArg a = tagged(VT_I4);
    a.lVal = v;
    return a;
}
CEventArg CEventArg::R8(double v)
{
    CEventArg a = tagged(VT_R8);
    a.dblVal = v;
    return a;
}
CEventArg CEventArg::Date(double v)
{
    CEventArg a = tagged(VT_DATE);
    a.dblVal = v;
    return a;
}
CEventArg CEventArg::Bstr(LPCTSTR v)
{
    CEventArg a = tagged(VT_BSTR);
    a.strVal = v ? v : "";
    return a;
}
CEventArg CEventArg::Bool(BOOL v)
{
    CEventArg a = tagged(VT_BOOL);
    a.lVal = v ? TRUE : FALSE;
    return a;
}
CEventArg CEventArg::PBool(BOOL* v)
{
    CEventArg a = tagged(VT_BOOL | VT_BYREF);
    a.byref = v;
    return a;
}
CEventArg CEventArg::PI2(short* v)
{
    CEventArg a = tagged(VT_I2 | VT_BYREF);
    a.byref = v;
    return a;
}
CEventArg CEventArg::PI4(LONG* v)
{
    CEventArg a = tagged(VT_I4 | VT_BYREF);
    a.byref = v;
    return a;
}

const AFX_EVENTSINKMAP* CCmdTarget::GetThisEventSinkMap()
{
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
        for (const AFX_EVENTSINKMAP_ENTRY* e = map->lpEntries; e->pfn; ++e)
            if (e->nCtlID == id && e->dispid == call.dispid)
                return e->pfn(target, call);
    }
    return FALSE;
}

} // namespace mfc_internal
