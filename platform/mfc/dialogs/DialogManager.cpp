// The dialog manager: the procedure of dialogs ("#32770") around their dialog procedures, the
// class entry, the dialog-item functions, tab and group order, and the dialog keys.
#include "platform/mfc/afxwin.h"
#include "platform/mfc/internal/Controls_p.h"
#include "platform/mfc/internal/Dialogs_p.h"
#include "platform/mfc/internal/Dispatch_p.h"
#include "platform/mfc/internal/Painting_p.h"
#include "platform/mfc/internal/Window_p.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace mfc_internal
{

// Offers each message to the dialog procedure first. A nonzero return means handled; zero lets the
// default behaviour below run. The result slot is cleared beforehand, so a procedure that sets
// none answers 0.
LRESULT dialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = find(hwnd);
    if (!w)
        return 0;
    if (w->dlgProc) {
        ::SetWindowLongPtr(hwnd, DWL_MSGRESULT, 0);
        INT_PTR r = w->dlgProc(hwnd, msg, wParam, lParam);
        if (r) {
            // For these messages the return value is itself the answer, such as a brush. For
            // others it only says "handled", and the answer is read from DWL_MSGRESULT.
            switch (msg) {
            case WM_INITDIALOG:
            case WM_QUERYDRAGICON:
            case WM_CTLCOLORMSGBOX:
            case WM_CTLCOLOREDIT:
            case WM_CTLCOLORLISTBOX:
            case WM_CTLCOLORBTN:
            case WM_CTLCOLORDLG:
            case WM_CTLCOLORSCROLLBAR:
            case WM_CTLCOLORSTATIC:
                return r;
            default:
                return ::GetWindowLongPtr(hwnd, DWL_MSGRESULT);
            }
        }
        // The dialog procedure may have destroyed the window, so the earlier pointer cannot be
        // used again.
        w = find(hwnd);
        if (!w)
            return 0;
    }
    switch (msg) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_CLOSE: {
        HWND cancel = GetDlgItem(hwnd, IDCANCEL);
        // Closing acts as pressing Cancel, so a disabled Cancel button blocks it. Without such a
        // button the command is still sent, with a null handle.
        if (cancel && !IsWindowEnabled(cancel)) {
            return 0;
        }
        dispatch(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)cancel);
        return 0;
    }
    case DM_GETDEFID:
        // The low word is the id and the high word the mark that one is given; IsDialogMessage
        // takes them apart again.
        return MAKELONG(w->defId, DC_HASDEFID);
    case DM_SETDEFID: {
        // The old default button gets its plain look back before the new one is marked, so two
        // buttons do not look like the default.
        HWND old = GetDlgItem(hwnd, (int)w->defId);
        if (Window* o = find(old);
            o && o->cls == &buttonClass && (o->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            dispatch(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        w->defId = (UINT)wParam;
        // Tells createDialog not to replace this id with that of a BS_DEFPUSHBUTTON from the
        // template.
        w->defIdSet = true;
        HWND now = GetDlgItem(hwnd, (int)wParam);
        if (Window* n = find(now); n && n->cls == &buttonClass && (n->style & BS_TYPEMASK) == BS_PUSHBUTTON)
            dispatch(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        return TRUE;
    }
    case WM_ERASEBKGND: {
        // Sent as a message, so a dialog procedure can answer with its own brush for the
        // background.
        HBRUSH b = reinterpret_cast<HBRUSH>(dispatch(hwnd, WM_CTLCOLORDLG, wParam, (LPARAM)hwnd));
        if (Window* x = find(hwnd))
            eraseBackground(x, b, 15);
        return 1;
    }
    case WM_GETDLGCODE:
        return 0;
    default:
        return defWindowProc(hwnd, msg, wParam, lParam);
    }
}

// Asks the parent (or the control itself, through reflection) for the colours of a native

namespace
{
const char* const dialogNames[] = { "#32770", nullptr };
} // namespace

// Ties the class name to dialogProc. createDialog also gives this entry to dialogs whose template
// names another class.
const ControlClass dialogWindowClass { Kind::Dialog, dialogNames, dialogProc, CS_DBLCLKS | CS_SAVEBITS,
    makePlainWindow, applyPlainWindowStyle, newTemporary<CDialog>, nullptr, nullptr };

} // namespace mfc_internal

// ---------------------------------------------------------------- the dialog-item functions

using namespace mfc_internal;

// Searches direct children only and returns the first match, so of several controls sharing an id
// just one can be reached.
HWND GetDlgItem(HWND dialog, int id)
{
    for (HWND c : childrenOf(dialog)) {
        Window* w = find(c);
        if (w && w->id == id)
            return c;
    }
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd)
{
    Window* w = find(hwnd);
    return w ? w->id : 0;
}

BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text)
{
    HWND c = GetDlgItem(dialog, id);
    return c ? SetWindowText(c, text) : FALSE;
}

UINT GetDlgItemText(HWND dialog, int id, LPSTR buf, int max)
{
    HWND c = GetDlgItem(dialog, id);
    if (!c) {
        // Leaves the caller with an empty string instead of an unset buffer.
        if (buf && max > 0)
            buf[0] = '\0';
        return 0;
    }
    return (UINT)GetWindowText(c, buf, max);
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned)
{
    char buf[32];
    // The same 32 bits read two ways: 0xFFFFFFFF is written as -1 when signed and as 4294967295
    // otherwise.
    if (isSigned)
        snprintf(buf, sizeof buf, "%d", (int)value);
    else
        snprintf(buf, sizeof buf, "%u", value);
    return SetDlgItemText(dialog, id, buf);
}

// Returns 0 both for a failure and for the number 0; translated tells them apart.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned)
{
    char buf[64];
    if (translated)
        *translated = FALSE;
    HWND c = GetDlgItem(dialog, id);
    if (!c)
        return 0;
    GetWindowText(c, buf, sizeof buf);
    const char* p = buf;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (!*p)
        return 0;
    char* end;
    errno = 0;
    // Read in 64 bits so that a value too large for 32 can be seen: 4294967296 is parsed and then
    // rejected by the range test.
    long long v = isSigned ? strtoll(p, &end, 10) : (long long)strtoull(p, &end, 10);
    while (*end == ' ' || *end == '\t')
        ++end;
    // strtoull accepts a minus sign and wraps the value, so the sign is tested separately. Text
    // left over after the number, as in "12abc", also fails.
    if (*end || errno == ERANGE || (!isSigned && *p == '-') || (isSigned && (v < INT32_MIN || v > INT32_MAX))
        || (!isSigned && (unsigned long long)v > UINT32_MAX))
        return 0;
    if (translated)
        *translated = TRUE;
    return (UINT)v;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND c = GetDlgItem(dialog, id);
    return c ? sendMessage(c, msg, wParam, lParam) : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    HWND c = GetDlgItem(dialog, id);
    if (!c)
        return FALSE;
    sendMessage(c, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    HWND c = GetDlgItem(dialog, id);
    return c ? (UINT)sendMessage(c, BM_GETCHECK, 0, 0) : 0;
}

// Walks the ids, not the window order, and passes over ids without a control. A check outside the
// range clears all the buttons in it.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check)
{
    for (int id = first; id <= last; ++id)
        CheckDlgButton(dialog, id, id == check ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

// A null control, or one that is not a direct child, starts the search at the first child, or at
// the last when going back. With nothing usable, control itself is returned, which may be null.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous)
{
    std::vector<HWND> kids = childrenOf(dialog);
    if (kids.empty())
        return nullptr;
    auto usable = [](HWND h) {
        Window* w = find(h);
        return w && (w->style & WS_TABSTOP) && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED);
    };
    int n = (int)kids.size();
    int start = -1;
    for (int i = 0; i < n; ++i)
        if (kids[i] == control)
            start = i;
    for (int k = 1; k <= n; ++k) {
        // The second % n brings negative remainders back into range. Going back from child 0 of 5:
        // -1 % 5 is -1, plus 5 is 4, the last child. At k = n the search is back at its start.
        int i = start < 0 ? (previous ? n - k : k - 1) : ((start + (previous ? -k : k)) % n + n) % n;
        if (usable(kids[i]))
            return kids[i];
    }
    return control;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous)
{
    std::vector<HWND> kids = childrenOf(dialog);
    auto it = std::find(kids.begin(), kids.end(), control);
    if (it == kids.end())
        return nullptr;
    // The group around control: from its WS_GROUP start to the next WS_GROUP.
    auto first = it;
    // Stops on the control that carries WS_GROUP, which is itself part of the group, or at the
    // first child if there is none.
    while (first != kids.begin() && !(find(*first) && (find(*first)->style & WS_GROUP)))
        --first;
    // Starts behind control, so a WS_GROUP on control itself does not end its own group.
    auto last = it + 1;
    while (last != kids.end() && !(find(*last) && (find(*last)->style & WS_GROUP)))
        ++last;
    std::vector<HWND> group(first, last);
    int n = (int)group.size();
    int at = (int)(std::find(group.begin(), group.end(), control) - group.begin());
    for (int k = 1; k <= n; ++k) {
        // Wraps inside the group: from the last of three going forward, (2 + 1) % 3 is 0, the
        // first.
        int i = ((at + (previous ? -k : k)) % n + n) % n;
        Window* w = find(group[i]);
        if (w && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED))
            return group[i];
    }
    return control;
}

// Uses the units stored when the dialog was created, so the result fits its own font.
BOOL MapDialogRect(HWND dialog, LPRECT r)
{
    Window* w = find(dialog);
    if (!w || !r)
        return FALSE;
    r->left = MulDiv(r->left, w->baseX, 4);
    r->right = MulDiv(r->right, w->baseX, 4);
    r->top = MulDiv(r->top, w->baseY, 8);
    r->bottom = MulDiv(r->bottom, w->baseY, 8);
    return TRUE;
}

LONG GetDialogBaseUnits()
{
    // The units of the system font. A dialog with its own font may have others, which
    // MapDialogRect applies.
    return MAKELONG(8, 16);
}

// Handles Enter and Escape only. TRUE means the key is used up and must not be dispatched again;
// other keys, Tab included, are left to the caller.
BOOL IsDialogMessage(HWND dialog, LPMSG msg)
{
    if (!msg || (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)))
        return FALSE;
    if (msg->message != WM_KEYDOWN && msg->message != WM_CHAR)
        return FALSE;
    if (msg->wParam != VK_RETURN && msg->wParam != VK_ESCAPE)
        return FALSE;
    HWND focus = msg->hwnd;
    // The focused control is asked first, so one that needs Enter or Escape for itself can keep
    // it.
    LRESULT code = focus ? dispatch(focus, WM_GETDLGCODE, msg->wParam, (LPARAM)msg) : 0;
    if (code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE))
        return FALSE;
    if (msg->message == WM_CHAR)
        return TRUE; // the key's WM_KEYDOWN already did the work
    if (msg->wParam == VK_ESCAPE) {
        // Sent even if the dialog has no Cancel button, in which case the handle is null.
        dispatch(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)GetDlgItem(dialog, IDCANCEL));
        return TRUE;
    }
    // Enter: the focused push button, else the default button.
    if (focus != dialog && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) && IsWindowEnabled(focus)) {
        dispatch(dialog, WM_COMMAND, MAKEWPARAM((WORD)GetDlgCtrlID(focus), BN_CLICKED), (LPARAM)focus);
        return TRUE;
    }
    LRESULT def = dispatch(dialog, DM_GETDEFID, 0, 0);
    // A dialog procedure may answer DM_GETDEFID without the mark; Enter then stands for IDOK.
    int id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
    HWND button = GetDlgItem(dialog, id);
    // A disabled default button uses up the key without a command, so Enter cannot get round it.
    if (button && !IsWindowEnabled(button))
        return TRUE;
    dispatch(dialog, WM_COMMAND, MAKEWPARAM((WORD)id, BN_CLICKED), (LPARAM)button);
    return TRUE;
}
