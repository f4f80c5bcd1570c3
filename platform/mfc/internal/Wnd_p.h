#pragma once
// Inside the window layer: how CWnd objects meet the window records.
#include "platform/win/wintypes.h"

class CWnd;

namespace mfc_internal
{

// The CWnd whose CreateEx (or dialog) is making the next window on this thread: it is
// attached to the window before WM_NCCREATE arrives.
void setCreatingWindow(CWnd* wnd);
void attachCreatingWindow(HWND hwnd);
// A temporary CWnd of a window that ended.
void forgetTemporary(CWnd* wnd);

} // namespace mfc_internal
