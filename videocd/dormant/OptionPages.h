#pragma once
// Dormant: the program never opens or runs this code.
// The option pages of the settings (General, S/VCD menu, Skin), their sheet and the
// S/VCD menu setting dialog. The program opens none of them.
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/afxobj.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/dialogs/Dialog.h"
#include "platform/mfc/dialogs/PropertySheet.h"
#include "platform/mfc/wnd/Wnd.h"
#include "platform/win/wintypes.h"

class CGeneralPropertyPage : public CPropertyPage
{
    DECLARE_DYNCREATE(CGeneralPropertyPage)
public:
    CGeneralPropertyPage();

    CString volumeLabel;
    int useDefaultLabel = 0;
    int useDefaultPublisher = 0;
    CString publisher; // at most 31 characters

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnDefaultLabel();
    afx_msg void OnDefaultPublisher();
    afx_msg void OnLabelChange();
    afx_msg void OnPublisherChange();
    DECLARE_MESSAGE_MAP()
};

// The menu controls shared by the menu page and dialog 196.
struct MenuControls {
    int generate = 0;
    int ntsc = 1;
    int defaultBackground = 1;

    void init(CWnd* dialog, const char* path);
    void onGenerate(CWnd* dialog);
    void onNtsc(CWnd* dialog);
    void onPal(CWnd* dialog);
    void onDefaultBackground(CWnd* dialog);
    void onSpecifyBackground(CWnd* dialog);
    void onChange(CWnd* dialog);
};

class CMenuPropertyPage : public CPropertyPage
{
    DECLARE_DYNCREATE(CMenuPropertyPage)
public:
    CMenuPropertyPage();

    MenuControls menu;
    CString backgroundPath; // at most 255 characters

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnGenerate() { menu.onGenerate(this); }
    afx_msg void OnNtsc() { menu.onNtsc(this); }
    afx_msg void OnPal() { menu.onPal(this); }
    afx_msg void OnDefaultBackground() { menu.onDefaultBackground(this); }
    afx_msg void OnSpecifyBackground() { menu.onSpecifyBackground(this); }
    afx_msg void OnChange() { menu.onChange(this); }
    DECLARE_MESSAGE_MAP()
};

class CSkinPropertyPage : public CPropertyPage
{
    DECLARE_DYNCREATE(CSkinPropertyPage)
public:
    CSkinPropertyPage();

    int skinIndex = 5;
    int applyWithClick = 1;

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnApplyWithClick();
    afx_msg void OnSkinRange(UINT) { }
    DECLARE_MESSAGE_MAP()
};

class COptionsPropertySheet : public CPropertySheet
{
public:
    COptionsPropertySheet() = default;
};

// Dialog 196: the menu page's controls with OK and Cancel.
class CMenuSettingDlg : public CDialog
{
public:
    explicit CMenuSettingDlg(CWnd* parent = nullptr);

    MenuControls menu;

protected:
    afx_msg void OnGenerate() { menu.onGenerate(this); }
    afx_msg void OnNtsc() { menu.onNtsc(this); }
    afx_msg void OnPal() { menu.onPal(this); }
    afx_msg void OnDefaultBackground() { menu.onDefaultBackground(this); }
    afx_msg void OnSpecifyBackground() { menu.onSpecifyBackground(this); }
    afx_msg void OnChange() { menu.onChange(this); }
    DECLARE_MESSAGE_MAP()
};

// The background file dialog of the menu controls: the chosen path, or empty when
// cancelled.
CString ChooseMenuBackground(CWnd* parent);
