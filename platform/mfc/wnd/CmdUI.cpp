// CCmdUI: a command's menu items and buttons enabled, checked and renamed.
#include "platform/mfc/afxwin.h"

// Carries one command's state between the update handlers and the item they change, which is a
// menu item by position if m_pMenu is set and otherwise the window m_pOther. UpdateMenuItems moves
// a single CCmdUI along a popup, and DoUpdate routes it through the target's OnCmdMsg, whose
// handler calls back into Enable, SetCheck or SetText. m_bEnableChanged records that Enable was
// called, so DoUpdate must clear it for each item.
void CCmdUI::Enable(BOOL on)
{
    if (m_pMenu) {
        m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
    } else if (m_pOther) {
        m_pOther->EnableWindow(on);
    }
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int check)
{
    if (m_pMenu)
        m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
    else if (m_pOther)
        m_pOther->SendMessage(BM_SETCHECK, (WPARAM)check);
}

void CCmdUI::SetText(LPCTSTR text)
{
    if (m_pMenu) {
        // ModifyMenu replaces the item's flags, so the grey and check marks are read first and
        // passed back in.
        UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION);
        m_pMenu->ModifyMenu(
            m_nIndex, MF_BYPOSITION | MF_STRING | (state & (MF_GRAYED | MF_CHECKED)), m_nID, text);
    } else if (m_pOther) {
        m_pOther->SetWindowText(text);
    }
}

BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler)
{
    m_bEnableChanged = FALSE;
    BOOL handled = target->OnCmdMsg(m_nID, -1, this, nullptr);
    if (!handled && disableIfNoHandler && !m_bEnableChanged) {
        // Commands without a handler are greyed, as the class library does.
        int info = 0;
        // A non-null handler info makes this a probe: an item with a command handler but no update
        // handler stays enabled.
        if (!target->OnCmdMsg(m_nID, 0, nullptr, &info))
            Enable(FALSE);
    }
    return handled;
}

void UpdateMenuItems(CCmdTarget* target, CMenu* popup, BOOL disableIfNoHandler)
{
    CCmdUI state;
    state.m_pMenu = popup;
    state.m_nIndexMax = popup->GetMenuItemCount();
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = popup->GetMenuItemID((int)state.m_nIndex);
        if (state.m_nID == 0 || state.m_nID == (UINT)-1)
            continue; // separators and sub-menus
        state.DoUpdate(target, disableIfNoHandler && state.m_nID < 0xF000);
        // An update handler may have added or removed items (the recent-file list).
        UINT count = popup->GetMenuItemCount();
        if (count != state.m_nIndexMax) {
            // Shifts the index by the change in count. If the item at 2 of 5 grows into three, the
            // count is 7 and the index 4, so the loop resumes at 5. If item 0 is removed, the
            // unsigned index wraps and the increment brings it back to 0.
            state.m_nIndex += count - state.m_nIndexMax;
            state.m_nIndexMax = count;
        }
    }
}
