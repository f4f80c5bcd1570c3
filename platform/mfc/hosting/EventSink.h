/*
 * Carries typed events from a hosted control to member functions of its container. The sender
 * packs each argument into a CEventArg, whose tag tells which member holds the value, and an
 * EventCall points to that list. The map macros build a static table per class, linked to the base
 * class's table through a function pointer, and each entry holds an eventThunk instantiated for
 * one handler and its VTS_ list. At run time the thunk checks the count, then callEventHandler
 * checks the tags, unpacks the values and calls the handler.
 */
#pragma once
// Event-sink maps: a container's table of (control id, event number, handler) for the events
// its hosted controls raise. The argument list of each entry (VTS_...) names the handler's
// parameter types, and a handler whose signature does not match does not compile.
#include "platform/mfc/afxstr.h"
#include "platform/mfc/afxtypes.h"

#include <type_traits>
#include <utility>
#include <vector>

class CCmdTarget;

typedef LONG DISPID;
typedef double DATE; // days since 1899-12-30
typedef unsigned short VARTYPE;

enum : VARTYPE {
    VT_EMPTY = 0,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_BOOL = 11,
    // A flag combined with a base type, so a by-reference LONG is 0x4000 | 3 = 0x4003 and never
    // equals plain VT_I4.
    VT_BYREF = 0x4000,
};

// One argument of an event, tagged with its type.
struct CEventArg {
    VARTYPE vt = VT_EMPTY;
    short iVal = 0;
    LONG lVal = 0;
    double dblVal = 0;
    CString strVal;
    // Points to the sender's own variable, through which the handler can write an answer; that
    // variable must outlive the call.
    void* byref = nullptr;

    static CEventArg I2(short v);
    static CEventArg I4(LONG v);
    static CEventArg R8(double v);
    static CEventArg Date(double v);
    static CEventArg Bstr(LPCTSTR v);
    static CEventArg Bool(BOOL v);
    static CEventArg PBool(BOOL* v);
    static CEventArg PI2(short* v);
    static CEventArg PI4(LONG* v);
};

namespace mfc_internal
{

// An event on its way to a sink map.
struct EventCall {
    DISPID dispid;
    // Borrowed from the sender, so it is valid only while the event is being sent; a handler must
    // not keep it.
    const std::vector<CEventArg>* args;
};

typedef BOOL (*EventThunk)(CCmdTarget* target, const EventCall& call);

// One VTS_ argument: its tag and the handler's parameter type for it.
template <VARTYPE Vt, class T> struct VtsArg {
    static constexpr VARTYPE vt = Vt;
    using type = T;
};

template <class V> typename V::type eventArgument(const CEventArg& a)
{
    using T = typename V::type;
    // The branch is chosen at compile time, so only the one whose result suits T is compiled.
    // VTS_PI4, tagged 0x4003, matches none of the plain tags and ends at the cast of byref to
    // LONG*. For VT_BSTR the pointer refers to the argument's own string and lasts no longer than
    // it.
    if constexpr (V::vt == VT_I2)
        return a.iVal;
    else if constexpr (V::vt == VT_I4)
        return a.lVal;
    else if constexpr (V::vt == VT_BOOL)
        return (BOOL)a.lVal;
    else if constexpr (V::vt == VT_R8 || V::vt == VT_DATE)
        return a.dblVal;
    else if constexpr (V::vt == VT_BSTR)
        return (LPCTSTR)a.strVal;
    else
        return static_cast<T>(a.byref);
}

template <class C, auto F, class... V, size_t... I>
BOOL callEventHandler(C* p, const std::vector<CEventArg>& args, std::index_sequence<I...>)
{
    // Tags must be equal, with no conversion: a VT_I2 argument does not fit a VTS_I4 handler. With
    // an empty list the fold is true, so a VTS_NONE handler is called.
    if (!((args[I].vt == V::vt) && ...))
        return FALSE;
    using Plain = void (C::*)(typename V::type...);
    // Handlers may return void or BOOL. The cast also drops the handler's BOOL, so the result says
    // that the event was delivered, not what the handler answered.
    if constexpr (std::is_convertible_v<decltype(F), Plain>)
        (p->*static_cast<Plain>(F))(eventArgument<V>(args[I])...);
    else
        (p->*static_cast<BOOL (C::*)(typename V::type...)>(F))(eventArgument<V>(args[I])...);
    return TRUE;
}

// Calls a handler with the event's arguments when they are the ones its list names (count and
// types); an event that does not fit is not delivered.
template <class C, auto F, class Void, class... V> BOOL eventThunk(CCmdTarget* t, const EventCall& call)
{
    // `Void` takes up the `void` that ON_EVENT writes before the list. Each non-empty VTS_ macro
    // starts with a comma, so `void VTS_I2 VTS_BSTR` becomes three template arguments, and `void
    // VTS_NONE` just one.
    static_assert(std::is_void_v<Void>);
    static_assert(
        std::is_convertible_v<decltype(F),
            void (C::*)(
                typename V::type...)> || std::is_convertible_v<decltype(F), BOOL (C::*)(typename V::type...)>,
        "the event handler's parameters do not match its VTS_ list");
    // This must come before callEventHandler, which indexes the arguments without a bounds check.
    if (call.args->size() != sizeof...(V))
        return FALSE;
    // The downcast relies on the entry standing in the map of the target's own class or of one of
    // its bases.
    return callEventHandler<C, F, V...>(static_cast<C*>(t), *call.args, std::index_sequence_for<V...> {});
}

} // namespace mfc_internal

struct AFX_EVENTSINKMAP_ENTRY {
    UINT nCtlID;
    DISPID dispid;
    // Null marks the end of a table, so a real entry must have a thunk.
    mfc_internal::EventThunk pfn;
};

struct AFX_EVENTSINKMAP {
    // A function instead of a pointer to the map, so a base map is built when first asked for,
    // whatever the order of static initialisation. Null at the root.
    const AFX_EVENTSINKMAP* (*pfnGetBaseMap)();
    const AFX_EVENTSINKMAP_ENTRY* lpEntries;
};

#define VTS_NONE
#define VTS_I2 , mfc_internal::VtsArg<VT_I2, short>
#define VTS_I4 , mfc_internal::VtsArg<VT_I4, LONG>
#define VTS_R8 , mfc_internal::VtsArg<VT_R8, double>
#define VTS_DATE , mfc_internal::VtsArg<VT_DATE, double>
#define VTS_BSTR , mfc_internal::VtsArg<VT_BSTR, LPCTSTR>
#define VTS_BOOL , mfc_internal::VtsArg<VT_BOOL, BOOL>
#define VTS_PBOOL , mfc_internal::VtsArg<VT_BOOL | VT_BYREF, BOOL*>
#define VTS_PI2 , mfc_internal::VtsArg<VT_I2 | VT_BYREF, short*>
#define VTS_PI4 , mfc_internal::VtsArg<VT_I4 | VT_BYREF, LONG*>

#define DECLARE_EVENTSINK_MAP()                                                                              \
protected:                                                                                                   \
    static const AFX_EVENTSINKMAP* GetThisEventSinkMap();                                                    \
    const AFX_EVENTSINKMAP* GetEventSinkMap() const override;

// Leaves the function and its entry array open; only ON_EVENT entries may follow until
// END_EVENTSINK_MAP closes both. The typedef lets that closing macro name the base class without
// being given it again.
#define BEGIN_EVENTSINK_MAP(theClass, baseClass)                                                             \
    const AFX_EVENTSINKMAP* theClass::GetEventSinkMap() const                                                \
    {                                                                                                        \
        return GetThisEventSinkMap();                                                                        \
    }                                                                                                        \
    const AFX_EVENTSINKMAP* theClass::GetThisEventSinkMap()                                                  \
    {                                                                                                        \
        typedef baseClass TheBaseClass;                                                                      \
        static const AFX_EVENTSINKMAP_ENTRY _eventEntries[] = {

#define ON_EVENT(theClass, id, dispid, pfnHandler, vtsParams)                                                \
    { (UINT)(id), (DISPID)(dispid),                                                                          \
        &mfc_internal::eventThunk<theClass, &theClass::pfnHandler, void vtsParams> },

#define END_EVENTSINK_MAP()                                                                                  \
    {                                                                                                        \
        0, 0, nullptr                                                                                        \
    }                                                                                                        \
    }                                                                                                        \
    ;                                                                                                        \
    static const AFX_EVENTSINKMAP eventMap = { &TheBaseClass::GetThisEventSinkMap, &_eventEntries[0] };      \
    return &eventMap;                                                                                        \
    }
