#pragma once
// The About box: title line and the two links from "zelvanesupport.ini" beside the program.
#include "controls/HyperlinkStatic.h"
#include "platform/mfc/afxwin.h"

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
