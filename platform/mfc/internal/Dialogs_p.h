#pragma once
// Inside the window layer: the dialog manager.
#include "platform/mfc/ResourceTables.h"
#include "platform/mfc/WinUser.h"

#include <string>
#include <vector>

class CWnd;

namespace mfc_internal
{

// A dialog template, from the resource tables or in memory, as the dialog manager reads it.
struct ItemDesc {
    std::string className;
    std::string text;
    UINT textId = 0;
    bool textIsId = false;
    int id = 0;
    DWORD style = 0, exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
};

struct DialogDesc {
    DWORD style = 0, exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    std::string caption;
    bool hasFont = false;
    std::string face;
    int pointSize = 8;
    int weight = 0;
    bool italic = false;
    std::string className;
    mfc_res::ResName menu { 0, nullptr };
    std::vector<ItemDesc> items;
    UINT resourceId = 0;
};

// ---- templates (DialogTemplates.cpp)
// The template of a dialog resource (false: there is none), or of an in-memory DLGTEMPLATE or
// DLGTEMPLATEEX.
bool resolveTemplate(LPCSTR name, DialogDesc& out);
DialogDesc fromTemplate(LPCDLGTEMPLATE t);

// ---- dialog boxes (DialogBoxes.cpp)
// Makes the dialog and its controls in dialog units of the template font and runs
// WM_INITDIALOG; `creating` is the CDialog attached to the window before WM_NCCREATE.
HWND createDialog(const DialogDesc& d, HWND owner, DLGPROC proc, LPARAM param, CWnd* creating);
// Runs a dialog modally (its owner disabled meanwhile) and gives its result.
INT_PTR runModalDialog(const DialogDesc& d, HWND parent, DLGPROC proc, LPARAM param, CWnd* wnd);
// Disables the enabled top-level windows the owner owns (floating bars, modeless boxes), as a
// modal window does besides its owner; returns them, to be enabled again afterwards.
std::vector<HWND> disableOwnedWindows(HWND owner);

// ---- the dialog manager (DialogManager.cpp, TemplateDialogHost.cpp)
// The class procedure of dialogs ("#32770").
LRESULT dialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The window layer as the host of platform/win's template dialogs (TemplateDialog.h), so that
// code without a window framework (the recording engine) shows its in-memory dialogs here.
// Installed unless one is installed already (a test's own); the GUI thread's set-up calls it.
void installTemplateDialogHost();

} // namespace mfc_internal
