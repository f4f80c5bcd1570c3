#include "labelapp/propbar/TextPropDlg.h"

#include "labelapp/propbar/TextDialogSupport.h"
#include "resources/zelvane/resource.h"

using namespace text_dialogs;

IMPLEMENT_DYNAMIC(CTextPropDlg, CObjPropDlg)

BEGIN_MESSAGE_MAP(CTextPropDlg, CObjPropDlg)
ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_PROP_X, IDC_PROP_H, OnNumberKillFocus)
ON_EN_CHANGE(IDC_PROP_TEXT, OnTextChange)
ON_CBN_SELCHANGE(IDC_PROP_FONT, OnFontChange)
ON_CBN_SELCHANGE(IDC_PROP_SIZE, OnSizeChange)
ON_CBN_SELCHANGE(IDC_PROP_HIDE_TEXT, OnHideTextChange)
ON_BN_CLICKED(IDC_PROP_BOLD, OnStyle)
ON_BN_CLICKED(IDC_PROP_ITALIC, OnStyle)
ON_BN_CLICKED(IDC_PROP_UNDERLINE, OnStyle)
ON_CONTROL_RANGE(BN_CLICKED, IDC_PROP_ALIGN_LEFT, IDC_PROP_ALIGN_LEFT, OnAlign)
ON_CONTROL_RANGE(BN_CLICKED, IDC_PROP_ALIGN_CENTER, IDC_PROP_ALIGN_RIGHT, OnAlign)
ON_BN_CLICKED(IDC_PROP_COLOR, OnColor)
ON_BN_CLICKED(IDC_PROP_EDIT_TEXT, OnEditText)
ON_BN_CLICKED(IDC_PROP_TRACK_INFO, OnTrackInfo)
ON_COMMAND_RANGE(ID_TRACK_ARTIST_TITLE_TIME, ID_TRACK_ALBUM_TIME, OnTrackField)
END_MESSAGE_MAP()

CTextPropDlg::CTextPropDlg(CWnd* parent)
    : CObjPropDlg(IDD_TEXT_PROP, parent)
    , m_btnBold(ButtonConfig())
    , m_btnItalic(ButtonConfig())
    , m_btnUnderline(ButtonConfig())
    , m_btnAlignLeft(ButtonConfig())
    , m_btnAlignCenter(ButtonConfig())
    , m_btnAlignRight(ButtonConfig())
    , m_btnEditText(ButtonConfig())
    , m_btnTrackInfo(ButtonConfig())
{
}

void CTextPropDlg::DoDataExchange(CDataExchange* dx)
{
    CObjPropDlg::DoDataExchange(dx);
    DDX_Control(dx, IDC_PROP_FONT, m_cbFont);
    DDX_Control(dx, IDC_PROP_SIZE, m_cbSize);
    DDX_Control(dx, IDC_PROP_HIDE_TEXT, m_cbHideText);
    DDX_Control(dx, IDC_PROP_COLOR, m_btnColor);
    DDX_Control(dx, IDC_PROP_BOLD, m_btnBold);
    DDX_Control(dx, IDC_PROP_ITALIC, m_btnItalic);
    DDX_Control(dx, IDC_PROP_UNDERLINE, m_btnUnderline);
    DDX_Control(dx, IDC_PROP_ALIGN_LEFT, m_btnAlignLeft);
    DDX_Control(dx, IDC_PROP_ALIGN_CENTER, m_btnAlignCenter);
    DDX_Control(dx, IDC_PROP_ALIGN_RIGHT, m_btnAlignRight);
    DDX_Control(dx, IDC_PROP_EDIT_TEXT, m_btnEditText);
    DDX_Control(dx, IDC_PROP_TRACK_INFO, m_btnTrackInfo);
    ExchangeNumber(dx, IDC_PROP_X, m_X);
    ExchangeNumber(dx, IDC_PROP_Y, m_Y);
    ExchangeNumber(dx, IDC_PROP_W, m_W);
    ExchangeNumber(dx, IDC_PROP_H, m_H);
    DDX_Check(dx, IDC_PROP_BOLD, m_bBold);
    DDX_Check(dx, IDC_PROP_ITALIC, m_bItalic);
    DDX_Check(dx, IDC_PROP_UNDERLINE, m_bUnderline);
    DDX_Check(dx, IDC_PROP_ALIGN_LEFT, m_bAlignLeft);
    DDX_Check(dx, IDC_PROP_ALIGN_CENTER, m_bAlignCenter);
    DDX_Check(dx, IDC_PROP_ALIGN_RIGHT, m_bAlignRight);
    DDX_Text(dx, IDC_PROP_TEXT, m_strText);
}

BOOL CTextPropDlg::OnInitDialog()
{
    CObjPropDlg::OnInitDialog();
    FillSizeCombo(m_cbSize);
    for (const char* angle : { "0", "90", "180", "270" })
        m_cbHideText.AddString(angle);
    const struct {
        CIconButton& button;
        UINT icon;
        UINT tip;
    } buttons[] = { { m_btnBold, IDI_BOLD, IDS_TIP_BOLD }, { m_btnItalic, IDI_ITALIC, IDS_TIP_ITALIC },
        { m_btnUnderline, IDI_UNDERLINE, IDS_TIP_UNDERLINE },
        { m_btnAlignLeft, IDI_ALIGN_LEFT, IDS_TIP_ALIGN_LEFT },
        { m_btnAlignCenter, IDI_ALIGN_CENTER, IDS_TIP_ALIGN_CENTER },
        { m_btnAlignRight, IDI_ALIGN_RIGHT, IDS_TIP_ALIGN_RIGHT },
        { m_btnEditText, IDI_EDIT_TEXT, IDS_TIP_EDIT_TEXT },
        { m_btnTrackInfo, IDI_TRACK_INFO, IDS_TIP_TRACK_INFO } };
    for (const auto& b : buttons) {
        CString tip;
        tip.LoadString(b.tip);
        SetUpButton(b.button, b.icon, tip);
    }
    m_cbFont.Refill();
    return TRUE;
}

CText* CTextPropDlg::LiveText() const
{
    return LiveTarget() ? static_cast<CText*>(m_pObject) : nullptr;
}

void CTextPropDlg::ShowMembers()
{
    m_bShowing = true;
    UpdateData(FALSE);
    m_bShowing = false;
}

void CTextPropDlg::SetObject(CBaseObject* obj)
{
    auto* text = static_cast<CText*>(obj);
    m_pObject = obj;
    TakePosition(text);
    m_strText = text->m_strText;
    const LOGFONT& lf = *text->GetLogFont();
    SelectFont(m_cbFont, m_cbSize, lf);
    for (int i = 0; i < m_cbHideText.GetCount(); ++i) {
        CString item;
        m_cbHideText.GetLBText(i, item);
        if (atoi(item) == text->m_nRotation) {
            m_cbHideText.SetCurSel(i);
            break;
        }
    }
    m_bBold = lf.lfWeight == FW_BOLD;
    m_bItalic = lf.lfItalic != 0;
    m_bUnderline = lf.lfUnderline != 0;
    m_btnColor.SetColorSilently(text->GetColor());
    m_bAlignCenter = text->m_nAlign == DT_CENTER;
    m_bAlignLeft = text->m_nAlign == DT_LEFT;
    m_bAlignRight = text->m_nAlign == DT_RIGHT;
    ShowMembers();
}

void CTextPropDlg::UpdatePosition(CBaseObject* obj)
{
    ShowPosition(obj);
}

void CTextPropDlg::Apply()
{
    UpdateData(TRUE);
    CPropEditTarget* target = LiveTarget();
    if (!target)
        return;
    auto* text = static_cast<CText*>(m_pObject);
    PutPosition(text);
    text->m_strText = m_strText;
    FinishEdit(target);
}

void CTextPropDlg::OnNumberKillFocus(UINT)
{
    if (IsWindowVisible())
        Apply();
}

void CTextPropDlg::OnTextChange()
{
    // Every keystroke is an edit; filling the controls from the object is not.
    if (!m_bShowing)
        Apply();
}

void CTextPropDlg::OnFontChange()
{
    CText* text = LiveText();
    if (!text || !TakeSelectedFace(m_cbFont, *text->GetLogFont()))
        return;
    Apply();
}

void CTextPropDlg::OnSizeChange()
{
    CText* text = LiveText();
    const int height = SelectedHeight(m_cbSize);
    if (!text || height == 0)
        return;
    text->GetLogFont()->lfHeight = height;
    Apply();
}

void CTextPropDlg::OnHideTextChange()
{
    static const int values[] = { 0, 90, 180, 270 };
    CText* text = LiveText();
    const int index = m_cbHideText.GetCurSel();
    if (!text || index < 0 || index > 3)
        return;
    text->m_nRotation = values[index];
    Apply();
}

void CTextPropDlg::WriteAlignment(CText* text) const
{
    if (m_bAlignCenter)
        text->m_nAlign = DT_CENTER;
    else if (m_bAlignLeft)
        text->m_nAlign = DT_LEFT;
    else if (m_bAlignRight)
        text->m_nAlign = DT_RIGHT;
}

void CTextPropDlg::OnStyle()
{
    UpdateData(TRUE);
    CText* text = LiveText();
    if (!text)
        return;
    LOGFONT* lf = text->GetLogFont();
    lf->lfWeight = m_bBold ? FW_BOLD : FW_NORMAL;
    lf->lfItalic = (BYTE)m_bItalic;
    lf->lfUnderline = (BYTE)m_bUnderline;
    WriteAlignment(text);
    Apply();
}

void CTextPropDlg::OnAlign(UINT id)
{
    UpdateData(TRUE);
    m_bAlignLeft = id == IDC_PROP_ALIGN_LEFT;
    m_bAlignCenter = id == IDC_PROP_ALIGN_CENTER;
    m_bAlignRight = id == IDC_PROP_ALIGN_RIGHT;
    ShowMembers();
    CText* text = LiveText();
    if (!text)
        return;
    WriteAlignment(text);
    Apply();
}

void CTextPropDlg::OnColor()
{
    CText* text = LiveText();
    if (!text)
        return;
    text->SetColor(m_btnColor.GetColor());
    Apply();
}

void CTextPropDlg::OnEditText()
{
    UpdateData(TRUE);
    if (!EditLongText(m_strText))
        return;
    ShowMembers();
    Apply();
}

void CTextPropDlg::OnTrackInfo()
{
    ShowTrackFieldMenu(this);
}

void CTextPropDlg::OnTrackField(UINT id)
{
    if (const char* placeholder = TrackFieldText(id)) {
        m_strText = placeholder;
        // The text edit's change notice applies it.
        UpdateData(FALSE);
    }
}
