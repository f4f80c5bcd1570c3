// The dialog manager's class: the procedure of dialogs ("#32770") around their dialog
// procedures, and the class entry.
#include "platform/mfc/afxwin.h"
#include "platform/mfc/internal/Controls_p.h"
#include "platform/mfc/internal/Dialogs_p.h"
#include "platform/mfc/internal/Dispatch_p.h"
#include "platform/mfc/internal/Painting_p.h"

namespace mfc_internal
{

LRESULT dialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = find(hwnd);
    if (!w)
        return 0;
    if (w->dlgProc) {
        ::SetWindowLongPtr(hwnd, DWL_MSGRESULT, 0);
        INT_PTR r = w->dlgProc(hwnd, msg, wParam, lParam);
        if (r) {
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
        w = find(hwnd);
        if (!w)
            return 0;
    }
    switch (msg) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_CLOSE: {
        HWND cancel = GetDlgItem(hwnd, IDCANCEL);
        if (cancel && !IsWindowEnabled(cancel)) {
            return 0;
        }
        dispatch(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)cancel);
        return 0;
    }
    case DM_GETDEFID:
        return MAKELONG(w->defId, DC_HASDEFID);
    case DM_SETDEFID: {
        HWND old = GetDlgItem(hwnd, (int)w->defId);
        if (Window* o = find(old);
            o && o->cls == &buttonClass && (o->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            dispatch(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        w->defId = (UINT)wParam;
        w->defIdSet = true;
        HWND now = GetDlgItem(hwnd, (int)wParam);
        if (Window* n = find(now); n && n->cls == &buttonClass && (n->style & BS_TYPEMASK) == BS_PUSHBUTTON)
            dispatch(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        return TRUE;
    }
    case WM_ERASEBKGND: {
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

const ControlClass dialogWindowClass { Kind::Dialog, dialogNames, dialogProc, CS_DBLCLKS | CS_SAVEBITS,
    makePlainWindow, applyPlainWindowStyle, newTemporary<CDialog>, nullptr, nullptr };

} // namespace mfc_internal
