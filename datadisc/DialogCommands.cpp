// The main dialog: skin, help and About commands.
#include "controls/HyperlinkStatic.h"
#include "controls/PopupMenus.h"
#include "controls/ProgramFolder.h"
#include "controls/Skins.h"
#include "datadisc/TessalyApp.h"
#include "datadisc/TessalyDlg.h"
#include "platform/mfc/WinUserDefs.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/dialogs/Dialog.h"
#include "platform/outside/HtmlHelp.h"
#include "platform/outside/skin/SkinKit.h"
#include "platform/win/wintypes.h"
#include "resources/tessaly/resource.h"

namespace
{

// ApplySkin sets the flag and OnSkinNone clears it; without an application object the answer is
// false.
bool SkinLoaded()
{
    return TessalyApp() && TessalyApp()->m_bSkinLoaded == 1;
}

} // namespace

void CTessalyDlg::OnSkinMenu()
{
    ShowDialogPopupMenu(this, IDR_SKIN_MENU, SkinLoaded());
}

void CTessalyDlg::OnHelpMenu()
{
    ShowDialogPopupMenu(this, IDR_HELP_MENU, SkinLoaded());
}

// Shared path of the three skin commands. The explorer dialog is skinned separately, and only
// while it has a window; both dialogs set up their buttons again after the skin has changed.
void CTessalyDlg::ApplySkin(int skin)
{
    m_nSkin = skin;
    if (TessalyApp())
        TessalyApp()->m_bSkinLoaded = 1;
    ApplySkinToDialogs(skin, this);
    if (m_pExplorerDlg && m_pExplorerDlg->m_hWnd) {
        SkinApplyToWindow(m_pExplorerDlg->m_hWnd, "Dialog");
        m_pExplorerDlg->SetupButtons();
        m_pExplorerDlg->Invalidate(TRUE);
    }
    SetupButtons();
}

void CTessalyDlg::OnSkinDenvior()
{
    ApplySkin(1);
}

void CTessalyDlg::OnSkinXPlus()
{
    ApplySkin(2);
}

void CTessalyDlg::OnSkinKromo()
{
    ApplySkin(3);
}

void CTessalyDlg::OnSkinNone()
{
    // 0 stands for no skin; the skin commands pass 1 to 3 to ApplySkin.
    m_nSkin = 0;
    if (TessalyApp())
        TessalyApp()->m_bSkinLoaded = 0;
    RemoveSkinFromDialogs(this);
    if (m_pExplorerDlg && m_pExplorerDlg->m_hWnd) {
        SkinRemoveFromWindow(m_pExplorerDlg->m_hWnd);
        m_pExplorerDlg->SetupButtons();
        m_pExplorerDlg->Invalidate(TRUE);
    }
    SetupButtons();
    Invalidate(TRUE);
}

void CTessalyDlg::OnHelpContent()
{
    // In HTML Help syntax the part after the double colon is the page inside the .chm file, which
    // is looked for in the program's folder.
    const CString topic = GetProgramDir() + "TESSALYHELP.chm::/overview/overview.htm";
    ::HtmlHelp(nullptr, topic, HH_DISPLAY_TOPIC, 0);
}

void CTessalyDlg::OnReportBugs()
{
    CString lines[kLinkCount];
    ReadLinksFile(lines);
    // Of the links read from the file, the second is the one opened.
    CHyperlinkStatic::OpenUrl(lines[1], SW_SHOW);
}

void CTessalyDlg::OnAbout()
{
    CAboutLinksDlg about;
    about.DoModal();
}

void CTessalyDlg::OnSysCommand(UINT id, LPARAM lParam)
{
    // About is handled here and goes no further; other system commands, such as move and close,
    // need the base class to take effect.
    if (IsAboutCommand(id)) {
        OnAbout();
        return;
    }
    CDialog::OnSysCommand(id, lParam);
}
