// Tab controls ("SysTabControl32").
#include "platform/mfc/internal/Controls_p.h"
#include "platform/mfc/wnd/Wnd.h"

namespace mfc_internal
{

namespace
{

QWidget* makeTab(Window* w)
{
    return new PlainWidget(w);
}

const char* const tabNames[] = { "systabcontrol32", nullptr };

} // namespace

const ControlClass tabClass { Kind::Tab, tabNames, recordProc<nativeDefault>, CS_DBLCLKS, makeTab,
    applyTabStopStyle, newTemporary<CWnd>, nullptr, nullptr };

} // namespace mfc_internal
