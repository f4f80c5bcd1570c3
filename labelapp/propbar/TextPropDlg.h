#pragma once
// Properties of a text box: position, size, font, size, style, colour, alignment, the text
// and the track-field placeholders.
#include "controls/IconButton.h"
#include "labelapp/propbar/ColorButton.h"
#include "labelapp/propbar/FontCombo.h"
#include "labelapp/propbar/ObjPropDlg.h"
#include "labeldoc/objects/Text.h"

class CTextPropDlg : public CObjPropDlg
{
    DECLARE_DYNAMIC(CTextPropDlg)
public:
    explicit CTextPropDlg(CWnd* parent = nullptr);

    void SetObject(CBaseObject* obj) override;
    void UpdatePosition(CBaseObject* obj) override;
    void Apply();

    BOOL m_bBold = FALSE;
    BOOL m_bItalic = FALSE;
    BOOL m_bUnderline = FALSE;
    BOOL m_bAlignLeft = FALSE;
    BOOL m_bAlignCenter = FALSE;
    BOOL m_bAlignRight = FALSE;
    CString m_strText;

    CFontCombo m_cbFont;
    CComboBox m_cbSize;
    CComboBox m_cbHideText;
    CColorButton m_btnColor;
    CIconButton m_btnBold, m_btnItalic, m_btnUnderline;
    CIconButton m_btnAlignLeft, m_btnAlignCenter, m_btnAlignRight;
    CIconButton m_btnEditText, m_btnTrackInfo;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    afx_msg void OnNumberKillFocus(UINT id);
    afx_msg void OnTextChange();
    afx_msg void OnFontChange();
    afx_msg void OnSizeChange();
    afx_msg void OnHideTextChange();
    afx_msg void OnStyle();
    afx_msg void OnAlign(UINT id);
    afx_msg void OnColor();
    afx_msg void OnEditText();
    afx_msg void OnTrackInfo();
    afx_msg void OnTrackField(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    CText* LiveText() const;
    // Shows the members in the controls without their change notices applying.
    void ShowMembers();
    void WriteAlignment(CText* text) const;
    bool m_bShowing = false;
};
