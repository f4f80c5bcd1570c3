/*
 * Carries values between a circular text and the dialog's controls. SetObject copies the text into
 * the members and shows them; when the user edits, the handlers read the controls back and Apply
 * writes the text, colour, radius and angle to the object and ends with FinishEdit. Font height,
 * style and the two flags are not part of Apply, so their handlers change the object first and
 * then call it. Edits reach the object only while LiveTarget returns a target.
 */
#include "labelapp/propbar/CirTextPropDlg.h"

#include "labelapp/propbar/TextDialogSupport.h"
#include "labeldoc/buffers/BackBufferDC.h"
#include "labeldoc/objects/Numbers.h"
#include "platform/mfc/afxstr.h"
#include "resources/zelvane/resource.h"

#include <algorithm>

using namespace text_dialogs;

IMPLEMENT_DYNAMIC(CCirTextPropDlg, CTextDialogBase)

BEGIN_MESSAGE_MAP(CCirTextPropDlg, CTextDialogBase)
ON_EN_KILLFOCUS(IDC_PROP_ANGLE, OnNumberKillFocus)
ON_EN_KILLFOCUS(IDC_PROP_Y, OnNumberKillFocus)
ON_EN_CHANGE(IDC_PROP_TEXT, OnTextChange)
ON_CBN_SELCHANGE(IDC_PROP_SIZE, OnSizeChange)
ON_BN_CLICKED(IDC_PROP_BOLD, OnStyle)
ON_BN_CLICKED(IDC_PROP_ITALIC, OnStyle)
ON_BN_CLICKED(IDC_PROP_UNDERLINE, OnStyle)
ON_BN_CLICKED(IDC_PROP_CIRCULAR, OnStyle)
ON_BN_CLICKED(IDC_PROP_INVERSE, OnStyle)
ON_BN_CLICKED(IDC_PROP_COLOR, OnColor)
END_MESSAGE_MAP()

CCirTextPropDlg::CCirTextPropDlg(CWnd* parent)
    : CTextDialogBase(IDD_CIRTEXT_PROP, parent)
    , m_btnCircular(ButtonConfig())
    , m_btnInverse(ButtonConfig())
{
}

void CCirTextPropDlg::DoDataExchange(CDataExchange* dx)
{
    CTextDialogBase::DoDataExchange(dx);
    DDX_Control(dx, IDC_PROP_CIRCULAR, m_btnCircular);
    DDX_Control(dx, IDC_PROP_INVERSE, m_btnInverse);
    ExchangeNumber(dx, IDC_PROP_ANGLE, m_nAngle);
    // The Y field holds the radius in this dialog.
    ExchangeNumber(dx, IDC_PROP_Y, m_nRadius);
    DDX_Check(dx, IDC_PROP_CIRCULAR, m_bCircular);
    DDX_Check(dx, IDC_PROP_INVERSE, m_bInverse);
}

BOOL CCirTextPropDlg::OnInitDialog()
{
    // The base call runs the data exchange that attaches the two buttons, so they can be set up
    // only after it.
    CTextDialogBase::OnInitDialog();
    SetUpButton(m_btnCircular, IDI_CIRCULAR, "Circular");
    SetUpButton(m_btnInverse, IDI_INVERSE, "Inverse");
    return TRUE;
}

// The cast is unchecked and relies on SetObject having been given a CCirText.
CCirText* CCirTextPropDlg::LiveCirText() const
{
    return LiveTarget() ? static_cast<CCirText*>(m_pObject) : nullptr;
}

// Points into the text itself, so a write through it changes the object at once.
LOGFONT* CCirTextPropDlg::LiveFont() const
{
    CCirText* text = LiveCirText();
    return text ? &text->m_lf : nullptr;
}

void CCirTextPropDlg::SetObject(CBaseObject* obj)
{
    auto* text = static_cast<CCirText*>(obj);
    m_pObject = obj;
    m_strText = text->m_strText;
    // Fractions are cut off: an angle of 12.9 shows as 12, and the next Apply writes 12 back.
    m_nAngle = TruncToInt(text->m_dAngle);
    m_nRadius = TruncToInt(text->m_dRadius);
    m_bCircular = text->m_bCircular;
    m_bInverse = text->m_bInverse;
    TakeFont(text->m_lf);
    // SetColor would post a click to this dialog, and OnColor would take it for an edit.
    m_btnColor.SetColorSilently(text->m_crColor);
    ShowMembers();
}

void CCirTextPropDlg::UpdatePosition(CBaseObject* obj)
{
    auto* text = static_cast<CCirText*>(obj);
    m_nAngle = TruncToInt(text->m_dAngle);
    // This also writes to the object: the real radius is worked out from the zoomed one, so 150 at
    // zoom 1.5 becomes 100. The limit applies on both sides of zero, as a radius may be negative.
    text->m_dRadius = std::clamp(text->m_dRadiusZoomed / g_fZoom, -kMaxRadius, kMaxRadius);
    m_nRadius = TruncToInt(text->m_dRadius);
    CString value;
    value.Format("%d", m_nAngle);
    // Only these two fields are rewritten; the other controls keep what they show.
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
    // A focus loss that arrives while the dialog is hidden is not an edit.
    if (!IsWindowVisible())
        return;
    UpdateData(TRUE);
    Apply();
}

void CCirTextPropDlg::OnTextChange()
{
    // EN_CHANGE also comes when the program fills the field, and that must not be applied as
    // typing.
    if (IsShowing())
        return;
    UpdateData(TRUE);
    // An emptied text is not applied: it could no longer be seen or clicked.
    if (!m_strText.IsEmpty())
        Apply();
}

void CCirTextPropDlg::OnSizeChange()
{
    CCirText* text = LiveCirText();
    const int height = SelectedHeight(m_cbSize);
    if (!text || height == 0)
        return;
    // The height and the extent measured at it; without the view's context, the height.
    if (g_pRefDC)
        text->GetTextExtent(height, g_pRefDC);
    else
        text->m_lf.lfHeight = height;
    Apply();
}

void CCirTextPropDlg::OnStyle()
{
    // Reads the buttons into the members before PutStyle and the flags below use them.
    UpdateData(TRUE);
    CCirText* text = LiveCirText();
    if (!text)
        return;
    PutStyle(text->m_lf);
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
