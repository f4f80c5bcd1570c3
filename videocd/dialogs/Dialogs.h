#pragma once
// The S/VCD burner's small dialogs: the three modeless progress dialogs, the Copy dialog,
// the About dialog, and the reader of the links file "MorvellLink.ini".
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/dialogs/DataExchange.h"
#include "platform/mfc/dialogs/Dialog.h"
#include "platform/mfc/gdi/AfxGdi.h"
#include "platform/win/wintypes.h"
#include "videocd/dialogs/Components.h"
#include "videocd/jobs/DiscRoad.h"

#include <string>

class CVqCDRDlg;

// One bar and one line of text: erasing and the image steps.
class CStepProgressDlg : public CDialog
{
public:
    CStepProgressDlg();
    // Creates the dialog modeless, centred and shown, the bar at 0.
    BOOL Open(const char* caption = nullptr);
    void SetText(const char* text);
    void SetBar(int position);
    // Shows the Cancel button, which stores 1 into `*cancel` (a word another thread reads).
    void ShowCancel(int* cancel);

    CShadedProgressCtrl m_bar;
    CLabelCtrl m_text;
    CFont m_font; // never used

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override { }
    void OnCancel() override { }
    afx_msg void OnCancelButton();
    DECLARE_MESSAGE_MAP()

private:
    int* cancel_ = nullptr;
};

// Two bars and a status line: writing and reading discs.
class CWriteProgressDlg : public CDialog
{
public:
    CWriteProgressDlg();
    BOOL Open(const char* caption = nullptr);
    void SetStatus(const char* text);
    void SetBars(int track, int total);

    CShadedProgressCtrl m_trackBar;
    CShadedProgressCtrl m_totalBar;
    CLabelCtrl m_status;
    CLabelCtrl m_trackLabel;
    CLabelCtrl m_totalLabel;
    CFont m_font1, m_font2; // never used

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override { }
    void OnCancel() override { }
};

// One line: while files or the drive are checked.
class CCheckFilesDlg : public CDialog
{
public:
    CCheckFilesDlg();
    BOOL Open(const char* caption, const char* text);
    void SetText(const char* text);

    CLabelCtrl m_text;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override { }
    void OnCancel() override { }
};

// The two drives and the image option of a disc copy.
class CCopyDiscDlg : public CDialog
{
public:
    explicit CCopyDiscDlg(CVqCDRDlg* main);

    // The drives and the image option chosen with OK.
    const CopyChoice& Choice() const { return choice_; }

    int keepImage = 0;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnKeepImage();
    afx_msg void OnChangePath();
    DECLARE_MESSAGE_MAP()

private:
    CVqCDRDlg* main_;
    CopyChoice choice_;
    std::string confirmedPath_; // the image path Change asked about
};

class CMorvellAboutDlg : public CBitmapBgDialog
{
public:
    // `version`: the version setting, shown as "Morvell Version <version>".
    explicit CMorvellAboutDlg(std::string version);

    CLabelCtrl m_version;
    CHyperlinkStatic m_homePage;
    CHyperlinkStatic m_support;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;

private:
    std::string version_;
};

// Reads [Link] `key` of "MorvellLink.ini" beside the program into `out` (256 bytes): 0,
// or 1 after a message.
int ReadLinkEntry(const char* key, char* out);
