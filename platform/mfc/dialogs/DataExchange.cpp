// Dialog data exchange and validation: DDX_* and DDV_* between controls and members.
#include "platform/mfc/afxwin.h"
#include "platform/mfc/internal/Controls_p.h"
#include "platform/mfc/internal/Dispatch_p.h"
#include "platform/mfc/internal/Window_p.h"

#include <cerrno>
#include <cfloat>
#include <cstdlib>
#include <limits>

using namespace mfc_internal;

CDataExchange::CDataExchange(CWnd* dlgWnd, BOOL saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate)
    , m_pDlgWnd(dlgWnd)
{
}

// Records the control for Fail and DDV_MaxChars, so it has to run before the value is exchanged. A
// missing control throws instead of returning null, which lets the callers use the handle
// unchecked.
HWND CDataExchange::PrepareCtrl(int id)
{
    HWND h = ::GetDlgItem(m_pDlgWnd->m_hWnd, id);
    if (!h) {
        // A programming error: the dialog has no such control.
        fprintf(stderr, "dialog data exchange: no control %d\n", id);
        AfxThrowNotSupportedException();
    }
    m_hWndLastControl = h;
    m_bEditLastControl = FALSE;
    return h;
}

HWND CDataExchange::PrepareEditCtrl(int id)
{
    HWND h = PrepareCtrl(id);
    // Set after PrepareCtrl, which clears the flag for controls of other kinds.
    m_bEditLastControl = TRUE;
    return h;
}

// Does nothing while controls are being filled. On saving it does not return: it focuses the
// control prepared last, selects its text if it is an edit, and throws, which skips the rest of
// the exchange.
void CDataExchange::Fail()
{
    if (!m_bSaveAndValidate)
        return;
    if (m_hWndLastControl) {
        ::SetFocus(m_hWndLastControl);
        if (m_bEditLastControl)
            sendMessage(m_hWndLastControl, EM_SETSEL, 0, -1);
    }
    AfxThrowUserException();
}

namespace
{
CString controlText(HWND h)
{
    CString s;
    int n = GetWindowTextLength(h);
    // The length n leaves out the terminating null, so the count passed is n + 1.
    GetWindowText(h, s.GetBufferSetLength(n), n + 1);
    s.ReleaseBuffer();
    return s;
}

// The message comes first because Fail throws on saving, and code after it would not run.
void failWith(CDataExchange* dx, const char* text)
{
    AfxMessageBox(text, MB_ICONEXCLAMATION);
    dx->Fail();
}

// Accepts a number with blanks or tabs around it and nothing else: " 42 " is trimmed to "42" and
// gives 42, while "4x" stops at the x and fails. On failure out keeps its old value.
template <typename T> bool parseNumber(const CString& text, T& out, bool isUnsigned)
{
    std::string s = text.str();
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos)
        return false;
    size_t b = s.find_last_not_of(" \t");
    s = s.substr(a, b - a + 1);
    // The range test below already rejects "-5" for an unsigned type, but "-0" would pass it as 0.
    // This turns away both.
    if (isUnsigned && s[0] == '-')
        return false;
    char* end;
    errno = 0;
    if constexpr (std::is_floating_point_v<T>) {
        double v = strtod(s.c_str(), &end);
        if (*end || errno == ERANGE)
            return false;
        out = (T)v;
    } else {
        long long v = strtoll(s.c_str(), &end, 10);
        // Both bounds are tested in 64 bits before narrowing. The clamp to 0 keeps a negative
        // number from turning into a huge unsigned one: for int, -5 is compared with the maximum
        // as 0 and passes, while 3000000000 exceeds 2147483647 and fails.
        if (*end || errno == ERANGE || v < (long long)std::numeric_limits<T>::min()
            || (unsigned long long)std::max(v, 0LL) > (unsigned long long)std::numeric_limits<T>::max())
            return false;
        out = (T)v;
    }
    return true;
}
// A number field: read as `Parsed` on saving (failing with `error`), else shown in the format.
template <typename Parsed, typename T, typename... Args>
void exchangeNumber(CDataExchange* dx, int id, T& value, bool isUnsigned, const char* error,
    const char* format, const Args&... shown)
{
    HWND h = dx->PrepareEditCtrl(id);
    if (!dx->m_bSaveAndValidate) {
        CString text;
        text.Format(format, shown...);
        SetWindowText(h, text);
        return;
    }
    // Parsing goes into a local of the Parsed type, so the member changes only once the text has
    // been accepted.
    Parsed v;
    if (!parseNumber(controlText(h), v, isUnsigned))
        failWith(dx, error);
    else
        value = v;
}

// On saving, a value outside [minVal, maxVal] fails with the message of the format.
template <typename T, typename... Args>
void checkRange(CDataExchange* dx, T value, T minVal, T maxVal, const char* format, const Args&... args)
{
    // Both ends are inclusive. A floating-point NaN compares false with both limits and so fails
    // the check.
    if (!dx->m_bSaveAndValidate || (value >= minVal && value <= maxVal))
        return;
    CString text;
    text.Format(format, args...);
    failWith(dx, text);
}

} // namespace

void DDX_Text(CDataExchange* dx, int id, CString& value)
{
    HWND h = dx->PrepareEditCtrl(id);
    if (dx->m_bSaveAndValidate)
        value = controlText(h);
    else
        SetWindowText(h, value);
}

void DDX_Text(CDataExchange* dx, int id, int& value)
{
    exchangeNumber<int>(dx, id, value, false, "Please enter an integer.", "%d", value);
}

void DDX_Text(CDataExchange* dx, int id, UINT& value)
{
    exchangeNumber<UINT>(dx, id, value, true, "Please enter a positive integer.", "%u", value);
}

void DDX_Text(CDataExchange* dx, int id, long& value)
{
    // Parsed as int, so on saving the field is held to the range of int even where long is wider.
    exchangeNumber<int>(dx, id, value, false, "Please enter an integer.", "%ld", value);
}

void DDX_Text(CDataExchange* dx, int id, double& value)
{
    // DBL_DIG limits the text to 15 significant digits, so 0.1 is shown as 0.1 and not with the
    // tail of its binary form.
    exchangeNumber<double>(dx, id, value, false, "Please enter a number.", "%.*g", DBL_DIG, value);
}

void DDX_Text(CDataExchange* dx, int id, float& value)
{
    // The digit count is that of float, 6, although the value travels as a double: with 15 digits
    // 0.1f would show as 0.100000001490116.
    exchangeNumber<float>(dx, id, value, false, "Please enter a number.", "%.*g", FLT_DIG, (double)value);
}

// maxLen goes to GetWindowText as the buffer size, so it has to leave room for the terminating
// null.
void DDX_Text(CDataExchange* dx, int id, LPTSTR value, int maxLen)
{
    HWND h = dx->PrepareEditCtrl(id);
    if (dx->m_bSaveAndValidate)
        GetWindowText(h, value, maxLen);
    else
        SetWindowText(h, value);
}

void DDX_Check(CDataExchange* dx, int id, int& value)
{
    HWND h = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate)
        value = (int)sendMessage(h, BM_GETCHECK, 0, 0);
    else
        sendMessage(h, BM_SETCHECK, (WPARAM)value, 0);
}

// The id names the first button of a group, and value is the zero-based place of the checked one
// among its radio buttons. With the second of three checked, saving gives 1; with none checked it
// gives -1.
void DDX_Radio(CDataExchange* dx, int id, int& value)
{
    HWND h = dx->PrepareCtrl(id);
    HWND dialog = GetParent(h);
    if (dx->m_bSaveAndValidate)
        value = -1;
    int index = 0;
    bool first = true;
    for (HWND c : childrenOf(dialog)) {
        // Children ahead of the named button belong to other groups and are passed over.
        if (first && c != h)
            continue;
        Window* w = find(c);
        if (!w)
            continue;
        // The next control with WS_GROUP starts another group. The named button usually carries
        // that style itself, so the test waits until it has been passed.
        if (!first && (w->style & WS_GROUP))
            break;
        first = false;
        UINT t = w->style & BS_TYPEMASK;
        // Other controls standing between the radio buttons do not use up an index.
        if (w->cls != &buttonClass || (t != BS_RADIOBUTTON && t != BS_AUTORADIOBUTTON))
            continue;
        if (dx->m_bSaveAndValidate) {
            if (sendMessage(c, BM_GETCHECK, 0, 0) == BST_CHECKED)
                value = index;
        } else {
            // Every button of the group is set, so a value of -1 or one past the end clears them
            // all.
            sendMessage(c, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        ++index;
    }
}

// The index is -1 (CB_ERR) when nothing is selected, and storing -1 back clears the selection.
void DDX_CBIndex(CDataExchange* dx, int id, int& index)
{
    HWND h = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate)
        index = (int)sendMessage(h, CB_GETCURSEL, 0, 0);
    else
        sendMessage(h, CB_SETCURSEL, (WPARAM)index, 0);
}

// CB_SELECTSTRING matches the start of an item, so showing "Red" may select "Reddish". When no
// item matches, the text is put into the control itself.
void DDX_CBString(CDataExchange* dx, int id, CString& value)
{
    HWND h = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate) {
        value = controlText(h);
    } else if (sendMessage(h, CB_SELECTSTRING, (WPARAM)-1, (LPARAM)(LPCTSTR)value) == CB_ERR) {
        SetWindowText(h, value);
    }
}

void DDX_CBStringExact(CDataExchange* dx, int id, CString& value)
{
    HWND h = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate) {
        value = controlText(h);
    } else {
        // Compares whole items, unlike the prefix search in DDX_CBString, so "Red" does not pick
        // "Reddish".
        LRESULT i = sendMessage(h, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)(LPCTSTR)value);
        if (i == CB_ERR)
            SetWindowText(h, value);
        else
            sendMessage(h, CB_SETCURSEL, (WPARAM)i, 0);
    }
}

void DDX_LBIndex(CDataExchange* dx, int id, int& index)
{
    HWND h = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate)
        index = (int)sendMessage(h, LB_GETCURSEL, 0, 0);
    else
        sendMessage(h, LB_SETCURSEL, (WPARAM)index, 0);
}

void DDX_LBString(CDataExchange* dx, int id, CString& value)
{
    HWND h = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate) {
        int i = (int)sendMessage(h, LB_GETCURSEL, 0, 0);
        // Emptied first, so a list without a selection gives an empty string and not the old
        // value.
        value.Empty();
        if (i >= 0) {
            int n = (int)sendMessage(h, LB_GETTEXTLEN, (WPARAM)i, 0);
            // LB_GETTEXT takes no buffer size, so the buffer must first be made as long as
            // LB_GETTEXTLEN reports.
            sendMessage(h, LB_GETTEXT, (WPARAM)i, (LPARAM)value.GetBufferSetLength(n));
            value.ReleaseBuffer();
        }
    } else {
        // This too is a prefix search. Its result is ignored, since a list box has no text field
        // to fall back on.
        sendMessage(h, LB_SELECTSTRING, (WPARAM)-1, (LPARAM)(LPCTSTR)value);
    }
}

// Attaches the member to its control during the first exchange. Later exchanges find the handle
// set and return before PrepareCtrl, so the control prepared last is left as it was.
void DDX_Control(CDataExchange* dx, int id, CWnd& control)
{
    if (control.m_hWnd)
        return;
    HWND h = dx->PrepareCtrl(id);
    if (!control.SubclassWindow(h))
        AfxThrowNotSupportedException();
}

// The DDV_ checks take no control id. They rely on following the DDX_ call of the same control, as
// a failure sends the focus to the control prepared last.
void DDV_MinMaxInt(CDataExchange* dx, int value, int minVal, int maxVal)
{
    checkRange(dx, value, minVal, maxVal, "Please enter an integer between %d and %d.", minVal, maxVal);
}

void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minVal, UINT maxVal)
{
    checkRange(dx, value, minVal, maxVal, "Please enter an integer between %u and %u.", minVal, maxVal);
}

void DDV_MinMaxLong(CDataExchange* dx, long value, long minVal, long maxVal)
{
    checkRange(dx, value, minVal, maxVal, "Please enter an integer between %ld and %ld.", minVal, maxVal);
}

void DDV_MinMaxDouble(CDataExchange* dx, double value, double minVal, double maxVal)
{
    checkRange(dx, value, minVal, maxVal, "Please enter a number between %.*g and %.*g.", DBL_DIG, minVal,
        DBL_DIG, maxVal);
}

// While filling, it limits typing in the edit prepared last; on saving, it checks the length of
// the value. It therefore has to follow that edit's DDX_Text in both directions.
void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars)
{
    if (!dx->m_bSaveAndValidate) {
        if (dx->m_hWndLastControl && dx->m_bEditLastControl)
            sendMessage(dx->m_hWndLastControl, EM_LIMITTEXT, (WPARAM)maxChars, 0);
        return;
    }
    if (value.GetLength() <= maxChars)
        return;
    CString text;
    text.Format("Please enter no more than %d characters.", maxChars);
    failWith(dx, text);
}
