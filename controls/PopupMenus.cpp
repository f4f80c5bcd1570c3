/*
 * Tracks a popup menu from a menu resource at the pointer, and fits a dialog with its About item
 * and icons.
 */
#include "controls/PopupMenus.h"

#include "platform/mfc/WinUser.h"
#include "platform/mfc/WinUserDefs.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/gdi/Geometry.h"
#include "platform/mfc/menus/Menu.h"
#include "platform/outside/skin/SkinKit.h"

void ShowDialogPopupMenu(CWnd* dialog, UINT menuId, bool skinned)
{
    CPoint at;
    ::GetCursorPos(&at);
    if (at.x == -1 && at.y == -1) {
        // The client origin in screen coordinates: a client area starting at (200, 100) puts the
        // menu at (205, 105).
        at = CPoint(0, 0);
        dialog->ClientToScreen(&at);
        at.x += 5;
        at.y += 5;
    }
    CMenu menu;
    if (!menu.LoadMenu(menuId))
        return;
    CMenu* popup = menu.GetSubMenu(0);
    CWnd* owner = dialog;
    while (owner && (owner->GetStyle() & WS_CHILD) && owner->GetParent())
        owner = owner->GetParent();
    if (popup) {
        if (skinned)
            SkinTrackPopupMenu(popup->m_hMenu, TPM_RIGHTBUTTON, at.x, at.y, owner->m_hWnd, nullptr);
        else
            popup->TrackPopupMenu(TPM_RIGHTBUTTON, at.x, at.y, owner);
    }
    // The sub-menu belongs to this menu and goes with it, so this has to follow the tracking.
    menu.DestroyMenu();
}

void AddAboutItemAndIcon(CWnd* dialog, UINT textId, HICON icon)
{
    CString about;
    // A missing or empty text leaves the system menu unchanged; the icons are set all the same.
    if (about.LoadString(textId) && !about.IsEmpty()) {
        if (CMenu* system = dialog->GetSystemMenu(FALSE)) {
            system->AppendMenu(MF_SEPARATOR);
            system->AppendMenu(MF_STRING, kAboutItemId, about);
        }
    }
    dialog->SetIcon(icon, TRUE);
    dialog->SetIcon(icon, FALSE);
}
