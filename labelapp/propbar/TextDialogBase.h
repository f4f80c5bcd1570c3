#pragma once
// The part the text and circular-text dialogs share: the font name and size lists, bold,
// italic and underline, the colour button, the text with its Edit Text dialog and the
// track-field menu.
#include "controls/IconButton.h"
#include "labelapp/propbar/ColorButton.h"
#include "labelapp/propbar/FontCombo.h"
#include "labelapp/propbar/ObjPropDlg.h"
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/afxobj.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/controls/ComboBox.h"
#include "platform/mfc/dialogs/DataExchange.h"
#include "platform/mfc/gdi/WinGdi.h"
#include "platform/mfc/wnd/Wnd.h"
#include "platform/win/wintypes.h"

class CTextDialogBase : public CObjPropDlg
{
    DECLARE_DYNAMIC(CTextDialogBase)
public:
    CTextDialogBase(UINT templateId, CWnd* parent);

    // Writes the fields into the object and tells the view.
    virtual void Apply() = 0;

    BOOL m_bBold = FALSE;
    BOOL m_bItalic = FALSE;
    BOOL m_bUnderline = FALSE;
    CString m_strText;

    CFontCombo m_cbFont;
    CComboBox m_cbSize;
    CColorButton m_btnColor;
    CIconButton m_btnBold, m_btnItalic, m_btnUnderline, m_btnEditText, m_btnTrackInfo;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // The edited object's LOGFONT while it is still on the view's page, else null.
    virtual LOGFONT* LiveFont() const = 0;

    // Font, size and the three styles from a LOGFONT into the controls' members.
    void TakeFont(const LOGFONT& lf);
    // Bold (weight 700 or 400), italic and underline into a LOGFONT.
    void PutStyle(LOGFONT& lf) const;
    // Shows the members in the controls without their change notices applying.
    void ShowMembers();
    bool IsShowing() const { return m_bShowing; }

    afx_msg void OnFontChange();
    afx_msg void OnEditText();
    afx_msg void OnTrackInfo();
    afx_msg void OnTrackField(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    bool m_bShowing = false;
};
