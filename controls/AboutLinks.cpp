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

CAboutLinksDlg::CAboutLinksDlg(controls::Program program)
    : CDialog(IDD, nullptr)
    , program_(program)
{
    const bool audio = program == controls::Program::AudioCd;
    creditId_ = audio ? 1038 : 1060;
    supportId_ = audio ? 1036 : 1065;
    homeId_ = audio ? 1034 : 1063;
    versionId_ = audio ? 1033 : 1062;
}

void CAboutLinksDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, creditId_, creditLink);
    DDX_Control(dx, supportId_, supportLink);
    DDX_Control(dx, homeId_, homeLink);
    DDX_Text(dx, versionId_, versionText);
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
    versionText
        = program_ == controls::Program::AudioCd ? "Kavora Pluvane Cantrel " : "Kavora Pluvane Tessaly ";
    UpdateData(FALSE);
    return TRUE;
}

// ------------------------------------------------------------------ CPleaseWaitDlg

CPleaseWaitDlg::CPleaseWaitDlg(CWnd* parent)
    : CDialog(IDD, parent)
{
}

void CPleaseWaitDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_TEXT, text);
}

BOOL CPleaseWaitDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    UpdateData(FALSE);
    return TRUE;
}
