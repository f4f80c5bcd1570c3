#pragma once
// The audio-CD burner's About box: the burners' About links over a painted background that
// can be dragged by its client area.
#include "controls/AboutLinks.h"
#include "videocd/controls/BitmapBgDialog.h"

class CCantrelAboutDlg : public CBitmapBgDialog
{
public:
    explicit CCantrelAboutDlg(const controls::AboutConfig& config = controls::CurrentComponentConfig().about);

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;

    CHyperlinkStatic creditLink;
    CHyperlinkStatic supportLink;
    CHyperlinkStatic homeLink;
    CString versionText;

private:
    controls::AboutConfig config_;
};
