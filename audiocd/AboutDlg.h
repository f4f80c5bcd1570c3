#pragma once
// The audio-CD burner's About box: the burners' About links over a painted background that
// can be dragged by its client area.
#include "controls/AboutLinks.h"
#include "controls/BitmapBgDialog.h"
#include "platform/win/wintypes.h"

class CCantrelAboutDlg : public CAboutLinksDialog<CBitmapBgDialog>
{
public:
    using CAboutLinksDialog::CAboutLinksDialog;

    BOOL OnInitDialog() override;
};
