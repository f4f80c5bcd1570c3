/*
 * Fills the about box with a title and two links read from an ini file in the program folder.
 * OnInitDialog() first lets the base class attach the link controls through DoDataExchange(), then
 * sets their addresses and tooltips, and last pushes the title to its control with
 * UpdateData(FALSE).
 */
#include "labelapp/app/AboutDlg.h"

#include "controls/ProgramFolder.h"
#include "platform/win/Profile.h"
#include "resources/zelvane/resource.h"

CString ReadSupportLink(LPCTSTR key)
{
    CString folder;
    GetProgramFolderInto(folder);
    char value[256] = "";
    // A missing file or key gives an empty string, and values are cut at 255 characters. The
    // folder must already end in a separator, as none is added.
    GetPrivateProfileString("support", key, "", value, sizeof value, folder + "zelvanesupport.ini");
    return CString(value);
}

CZelvaneAboutDlg::CZelvaneAboutDlg()
    : CDialog(IDD_ABOUTBOX)
{
}

void CZelvaneAboutDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_ABOUT_SUPPORT, m_linkSupport);
    DDX_Control(dx, IDC_ABOUT_HOMEPAGE, m_linkHome);
    DDX_Text(dx, IDC_ABOUT_TITLE, m_strTitle);
}

BOOL CZelvaneAboutDlg::OnInitDialog()
{
    // Must come first: it attaches the link members to their controls, which the SetUrl calls rely
    // on.
    CDialog::OnInitDialog();
    const CString home = ReadSupportLink("homepage");
    m_linkHome.SetUrl(home);
    m_linkHome.SetToolTipText(home);
    const CString support = ReadSupportLink("mailto");
    m_linkSupport.SetUrl(support);
    m_linkSupport.SetToolTipText(support);
    m_strTitle = ReadSupportLink("title");
    UpdateData(FALSE);
    return TRUE;
}
