#pragma once
// Properties of a circular text: angle, radius, font, size, style, the circular and inverse
// flags, colour, the text and the track-field placeholders.
#include "controls/IconButton.h"
#include "labelapp/propbar/ColorButton.h"
#include "labelapp/propbar/FontCombo.h"
#include "labelapp/propbar/ObjPropDlg.h"
#include "labeldoc/objects/CirText.h"

class CCirTextPropDlg : public CObjPropDlg
{
    DECLARE_DYNAMIC(CCirTextPropDlg)
public:
    explicit CCirTextPropDlg(CWnd* parent = nullptr);

    void SetObject(CBaseObject* obj) override;
    void UpdatePosition(CBaseObject* obj) override;
    void Apply();

    int m_nAngle = 0;
    int m_nRadius = 0;
    BOOL m_bBold = FALSE;
    BOOL m_bItalic = FALSE;
    BOOL m_bUnderline = FALSE;
    BOOL m_bCircular = FALSE;
    BOOL m_bInverse = FALSE;
    CString m_strText;

    CFontCombo m_cbFont;
    CComboBox m_cbSize;
    CColorButton m_btnColor;
    CIconButton m_btnBold, m_btnItalic, m_btnUnderline, m_btnCircular, m_btnInverse;
    CIconButton m_btnEditText, m_btnTrackInfo;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    afx_msg void OnNumberKillFocus();
    afx_msg void OnTextChange();
    afx_msg void OnFontChange();
    afx_msg void OnSizeChange();
    afx_msg void OnStyle();
    afx_msg void OnColor();
    afx_msg void OnEditText();
    afx_msg void OnTrackInfo();
    afx_msg void OnTrackField(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    CCirText* LiveCirText() const;
    void ShowMembers();
    bool m_bShowing = false;
};
