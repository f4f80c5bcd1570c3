#pragma once
// Explorer-style shell controls: a folder tree of the shell namespace from the desktop, a file
// list of one folder in report, large-icon, small-icon or list view with multiple selection,
// and an address combo showing the folder with its ancestors. Linked (the tree told the list
// and the combo, they told the tree), the list and the combo follow the folder selected in the
// tree, and opening a folder in the list or choosing one in the combo selects it in the tree.
// Window classes for dialog templates: SHELLTREE_CLASS, SHELLLIST_CLASS, SHELLCOMBO_CLASS.
#include "platform/mfc/afxcoll.h"
#include "platform/mfc/wnd/Wnd.h"

#define SHELLTREE_CLASS "ShellFolderTree"
#define SHELLLIST_CLASS "ShellFileList"
#define SHELLCOMBO_CLASS "ShellAddressCombo"

// The controls' messages.
#define SHM_FIRST (WM_USER + 0x500)
#define SHTM_SETRELATED (SHM_FIRST + 0) // wParam: list window, lParam: combo window
#define SHTM_SELECTPATH (SHM_FIRST + 1) // lParam: LPCSTR folder (null: the desktop) -> BOOL
#define SHTM_GETPATH (SHM_FIRST + 2) // lParam: CString* -> BOOL (a file-system folder selected)
#define SHTM_SELECTPARENT (SHM_FIRST + 3) // -> BOOL
// The list's and the combo's.
#define SHVM_SETRELATED (SHM_FIRST + 10) // wParam: tree window
#define SHVM_SETFOLDER (SHM_FIRST + 11) // lParam: LPCSTR folder -> BOOL
#define SHVM_GETFOLDER (SHM_FIRST + 12) // lParam: CString* -> BOOL
// The list's own.
#define SHLM_SETVIEW (SHM_FIRST + 13) // wParam: LVS_REPORT, LVS_ICON, LVS_SMALLICON or LVS_LIST
#define SHLM_GETVIEW (SHM_FIRST + 14)
#define SHLM_GETSELECTED (SHM_FIRST + 15) // lParam: CStringArray* -> count (paths, in list order)
#define SHLM_GETCOUNT (SHM_FIRST + 16) // the entries shown (loading may still add some)
#define SHLM_SELECT (SHM_FIRST + 17) // wParam: entry, lParam: TRUE to add to the selection

// The folder tree. Tells its parent TVN_SELCHANGED (itemNew.lParam 0) when the selection moves.
class CShellFolderTree : public CWnd
{
    DECLARE_DYNAMIC(CShellFolderTree)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        return CWnd::CreateEx(0, SHELLTREE_CLASS, nullptr, style | WS_CHILD, rect, parent, id);
    }
    void SetRelatedControls(CWnd* list, CWnd* combo)
    {
        SendMessage(SHTM_SETRELATED, (WPARAM)list->GetSafeHwnd(), (LPARAM)combo->GetSafeHwnd());
    }
    // Fills the tree from the desktop and selects a folder (empty: the desktop).
    BOOL SelectPath(LPCTSTR folder) { return (BOOL)SendMessage(SHTM_SELECTPATH, 0, (LPARAM)folder); }
    BOOL GetSelectedPath(CString& path) const { return (BOOL)SendMessage(SHTM_GETPATH, 0, (LPARAM)&path); }
    // Selects the selected folder's parent; at the root the selection goes.
    BOOL SelectParent() { return (BOOL)SendMessage(SHTM_SELECTPARENT); }
};

// What the file list and the address combo share: the folder they show, and the tree they
// follow.
class CShellFolderView : public CWnd
{
    DECLARE_DYNAMIC(CShellFolderView)
public:
    void SetRelatedTree(CWnd* tree) { SendMessage(SHVM_SETRELATED, (WPARAM)tree->GetSafeHwnd()); }
    BOOL DisplayFolder(LPCTSTR folder) { return (BOOL)SendMessage(SHVM_SETFOLDER, 0, (LPARAM)folder); }
    BOOL GetCurrentFolder(CString& folder) const
    {
        return (BOOL)SendMessage(SHVM_GETFOLDER, 0, (LPARAM)&folder);
    }

protected:
    BOOL CreateView(LPCTSTR className, DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        return CWnd::CreateEx(0, className, nullptr, style | WS_CHILD, rect, parent, id);
    }
};

// The file list. Tells its parent NM_DBLCLK and LVN_KEYDOWN like a list view.
class CShellFileList : public CShellFolderView
{
    DECLARE_DYNAMIC(CShellFileList)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        return CreateView(SHELLLIST_CLASS, style, rect, parent, id);
    }
    void SetView(UINT lvsType) { SendMessage(SHLM_SETVIEW, lvsType); }
    UINT GetView() const { return (UINT)SendMessage(SHLM_GETVIEW); }
    int GetSelectedPaths(CStringArray& paths) const
    {
        return (int)SendMessage(SHLM_GETSELECTED, 0, (LPARAM)&paths);
    }
    int GetSelectedCount() const { return (int)SendMessage(SHLM_GETSELECTED); }
    int GetItemCount() const { return (int)SendMessage(SHLM_GETCOUNT); }
    void SelectItem(int index, BOOL add = FALSE) { SendMessage(SHLM_SELECT, (WPARAM)index, add); }
};

// The address combo.
class CShellAddressCombo : public CShellFolderView
{
    DECLARE_DYNAMIC(CShellAddressCombo)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        return CreateView(SHELLCOMBO_CLASS, style, rect, parent, id);
    }
};
