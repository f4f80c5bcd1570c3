#pragma once
// The "Export Layout" dialog: the layout name and the faces to export as layouts. An empty
// name keeps the dialog open silently; a name that would not stay one file in the layout
// folder is refused with a box.
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/controls/Edit.h"
#include "platform/mfc/dialogs/DataExchange.h"
#include "platform/mfc/dialogs/Dialog.h"
#include "platform/mfc/wnd/Wnd.h"
#include "platform/win/wintypes.h"

class CExportLayoutDlg : public CDialog
{
public:
    explicit CExportLayoutDlg(CWnd* parent = nullptr);

    CEdit m_editName;
    CString m_strLayoutName;
    BOOL m_bBack = TRUE;
    BOOL m_bDisc = TRUE;
    BOOL m_bFront = TRUE;
    BOOL m_bInside = TRUE;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnShowWindow(BOOL show, UINT status);
    DECLARE_MESSAGE_MAP()
};
