/*
 * Keeps the dialog's copy of one circular text's values, which the data exchange moves to and from
 * the controls. The text itself belongs to the document side and is reached through LiveCirText
 * and LiveFont, both null when there is no live target.
 */
#pragma once
// Properties of a circular text: angle, radius, font, size, style, the circular and inverse
// flags, colour, the text and the track-field placeholders.
#include "labelapp/propbar/TextDialogBase.h"
#include "labeldoc/objects/CirText.h"
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/afxobj.h"
#include "platform/mfc/dialogs/DataExchange.h"
#include "platform/mfc/gdi/WinGdi.h"
#include "platform/mfc/wnd/Wnd.h"
#include "platform/win/wintypes.h"

class CCirTextPropDlg : public CTextDialogBase
{
    DECLARE_DYNAMIC(CCirTextPropDlg)
public:
    explicit CCirTextPropDlg(CWnd* parent = nullptr);

    void SetObject(CBaseObject* obj) override;
    void UpdatePosition(CBaseObject* obj) override;
    void Apply() override;

    // Whole numbers, while the object keeps doubles; the radius may be negative.
    int m_nAngle = 0;
    int m_nRadius = 0;
    BOOL m_bCircular = FALSE;
    BOOL m_bInverse = FALSE;
    CIconButton m_btnCircular, m_btnInverse;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // Lets the base dialog reach this object's font.
    LOGFONT* LiveFont() const override;
    afx_msg void OnNumberKillFocus();
    afx_msg void OnTextChange();
    afx_msg void OnSizeChange();
    afx_msg void OnStyle();
    afx_msg void OnColor();
    DECLARE_MESSAGE_MAP()

private:
    CCirText* LiveCirText() const;
};
