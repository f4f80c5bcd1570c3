/*
 * Takes over painting only while the window is minimised; otherwise no CPaintDC is made, so the
 * update region stays intact for the caller.
 */
#include "controls/MinimisedIcon.h"

BOOL PaintMinimisedIcon(CWnd* window, HICON icon)
{
    if (!window->IsIconic())
        return FALSE;
    CPaintDC dc(window);
    window->SendMessage(WM_ICONERASEBKGND, (WPARAM)dc.GetSafeHdc(), 0);
    CRect rect;
    window->GetClientRect(&rect);
    const int cx = ::GetSystemMetrics(SM_CXICON), cy = ::GetSystemMetrics(SM_CYICON);
    dc.DrawIcon((rect.Width() - cx + 1) / 2, (rect.Height() - cy + 1) / 2, icon);
    return TRUE;
}
