/*
 * Puts up the burner's small windows and collects what the user answers in them. The progress
 * dialogs are modeless: Open creates the window, which attaches its controls through
 * DoDataExchange, and texts and bars can be set from then on. The Copy dialog gathers its answers
 * in choice_ when OK is pressed and closes with OK once they pass its checks. The About dialog
 * fills its links through ReadLinkEntry, which reports a missing file or entry itself and tells
 * the dialog by its result whether there is a link to set.
 */
#include "videocd/dialogs/Dialogs.h"

#include "platform/mfc/WinUserDefs.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/app/WinApp.h"
#include "platform/mfc/controls/ComboBox.h"
#include "platform/mfc/dialogs/FileDialog.h"
#include "platform/mfc/wnd/Wnd.h"
#include "platform/win/Files.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Profile.h"
#include "platform/win/windows.h"
#include "resources/morvell/resource.h"
#include "videocd/dialogs/SaveNames.h"
#include "videocd/dialogs/VqCDRDlg.h"
#include "videocd/project/Settings.h"

#include <atomic>
#include <cstdio>

namespace
{

const char kCopyCaption[] = "Kavora S/VCD Burner";

// A null caption leaves the template's title in place. The window is centred before it is shown,
// so it does not jump, and UpdateWindow paints it at once instead of waiting for the caller to
// return to the message loop.
void showCentred(CDialog& dialog, const char* caption)
{
    if (caption)
        dialog.SetWindowText(caption);
    dialog.CenterWindow();
    dialog.ShowWindow(SW_SHOW);
    dialog.UpdateWindow();
}

} // namespace

// ---- step dialog

BEGIN_MESSAGE_MAP(CStepProgressDlg, CDialog)
ON_BN_CLICKED(IDC_STEP_CANCEL, OnCancelButton)
END_MESSAGE_MAP()

CStepProgressDlg::CStepProgressDlg()
    : CDialog(IDD_STEP_PROGRESS, nullptr)
{
}

void CStepProgressDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_STEP_BAR, m_bar);
    DDX_Control(dx, IDC_STEP_TEXT, m_text);
}

BOOL CStepProgressDlg::Open(const char* caption)
{
    if (!Create(IDD_STEP_PROGRESS, nullptr))
        return FALSE;
    showCentred(*this, caption);
    // Has to follow Create, because the bar is attached while the window is being made.
    SetBar(0);
    return TRUE;
}

void CStepProgressDlg::SetText(const char* text)
{
    m_text.SetText(text);
}
void CStepProgressDlg::SetBar(int position)
{
    m_bar.SetPos(position);
}

// The address is kept, not the value, so the int has to stay valid for as long as the button can
// be clicked.
void CStepProgressDlg::ShowCancel(int* cancel)
{
    cancel_ = cancel;
    if (CWnd* button = GetDlgItem(IDC_STEP_CANCEL)) {
        button->EnableWindow(TRUE);
        button->ShowWindow(SW_SHOW);
    }
}

void CStepProgressDlg::OnCancelButton()
{
    if (!cancel_)
        return;
    // The click is just a request: the dialog stays up, with its button disabled against a second
    // click, until its owner closes it.
    std::atomic_ref<int>(*cancel_).store(1);
    if (CWnd* button = GetDlgItem(IDC_STEP_CANCEL))
        button->EnableWindow(FALSE);
    SetText("Cancelling...");
}

// ---- write dialog

CWriteProgressDlg::CWriteProgressDlg()
    : CDialog(IDD_WRITE_PROGRESS, nullptr)
{
}

void CWriteProgressDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_TRACK_BAR, m_trackBar);
    DDX_Control(dx, IDC_TOTAL_BAR, m_totalBar);
    DDX_Control(dx, IDC_WRITE_STATUS, m_status);
    DDX_Control(dx, IDC_TRACK_LABEL, m_trackLabel);
    DDX_Control(dx, IDC_TOTAL_LABEL, m_totalLabel);
}

BOOL CWriteProgressDlg::OnInitDialog()
{
    // The base call comes first because it runs the data exchange that attaches the bars SetBars
    // moves.
    CDialog::OnInitDialog();
    SetBars(0, 0);
    return TRUE;
}

BOOL CWriteProgressDlg::Open(const char* caption)
{
    if (!Create(IDD_WRITE_PROGRESS, nullptr))
        return FALSE;
    showCentred(*this, caption);
    SetBars(0, 0);
    return TRUE;
}

void CWriteProgressDlg::SetStatus(const char* text)
{
    m_status.SetText(text);
}

void CWriteProgressDlg::SetBars(int track, int total)
{
    m_trackBar.SetPos(track);
    m_totalBar.SetPos(total);
}

// ---- check-files dialog

CCheckFilesDlg::CCheckFilesDlg()
    : CDialog(IDD_CHECK_FILES, nullptr)
{
}

void CCheckFilesDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_CHECK_TEXT, m_text);
}

BOOL CCheckFilesDlg::Open(const char* caption, const char* text)
{
    if (!Create(IDD_CHECK_FILES, nullptr))
        return FALSE;
    // Set before the window is shown, so that its first painting has this text; null keeps the
    // template's.
    if (text)
        SetText(text);
    showCentred(*this, caption);
    return TRUE;
}

void CCheckFilesDlg::SetText(const char* text)
{
    m_text.SetText(text);
}

// ---- Copy dialog

BEGIN_MESSAGE_MAP(CCopyDiscDlg, CDialog)
ON_BN_CLICKED(IDC_COPY_KEEP_IMAGE, OnKeepImage)
ON_BN_CLICKED(IDC_COPY_CHANGE, OnChangePath)
END_MESSAGE_MAP()

CCopyDiscDlg::CCopyDiscDlg(CVqCDRDlg* main)
    : CDialog(IDD_COPY_DISC, main)
    , main_(main)
{
}

BOOL CCopyDiscDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    auto* source = static_cast<CComboBox*>(GetDlgItem(IDC_COPY_SOURCE));
    auto* destination = static_cast<CComboBox*>(GetDlgItem(IDC_COPY_DESTINATION));
    const DriveChoice& drives = main_->Drives();
    // Devices count from 1 and list items from 0, so item i - 1 must stand for device i. OnOK
    // relies on this order when it adds 1 to the selection.
    for (int i = 1; i <= drives.deviceCount(); ++i) {
        const std::string text = drives.label(i, ",");
        source->AddString(text.c_str());
        destination->AddString(text.c_str());
    }
    // Two drives at hand: the copy goes from the first to the second.
    source->SetCurSel(0);
    // With one drive both boxes select item 0, and OnOK refuses the pair as the same device. With
    // no drive both selections are -1, which gives device 0 twice and is refused as well.
    destination->SetCurSel(drives.deviceCount() > 1 ? 1 : 0);
    GetDlgItem(IDC_COPY_IMAGE_PATH)->EnableWindow(FALSE);
    GetDlgItem(IDC_COPY_CHANGE)->EnableWindow(FALSE);
    keepImage = 0;
    return TRUE;
}

void CCopyDiscDlg::OnKeepImage()
{
    // The member holds the state and the check box is set from it: 1 - 0 gives 1, 1 - 1 gives 0.
    // The path box and its button follow the same value.
    keepImage = 1 - keepImage;
    CheckDlgButton(IDC_COPY_KEEP_IMAGE, keepImage);
    GetDlgItem(IDC_COPY_IMAGE_PATH)->EnableWindow(keepImage);
    GetDlgItem(IDC_COPY_CHANGE)->EnableWindow(keepImage);
}

void CCopyDiscDlg::OnChangePath()
{
    const char title[] = "Save image(*.toc,*.bin) file at:";
    // Refusing to replace a file opens the chooser again; cancelling it leaves the path box and
    // confirmedPath_ as they were.
    for (;;) {
        CFileDialog dialog(FALSE, nullptr, nullptr, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY,
            "TOC files (*.TOC; *.toc)|*.TOC; *.toc||", this);
        dialog.m_ofn.lpstrTitle = title;
        if (dialog.DoModal() != IDOK)
            return;
        // The dialog asked about the name as typed, not about the toc file written nor its data.
        const std::string chosen = (LPCTSTR)dialog.GetPathName();
        const std::string name = WithExtension(chosen, ".toc");
        if (!ConfirmReplace(m_hWnd, title, { name, PartnerPath(name, "data") }, chosen))
            continue;
        // Remembered so that OnOK does not ask about the same name twice; a path edited in the box
        // afterwards differs from it and is asked about.
        confirmedPath_ = name;
        SetDlgItemText(IDC_COPY_IMAGE_PATH, name.c_str());
        return;
    }
}

// Each early return leaves the dialog open for a correction. Only the base call at the end closes
// it, so a caller that sees IDOK finds two different drives in choice_.
void CCopyDiscDlg::OnOK()
{
    auto* source = static_cast<CComboBox*>(GetDlgItem(IDC_COPY_SOURCE));
    auto* destination = static_cast<CComboBox*>(GetDlgItem(IDC_COPY_DESTINATION));
    choice_.copySource = source->GetCurSel() + 1;
    choice_.copyDestination = destination->GetCurSel() + 1;
    if (choice_.copySource == choice_.copyDestination) {
        ::MessageBox(m_hWnd, "Don't set source and destination the same device!", kCopyCaption, MB_OK);
        return;
    }
    if (keepImage) {
        CString typed;
        GetDlgItemText(IDC_COPY_IMAGE_PATH, typed);
        if (typed.IsEmpty()) {
            ::MessageBox(m_hWnd, "You need a path to save image file!", kCopyCaption, MB_OK);
            return;
        }
        // A path typed into the box is asked about here, as Change asks about the one it chose.
        const std::string path = WithExtension((LPCTSTR)typed, ".toc");
        // OnChangePath passes the name its chooser has already asked about; no chooser ran for a
        // typed path, so there is none to pass here.
        if (path != confirmedPath_
            && !ConfirmReplace(m_hWnd, kCopyCaption, { path, PartnerPath(path, "data") }, std::string()))
            return;
        choice_.copyKeepImage = true;
        choice_.copyImagePath = path;
    } else {
        choice_.copyKeepImage = false;
    }
    CDialog::OnOK();
}

// ---- About

CMorvellAboutDlg::CMorvellAboutDlg(std::string version)
    : CBitmapBgDialog(IDD_ABOUTBOX, nullptr)
    , version_(std::move(version))
{
}

void CMorvellAboutDlg::DoDataExchange(CDataExchange* dx)
{
    CBitmapBgDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_ABOUT_VERSION, m_version);
    DDX_Control(dx, IDC_ABOUT_HOMEPAGE, m_homePage);
    DDX_Control(dx, IDC_ABOUT_SUPPORT, m_support);
}

BOOL CMorvellAboutDlg::OnInitDialog()
{
    CBitmapBgDialog::OnInitDialog();
    CString version;
    version.Format("Morvell Version %s", version_.c_str());
    m_version.SetText(version);
    char url[256];
    // On failure ReadLinkEntry has already shown a message, and the link is left without a new
    // address.
    if (ReadLinkEntry("Home page", url) == 0)
        m_homePage.SetUrl(url);
    m_homePage.SetUnderlineMode(1);
    if (ReadLinkEntry("Support", url) == 0)
        m_support.SetUrl(url);
    m_support.SetUnderlineMode(1);
    ReadLinkEntry("Skin kit", url);
    return TRUE;
}

int ReadLinkEntry(const char* key, char* out)
{
    const std::string path = GetExeFolder() + "MorvellLink.ini";
    // Cleared first, so the caller holds an empty string when the file cannot be opened.
    out[0] = '\0';
    char message[1024];
    // Opened only to tell a missing file from a missing entry, as the profile call below gives the
    // empty default for both.
    FILE* f = std::fopen(platform::SettingsFileToRead(path).c_str(), "rb");
    if (!f) {
        std::snprintf(message, sizeof message, "Could not find file %s!", path.c_str());
        AfxMessageBox(message, MB_OK);
        return 1;
    }
    std::fclose(f);
    // The size is fixed here, so every caller must pass a buffer of at least 256 characters. An
    // entry that is there but empty ends in the same message as a missing one.
    GetPrivateProfileString("Link", key, "", out, 256, path.c_str());
    if (!out[0]) {
        std::snprintf(message, sizeof message, "File %s is incorrect!", path.c_str());
        AfxMessageBox(message, MB_OK);
        return 1;
    }
    return 0;
}
