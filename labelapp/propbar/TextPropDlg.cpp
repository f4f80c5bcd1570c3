/*
 * Carries the properties of a text box between a CText and the controls of its dialog. SetObject
 * copies the object into the members and shows them. The handlers go the other way: those for font
 * size, angle, style, alignment and colour first write their property into the live text, then
 * call Apply, which reads the controls, stores position and text and finishes the edit. LiveText
 * gives them the object and is null without a live target, so a notice that comes then changes no
 * object.
 */
#include "labelapp/propbar/TextPropDlg.h"

#include "labelapp/propbar/TextDialogSupport.h"
#include "platform/mfc/WinUserDefs.h"
#include "platform/mfc/afxstr.h"
#include "resources/zelvane/resource.h"

#include <cstdlib>

using namespace text_dialogs;

IMPLEMENT_DYNAMIC(CTextPropDlg, CTextDialogBase)

BEGIN_MESSAGE_MAP(CTextPropDlg, CTextDialogBase)
ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_PROP_X, IDC_PROP_H, OnNumberKillFocus)
ON_EN_CHANGE(IDC_PROP_TEXT, OnTextChange)
ON_CBN_SELCHANGE(IDC_PROP_SIZE, OnSizeChange)
ON_CBN_SELCHANGE(IDC_PROP_HIDE_TEXT, OnHideTextChange)
ON_BN_CLICKED(IDC_PROP_BOLD, OnStyle)
ON_BN_CLICKED(IDC_PROP_ITALIC, OnStyle)
ON_BN_CLICKED(IDC_PROP_UNDERLINE, OnStyle)
ON_CONTROL_RANGE(BN_CLICKED, IDC_PROP_ALIGN_LEFT, IDC_PROP_ALIGN_LEFT, OnAlign)
ON_CONTROL_RANGE(BN_CLICKED, IDC_PROP_ALIGN_CENTER, IDC_PROP_ALIGN_RIGHT, OnAlign)
ON_BN_CLICKED(IDC_PROP_COLOR, OnColor)
END_MESSAGE_MAP()

CTextPropDlg::CTextPropDlg(CWnd* parent)
    : CTextDialogBase(IDD_TEXT_PROP, parent)
    , m_btnAlignLeft(ButtonConfig())
    , m_btnAlignCenter(ButtonConfig())
    , m_btnAlignRight(ButtonConfig())
{
}

// The buttons and the angle list must be attached before DDX_Check and the later set-up can use
// them as controls.
void CTextPropDlg::DoDataExchange(CDataExchange* dx)
{
    CTextDialogBase::DoDataExchange(dx);
    DDX_Control(dx, IDC_PROP_HIDE_TEXT, m_cbHideText);
    DDX_Control(dx, IDC_PROP_ALIGN_LEFT, m_btnAlignLeft);
    DDX_Control(dx, IDC_PROP_ALIGN_CENTER, m_btnAlignCenter);
    DDX_Control(dx, IDC_PROP_ALIGN_RIGHT, m_btnAlignRight);
    ExchangeNumber(dx, IDC_PROP_X, m_X);
    ExchangeNumber(dx, IDC_PROP_Y, m_Y);
    ExchangeNumber(dx, IDC_PROP_W, m_W);
    ExchangeNumber(dx, IDC_PROP_H, m_H);
    DDX_Check(dx, IDC_PROP_ALIGN_LEFT, m_bAlignLeft);
    DDX_Check(dx, IDC_PROP_ALIGN_CENTER, m_bAlignCenter);
    DDX_Check(dx, IDC_PROP_ALIGN_RIGHT, m_bAlignRight);
}

BOOL CTextPropDlg::OnInitDialog()
{
    // The base runs first because it makes the first data exchange, which attaches the controls;
    // AddString and SetUpButton need their windows.
    CTextDialogBase::OnInitDialog();
    // The order has to match the table in OnHideTextChange, which turns the item's index back into
    // an angle.
    for (const char* angle : { "0", "90", "180", "270" })
        m_cbHideText.AddString(angle);
    const struct {
        CIconButton& button;
        UINT icon;
        UINT tip;
    } buttons[] = { { m_btnAlignLeft, IDI_ALIGN_LEFT, IDS_TIP_ALIGN_LEFT },
        { m_btnAlignCenter, IDI_ALIGN_CENTER, IDS_TIP_ALIGN_CENTER },
        { m_btnAlignRight, IDI_ALIGN_RIGHT, IDS_TIP_ALIGN_RIGHT } };
    for (const auto& b : buttons) {
        CString tip;
        tip.LoadString(b.tip);
        SetUpButton(b.button, b.icon, tip);
    }
    return TRUE;
}

// The cast is unchecked, so it relies on SetObject having been given a CText.
CText* CTextPropDlg::LiveText() const
{
    return LiveTarget() ? static_cast<CText*>(m_pObject) : nullptr;
}

// Callers write through this pointer: OnSizeChange sets the height in place and then calls Apply.
LOGFONT* CTextPropDlg::LiveFont() const
{
    CText* text = LiveText();
    return text ? text->GetLogFont() : nullptr;
}

// The object must be a CText and not null, as it is read at once. The members are filled first and
// shown together at the end.
void CTextPropDlg::SetObject(CBaseObject* obj)
{
    auto* text = static_cast<CText*>(obj);
    m_pObject = obj;
    TakePosition(text);
    m_strText = text->m_strText;
    TakeFont(*text->GetLogFont());
    // Compares the number in the item's text, not its index: a rotation of 180 selects the third
    // item. Selecting from code sends no CBN_SELCHANGE, so this is not taken for an edit.
    for (int i = 0; i < m_cbHideText.GetCount(); ++i) {
        CString item;
        m_cbHideText.GetLBText(i, item);
        if (std::atoi(item) == text->m_nRotation) {
            m_cbHideText.SetCurSel(i);
            break;
        }
    }
    // SetColor would post a click notice and OnColor would then treat the display as an edit.
    m_btnColor.SetColorSilently(text->GetColor());
    // The object holds one alignment value, so at most one of the three flags comes out set.
    m_bAlignCenter = text->m_nAlign == DT_CENTER;
    m_bAlignLeft = text->m_nAlign == DT_LEFT;
    m_bAlignRight = text->m_nAlign == DT_RIGHT;
    ShowMembers();
}

void CTextPropDlg::UpdatePosition(CBaseObject* obj)
{
    ShowPosition(obj);
}

// Stores position and text alone. A handler that changes another property must write it before the
// call, so that it is in place when FinishEdit runs.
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

// The field ids from X to H share this handler. A hidden dialog can still lose the focus, and that
// must not edit the object.
void CTextPropDlg::OnNumberKillFocus(UINT)
{
    if (IsWindowVisible())
        Apply();
}

void CTextPropDlg::OnTextChange()
{
    // Every keystroke is an edit; filling the controls from the object is not.
    if (!IsShowing())
        Apply();
}

void CTextPropDlg::OnSizeChange()
{
    LOGFONT* lf = LiveFont();
    // A height of 0 means that no size is selected; the font then keeps the one it has.
    const int height = SelectedHeight(m_cbSize);
    if (!lf || height == 0)
        return;
    lf->lfHeight = height;
    Apply();
}

void CTextPropDlg::OnHideTextChange()
{
    static const int values[] = { 0, 90, 180, 270 };
    CText* text = LiveText();
    const int index = m_cbHideText.GetCurSel();
    // Without a selection the index is -1. An index of 2 gives 180 degrees.
    if (!text || index < 0 || index > 3)
        return;
    text->m_nRotation = values[index];
    Apply();
}

// Centre wins over left and left over right if several flags are set; with none set the text keeps
// its alignment.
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
    // Reads the controls into the members, alignment flags included, so that PutStyle and
    // WriteAlignment work from what the buttons show now.
    UpdateData(TRUE);
    CText* text = LiveText();
    if (!text)
        return;
    PutStyle(*text->GetLogFont());
    WriteAlignment(text);
    Apply();
}

// Makes three independent toggles act as one choice: the clicked button ends up set even if the
// click has just released it. The controls are read first, or ShowMembers would overwrite typed
// values not yet applied with the older members.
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
