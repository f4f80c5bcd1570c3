#pragma once
// The common colour dialog (ChooseColor, CColorDialog) over Qt's colour dialog; scripted in
// tests (mfc_testing::scriptColorDialogs).
#include "platform/mfc/dialogs/Dialog.h"

#define CC_RGBINIT 0x00000001
#define CC_FULLOPEN 0x00000002
#define CC_PREVENTFULLOPEN 0x00000004
#define CC_SHOWHELP 0x00000008
#define CC_ENABLEHOOK 0x00000010
#define CC_SOLIDCOLOR 0x00000080
#define CC_ANYCOLOR 0x00000100

struct CHOOSECOLOR {
    DWORD lStructSize;
    HWND hwndOwner;
    HWND hInstance;
    COLORREF rgbResult; // in with CC_RGBINIT: the colour shown first; out: the colour chosen
    COLORREF* lpCustColors; // 16 custom colours, read and written back
    DWORD Flags;
    LPARAM lCustData;
    void* lpfnHook;
    LPCSTR lpTemplateName;
};
typedef CHOOSECOLOR* LPCHOOSECOLOR;

// TRUE with the colour in rgbResult when the user chose one, FALSE when cancelled.
BOOL ChooseColor(LPCHOOSECOLOR cc);

class CColorDialog : public CDialog
{
    DECLARE_DYNAMIC(CColorDialog)
public:
    explicit CColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr);
    INT_PTR DoModal() override;
    COLORREF GetColor() const { return m_cc.rgbResult; }
    void SetCurrentColor(COLORREF color) { m_cc.rgbResult = color; }

    CHOOSECOLOR m_cc;

private:
    COLORREF custom_[16];
};
