#pragma once
// The "Export Image" dialog: the image name, the folder and the faces to export as pictures.
// It only collects and checks them; the caller reads the members after OK.
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/dialogs/DataExchange.h"
#include "platform/mfc/dialogs/Dialog.h"
#include "platform/mfc/wnd/Wnd.h"
#include "platform/win/wintypes.h"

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
