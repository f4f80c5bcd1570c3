/*
 * Implements the font, style and text handling common to both text dialogs, leaving Apply and
 * LiveFont to the derived class. Values reach the controls through ShowMembers, which raises a
 * flag so that the change notices it causes can be told from the user's edits. The long-text
 * editor and the track-field menu both work by replacing m_strText.
 */
#include "labelapp/propbar/TextDialogBase.h"

#include "labelapp/propbar/TextDialogSupport.h"
#include "resources/zelvane/resource.h"

using namespace text_dialogs;

IMPLEMENT_DYNAMIC(CTextDialogBase, CObjPropDlg)

BEGIN_MESSAGE_MAP(CTextDialogBase, CObjPropDlg)
ON_CBN_SELCHANGE(IDC_PROP_FONT, OnFontChange)
ON_BN_CLICKED(IDC_PROP_EDIT_TEXT, OnEditText)
ON_BN_CLICKED(IDC_PROP_TRACK_INFO, OnTrackInfo)
ON_COMMAND_RANGE(ID_TRACK_ARTIST_TITLE_TIME, ID_TRACK_ALBUM_TIME, OnTrackField)
END_MESSAGE_MAP()

CTextDialogBase::CTextDialogBase(UINT templateId, CWnd* parent)
    : CObjPropDlg(templateId, parent)
    , m_btnBold(ButtonConfig())
    , m_btnItalic(ButtonConfig())
    , m_btnUnderline(ButtonConfig())
    , m_btnEditText(ButtonConfig())
    , m_btnTrackInfo(ButtonConfig())
{
}

void CTextDialogBase::DoDataExchange(CDataExchange* dx)
{
    CObjPropDlg::DoDataExchange(dx);
    DDX_Control(dx, IDC_PROP_FONT, m_cbFont);
    DDX_Control(dx, IDC_PROP_SIZE, m_cbSize);
    DDX_Control(dx, IDC_PROP_COLOR, m_btnColor);
    DDX_Control(dx, IDC_PROP_BOLD, m_btnBold);
    DDX_Control(dx, IDC_PROP_ITALIC, m_btnItalic);
    DDX_Control(dx, IDC_PROP_UNDERLINE, m_btnUnderline);
    DDX_Control(dx, IDC_PROP_EDIT_TEXT, m_btnEditText);
    DDX_Control(dx, IDC_PROP_TRACK_INFO, m_btnTrackInfo);
    DDX_Check(dx, IDC_PROP_BOLD, m_bBold);
    DDX_Check(dx, IDC_PROP_ITALIC, m_bItalic);
    DDX_Check(dx, IDC_PROP_UNDERLINE, m_bUnderline);
    DDX_Text(dx, IDC_PROP_TEXT, m_strText);
}

BOOL CTextDialogBase::OnInitDialog()
{
    // The base call comes first because its data exchange attaches the control members that the
    // lines below fill and set up.
    CObjPropDlg::OnInitDialog();
    FillSizeCombo(m_cbSize);
    const struct {
        CIconButton& button;
        UINT icon;
        UINT tip;
    } buttons[] = { { m_btnBold, IDI_BOLD, IDS_TIP_BOLD }, { m_btnItalic, IDI_ITALIC, IDS_TIP_ITALIC },
        { m_btnUnderline, IDI_UNDERLINE, IDS_TIP_UNDERLINE },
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

void CTextDialogBase::TakeFont(const LOGFONT& lf)
{
    SelectFont(m_cbFont, m_cbSize, lf);
    // Only a weight of exactly 700 counts as bold: a font of weight 600 shows as not bold, and
    // PutStyle would then write 400.
    m_bBold = lf.lfWeight == FW_BOLD;
    m_bItalic = lf.lfItalic != 0;
    m_bUnderline = lf.lfUnderline != 0;
}

void CTextDialogBase::PutStyle(LOGFONT& lf) const
{
    lf.lfWeight = m_bBold ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (BYTE)m_bItalic;
    lf.lfUnderline = (BYTE)m_bUnderline;
}

void CTextDialogBase::ShowMembers()
{
    // Setting edit text sends change notices during UpdateData itself, so the flag has to be up
    // around the whole call.
    m_bShowing = true;
    UpdateData(FALSE);
    m_bShowing = false;
}

void CTextDialogBase::OnFontChange()
{
    LOGFONT* lf = LiveFont();
    // The face goes directly into the object's own LOGFONT, and Apply then writes the remaining
    // fields and tells the view.
    if (!lf || !TakeSelectedFace(m_cbFont, *lf))
        return;
    Apply();
}

void CTextDialogBase::OnEditText()
{
    // Fetches what is typed in the edit now, so the larger editor opens with the current text.
    UpdateData(TRUE);
    if (!EditLongText(m_strText))
        return;
    // The new text is shown with notices marked as internal, then applied once explicitly.
    ShowMembers();
    Apply();
}

void CTextDialogBase::OnTrackInfo()
{
    ShowTrackFieldMenu(this);
}

void CTextDialogBase::OnTrackField(UINT id)
{
    if (const char* placeholder = TrackFieldText(id)) {
        // The placeholder replaces the whole text. ShowMembers would not do here, since its flag
        // marks the notice as one not to apply.
        m_strText = placeholder;
        // The text edit's change notice applies it.
        UpdateData(FALSE);
    }
}
