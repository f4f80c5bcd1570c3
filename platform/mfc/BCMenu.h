#pragma once
// The drop-down menu kit of the icon push button: a menu loaded from the resources that
// can carry the pictures of a toolbar beside its items, with the kit's drawing settings,
// its keyboard-shortcut search and its item measure. Menus are shown by the platform's
// popup menus; the kit's own owner-drawn look is not reproduced.
#include "platform/mfc/afxwin.h"

#include <vector>

#ifndef MNC_IGNORE
#define MNC_IGNORE 0
#define MNC_CLOSE 1
#define MNC_EXECUTE 2
#define MNC_SELECT 3
#endif
#ifndef MAKELRESULT
#define MAKELRESULT(low, high) ((LRESULT)(DWORD)MAKELONG(low, high))
#endif

class BCMenu : public CMenu
{
public:
    // Drawing modes of the kit.
    enum : UINT { BCMENU_DRAWMODE_ORIGINAL = 0, BCMENU_DRAWMODE_XP = 1 };

    BCMenu() = default;
    ~BCMenu() override;

    // The kit's settings, shared by every menu of the program.
    static void SetMenuDrawMode(UINT mode);
    static UINT GetMenuDrawMode();
    static void SetSelectDisableMode(BOOL select);
    static BOOL GetSelectDisableMode();
    // The colour of a toolbar picture that stands for "no picture here".
    static void SetBitmapBackground(COLORREF color);
    static COLORREF GetBitmapBackground();
    static void SetIconSize(int cx, int cy);
    static CSize GetIconSize();

    BOOL LoadMenu(UINT id);
    BOOL LoadMenu(LPCTSTR name);
    // Puts the pictures of toolbar resource `id` (its button list and the bitmap of the
    // same id) beside the items with the buttons' commands. FALSE when either is missing.
    BOOL LoadToolbar(UINT id);
    BOOL DestroyMenu();

    // A menu loaded by a BCMenu, or one of its popups.
    static BOOL IsMenu(HMENU menu);
    // WM_MENUCHAR: the item whose mnemonic is `ch`, as MAKELRESULT(position, MNC_EXECUTE);
    // 0 when none has it.
    static LRESULT FindKeyboardShortcut(UINT ch, UINT flags, CMenu* menu);
    // The size of an item of this menu (found by its command in itemID).
    void MeasureItem(LPMEASUREITEMSTRUCT mis);

private:
    void registerTree(HMENU menu, bool add);
    void freeImages();

    std::vector<HBITMAP> images_;
};
