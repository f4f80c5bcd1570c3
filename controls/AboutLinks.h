#pragma once
// The burners' About box with links to the home page, the support page and the skin kit,
// the first two read from "links.txt" beside the program; and the please-wait box shown
// while a long operation runs on the user-interface thread.
#include "controls/ComponentConfig.h"
#include "controls/HyperlinkStatic.h"
#include "platform/mfc/afx.h"

constexpr int kLinkCount = 8;

// Fills `lines` from "links.txt" in the program's folder: one entry per read of at most 259
// characters, the line end kept; entries whose read fails keep their value. A missing file
// changes nothing.
void ReadLinksFile(CString lines[kLinkCount]);
// The same from a given file.
void ReadLinksFileAt(const char* path, CString lines[kLinkCount]);

// The About boxes' three links from "links.txt": home page (line 0), support (line 1) and the
// skin credit, which leads to the program's own home page; each always underlined and left
// out of the skin kit's skinning, so that it paints itself.
void SetUpAboutLinks(CHyperlinkStatic& credit, CHyperlinkStatic& support, CHyperlinkStatic& home);

class CAboutLinksDlg : public CDialog
{
public:
    // The dialog resource, its controls and the program's name are the program's
    // (controls::AboutConfig).
    explicit CAboutLinksDlg(const controls::AboutConfig& config = controls::CurrentComponentConfig().about);

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;

    CHyperlinkStatic creditLink;
    CHyperlinkStatic supportLink;
    CHyperlinkStatic homeLink;
    CString versionText;

private:
    controls::AboutConfig config_;
};

class CPleaseWaitDlg : public CDialog
{
public:
    // The dialog resource and its text control are the program's (controls::PleaseWaitConfig).
    explicit CPleaseWaitDlg(CWnd* parent = nullptr,
        const controls::PleaseWaitConfig& config = controls::CurrentComponentConfig().pleaseWait);

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;

    CString text;

private:
    controls::PleaseWaitConfig config_;
};
