#pragma once
// The window layer as the host of platform/win's template dialogs (TemplateDialog.h), so that
// code without a window framework (the recording engine) shows its in-memory dialogs here.

namespace mfc_internal
{

// Installs the host unless one is installed already (a test's own); the GUI thread's set-up
// calls it.
void installTemplateDialogHost();

} // namespace mfc_internal
