/*
 * Shows the stored options on three property pages and a menu dialog and tracks the user's edits.
 * Each page copies g_settings into its own members, in its constructor or in OnInitDialog, and
 * fills its controls from them. OnOK of the general and menu pages reads the text boxes back into
 * those members, not into g_settings. The menu page and the menu dialog forward their clicks to a
 * MenuControls member, whose handlers change a field and then bring the buttons and enabled states
 * in line with it.
 */
#include "videocd/dormant/OptionPages.h"

#include "platform/mfc/WinUserDefs.h"
#include "platform/mfc/dialogs/FileDialog.h"
#include "platform/win/MessageBox.h"
#include "platform/win/windows.h"
#include "resources/morvell/resource.h"
#include "videocd/project/LocalTime.h"
#include "videocd/project/Settings.h"

#include <vector>

IMPLEMENT_DYNCREATE(CGeneralPropertyPage, CPropertyPage)
IMPLEMENT_DYNCREATE(CMenuPropertyPage, CPropertyPage)
IMPLEMENT_DYNCREATE(CSkinPropertyPage, CPropertyPage)

namespace
{

// Local time as two digits each for year, month, day, hour and minute, with an underscore before
// the hour: 11 characters. Two calls within the same minute give the same label.
CString defaultLabel()
{
    return FormatLocalTime("%y%m%d_%H%M").c_str();
}

void enable(CWnd* dialog, int id, BOOL on)
{
    if (CWnd* w = dialog->GetDlgItem(id))
        w->EnableWindow(on);
}

// Any nonzero value counts as checked; passed on unmapped, a 2 would mean BST_INDETERMINATE.
void check(CWnd* dialog, int id, BOOL on)
{
    dialog->CheckDlgButton(id, on ? BST_CHECKED : BST_UNCHECKED);
}

} // namespace

// ---- General

BEGIN_MESSAGE_MAP(CGeneralPropertyPage, CPropertyPage)
ON_BN_CLICKED(IDC_DEFAULT_LABEL, OnDefaultLabel)
ON_BN_CLICKED(IDC_DEFAULT_PUBLISHER, OnDefaultPublisher)
ON_EN_CHANGE(IDC_VOLUME_LABEL, OnLabelChange)
ON_EN_CHANGE(IDC_PUBLISHER, OnPublisherChange)
END_MESSAGE_MAP()

CGeneralPropertyPage::CGeneralPropertyPage()
    : CPropertyPage(IDD_PAGE_GENERAL)
{
}

BOOL CGeneralPropertyPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    useDefaultLabel = g_settings.useDefaultVolumeLabel;
    useDefaultPublisher = g_settings.useDefaultPublisher;
    volumeLabel = g_settings.volumeLabel.c_str();
    // With the default on, a fresh time stamp replaces the stored label and goes into g_settings
    // at once, so it stays there even if the dialog is cancelled.
    if (useDefaultLabel == 1) {
        volumeLabel = defaultLabel();
        g_settings.volumeLabel = (LPCTSTR)volumeLabel;
    }
    SetDlgItemText(IDC_VOLUME_LABEL, volumeLabel);
    // Setting the texts raises change notifications: the flags come back afterwards.
    useDefaultLabel = g_settings.useDefaultVolumeLabel;
    publisher = g_settings.publisher.c_str();
    SetDlgItemText(IDC_PUBLISHER, publisher);
    useDefaultPublisher = g_settings.useDefaultPublisher;
    return TRUE;
}

void CGeneralPropertyPage::OnDefaultLabel()
{
    volumeLabel = defaultLabel();
    SetDlgItemText(IDC_VOLUME_LABEL, volumeLabel);
    // Set last: SetDlgItemText makes the edit box send EN_CHANGE, and OnLabelChange would clear a
    // flag set earlier.
    useDefaultLabel = 1;
}

void CGeneralPropertyPage::OnLabelChange()
{
    useDefaultLabel = 0;
}
void CGeneralPropertyPage::OnPublisherChange()
{
    useDefaultPublisher = 0;
}

void CGeneralPropertyPage::OnDefaultPublisher()
{
    std::string owner;
    // When the read fails, publisher keeps its last value and that goes into the box.
    if (ReadRegisteredOwner(&owner, "Brovak Software", kPublisherReadMax))
        publisher = owner.c_str();
    SetDlgItemText(IDC_PUBLISHER, publisher);
    useDefaultPublisher = 1;
}

void CGeneralPropertyPage::OnOK()
{
    GetDlgItemText(IDC_VOLUME_LABEL, volumeLabel);
    GetDlgItemText(IDC_PUBLISHER, publisher);
    publisher = publisher.Left((int)kPublisherReadMax);
    CPropertyPage::OnOK();
}

// ---- the menu controls

CString ChooseMenuBackground(CWnd* parent)
{
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_READONLY | OFN_HIDEREADONLY,
        "Bmp files (*.BMP; *.bmp)|*.BMP; *.bmp||", parent);
    dialog.m_ofn.lpstrTitle = "Specify a bmp file as s/vcd menu background";
    if (dialog.DoModal() != IDOK)
        return CString();
    return dialog.GetPathName();
}

// The fields must be set before this call, since the controls are derived from them. A null path
// leaves the path box as it is. With generate 0 the other controls are greyed but still show the
// stored choices; with generate 1 and defaultBackground 0 all of them are enabled.
void MenuControls::init(CWnd* d, const char* path)
{
    check(d, IDC_GENERATE_MENU, generate);
    check(d, IDC_NTSC_MENU, ntsc == 1);
    check(d, IDC_PAL_MENU, ntsc != 1);
    check(d, IDC_DEFAULT_BACKGROUND, defaultBackground == 1);
    check(d, IDC_SPECIFY_BACKGROUND, defaultBackground != 1);
    if (path)
        d->SetDlgItemText(IDC_BACKGROUND_PATH, path);
    for (int id : { IDC_NTSC_MENU, IDC_PAL_MENU, IDC_DEFAULT_BACKGROUND, IDC_SPECIFY_BACKGROUND })
        enable(d, id, generate == 1);
    enable(d, IDC_BACKGROUND_PATH, generate == 1 && defaultBackground != 1);
    enable(d, IDC_BACKGROUND_CHANGE, generate == 1 && defaultBackground != 1);
}

void MenuControls::onGenerate(CWnd* d)
{
    // Yields exactly 0 or 1, which the == 1 tests below need.
    generate = !generate;
    check(d, IDC_GENERATE_MENU, generate);
    for (int id : { IDC_NTSC_MENU, IDC_PAL_MENU, IDC_DEFAULT_BACKGROUND, IDC_SPECIFY_BACKGROUND })
        enable(d, id, generate);
    enable(d, IDC_BACKGROUND_PATH, generate == 1 && defaultBackground != 1);
    enable(d, IDC_BACKGROUND_CHANGE, generate == 1 && defaultBackground != 1);
}

void MenuControls::onNtsc(CWnd* d)
{
    // Redraws the background pair from its field, so a click on NTSC or PAL cannot leave that pair
    // showing something else. The other radio handlers do the same for the pair they do not
    // change.
    check(d, IDC_DEFAULT_BACKGROUND, defaultBackground == 1);
    check(d, IDC_SPECIFY_BACKGROUND, defaultBackground != 1);
    if (ntsc != 1) {
        ntsc = 1;
        check(d, IDC_NTSC_MENU, TRUE);
        check(d, IDC_PAL_MENU, FALSE);
    }
}

void MenuControls::onPal(CWnd* d)
{
    check(d, IDC_DEFAULT_BACKGROUND, defaultBackground == 1);
    check(d, IDC_SPECIFY_BACKGROUND, defaultBackground != 1);
    if (ntsc == 1) {
        ntsc = 0;
        check(d, IDC_NTSC_MENU, FALSE);
        check(d, IDC_PAL_MENU, TRUE);
    }
}

void MenuControls::onDefaultBackground(CWnd* d)
{
    check(d, IDC_NTSC_MENU, ntsc == 1);
    check(d, IDC_PAL_MENU, ntsc != 1);
    if (defaultBackground != 1) {
        defaultBackground = 1;
        check(d, IDC_DEFAULT_BACKGROUND, TRUE);
        check(d, IDC_SPECIFY_BACKGROUND, FALSE);
        enable(d, IDC_BACKGROUND_PATH, FALSE);
        enable(d, IDC_BACKGROUND_CHANGE, FALSE);
    }
}

void MenuControls::onSpecifyBackground(CWnd* d)
{
    check(d, IDC_NTSC_MENU, ntsc == 1);
    check(d, IDC_PAL_MENU, ntsc != 1);
    // A file is already in use: a repeated click must not open the file dialog again; onChange is
    // there for that.
    if (defaultBackground != 1)
        return;
    defaultBackground = 0;
    check(d, IDC_SPECIFY_BACKGROUND, TRUE);
    check(d, IDC_DEFAULT_BACKGROUND, FALSE);
    enable(d, IDC_BACKGROUND_PATH, TRUE);
    enable(d, IDC_BACKGROUND_CHANGE, TRUE);
    CString path = ChooseMenuBackground(d);
    if (!path.IsEmpty()) {
        d->SetDlgItemText(IDC_BACKGROUND_PATH, path);
        return;
    }
    // No file chosen: go back to the default background, undoing the field, both radio buttons and
    // the enabled states set above. The path box keeps its earlier text.
    defaultBackground = 1;
    check(d, IDC_DEFAULT_BACKGROUND, TRUE);
    check(d, IDC_SPECIFY_BACKGROUND, FALSE);
    enable(d, IDC_BACKGROUND_PATH, FALSE);
    enable(d, IDC_BACKGROUND_CHANGE, FALSE);
}

void MenuControls::onChange(CWnd* d)
{
    // Cancelling keeps the present path. No field changes here; a new path lives in the edit box
    // until the menu page's OnOK reads it.
    CString path = ChooseMenuBackground(d);
    if (!path.IsEmpty())
        d->SetDlgItemText(IDC_BACKGROUND_PATH, path);
}

// ---- S/VCD menu page

BEGIN_MESSAGE_MAP(CMenuPropertyPage, CPropertyPage)
ON_BN_CLICKED(IDC_GENERATE_MENU, OnGenerate)
ON_BN_CLICKED(IDC_NTSC_MENU, OnNtsc)
ON_BN_CLICKED(IDC_PAL_MENU, OnPal)
ON_BN_CLICKED(IDC_DEFAULT_BACKGROUND, OnDefaultBackground)
ON_BN_CLICKED(IDC_SPECIFY_BACKGROUND, OnSpecifyBackground)
ON_BN_CLICKED(IDC_BACKGROUND_CHANGE, OnChange)
END_MESSAGE_MAP()

CMenuPropertyPage::CMenuPropertyPage()
    : CPropertyPage(IDD_PAGE_MENU)
{
    menu.generate = g_settings.generateMenu;
    menu.ntsc = g_settings.ntscMenu;
    menu.defaultBackground = g_settings.useDefaultMenuBackground;
    backgroundPath = g_settings.menuBackgroundPath.c_str();
}

BOOL CMenuPropertyPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    menu.init(this, backgroundPath);
    return TRUE;
}

void CMenuPropertyPage::OnOK()
{
    // The box is read even when it is greyed, so a path is kept while the default background is
    // on.
    GetDlgItemText(IDC_BACKGROUND_PATH, backgroundPath);
    backgroundPath = backgroundPath.Left((int)kMenuBackgroundMax);
    CPropertyPage::OnOK();
}

// ---- Skin page

BEGIN_MESSAGE_MAP(CSkinPropertyPage, CPropertyPage)
ON_BN_CLICKED(IDC_APPLY_WITH_CLICK, OnApplyWithClick)
ON_CONTROL_RANGE(BN_CLICKED, IDC_SKIN_DEVIOR, IDC_SKIN_NONE, OnSkinRange)
END_MESSAGE_MAP()

CSkinPropertyPage::CSkinPropertyPage()
    : CPropertyPage(IDD_PAGE_SKIN)
    , skinIndex(g_settings.skinIndex)
    , applyWithClick(g_settings.applySkinWithClick)
{
}

BOOL CSkinPropertyPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    check(this, IDC_APPLY_WITH_CLICK, applyWithClick);
    // The position in this table is the stored skin number: 0 is none, 3 is IDC_SKIN_KROMOBLUE, 5
    // is IDC_SKIN_XPLUS. Reordering it would change what a saved number selects. An index outside
    // 0 to 5 leaves every button unchecked.
    static const int radios[] = { IDC_SKIN_NONE, IDC_SKIN_DEVIOR, IDC_SKIN_KROMO, IDC_SKIN_KROMOBLUE,
        IDC_SKIN_TUSK, IDC_SKIN_XPLUS };
    for (int i = 0; i < 6; ++i)
        check(this, radios[i], skinIndex == i);
    return TRUE;
}

void CSkinPropertyPage::OnApplyWithClick()
{
    applyWithClick = !applyWithClick;
    check(this, IDC_APPLY_WITH_CLICK, applyWithClick);
}

// ---- dialog 196

BEGIN_MESSAGE_MAP(CMenuSettingDlg, CDialog)
ON_BN_CLICKED(IDC_GENERATE_MENU, OnGenerate)
ON_BN_CLICKED(IDC_NTSC_MENU, OnNtsc)
ON_BN_CLICKED(IDC_PAL_MENU, OnPal)
ON_BN_CLICKED(IDC_DEFAULT_BACKGROUND, OnDefaultBackground)
ON_BN_CLICKED(IDC_SPECIFY_BACKGROUND, OnSpecifyBackground)
ON_BN_CLICKED(IDC_BACKGROUND_CHANGE, OnChange)
END_MESSAGE_MAP()

CMenuSettingDlg::CMenuSettingDlg(CWnd* parent)
    : CDialog(IDD_MENU_SETTING, parent)
{
}
