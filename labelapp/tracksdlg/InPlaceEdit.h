#pragma once
// CInPlaceEdit: the editor over one cell of a CEditListCtrl. It hands its text back to the
// list as a label-edit notification when it loses the focus, moves to other cells with Tab,
// Enter and the arrow keys, and deletes itself when its window is destroyed.
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/controls/Edit.h"
#include "platform/mfc/wnd/Wnd.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "platform/win/wintypes.h"

class CEditListCtrl;

class CInPlaceEdit : public CEdit
{
public:
    CInPlaceEdit(CEditListCtrl* list, int item, int subItem, const CString& initText);

    BOOL PreTranslateMessage(MSG* msg) override;
    // Sends LVN_ENDLABELEDIT with the text (none after Esc) to the list's parent.
    void SendEndEdit();

    CEditListCtrl* m_pList;
    int m_nItem;
    int m_nSubItem;
    CString m_strInitText;
    int m_bEsc = 0;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg void OnKeyUp(UINT key, UINT repeat, UINT flags);
    afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnKillFocus(CWnd* newWnd);
    afx_msg void OnNcDestroy();
    afx_msg UINT OnGetDlgCode();
    DECLARE_MESSAGE_MAP()

private:
    // Stores the text, then opens the editor on (item, subItem); a row the list does not have
    // ends this editor instead. Either way this object may be gone on return.
    void MoveTo(int item, int subItem);
    // Widens the editor to hold `text`, within the list's client area.
    void FitText(const CString& text);
};
