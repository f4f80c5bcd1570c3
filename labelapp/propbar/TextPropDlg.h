/*
 * Declares the text dialog, whose public calls take in an object, refresh its position and write
 * the controls back, while the protected handlers turn control notices into edits.
 */
#pragma once
// Properties of a text box: position, size, font, size, style, colour, alignment, the text
// and the track-field placeholders.
#include "labelapp/propbar/TextDialogBase.h"
#include "labeldoc/objects/Text.h"
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/afxobj.h"
#include "platform/mfc/controls/ComboBox.h"
#include "platform/mfc/dialogs/DataExchange.h"
#include "platform/mfc/gdi/WinGdi.h"
#include "platform/mfc/wnd/Wnd.h"
#include "platform/win/wintypes.h"

class CTextPropDlg : public CTextDialogBase
{
    DECLARE_DYNAMIC(CTextPropDlg)
public:
    explicit CTextPropDlg(CWnd* parent = nullptr);

    void SetObject(CBaseObject* obj) override;
    void UpdatePosition(CBaseObject* obj) override;
    void Apply() override;

    // Mirror the three alignment buttons. SetObject and OnAlign leave at most one set, but a read
    // of the controls may find several, which WriteAlignment settles.
    BOOL m_bAlignLeft = FALSE;
    BOOL m_bAlignCenter = FALSE;
    BOOL m_bAlignRight = FALSE;

    // Lists the angles 0, 90, 180 and 270; the selection is stored as the text's m_nRotation.
    CComboBox m_cbHideText;
    CIconButton m_btnAlignLeft, m_btnAlignCenter, m_btnAlignRight;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    LOGFONT* LiveFont() const override;
    afx_msg void OnNumberKillFocus(UINT id);
    afx_msg void OnTextChange();
    afx_msg void OnSizeChange();
    afx_msg void OnHideTextChange();
    afx_msg void OnStyle();
    afx_msg void OnAlign(UINT id);
    afx_msg void OnColor();
    DECLARE_MESSAGE_MAP()

private:
    // Null when there is no live target, so callers test it before writing.
    CText* LiveText() const;
    // Changes the text passed in, not the dialog, and does not finish the edit; callers follow it
    // with Apply.
    void WriteAlignment(CText* text) const;
};
