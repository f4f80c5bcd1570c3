#pragma once
// The About box: title line and the two links from "zelvanesupport.ini" beside the program.
#include "controls/HyperlinkStatic.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/afxwin.h"
#include "platform/mfc/dialogs/DataExchange.h"
#include "platform/mfc/dialogs/Dialog.h"
#include "platform/win/wintypes.h"

class CZelvaneAboutDlg : public CDialog
{
public:
    CZelvaneAboutDlg();

    CHyperlinkStatic m_linkSupport;
    CHyperlinkStatic m_linkHome;
    CString m_strTitle;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
};

// A value of the [support] section of "zelvanesupport.ini" in the program's folder.
CString ReadSupportLink(LPCTSTR key);
