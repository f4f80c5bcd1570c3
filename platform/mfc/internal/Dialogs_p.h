#pragma once
// Inside the window layer: the dialog manager.
#include "platform/mfc/WinUser.h"

namespace mfc_internal
{

// The class procedure of dialogs ("#32770").
LRESULT dialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The window layer as the host of platform/win's template dialogs (TemplateDialog.h), so that
// code without a window framework (the recording engine) shows its in-memory dialogs here.
// Installed unless one is installed already (a test's own); the GUI thread's set-up calls it.
void installTemplateDialogHost();

} // namespace mfc_internal
