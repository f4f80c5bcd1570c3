#pragma once
// The burners' About box with links to the home page, the support page and the skin kit,
// the first two read from "links.txt" beside the program.
#include "controls/ComponentConfig.h"
#include "controls/HyperlinkStatic.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/dialogs/DataExchange.h"
#include "platform/mfc/dialogs/Dialog.h"
#include "platform/win/wintypes.h"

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

// An About box over `Base` (a dialog class constructed from a resource id and a parent):
// the three links and the program's name in its version line.
template <class Base> class CAboutLinksDialog : public Base
{
public:
    // The dialog resource, its controls and the program's name are the program's
    // (controls::AboutConfig).
    explicit CAboutLinksDialog(const controls::AboutConfig& config = controls::CurrentComponentConfig().about)
        : Base(config.dialogId, nullptr)
        , config_(config)
    {
    }

    void DoDataExchange(CDataExchange* dx) override
    {
        Base::DoDataExchange(dx);
        DDX_Control(dx, config_.creditLinkId, creditLink);
        DDX_Control(dx, config_.supportLinkId, supportLink);
        DDX_Control(dx, config_.homeLinkId, homeLink);
        DDX_Text(dx, config_.versionId, versionText);
    }
    BOOL OnInitDialog() override
    {
        Base::OnInitDialog();
        SetUpAboutLinks(creditLink, supportLink, homeLink);
        versionText = config_.programName;
        this->UpdateData(FALSE);
        return TRUE;
    }

    CHyperlinkStatic creditLink;
    CHyperlinkStatic supportLink;
    CHyperlinkStatic homeLink;
    CString versionText;

private:
    controls::AboutConfig config_;
};

using CAboutLinksDlg = CAboutLinksDialog<CDialog>;
