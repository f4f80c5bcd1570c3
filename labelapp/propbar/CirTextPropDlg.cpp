#include "labelapp/propbar/CirTextPropDlg.h"

#include "labelapp/propbar/TextDialogSupport.h"
#include "labeldoc/buffers/BackBufferDC.h"
#include "labeldoc/objects/Numbers.h"
#include "resources/zelvane/resource.h"

using namespace text_dialogs;

IMPLEMENT_DYNAMIC(CCirTextPropDlg, CObjPropDlg)

BEGIN_MESSAGE_MAP(CCirTextPropDlg, CObjPropDlg)
ON_EN_KILLFOCUS(IDC_PROP_ANGLE, OnNumberKillFocus)
ON_EN_KILLFOCUS(IDC_PROP_Y, OnNumberKillFocus)
ON_EN_CHANGE(IDC_PROP_TEXT, OnTextChange)
ON_CBN_SELCHANGE(IDC_PROP_FONT, OnFontChange)
ON_CBN_SELCHANGE(IDC_PROP_SIZE, OnSizeChange)
ON_BN_CLICKED(IDC_PROP_BOLD, OnStyle)
ON_BN_CLICKED(IDC_PROP_ITALIC, OnStyle)
ON_BN_CLICKED(IDC_PROP_UNDERLINE, OnStyle)
ON_BN_CLICKED(IDC_PROP_CIRCULAR, OnStyle)
ON_BN_CLICKED(IDC_PROP_INVERSE, OnStyle)
ON_BN_CLICKED(IDC_PROP_COLOR, OnColor)
ON_BN_CLICKED(IDC_PROP_EDIT_TEXT, OnEditText)
ON_BN_CLICKED(IDC_PROP_TRACK_INFO, OnTrackInfo)
ON_COMMAND_RANGE(ID_TRACK_ARTIST_TITLE_TIME, ID_TRACK_ALBUM_TIME, OnTrackField)
END_MESSAGE_MAP()

CCirTextPropDlg::CCirTextPropDlg(CWnd* parent)
    : CObjPropDlg(IDD_CIRTEXT_PROP, parent)
    , m_btnBold(ButtonConfig())
    , m_btnItalic(ButtonConfig())
    , m_btnUnderline(ButtonConfig())
    , m_btnCircular(ButtonConfig())
    , m_btnInverse(ButtonConfig())
    , m_btnEditText(ButtonConfig())
    , m_btnTrackInfo(ButtonConfig())
{
}

void CCirTextPropDlg::DoDataExchange(CDataExchange* dx)
{
    CObjPropDlg::DoDataExchange(dx);
    DDX_Control(dx, IDC_PROP_FONT, m_cbFont);
    DDX_Control(dx, IDC_PROP_SIZE, m_cbSize);
    DDX_Control(dx, IDC_PROP_COLOR, m_btnColor);
    DDX_Control(dx, IDC_PROP_BOLD, m_btnBold);
    DDX_Control(dx, IDC_PROP_ITALIC, m_btnItalic);
    DDX_Control(dx, IDC_PROP_UNDERLINE, m_btnUnderline);
    DDX_Control(dx, IDC_PROP_CIRCULAR, m_btnCircular);
    DDX_Control(dx, IDC_PROP_INVERSE, m_btnInverse);
    DDX_Control(dx, IDC_PROP_EDIT_TEXT, m_btnEditText);
    DDX_Control(dx, IDC_PROP_TRACK_INFO, m_btnTrackInfo);
    ExchangeNumber(dx, IDC_PROP_ANGLE, m_nAngle);
    ExchangeNumber(dx, IDC_PROP_Y, m_nRadius);
    DDX_Check(dx, IDC_PROP_BOLD, m_bBold);
    DDX_Check(dx, IDC_PROP_ITALIC, m_bItalic);
    DDX_Check(dx, IDC_PROP_UNDERLINE, m_bUnderline);
    DDX_Check(dx, IDC_PROP_CIRCULAR, m_bCircular);
    DDX_Check(dx, IDC_PROP_INVERSE, m_bInverse);
    DDX_Text(dx, IDC_PROP_TEXT, m_strText);
}

BOOL CCirTextPropDlg::OnInitDialog()
{
    CObjPropDlg::OnInitDialog();
    FillSizeCombo(m_cbSize);
    const struct {
        CIconButton& button;
        UINT icon;
        UINT tipId;
        const char* tip;
    } buttons[] = { { m_btnBold, IDI_BOLD, IDS_TIP_BOLD, nullptr },
        { m_btnItalic, IDI_ITALIC, IDS_TIP_ITALIC, nullptr },
        { m_btnUnderline, IDI_UNDERLINE, IDS_TIP_UNDERLINE, nullptr },
        { m_btnCircular, IDI_CIRCULAR, 0, "Circular" }, { m_btnInverse, IDI_INVERSE, 0, "Inverse" },
        { m_btnEditText, IDI_EDIT_TEXT, IDS_TIP_EDIT_TEXT, nullptr },
        { m_btnTrackInfo, IDI_TRACK_INFO, IDS_TIP_TRACK_INFO, nullptr } };
    for (const auto& b : buttons) {
        CString tip(b.tip ? b.tip : "");
        if (b.tipId)
            tip.LoadString(b.tipId);
        SetUpButton(b.button, b.icon, tip);
    }
    m_cbFont.Refill();
    return TRUE;
}

CCirText* CCirTextPropDlg::LiveCirText() const
{
    return LiveTarget() ? static_cast<CCirText*>(m_pObject) : nullptr;
}

void CCirTextPropDlg::ShowMembers()
{
    m_bShowing = true;
    UpdateData(FALSE);
    m_bShowing = false;
}

void CCirTextPropDlg::SetObject(CBaseObject* obj)
{
    auto* text = static_cast<CCirText*>(obj);
    m_pObject = obj;
    m_strText = text->m_strText;
    m_nAngle = TruncToInt(text->m_dAngle);
    m_nRadius = TruncToInt(text->m_dRadius);
    m_bCircular = text->m_bCircular;
    m_bInverse = text->m_bInverse;
    SelectFont(m_cbFont, m_cbSize, text->m_lf);
    m_bBold = text->m_lf.lfWeight == FW_BOLD;
    m_bItalic = text->m_lf.lfItalic != 0;
    m_bUnderline = text->m_lf.lfUnderline != 0;
    m_btnColor.SetColorSilently(text->m_crColor);
    ShowMembers();
}

void CCirTextPropDlg::UpdatePosition(CBaseObject* obj)
{
    auto* text = static_cast<CCirText*>(obj);
    m_nAngle = TruncToInt(text->m_dAngle);
    text->m_dRadius = text->m_dRadiusZoomed / g_fZoom;
    m_nRadius = TruncToInt(text->m_dRadius);
    CString value;
    value.Format("%d", m_nAngle);
    SetDlgItemText(IDC_PROP_ANGLE, value);
    value.Format("%d", m_nRadius);
    SetDlgItemText(IDC_PROP_Y, value);
}

void CCirTextPropDlg::Apply()
{
    UpdateData(TRUE);
    CPropEditTarget* target = LiveTarget();
    if (!target)
        return;
    auto* text = static_cast<CCirText*>(m_pObject);
    text->m_strText = m_strText;
    text->m_crColor = m_btnColor.GetColor();
    text->SetRadiusAngle((double)m_nRadius, (double)m_nAngle);
    FinishEdit(target);
}

void CCirTextPropDlg::OnNumberKillFocus()
{
    if (!IsWindowVisible())
        return;
    UpdateData(TRUE);
    Apply();
}

void CCirTextPropDlg::OnTextChange()
{
    if (m_bShowing)
        return;
    UpdateData(TRUE);
    // An emptied text is not applied: it could no longer be seen or clicked.
    if (!m_strText.IsEmpty())
        Apply();
}

void CCirTextPropDlg::OnFontChange()
{
    CCirText* text = LiveCirText();
    if (!text || !TakeSelectedFace(m_cbFont, text->m_lf))
        return;
    Apply();
}

void CCirTextPropDlg::OnSizeChange()
{
    CCirText* text = LiveCirText();
    const int height = SelectedHeight(m_cbSize);
    if (!text || height == 0)
        return;
    if (g_pRefDC)
        text->GetTextExtent(height, g_pRefDC);
    else
        text->m_lf.lfHeight = height;
    Apply();
}

void CCirTextPropDlg::OnStyle()
{
    UpdateData(TRUE);
    CCirText* text = LiveCirText();
    if (!text)
        return;
    text->m_lf.lfWeight = m_bBold ? FW_BOLD : FW_NORMAL;
    text->m_lf.lfItalic = (BYTE)m_bItalic;
    text->m_lf.lfUnderline = (BYTE)m_bUnderline;
    text->m_bCircular = m_bCircular;
    text->m_bInverse = m_bInverse;
    Apply();
}

void CCirTextPropDlg::OnColor()
{
    CCirText* text = LiveCirText();
    if (!text)
        return;
    text->m_crColor = m_btnColor.GetColor();
    Apply();
}

void CCirTextPropDlg::OnEditText()
{
    UpdateData(TRUE);
    if (!EditLongText(m_strText))
        return;
    ShowMembers();
    Apply();
}

void CCirTextPropDlg::OnTrackInfo()
{
    ShowTrackFieldMenu(this);
}

void CCirTextPropDlg::OnTrackField(UINT id)
{
    if (const char* placeholder = TrackFieldText(id)) {
        m_strText = placeholder;
        UpdateData(FALSE);
    }
}
