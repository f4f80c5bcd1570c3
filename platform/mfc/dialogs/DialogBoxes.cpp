// Dialog boxes: the dialog and its controls made from a template in dialog units of the
// template font, modal dialogs with their owner disabled, and the Win32 dialog-box functions.
#include "platform/mfc/afxwin.h"
#include "platform/mfc/internal/Controls_p.h"
#include "platform/mfc/internal/Dialogs_p.h"
#include "platform/mfc/internal/Dispatch_p.h"
#include "platform/mfc/internal/Drawing_p.h"
#include "platform/mfc/internal/Input_p.h"
#include "platform/mfc/internal/QtText_p.h"
#include "platform/mfc/internal/Resources_p.h"
#include "platform/mfc/internal/Skin_p.h"
#include "platform/mfc/internal/Window_p.h"
#include "platform/mfc/internal/Wnd_p.h"

#include <QComboBox>
#include <QEventLoop>
#include <QFontMetrics>
#include <cmath>
#include <vector>

using namespace mfc_internal;

namespace
{

QFont fontOf(const DialogDesc& d)
{
    if (d.hasFont)
        return dialogFont(d.face.c_str(), d.pointSize, d.weight, d.italic);
    // Without a FONT statement the system font: a fixed-pitch face at 9 points.
    return dialogFont("Fixedsys", 9, 0, false);
}

void baseUnits(const QFont& font, bool hasFont, int& bx, int& by)
{
    if (!hasFont) {
        // The same fixed units that GetDialogBaseUnits reports.
        bx = 8;
        by = 16;
        return;
    }
    // As the original measures them: the average width of the letters, and the cell
    // height with ascent and descent each rounded up.
    QFontMetricsF fm(font);
    // Measures the 52 letters as one string, since rounding letter by letter would add up errors.
    int width
        = (int)std::lround(fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Dividing by 26 gives twice the average width of the 52 letters, and adding 1 before halving
    // rounds it. A width of 338 gives 13, then 14 / 2 = 7.
    bx = (width / 26 + 1) / 2;
    by = (int)std::ceil(fm.ascent()) + (int)std::ceil(fm.descent());
    // A unit of 0 would shrink the whole dialog to nothing.
    if (bx <= 0)
        bx = 1;
    if (by <= 0)
        by = 1;
}

// Horizontal units are quarters of bx and vertical ones eighths of by, rounded by MulDiv. With bx
// 6 and by 13, a 50 by 14 button becomes 75 by 23 pixels (22.75 rounded).
QRect mapRect(int x, int y, int cx, int cy, int bx, int by)
{
    return QRect(MulDiv(x, bx, 4), MulDiv(y, by, 8), MulDiv(cx, bx, 4), MulDiv(cy, by, 8));
}

INT_PTR runModal(HWND hwnd)
{
    Window* w = find(hwnd);
    if (!w)
        return -1;
    // A dialog that ended itself during WM_INITDIALOG is not shown and gets no loop; its result is
    // returned straight away.
    if (!w->dlgEnded) {
        if (!IsWindowVisible(hwnd))
            ShowWindow(hwnd, SW_SHOWNORMAL);
        // Keys typed behind the command that opened it are the dialog's.
        releaseHeldKeys();
        QEventLoop loop;
        w = find(hwnd);
        // Handlers run inside exec may destroy the window, so it is looked up again after each
        // pass. If the loop quits for another reason than EndDialog, it is started again.
        while (w && !w->dlgEnded) {
            // Gives EndDialog the loop to quit. The pointer is cleared afterwards because the loop
            // lives on this stack frame.
            w->modalLoop = &loop;
            loop.exec();
            w = find(hwnd);
            if (w)
                w->modalLoop = nullptr;
        }
    }
    w = find(hwnd);
    // Gives -1 when the window was destroyed without surviving to hand over its result.
    return w ? w->dlgResult : -1;
}

} // namespace

namespace mfc_internal
{

// Builds the window, then its controls, then sends WM_INITDIALOG, and shows the result last.
// Handlers run at many of these steps and may destroy the dialog, hence the repeated find checks
// and the null result. It does not wait for the dialog to end; runModal does that.
HWND createDialog(const DialogDesc& d, HWND owner, DLGPROC proc, LPARAM param, CWnd* creating)
{
    QFont font = fontOf(d);
    int bx, by;
    baseUnits(font, d.hasFont, bx, by);
    QRect r = mapRect(d.x, d.y, d.cx, d.cy, bx, by);
    bool child = d.style & WS_CHILD;
    // The position of a top-level dialog counts from the client area of its owner, unless
    // DS_ABSALIGN makes it a screen position.
    if (!child && owner && !(d.style & DS_ABSALIGN)) {
        POINT p { r.x(), r.y() };
        ClientToScreen(owner, &p);
        r.moveTopLeft(QPoint(p.x, p.y));
    }
    std::string cls = d.className.empty() ? "#32770" : d.className;
    // Set around this one call only, so the controls created further down are not taken for the
    // dialog object.
    setCreatingWindow(creating);
    // WS_VISIBLE is held back so that the dialog does not appear half built; the style in d
    // decides at the end.
    HWND hwnd = createWindow(d.exStyle, cls, d.caption, d.style & ~WS_VISIBLE, r, owner, 0, nullptr, owner);
    setCreatingWindow(nullptr);
    Window* w = find(hwnd);
    if (!w)
        return nullptr;
    w->cls = &dialogWindowClass;
    if (w->classProc == defWindowProc) {
        // A registered class for a dialog gets the dialog manager's behaviour.
        if (procOf(hwnd) == w->classProc)
            setProc(hwnd, dialogProc);
        w->classProc = dialogProc;
    }
    // Set after createWindow, so the dialog procedure does not see the messages sent during
    // creation.
    w->dlgProc = proc;
    w->dlgParam = param;
    // Kept for MapDialogRect, which must convert with the same units as the controls.
    w->baseX = bx;
    w->baseY = by;
    if (w->widget)
        w->widget->setFont(font);
    HFONT fh = d.hasFont ? fontHandle(font) : nullptr;
    w->font = fh;
    if (d.menu.id || d.menu.name) {
        HMENU m = LoadMenu(nullptr, d.menu.name ? d.menu.name : MAKEINTRESOURCE(d.menu.id));
        if (m)
            SetMenu(hwnd, m);
    }
    dispatch(hwnd, WM_SETFONT, (WPARAM)fh, FALSE);
    for (const ItemDesc& it : d.items) {
        // WM_SETFONT or the creation of the previous control may have destroyed the dialog.
        if (!find(hwnd))
            return nullptr;
        QRect cr = mapRect(it.x, it.y, it.cx, it.cy, bx, by);
        // A numeric title names a resource, used below for icons and bitmaps, and is not text to
        // show.
        std::string text = it.textIsId ? std::string() : it.text;
        HWND c
            = createWindow(it.exStyle, it.className, text, (it.style | WS_CHILD), cr, hwnd, it.id, nullptr);
        Window* cw = find(c);
        if (!cw) {
            // One control that cannot be made abandons the whole dialog, unless DS_NOFAILCREATE
            // asks to go on without it.
            if (!(d.style & DS_NOFAILCREATE)) {
                destroyWindow(hwnd);
                return nullptr;
            }
            continue;
        }
        if (cw->widget) {
            cw->widget->setFont(font);
            if (auto* combo = qobject_cast<QComboBox*>(cw->widget.data())) {
                // The template's height includes the drop-down list.
                int h = std::min(
                    cr.height(), std::max(combo->sizeHint().height(), QFontMetrics(font).height() + 8));
                // Only the closed box is sized here. With a template height of 100, a size hint of
                // 24 and a font height of 15, the result is min(100, max(24, 23)) = 24.
                combo->resize(cr.width(), h);
            }
        }
        cw->font = fh;
        if (cw->cls == &staticClass
            && ((it.style & SS_TYPEMASK) == SS_ICON || (it.style & SS_TYPEMASK) == SS_BITMAP)) {
            LPCSTR name = it.textIsId ? MAKEINTRESOURCE(it.textId) : it.text.c_str();
            if ((it.style & SS_TYPEMASK) == SS_ICON) {
                HICON icon = loadIcon(name);
                if (icon)
                    dispatch(c, STM_SETICON, (WPARAM)icon, 0);
            } else {
                HBITMAP bmp = loadBitmap(name);
                if (bmp)
                    dispatch(c, STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)bmp);
            }
        }
        // With several default buttons the last one wins, but an id set through DM_SETDEFID is
        // left alone.
        if ((it.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && cw->cls == &buttonClass && !w->defIdSet) {
            w->defId = (UINT)it.id;
        }
    }
    w = find(hwnd);
    if (!w)
        return nullptr;
    w->created = true;
    if (!child) {
        notifyDialogCreated(hwnd);
        if (!find(hwnd))
            return nullptr;
    }
    HWND first = GetNextDlgTabItem(hwnd, nullptr, FALSE);
    // A nonzero answer asks for the default focus; zero means that the dialog procedure has placed
    // the focus itself.
    LRESULT setFocus = dispatch(hwnd, WM_INITDIALOG, (WPARAM)first, param);
    if (!find(hwnd))
        return nullptr;
    // Centred after WM_INITDIALOG, so a size changed there is taken into account.
    if (d.style & DS_CENTER) {
        CWnd* c = CWnd::FromHandle(hwnd);
        c->CenterWindow();
    }
    if (setFocus) {
        // Looked up afresh, since WM_INITDIALOG may have hidden, disabled or enabled controls.
        HWND f = GetNextDlgTabItem(hwnd, nullptr, FALSE);
        if (f)
            SetFocus(f);
    }
    if (d.style & WS_VISIBLE) {
        // A dialog that already called EndDialog must not flash up.
        if (Window* x = find(hwnd); x && !x->dlgEnded)
            ShowWindow(hwnd, SW_SHOWNORMAL);
    }
    return hwnd;
}

// Returns just the windows it disabled itself. Those that were disabled before are left out, so
// the caller does not enable them by mistake later.
std::vector<HWND> disableOwnedWindows(HWND owner)
{
    std::vector<HWND> disabled;
    for (HWND h : topLevelWindows()) {
        Window* w = find(h);
        if (h != owner && w && w->owner == owner && !w->destroying && IsWindowEnabled(h)) {
            EnableWindow(h, FALSE);
            disabled.push_back(h);
        }
    }
    return disabled;
}

// The owner and the windows it owns are disabled while the dialog runs, then enabled before the
// dialog goes away.
INT_PTR runModalDialog(const DialogDesc& d, HWND parent, DLGPROC proc, LPARAM param, CWnd* wnd)
{
    // The window holding the mouse gives it up, as when any modal window comes up.
    if (HWND c = GetCapture())
        dispatch(c, WM_CANCELMODE, 0, 0);
    HWND owner = parent;
    // Climbs from a child window to its top-level window, because disabling the child alone would
    // leave the rest of that window usable.
    while (Window* o = find(owner)) {
        if (!(o->style & WS_CHILD))
            break;
        owner = o->parent;
    }
    bool enableOwner = false;
    std::vector<HWND> owned;
    // An owner that is already disabled, for example by an outer modal dialog, is not touched and
    // so not enabled too early afterwards.
    if (owner && IsWindowEnabled(owner)) {
        owned = disableOwnedWindows(owner);
        EnableWindow(owner, FALSE);
        enableOwner = true;
    }
    // Created hidden in any case; runModal shows it once modalRun is set.
    DialogDesc hidden = d;
    hidden.style &= ~WS_VISIBLE;
    HWND hwnd = createDialog(hidden, owner, proc, param, wnd);
    INT_PTR result = -1;
    if (Window* w = find(hwnd))
        w->modalRun = true;
    if (hwnd) {
        result = runModal(hwnd);
        if (find(hwnd))
            ShowWindow(hwnd, SW_HIDE);
    }
    for (HWND h : owned)
        if (find(h))
            EnableWindow(h, TRUE);
    if (enableOwner && find(owner)) {
        EnableWindow(owner, TRUE);
        SetActiveWindow(owner);
    }
    // With a dialog object the window goes through the object's DestroyWindow, otherwise through
    // the plain function. Either way the owner is enabled by now and can take the activation.
    if (hwnd && find(hwnd)) {
        if (wnd)
            wnd->DestroyWindow();
        else
            destroyWindow(hwnd);
    }
    // Keys typed as it closed go where the focus went back to.
    keysReturnTo(enableOwner ? owner : nullptr);
    return result;
}

} // namespace mfc_internal

// ---------------------------------------------------------------- Win32 dialog functions

HWND CreateDialogIndirectParam(HINSTANCE, LPCDLGTEMPLATE tmpl, HWND parent, DLGPROC proc, LPARAM param)
{
    if (!tmpl)
        return nullptr;
    return createDialog(fromTemplate(tmpl), parent, proc, param, nullptr);
}

INT_PTR DialogBoxIndirectParam(HINSTANCE, LPCDLGTEMPLATE tmpl, HWND parent, DLGPROC proc, LPARAM param)
{
    if (!tmpl)
        return -1;
    DialogDesc d = fromTemplate(tmpl);
    // Windows belong to the GUI thread: another thread's dialog runs there (its dialog
    // procedure too) while the caller waits.
    INT_PTR r = -1;
    runOnGuiThread([&] { r = runModalDialog(d, parent, proc, param, nullptr); });
    return r;
}

HWND CreateDialogParam(HINSTANCE, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param)
{
    DialogDesc d;
    if (!resolveTemplate(name, d))
        return nullptr;
    return createDialog(d, parent, proc, param, nullptr);
}

INT_PTR DialogBoxParam(HINSTANCE, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param)
{
    DialogDesc d;
    if (!resolveTemplate(name, d))
        return -1;
    INT_PTR r = -1;
    // The lambda writes r by reference, and r is read straight after, so the call must have
    // finished by then.
    runOnGuiThread([&] { r = runModalDialog(d, parent, proc, param, nullptr); });
    return r;
}

// Marks the dialog as ended and does not destroy it. For a modal dialog, runModal returns and
// runModalDialog cleans up.
BOOL EndDialog(HWND dialog, INT_PTR result)
{
    Window* w = find(dialog);
    if (!w)
        return FALSE;
    w->dlgEnded = true;
    w->dlgResult = result;
    // The loop pointer is null before runModal starts its loop and for modeless dialogs. In the
    // first case the flag alone is enough; a modeless top-level dialog is just hidden.
    if (w->modalLoop)
        w->modalLoop->exit(0);
    else if (w->widget && !(w->style & WS_CHILD))
        ShowWindow(dialog, SW_HIDE);
    return TRUE;
}
