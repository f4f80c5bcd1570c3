#include "audiocd/AboutDlg.h"

#include "resources/cantrel/resource.h"

CCantrelAboutDlg::CCantrelAboutDlg(const controls::AboutConfig& config)
    : CBitmapBgDialog(config.dialogId, nullptr)
    , config_(config)
{
}

void CCantrelAboutDlg::DoDataExchange(CDataExchange* dx)
{
    CBitmapBgDialog::DoDataExchange(dx);
    DDX_Control(dx, config_.creditLinkId, creditLink);
    DDX_Control(dx, config_.supportLinkId, supportLink);
    DDX_Control(dx, config_.homeLinkId, homeLink);
    DDX_Text(dx, config_.versionId, versionText);
}

BOOL CCantrelAboutDlg::OnInitDialog()
{
    CBitmapBgDialog::OnInitDialog();
    SetBackground(::LoadBitmap(AfxGetInstanceHandle(), MAKEINTRESOURCE(IDB_ABOUT_BACKGROUND)), Stretch);
    SetEasyMove(TRUE);
    SetUpAboutLinks(creditLink, supportLink, homeLink);
    versionText = config_.programName;
    UpdateData(FALSE);
    return TRUE;
}
