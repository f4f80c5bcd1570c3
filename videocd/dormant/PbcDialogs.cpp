/*
 * Runs two modal dialogs from templates built in memory: one edits a single integer property, the
 * other asks a yes / yes-to-all / no question. A property's kind is looked up in a table that
 * gives its control group, description string and number range; the controls of all four groups
 * are created, and those of the matching group are shown. The caller's integer is spread over
 * choice and number fields, edited through the controls and written back on OK. The question box
 * instead leaves its answer in a field, to be read once the dialog has closed.
 */
#include "videocd/dormant/PbcDialogs.h"

#include "platform/mfc/WinUserDefs.h"
#include "platform/mfc/app/WinApp.h"
#include "platform/mfc/controls/Static.h"
#include "platform/win/MessageBox.h"
#include "resources/morvell/resource.h"
#include "videocd/dormant/PbcTreeCtrl.h"

namespace
{

// The radio ids of a group must stay consecutive and in this order: the message map and
// CheckRadioButton take them as ranges, and OnChoiceB turns an id into a choice by subtraction, so
// kB3 gives 165 - 163 = 2.
enum : WORD {
    kIcon = 144,
    kDescription = 145,
    kReset = 151,
    kA1 = 159,
    kA2 = 160,
    kANumber = 161,
    kAText = 162,
    kB1 = 163,
    kB2 = 164,
    kB3 = 165,
    kBNumber = 166,
    kBText = 167,
    kCText = 168,
    kC1 = 169,
    kC2 = 170,
    kDText = 171,
    kDNumber = 172,
    kQuestionIcon = 377,
    kYesToAll = 375,
};

const WORD kGroupA[] = { kA1, kA2, kANumber, kAText };
const WORD kGroupB[] = { kB1, kB2, kB3, kBNumber, kBText };
const WORD kGroupC[] = { kCText, kC1, kC2 };
const WORD kGroupD[] = { kDText, kDNumber };

struct KindInfo {
    DWORD kind;
    char group;
    UINT description;
    int low, high;
};
// The range applies to a typed number, not to the fixed choices that stand for 0 or -1. PROP_JUMP
// has no number edit, so its 0, 0 is not consulted.
const KindInfo kKinds[] = {
    { PROP_BSN, 'D', IDS_POP_BSN, 1, 99 },
    { PROP_WAIT, 'B', IDS_POP_WAIT, 1, 2000 },
    { PROP_LOOP, 'A', IDS_POP_LOOP, 1, 4369 },
    { PROP_PLAYTIME, 'A', IDS_POP_PLAY_TIME, 1, 4369 },
    { PROP_AUTOWAIT, 'B', IDS_POP_AUTO_WAIT, 1, 2000 },
    { PROP_JUMP, 'C', IDS_POP_JUMP, 0, 0 },
    { PROP_VOLUME, 'A', IDS_POP_NEXT_VOLUME, 1, 9999 },
};

// Returns null for a kind not in the table; such a dialog shows no group, uses the undefined
// description and leaves the value alone on OK.
const KindInfo* infoOf(DWORD kind)
{
    for (const KindInfo& k : kKinds)
        if (k.kind == kind)
            return &k;
    return nullptr;
}

CString loadString(UINT id)
{
    CString s;
    s.LoadString(id);
    return s;
}

// The groups overlap in the same area, so a group not in use has to be hidden as well as disabled.
// Ids without a control are skipped.
void showGroup(CWnd* dialog, const WORD* ids, size_t n, bool on)
{
    for (size_t i = 0; i < n; ++i)
        if (CWnd* w = dialog->GetDlgItem(ids[i])) {
            w->ShowWindow(on ? SW_SHOW : SW_HIDE);
            w->EnableWindow(on);
        }
}

} // namespace

// ---- the property popup

BEGIN_MESSAGE_MAP(CPbcPropertyDlg, CDialog)
ON_CONTROL_RANGE(BN_CLICKED, kA1, kA2, OnChoiceA)
ON_CONTROL_RANGE(BN_CLICKED, kB1, kB3, OnChoiceB)
ON_BN_CLICKED(kReset, OnDefault)
END_MESSAGE_MAP()

CPbcPropertyDlg::CPbcPropertyDlg(DWORD theKind, int* theValue, const int* theDefaultValue, CWnd* parent)
    : kind(theKind)
    , value(theValue)
    , defaultValue(theDefaultValue)
    , template_("Property", DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 200, 118,
          "MS Shell Dlg")
{
    const DWORD radio = BS_AUTORADIOBUTTON;
    // 0x80, 0x81 and 0x82 are the Win32 class atoms for button, edit and static controls in a
    // dialog template.
    template_.Add(0x82, "", kIcon, SS_ICON, 7, 7, 20, 20);
    template_.Add(0x82, "", kDescription, SS_LEFT, 34, 7, 159, 30);
    // Groups A to D share the space below the description.
    template_.Add(0x80, "", kA1, radio | WS_GROUP | WS_TABSTOP, 14, 44, 120, 10);
    template_.Add(0x80, "", kA2, radio, 14, 58, 60, 10);
    template_.Add(0x81, "", kANumber, ES_NUMBER | WS_BORDER | WS_TABSTOP, 76, 56, 40, 13);
    template_.Add(0x82, "", kAText, SS_LEFT, 120, 58, 60, 8);
    template_.Add(0x80, "", kB1, radio | WS_GROUP | WS_TABSTOP, 14, 44, 120, 10);
    template_.Add(0x80, "", kB2, radio, 14, 56, 120, 10);
    template_.Add(0x80, "", kB3, radio, 14, 70, 12, 10);
    // Unlike the other two edits this one lacks ES_NUMBER, so a minus sign can be typed; with the
    // third button chosen, the low bound of 1 then rejects a negative number on OK.
    template_.Add(0x81, "", kBNumber, WS_BORDER | WS_TABSTOP, 28, 68, 40, 13);
    template_.Add(0x82, "", kBText, SS_LEFT, 72, 70, 60, 8);
    template_.Add(0x82, "", kCText, SS_LEFT, 14, 44, 120, 8);
    template_.Add(0x80, "", kC1, radio | WS_GROUP | WS_TABSTOP, 14, 56, 120, 10);
    template_.Add(0x80, "", kC2, radio, 14, 68, 120, 10);
    template_.Add(0x82, "", kDText, SS_LEFT, 14, 46, 60, 8);
    template_.Add(0x81, "", kDNumber, ES_NUMBER | WS_BORDER | WS_TABSTOP, 76, 44, 40, 13);
    template_.Add(0x80, "Default", kReset, BS_PUSHBUTTON | WS_TABSTOP, 7, 97, 50, 14);
    template_.Add(0x80, "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 89, 97, 50, 14);
    template_.Add(0x80, "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 143, 97, 50, 14);
    // MFC keeps this pointer for DoModal and does not copy the template, so it must be complete
    // here and live as long as the dialog, which being a member ensures.
    InitModalIndirect(static_cast<LPCDLGTEMPLATE>(template_.data()), parent);
}

char CPbcPropertyDlg::Group() const
{
    const KindInfo* info = infoOf(kind);
    return info ? info->group : 0;
}

BOOL CPbcPropertyDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    icon = ::LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(IDR_MAINFRAME));
    static_cast<CStatic*>(GetDlgItem(kIcon))->SetIcon(icon);
    const KindInfo* info = infoOf(kind);
    const char group = Group();
    showGroup(this, kGroupA, std::size(kGroupA), group == 'A');
    showGroup(this, kGroupB, std::size(kGroupB), group == 'B');
    showGroup(this, kGroupC, std::size(kGroupC), group == 'C');
    showGroup(this, kGroupD, std::size(kGroupD), group == 'D');
    SetDlgItemText(kDescription, loadString(info ? info->description : IDS_POP_UNDEFINED));
    if (kind == PROP_PLAYTIME) {
        SetDlgItemText(kA1, loadString(IDS_POP_PLAY_TO_END));
        SetDlgItemText(kA2, loadString(IDS_POP_PLAY_FIRST));
        SetDlgItemText(kAText, loadString(IDS_POP_SECONDS_A));
    } else if (kind == PROP_LOOP) {
        SetDlgItemText(kA1, loadString(IDS_POP_REPEAT_FOREVER));
        SetDlgItemText(kA2, loadString(IDS_POP_PLAY));
        SetDlgItemText(kAText, loadString(IDS_POP_TIMES));
    } else if (kind == PROP_VOLUME) {
        SetDlgItemText(kA1, loadString(IDS_POP_STOP_PBC));
        SetDlgItemText(kA2, loadString(IDS_POP_LOAD_VOLUME));
        // Has to follow showGroup, which made the whole of group A visible; this kind has no unit
        // text after its number.
        GetDlgItem(kAText)->ShowWindow(SW_HIDE);
    }
    SetDlgItemText(kB1, loadString(IDS_POP_INFINITE));
    SetDlgItemText(kB2, loadString(IDS_POP_NO_WAIT));
    SetDlgItemText(kBText, loadString(IDS_POP_SECONDS));
    SetDlgItemText(kCText, loadString(IDS_POP_JUMP_TIMING));
    SetDlgItemText(kC1, loadString(IDS_POP_IMMEDIATE));
    SetDlgItemText(kC2, loadString(IDS_POP_DELAYED));
    SetDlgItemText(kDText, loadString(IDS_POP_NEW_VALUE));
    // Comes after the base class call, whose first data exchange sets choiceC from radio buttons
    // that are not checked yet. A null value pointer counts as 0.
    setFromValue(value ? *value : 0);
    return TRUE;
}

// Fills the fields of all groups whatever the kind, since only one group is visible. For example
// 30 gives choiceA 1, choiceB 2, choiceC 0 and 30 in each number; -1 gives choiceA 0, choiceB 0,
// choiceC 0, and numberA and numberB fall back to 1 so that they stay in range.
void CPbcPropertyDlg::setFromValue(int v)
{
    choiceA = v > 0 ? 1 : 0;
    numberA = v > 0 ? v : 1;
    choiceB = v < 0 ? 0 : v == 0 ? 1 : 2;
    numberB = v > 0 ? v : 1;
    choiceC = v != 0 ? 0 : 1;
    numberD = v;
    CheckRadioButton(kA1, kA2, choiceA ? kA2 : kA1);
    CheckRadioButton(kB1, kB3, kB1 + choiceB);
    CheckRadioButton(kC1, kC2, choiceC ? kC2 : kC1);
    // The TRUE makes the control print the value as signed, which undoes the cast for negative
    // numbers.
    SetDlgItemInt(kDNumber, (UINT)numberD, TRUE);
    showChoices();
}

void CPbcPropertyDlg::showChoices()
{
    // The number edit follows its radio button; the other buttons show their fixed value.
    if (Group() == 'A') {
        GetDlgItem(kANumber)->EnableWindow(choiceA == 1);
        if (choiceA == 1)
            SetDlgItemInt(kANumber, (UINT)(lastA > 0 ? lastA : numberA), TRUE);
        else
            SetDlgItemText(kANumber, "0");
    }
    if (Group() == 'B') {
        GetDlgItem(kBNumber)->EnableWindow(choiceB == 2);
        if (choiceB == 2)
            SetDlgItemInt(kBNumber, (UINT)(lastB > 0 ? lastB : numberB), TRUE);
        else
            SetDlgItemText(kBNumber, choiceB == 0 ? "-1" : "0");
    }
}

// Saves the typed number before the choice changes, because showChoices overwrites the edit.
// Typing 30, picking the first button (the edit shows 0) and then the second again brings 30 back
// from lastA.
void CPbcPropertyDlg::OnChoiceA(UINT id)
{
    if (choiceA == 1) {
        BOOL ok = FALSE;
        const int shown = (int)GetDlgItemInt(kANumber, &ok, TRUE);
        if (ok && shown > 0)
            lastA = shown;
    }
    choiceA = id == kA2 ? 1 : 0;
    showChoices();
}

void CPbcPropertyDlg::OnChoiceB(UINT id)
{
    if (choiceB == 2) {
        BOOL ok = FALSE;
        const int shown = (int)GetDlgItemInt(kBNumber, &ok, TRUE);
        if (ok && shown > 0)
            lastB = shown;
    }
    choiceB = (int)(id - kB1);
    showChoices();
}

void CPbcPropertyDlg::OnDefault()
{
    setFromValue(defaultValue ? *defaultValue : 0);
}

// A number is exchanged only while its radio button is chosen; otherwise the edit holds a fixed 0
// or -1, which would fail the low bound of 1. Each range check must directly follow the DDX call
// of its control, as MFC puts the focus back on the last control exchanged.
void CPbcPropertyDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    const KindInfo* info = infoOf(kind);
    if (!info)
        return;
    switch (info->group) {
    case 'A':
        if (choiceA == 1) {
            DDX_Text(dx, kANumber, numberA);
            DDV_MinMaxInt(dx, numberA, info->low, info->high);
        }
        break;
    case 'B':
        if (choiceB == 2) {
            DDX_Text(dx, kBNumber, numberB);
            DDV_MinMaxInt(dx, numberB, info->low, info->high);
        }
        break;
    case 'C':
        choiceC = IsDlgButtonChecked(kC1) ? 0 : 1;
        break;
    case 'D':
        DDX_Text(dx, kDNumber, numberD);
        DDV_MinMaxInt(dx, numberD, info->low, info->high);
        break;
    }
}

void CPbcPropertyDlg::OnOK()
{
    // A failed range check has already told the user; the dialog stays open and the caller's value
    // is untouched.
    if (!UpdateData(TRUE))
        return;
    if (value) {
        // Reverses setFromValue, though not exactly: in group C each nonzero value comes back as
        // 1, so 5 becomes 1, and in group A a negative value comes back as 0.
        switch (Group()) {
        case 'A':
            *value = choiceA == 1 ? numberA : 0;
            break;
        case 'B':
            *value = choiceB == 2 ? numberB : choiceB == 1 ? 0 : -1;
            break;
        case 'C':
            *value = choiceC == 0 ? 1 : 0;
            break;
        case 'D':
            *value = numberD;
            break;
        }
    }
    // Ends the dialog directly, since CDialog::OnOK would run the data exchange a second time.
    EndDialog(IDOK);
}

// ---- the question box

BEGIN_MESSAGE_MAP(CQuestionBox, CDialog)
ON_BN_CLICKED(IDYES, OnYes)
ON_BN_CLICKED(kYesToAll, OnYesToAll)
ON_BN_CLICKED(IDNO, OnNo)
END_MESSAGE_MAP()

CQuestionBox::CQuestionBox(const char* theMessage, CWnd* parent, const char* theCaption)
    : message(theMessage)
    , caption(theCaption)
    , template_("Question", DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 220, 70,
          "MS Shell Dlg")
{
    template_.Add(0x82, "", kQuestionIcon, SS_ICON, 7, 7, 20, 20);
    template_.Add(0x82, "", kDescription, SS_LEFT, 34, 7, 179, 34);
    template_.Add(0x80, "&Yes", IDYES, BS_DEFPUSHBUTTON | WS_TABSTOP, 34, 49, 56, 14);
    template_.Add(0x80, "Yes to &all", kYesToAll, BS_PUSHBUTTON | WS_TABSTOP, 95, 49, 56, 14);
    template_.Add(0x80, "&No", IDNO, BS_PUSHBUTTON | WS_TABSTOP, 157, 49, 56, 14);
    InitModalIndirect(static_cast<LPCDLGTEMPLATE>(template_.data()), parent);
}

BOOL CQuestionBox::OnInitDialog()
{
    CDialog::OnInitDialog();
    static_cast<CStatic*>(GetDlgItem(kQuestionIcon))->SetIcon(::LoadIcon(nullptr, IDI_QUESTION));
    // A null caption arrives as an empty string, and the template's own title then stays.
    if (!caption.IsEmpty())
        SetWindowText(caption);
    if (!message.IsEmpty())
        SetDlgItemText(kDescription, message);
    MessageBeep(MB_ICONQUESTION);
    return TRUE;
}

void CQuestionBox::OnYes()
{
    result = 1;
    EndDialog(IDOK);
}

void CQuestionBox::OnYesToAll()
{
    result = 2;
    EndDialog(IDOK);
}

// No also ends with IDOK, so callers must look at result as well. Cancelling the box ends it with
// IDCANCEL and leaves result at 0.
void CQuestionBox::OnNo()
{
    result = 4;
    EndDialog(IDOK);
}
