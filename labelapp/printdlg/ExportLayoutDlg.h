#pragma once
// The "Export Layout" dialog: the layout name and the faces to export as layouts. An empty
// name keeps the dialog open silently; a name that would not stay one file in the layout
// folder is refused with a box.
#include "platform/mfc/afx.h"
#include "platform/mfc/afxcmn.h"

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
