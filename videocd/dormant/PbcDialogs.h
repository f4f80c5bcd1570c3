#pragma once
// Dormant: the program never opens or runs this code.
// The PBC editor's two small dialogs: the property popup (template 143) and the
// yes / yes-to-all / no question box (template 374), built in memory.
#include "platform/mfc/WinUser.h"
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/dialogs/DataExchange.h"
#include "platform/mfc/dialogs/Dialog.h"
#include "platform/mfc/wnd/Wnd.h"
#include "platform/win/TemplateDialog.h"
#include "platform/win/wintypes.h"

class CPbcPropertyDlg : public CDialog
{
public:
    CPbcPropertyDlg(DWORD kind, int* value, const int* defaultValue, CWnd* parent = nullptr);
    // Modeless, for tests.
    BOOL Open(CWnd* parent) { return CreateIndirect(static_cast<LPCDLGTEMPLATE>(template_.data()), parent); }

    DWORD kind;
    HICON icon = nullptr;
    int* value;
    const int* defaultValue;
    int choiceA = -1, numberA = 0;
    int choiceB = -1, numberB = 0;
    int choiceC = -1;
    int numberD = 0;
    int lastA = 0, lastB = 0;

    // The group the kind shows: 'A'..'D', or 0.
    char Group() const;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    afx_msg void OnChoiceA(UINT id);
    afx_msg void OnChoiceB(UINT id);
    afx_msg void OnDefault();
    DECLARE_MESSAGE_MAP()

private:
    void setFromValue(int v);
    void showChoices();
    platform::DialogTemplateBuilder template_;
};

class CQuestionBox : public CDialog
{
public:
    CQuestionBox(const char* message, CWnd* parent = nullptr, const char* caption = nullptr);
    BOOL Open(CWnd* parent) { return CreateIndirect(static_cast<LPCDLGTEMPLATE>(template_.data()), parent); }

    CString message;
    CString caption;
    WORD result = 0; // 1 yes, 2 yes to all, 4 no

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnYes();
    afx_msg void OnYesToAll();
    afx_msg void OnNo();
    DECLARE_MESSAGE_MAP()

private:
    platform::DialogTemplateBuilder template_;
};
