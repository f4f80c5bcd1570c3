/*
 * Wraps an HMENU in an object whose menu calls pass that handle on to the global functions of the
 * same names. An object gets its handle through Attach, which the create and load methods also
 * use, and gives it up with Detach. FromHandle and GetSubMenu instead hand out shared wrappers
 * that live as long as the menu itself.
 */
#pragma once
// CMenu: the class library's menu over a menu handle.
#include "platform/mfc/WinUser.h"
#include "platform/mfc/afxobj.h"
#include "platform/mfc/afxstr.h"

class CWnd;

class CMenu : public CObject
{
    DECLARE_DYNCREATE(CMenu)
public:
    CMenu();
    ~CMenu() override;
    // Null while no menu is attached; the destructor destroys a menu still held here unless this
    // is a temporary wrapper.
    HMENU m_hMenu;
    operator HMENU() const { return m_hMenu; }
    HMENU GetSafeHmenu() const { return m_hMenu; }

    // The caller must not delete the result.
    static CMenu* FromHandle(HMENU menu);
    BOOL Attach(HMENU menu);
    HMENU Detach();
    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    BOOL LoadMenu(LPCTSTR name);
    BOOL LoadMenu(UINT id);
    BOOL DestroyMenu();
    CMenu* GetSubMenu(int pos) const;
    UINT GetMenuItemCount() const;
    UINT GetMenuItemID(int pos) const;
    UINT GetMenuState(UINT id, UINT flags) const;
    int GetMenuString(UINT id, LPTSTR buf, int max, UINT flags) const;
    int GetMenuString(UINT id, CString& text, UINT flags) const;
    BOOL AppendMenu(UINT flags, UINT_PTR idOrPopup = 0, LPCTSTR text = nullptr);
    BOOL InsertMenu(UINT position, UINT flags, UINT_PTR idOrPopup = 0, LPCTSTR text = nullptr);
    BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR idOrPopup = 0, LPCTSTR text = nullptr);
    BOOL RemoveMenu(UINT position, UINT flags);
    BOOL DeleteMenu(UINT position, UINT flags);
    UINT EnableMenuItem(UINT id, UINT enable);
    UINT CheckMenuItem(UINT id, UINT check);
    BOOL CheckMenuRadioItem(UINT first, UINT last, UINT item, UINT flags);
    BOOL SetDefaultItem(UINT item, BOOL byPosition = FALSE);
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect = nullptr);

private:
    static bool IsTemporary(const CMenu* m);
};
