#pragma once
// Outside controls hosted by class id. A program registers a factory for each class id
// ("{3B00B10D-...}"); a dialog item or a window created with that class name becomes a hidden
// child window that owns a new control object. The wrapper class (bound with DDX_Control or
// created with CWnd::Create and the class id) reaches the object with AfxGetHostedControl and
// calls it directly; the control raises its events into the container's event-sink map.
#include "platform/mfc/hosting/EventSink.h"

#include <functional>
#include <memory>

class CWnd;

class CHostedControl
{
public:
    virtual ~CHostedControl() = default;
    // The hidden window that owns the control.
    HWND GetSafeHwnd() const { return m_hWnd; }

protected:
    // Raises an event in the sink map of the window's parent. Served on the window's thread:
    // from another thread the call waits until the event has been handled. FALSE when no
    // handler took it.
    BOOL FireEvent(DISPID dispid, std::vector<CEventArg> args = {});
    // Called once the window exists (its id and parent are known).
    virtual void OnAttached() { }

private:
    HWND m_hWnd = nullptr;
    friend struct HostedControlAccess;
};

typedef std::function<std::unique_ptr<CHostedControl>()> HostedControlFactory;

// Registers (or replaces) the factory of a class id, compared without regard to case; an
// empty factory removes it. FALSE for a class id that is not of the form "{...}".
BOOL AfxRegisterHostedControl(LPCTSTR clsid, HostedControlFactory factory);
// The control object of a hosted control's window (null for other windows).
CHostedControl* AfxGetHostedControl(HWND hwnd);
template <class T> T* AfxGetHostedControl(const CWnd* wrapper);

// OLE start-up: nothing to start here.
BOOL AfxOleInit();

#include "platform/mfc/wnd/Wnd.h"

template <class T> T* AfxGetHostedControl(const CWnd* wrapper)
{
    return dynamic_cast<T*>(AfxGetHostedControl(wrapper->GetSafeHwnd()));
}
