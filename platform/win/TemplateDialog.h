#pragma once
// Modal dialogs from in-memory dialog templates for code that links no window framework (the
// recording engine). The framework installs a host that shows them and gives the dialog
// procedure access to its controls; without a host a dialog cannot be shown and
// RunTemplateDialog answers -1. Tests install hosts of their own.
#include "platform/win/wintypes.h"

#include <functional>
#include <string>

// The dialog procedure: the shape of the framework's DLGPROC.
typedef INT_PTR (*TEMPLATEDLGPROC)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

namespace platform
{

struct TemplateDialogHost {
    // Shows the dialog of `tmpl` (a standard DLGTEMPLATE with its items) modally, calling
    // `proc` with WM_INITDIALOG (lParam `param`) and WM_COMMAND; the value the procedure
    // ended the dialog with, -1 when it cannot be shown. Called on any thread: the host shows
    // the dialog on its GUI thread while the caller waits.
    std::function<INT_PTR(
        HINSTANCE instance, const void* tmpl, HWND owner, TEMPLATEDLGPROC proc, LPARAM param)>
        run;
    // For the dialog procedure:
    std::function<BOOL(HWND dialog, INT_PTR result)> end;
    std::function<std::string(HWND dialog, int id)> itemText;
    std::function<BOOL(HWND dialog, int id, const char* text)> setItemText;
    std::function<void(HWND dialog, int id)> focusItem;
};

// Installs the host for every thread (an empty one removes it); returns the previous one.
TemplateDialogHost SetTemplateDialogHost(TemplateDialogHost host);
// True when a host that can show dialogs is installed.
bool HasTemplateDialogHost();

// Through the installed host; -1, FALSE or an empty text without one.
INT_PTR RunTemplateDialog(
    HINSTANCE instance, const void* tmpl, HWND owner, TEMPLATEDLGPROC proc, LPARAM param);
BOOL EndTemplateDialog(HWND dialog, INT_PTR result);
std::string TemplateDialogItemText(HWND dialog, int id);
BOOL SetTemplateDialogItemText(HWND dialog, int id, const char* text);
void FocusTemplateDialogItem(HWND dialog, int id);

} // namespace platform
