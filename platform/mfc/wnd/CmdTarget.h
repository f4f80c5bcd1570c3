#pragma once
// CCmdTarget, the class library's receiver of commands through message maps, and CCmdUI,
// which enables, checks and renames a command's menu items and buttons.
#include "platform/mfc/afxcoll.h"
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/afxtypes.h"

class CMenu;
class CWnd;
struct AFX_EVENTSINKMAP;

class CCmdTarget : public CObject
{
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() = default;
    // Routes a command (nCode 0 for menus and buttons), an update request (pExtra = CCmdUI*)
    // or a notification through the message map.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo);
    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();
    // The events of hosted controls this target handles (afxdisp.h).
    virtual const AFX_EVENTSINKMAP* GetEventSinkMap() const;

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
    static const AFX_EVENTSINKMAP* GetThisEventSinkMap();

    friend struct mfc_internal::MsgCall;
    friend class CWnd;
};

// Enables, checks and renames a command's menu items and buttons (ON_UPDATE_COMMAND_UI).
class CCmdUI
{
public:
    virtual ~CCmdUI() = default;
    virtual void Enable(BOOL on = TRUE);
    virtual void SetCheck(int check = 1);
    virtual void SetRadio(BOOL on = TRUE) { SetCheck(on ? 1 : 0); }
    virtual void SetText(LPCTSTR text);
    BOOL DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);

    UINT m_nID = 0;
    UINT m_nIndex = 0;
    CMenu* m_pMenu = nullptr;
    CMenu* m_pSubMenu = nullptr;
    CWnd* m_pOther = nullptr;
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;
    UINT m_nIndexMax = 0;
    CMenu* m_pParentMenu = nullptr;
};

// Runs the command-update handlers `target` routes for each item of `popup` (separators and
// sub-menus skipped); handlers may add or remove items. With `disableIfNoHandler`, an item
// without a handler is greyed (system commands aside), as a frame window's menus are.
void UpdateMenuItems(CCmdTarget* target, CMenu* popup, BOOL disableIfNoHandler = FALSE);
