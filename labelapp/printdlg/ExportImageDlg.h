#pragma once
// The "Export Image" dialog: the image name, the folder and the faces to export as pictures.
// It only collects and checks them; the caller reads the members after OK.
#include "platform/mfc/afx.h"
#include "platform/mfc/afxcmn.h"

class CExportImageDlg : public CDialog
{
public:
    explicit CExportImageDlg(CWnd* parent = nullptr);

    BOOL m_bBack = FALSE;
    BOOL m_bDisc = FALSE;
    BOOL m_bFront = FALSE;
    BOOL m_bInside = FALSE;
    CString m_strImageName;
    CString m_strExportFolder;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnBrowse();
    DECLARE_MESSAGE_MAP()
};
