// The default window procedure, and the class of plain windows (registered classes and the
// class library's own windows).
#include "platform/mfc/afxwin.h"
#include "platform/mfc/gdi/WinGdi.h"
#include "platform/mfc/internal/Controls_p.h"
#include "platform/mfc/internal/Dispatch_p.h"
#include "platform/mfc/internal/Drawing_p.h"
#include "platform/mfc/internal/Painting_p.h"
#include "platform/mfc/internal/QtText_p.h"

#include <QIcon>
#include <QPixmap>
#include <QWindow>

namespace mfc_internal
{

LRESULT defWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = find(hwnd);
    if (!w)
        return 0;
    switch (msg) {
    case WM_NCCREATE:
        return TRUE;
    case WM_NCDESTROY:
        // Comes last in a window's life: the record is given up here, so `w` must not be used
        // afterwards.
        releaseWindow(hwnd);
        return 0;
    case WM_SETTEXT:
        // A null lParam clears the text. Only a window without WS_CHILD passes it on as a widget
        // title.
        w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        if (w->widget && !(w->style & WS_CHILD))
            w->widget->setWindowTitle(qs(w->text.c_str()));
        return TRUE;
    case WM_GETTEXT:
        return (LRESULT)copyText(w->text, reinterpret_cast<char*>(lParam), wParam);
    case WM_GETTEXTLENGTH:
        return (LRESULT)w->text.size();
    case WM_PAINT:
        return 0;
    case WM_ERASEBKGND:
        // The result tells the sender whether there was a class background; 0 means the erasing is
        // still to be done.
        eraseBackground(w, w->classBackground, -1);
        return w->classBackground ? 1 : 0;
    case WM_CLOSE:
        destroyWindow(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of a system command are reserved for the system and must be masked
        // off: 0xF061 & 0xFFF0 gives 0xF060, SC_CLOSE.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            // Sent as a message instead of destroying the window directly, so the window's own
            // WM_CLOSE handler can still refuse.
            dispatch(hwnd, WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            if (w->widget)
                w->widget->showMinimized();
            break;
        case SC_MAXIMIZE:
            if (w->widget)
                w->widget->showMaximized();
            break;
        case SC_RESTORE:
            if (w->widget) {
                w->widget->showNormal();
                if (!(w->style & WS_CHILD))
                    restoreOwnedWindows(hwnd);
            }
            break;
        default:
            break;
        }
        return 0;
    case WM_SETCURSOR:
        // The parent is asked first and may ask its own parent in turn; a nonzero answer from
        // above ends the handling here.
        if ((w->style & WS_CHILD) && w->parent && dispatch(w->parent, WM_SETCURSOR, wParam, lParam))
            return TRUE;
        return FALSE;
    case WM_RBUTTONUP: {
        // Set when an input message gets as far as this default procedure, as in the mouse and key
        // group below.
        w->nativeInput = true;
        POINT p { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
        ClientToScreen(hwnd, &p);
        // WM_CONTEXTMENU carries screen coordinates, hence the conversion above. The casts keep
        // the low 16 bits, so a negative position survives: x = -10 is packed as 0xFFF6 and
        // GET_X_LPARAM reads -10 again.
        dispatch(hwnd, WM_CONTEXTMENU, (WPARAM)hwnd, MAKELPARAM((WORD)(short)p.x, (WORD)(short)p.y));
        return 0;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
    case WM_MOUSEWHEEL:
        w->nativeInput = true;
        return 0;
    case WM_CONTEXTMENU:
    case WM_HELP:
        // An unhandled request climbs from child to parent until a window handles it or one
        // without WS_CHILD is reached, which answers 0.
        if ((w->style & WS_CHILD) && w->parent)
            return dispatch(w->parent, msg, wParam, lParam);
        return 0;
    case WM_SETFONT:
        w->font = reinterpret_cast<HFONT>(wParam);
        applyFont(w);
        // The low word of lParam is the sender's redraw flag; without it the new font is applied
        // but no repaint is requested here.
        if (LOWORD(lParam) && w->widget)
            w->widget->update();
        return 0;
    case WM_GETFONT:
        // A child that was never given a font reports the one its widget really uses; other
        // windows without a font answer null.
        if (!w->font && w->widget && (w->style & WS_CHILD))
            return reinterpret_cast<LRESULT>(fontHandle(w->widget->font()));
        return reinterpret_cast<LRESULT>(w->font);
    case WM_SETICON: {
        // The old handle is read before it is overwritten, because the sender gets it back. Any
        // wParam other than ICON_BIG counts as the small icon.
        HICON old = wParam == ICON_BIG ? w->iconBig : w->iconSmall;
        (wParam == ICON_BIG ? w->iconBig : w->iconSmall) = reinterpret_cast<HICON>(lParam);
        if (w->widget && !(w->style & WS_CHILD)) {
            QImage img = qtImage(reinterpret_cast<HICON>(lParam));
            // Both sizes set the same widget icon, so the last one sent shows. An icon that yields
            // no image leaves the widget's icon as it was.
            if (!img.isNull())
                w->widget->setWindowIcon(QIcon(QPixmap::fromImage(img)));
        }
        return reinterpret_cast<LRESULT>(old);
    }
    case WM_GETICON:
        return reinterpret_cast<LRESULT>(wParam == ICON_BIG ? w->iconBig : w->iconSmall);
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORSCROLLBAR:
        return reinterpret_cast<LRESULT>(GetSysColorBrush(15));
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
        return reinterpret_cast<LRESULT>(GetSysColorBrush(5));
    case WM_NCHITTEST:
        return HTCLIENT;
    case WM_NCLBUTTONDOWN:
        // Dragging by a caption area is handed to the window system. windowHandle() is null until
        // the top-level widget has a native window, so it is tested first.
        if (wParam == HTCAPTION && w->widget && w->widget->window()->windowHandle())
            w->widget->window()->windowHandle()->startSystemMove();
        return 0;
    case WM_QUERYDRAGICON:
        return 0;
    default:
        return 0;
    }
}

QWidget* makePlainWindow(Window* w)
{
    return new PlainWidget(w);
}

void applyPlainWindowStyle(Window* w)
{
    // Tab focus applies to child windows only; a top-level window keeps its widget's focus policy.
    if (w->style & WS_CHILD)
        applyTabStopStyle(w);
}

namespace
{
// Holds only the end mark, so this class claims no name of its own.
const char* const plainWindowNames[] = { nullptr };
} // namespace

const ControlClass plainWindowClass { Kind::Generic, plainWindowNames, defWindowProc, CS_DBLCLKS,
    makePlainWindow, applyPlainWindowStyle, newTemporary<CWnd>, nullptr, nullptr };

} // namespace mfc_internal
