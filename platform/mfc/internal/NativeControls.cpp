// What the controls share: native painting in the parent's colours, owner drawing, paired
// notifications, the tab-stop focus and the searches of list and combo boxes.
#include "platform/mfc/gdi/GdiBridge.h"
#include "platform/mfc/gdi/WinGdi.h"
#include "platform/mfc/internal/Controls_p.h"
#include "platform/mfc/internal/Dispatch_p.h"
#include "platform/mfc/internal/Drawing_p.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QFrame>

namespace mfc_internal
{

namespace
{

// Frames, rectangles and etched lines of statics are drawn in fixed colours: a frame or a
// line leaves its inside to whatever the parent painted there, a rectangle fills itself.
bool fixedColours(const Window* w)
{
    if (w->cls != &staticClass)
        return false;
    const UINT st = w->style & SS_TYPEMASK;
    return (st >= SS_BLACKRECT && st <= SS_WHITEFRAME) || (st >= SS_ETCHEDHORZ && st <= SS_ETCHEDFRAME);
}

// Asks the parent (or the control itself, through reflection) for the colours of a native
// control and applies them to its palette.
void applyCtlColor(Window* w, UINT ctlMsg)
{
    if (!w->parent || !w->widget)
        return;
    HDC dc = GetDC(w->hwnd);
    if (!dc)
        return;
    HGDIOBJ fontBefore = GetCurrentObject(dc, 6);
    HBRUSH brush = reinterpret_cast<HBRUSH>(dispatch(w->parent, ctlMsg, (WPARAM)dc, (LPARAM)w->hwnd));
    Window* x = find(w->hwnd);
    if (x && x->widget && !fixedColours(x)) {
        QPalette p = x->widget->palette();
        COLORREF text = GetTextColor(dc);
        p.setColor(QPalette::WindowText, qColorOf(text));
        p.setColor(QPalette::Text, qColorOf(text));
        p.setColor(QPalette::ButtonText, qColorOf(text));
        QColor back;
        if (brush && brushColor(brush, &back)) {
            p.setColor(QPalette::Window, back);
            p.setColor(QPalette::Base, back);
            x->widget->setAutoFillBackground(ctlMsg == WM_CTLCOLORSTATIC || ctlMsg == WM_CTLCOLORBTN);
        } else {
            x->widget->setAutoFillBackground(false);
        }
        x->widget->setPalette(p);
        // A font the handler selected into the DC (the label control's) is the text's font.
        if (HGDIOBJ f = GetCurrentObject(dc, 6); f && f != fontBefore) {
            QFont qf = qtFont(reinterpret_cast<HFONT>(f));
            if (x->widget->font() != qf)
                x->widget->setFont(qf);
        }
    }
    ReleaseDC(w->hwnd, dc);
}

} // namespace

LRESULT nativeDefault(Window* w, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_PAINT:
        if (UINT ctl = w->cls->ctlColorMessage ? w->cls->ctlColorMessage(w) : 0)
            applyCtlColor(w, ctl);
        if (Window* x = find(hwnd))
            x->nativePaint = true;
        return 0;
    case WM_ERASEBKGND:
        return 1;
    default:
        return defWindowProc(hwnd, msg, wParam, lParam);
    }
}

void ownerDraw(Window* w, UINT ctlType)
{
    if (!w->widget)
        return;
    DRAWITEMSTRUCT dis {};
    dis.CtlType = ctlType;
    dis.CtlID = (UINT)w->id;
    dis.itemAction = ODA_DRAWENTIRE;
    if (auto* b = qobject_cast<QAbstractButton*>(w->widget.data()))
        if (b->isDown() || b->isChecked())
            dis.itemState |= ODS_SELECTED;
    if (w->widget->hasFocus())
        dis.itemState |= ODS_FOCUS;
    if (w->style & WS_DISABLED)
        dis.itemState |= ODS_DISABLED;
    dis.hwndItem = w->hwnd;
    dis.rcItem = RECT { 0, 0, w->widget->width(), w->widget->height() };
    HDC dc = GetDC(w->hwnd);
    dis.hDC = dc;
    // As on Windows, the control's font is selected into the owner's drawing context.
    if (HFONT font = w->font ? w->font : fontHandle(w->widget->font()))
        ::SelectObject(dc, font);
    if (w->parent)
        dispatch(w->parent, WM_DRAWITEM, (WPARAM)w->id, (LPARAM)&dis);
    if (find(w->hwnd))
        ReleaseDC(w->hwnd, dc);
}

void notifyParentTwice(HWND hwnd, UINT first, UINT second)
{
    if (Window* x = find(hwnd)) {
        notifyParent(x, first);
        if (Window* y = find(hwnd))
            notifyParent(y, second);
    }
}

int borderFrameStyle(const Window* w)
{
    bool border = (w->style & WS_BORDER) || (w->exStyle & WS_EX_CLIENTEDGE);
    return border ? (QFrame::StyledPanel | QFrame::Sunken) : QFrame::NoFrame;
}

void applyTabStopStyle(Window* w)
{
    w->widget->setFocusPolicy((w->style & WS_TABSTOP) ? Qt::StrongFocus : Qt::NoFocus);
}

int findItem(const QStringList& items, const QString& s, int after, bool exact)
{
    int n = (int)items.size();
    if (n == 0)
        return -1;
    int start = (after < -1 || after >= n) ? 0 : after + 1;
    for (int k = 0; k < n; ++k) {
        int i = (start + k) % n;
        bool hit = exact ? items[i].compare(s, Qt::CaseInsensitive) == 0
                         : items[i].startsWith(s, Qt::CaseInsensitive);
        if (hit)
            return i;
    }
    return -1;
}

int sortedIndex(const QStringList& items, const QString& s)
{
    int i = 0;
    while (i < (int)items.size() && items[i].compare(s, Qt::CaseInsensitive) <= 0)
        ++i;
    return i;
}

} // namespace mfc_internal
