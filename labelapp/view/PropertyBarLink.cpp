/*
 * Looks the main window up afresh on each call, caching nothing.
 */
#include "labelapp/view/PropertyBarLink.h"

#include "platform/mfc/afxwin.h"

CObjPropertyBarLink* MainPropertyBar()
{
    auto* host = dynamic_cast<CPropertyBarHost*>(AfxGetMainWnd());
    return host ? host->GetObjPropertyBar() : nullptr;
}
