#pragma once
// The burners' About box with links to the home page, the support page and the skin kit,
// the first two read from "links.txt" beside the program; and the please-wait box shown
// while a long operation runs on the user-interface thread.
#include "controls/HyperlinkStatic.h"
#include "controls/Variant.h"
#include "platform/mfc/afx.h"

constexpr int kLinkCount = 8;

// Fills `lines` from "links.txt" in the program's folder: one entry per read of at most 259
// characters, the line end kept; entries whose read fails keep their value. A missing file
// changes nothing.
void ReadLinksFile(CString lines[kLinkCount]);
// The same from a given file.
void ReadLinksFileAt(const char* path, CString lines[kLinkCount]);

class CAboutLinksDlg : public CDialog
{
public:
    enum { IDD = 100 };
    // The data-disc burner's box (links 1060, 1065, 1063, version 1062); the audio-CD burner's
    // uses 1038, 1036, 1034 and 1033.
    explicit CAboutLinksDlg(controls::Program program = controls::CurrentProgram());

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;

    CHyperlinkStatic creditLink;
    CHyperlinkStatic supportLink;
    CHyperlinkStatic homeLink;
    CString versionText;

    // The skin kit maker's address of the credit line.
    static constexpr const char* kSkinKitUrl = "http://www.appspeed.com/";

private:
    controls::Program program_;
    int creditId_, supportId_, homeId_, versionId_;
};

class CPleaseWaitDlg : public CDialog
{
public:
    enum { IDD = 154, IDC_TEXT = 1058 };
    explicit CPleaseWaitDlg(CWnd* parent = nullptr);

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;

    CString text;
};
