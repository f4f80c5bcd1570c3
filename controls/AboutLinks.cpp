#include "controls/AboutLinks.h"

#include "controls/ProgramFolder.h"
#include "platform/win/Files.h"

#include <cstdio>

void ReadLinksFileAt(const char* path, CString lines[kLinkCount])
{
    FILE* f = std::fopen(platform::LocalPath(path).c_str(), "r");
    if (!f)
        return;
    for (int i = 0; i < kLinkCount; ++i) {
        char line[MAX_PATH] = {};
        if (std::fgets(line, sizeof line, f))
            lines[i] = line;
    }
    std::fclose(f);
}

void ReadLinksFile(CString lines[kLinkCount])
{
    ReadLinksFileAt(GetProgramDir() + "links.txt", lines);
}

// ------------------------------------------------------------------ CAboutLinksDlg

CAboutLinksDlg::CAboutLinksDlg(const controls::AboutConfig& config)
    : CDialog(config.dialogId, nullptr)
    , config_(config)
{
}

void CAboutLinksDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, config_.creditLinkId, creditLink);
    DDX_Control(dx, config_.supportLinkId, supportLink);
    DDX_Control(dx, config_.homeLinkId, homeLink);
    DDX_Text(dx, config_.versionId, versionText);
}

BOOL CAboutLinksDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The links paint themselves; there is no skin kit here to leave them out of.
    creditLink.SetUrl(kSkinKitUrl);
    creditLink.SetUnderlineMode(1);
    CString lines[kLinkCount];
    ReadLinksFile(lines);
    supportLink.SetUrl((LPCTSTR)lines[1]);
    supportLink.SetUnderlineMode(1);
    homeLink.SetUrl((LPCTSTR)lines[0]);
    homeLink.SetUnderlineMode(1);
    versionText = config_.programName;
    UpdateData(FALSE);
    return TRUE;
}

// ------------------------------------------------------------------ CPleaseWaitDlg

CPleaseWaitDlg::CPleaseWaitDlg(CWnd* parent, const controls::PleaseWaitConfig& config)
    : CDialog(config.dialogId, parent)
    , config_(config)
{
}

void CPleaseWaitDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, config_.textId, text);
}

BOOL CPleaseWaitDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    UpdateData(FALSE);
    return TRUE;
}
