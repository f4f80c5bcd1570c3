// Hosted controls: the factories by class id, and the hidden window class that owns a control
// object and passes its events to the parent.
#include "platform/mfc/hosting/HostedControl.h"
#include "platform/mfc/internal/Controls_p.h"
#include "platform/mfc/internal/Hosting_p.h"

#include <cctype>
#include <map>
#include <mutex>

// CHostedControl names this struct as its friend, which gives the window procedure access to the
// private handle and the protected OnAttached.
struct HostedControlAccess {
    static void attach(CHostedControl* c, HWND hwnd) { c->m_hWnd = hwnd; }
    static void attached(CHostedControl* c) { c->OnAttached(); }
};

namespace mfc_internal
{

namespace
{

std::mutex g_factoriesLock;

std::map<std::string, HostedControlFactory>& factories()
{
    // Built on first use, so a factory can be registered from another file's static initialiser.
    static std::map<std::string, HostedControlFactory> m;
    return m;
}

std::string classKey(const std::string& clsid)
{
    std::string k;
    // The cast to unsigned char is needed because toupper is undefined for negative values.
    // "{3b00b10d}" and "{3B00B10D}" give the same key.
    for (char c : clsid)
        k += (char)toupper((unsigned char)c);
    return k;
}

struct HostedData : ControlData {
    std::unique_ptr<CHostedControl> control;
};

HostedData* hostedData(Window* w)
{
    return w ? dynamic_cast<HostedData*>(w->data.get()) : nullptr;
}

LRESULT hostedProc(Window* w, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_NCCREATE: {
        HostedControlFactory make;
        {
            // The factory is copied under the lock and run after it is released, so a factory that
            // itself registers a class id does not deadlock on this non-recursive mutex.
            std::lock_guard<std::mutex> lock(g_factoriesLock);
            auto it = factories().find(classKey(w->className));
            if (it != factories().end())
                make = it->second;
        }
        // No factory: the window (and a dialog holding it) is not created.
        std::unique_ptr<CHostedControl> control = make ? make() : nullptr;
        if (!control)
            return FALSE;
        // The handle is set only after the constructor has run, so an event fired from a control's
        // constructor returns FALSE.
        HostedControlAccess::attach(control.get(), hwnd);
        auto data = std::make_unique<HostedData>();
        data->control = std::move(control);
        w->data = std::move(data);
        return TRUE;
    }
    case WM_CREATE:
        if (HostedData* d = hostedData(w))
            HostedControlAccess::attached(d->control.get());
        return 0;
    case WM_DESTROY:
        // The control goes with its window, while the window still exists.
        if (HostedData* d = hostedData(w)) {
            // Moving the pointer out first empties the record, so AfxGetHostedControl already
            // returns null while the control's destructor runs.
            std::unique_ptr<CHostedControl> control = std::move(d->control);
            control.reset();
        }
        return 0;
    // FireEvent sends to the control's own window first; the parent and control id are looked up
    // here, and lParam passes on the sender's EventCall untouched.
    case kFireEventMessage: {
        HWND parent = ::GetParent(hwnd);
        if (!parent)
            return FALSE;
        return ::SendMessage(parent, kHostedEventMessage, (WPARAM)::GetDlgCtrlID(hwnd), lParam);
    }
    default:
        return defWindowProc(hwnd, msg, wParam, lParam);
    }
}

QWidget* makeHostedWidget(Window* w)
{
    // The controls hosted here draw nothing: their window stays hidden.
    w->style &= ~WS_VISIBLE;
    storeStyle(w);
    return new PlainWidget(w);
}

void applyNoStyle(Window*)
{
}

const char* const hostedNames[] = { nullptr };

} // namespace

const ControlClass hostedControlClass { Kind::Hosted, hostedNames, recordProc<hostedProc>, 0,
    makeHostedWidget, applyNoStyle, newTemporary<CWnd>, nullptr, nullptr };

} // namespace mfc_internal

using namespace mfc_internal;

BOOL AfxRegisterHostedControl(LPCTSTR clsid, HostedControlFactory factory)
{
    std::string id = clsid ? clsid : "";
    // Only the braces and at least one character between them are checked: "{}" fails with size 2,
    // "{A}" passes. A null id has become an empty string and fails too.
    if (id.size() < 3 || id.front() != '{' || id.back() != '}')
        return FALSE;
    std::lock_guard<std::mutex> lock(g_factoriesLock);
    if (factory)
        factories()[classKey(id)] = std::move(factory);
    else
        factories().erase(classKey(id));
    return TRUE;
}

CHostedControl* AfxGetHostedControl(HWND hwnd)
{
    HostedData* d = hostedData(find(hwnd));
    return d ? d->control.get() : nullptr;
}

BOOL CHostedControl::FireEvent(DISPID dispid, std::vector<CEventArg> args)
{
    if (!m_hWnd)
        return FALSE;
    // `call` and `args` live on this stack frame, which is sound only because SendMessage returns
    // after the event is handled; a posted message would leave the pointer dangling.
    EventCall call { dispid, &args };
    return ::SendMessage(m_hWnd, kFireEventMessage, 0, (LPARAM)&call) != 0;
}

BOOL AfxOleInit()
{
    return TRUE;
}
