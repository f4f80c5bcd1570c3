// Which window is at a point. Top-level windows are taken in the window system's stacking
// order (on X11 the server's, other programs' windows included), children in their own; a
// point where none of this program's windows shows (another program's window, the bare
// desktop) gives the desktop window, a handle that is none of ours.
#include "platform/mfc/WinUser.h"
#include "platform/mfc/internal/Window_p.h"

#include <QApplication>
#include <QWidget>

using namespace mfc_internal;

HWND WindowFromPoint(POINT p)
{
    HWND found = nullptr;
    for (QWidget* q = QApplication::widgetAt(QPoint(p.x, p.y)); q && !found; q = q->parentWidget()) {
        found = handleOf(q);
        // A window of Qt's own (a preview, a system dialog) is not one of ours; a control's
        // drop-down list belongs to the control.
        if (!found && q->isWindow() && q->windowType() != Qt::Popup)
            break;
    }
    if (!found)
        return GetDesktopWindow();
    // Hidden windows never take the point (the window system skips them); a disabled child
    // hands it to its parent, as the mouse does.
    for (Window* w = find(found); w && (w->style & WS_CHILD) && (w->style & WS_DISABLED) && w->parent;
         w = find(found))
        found = w->parent;
    return found;
}

HWND ChildWindowFromPoint(HWND parent, POINT p)
{
    // p is in the parent's client coordinates; hidden and disabled children count.
    Window* w = find(parent);
    if (!w || !w->widget)
        return nullptr;
    const QPoint c(p.x, p.y);
    if (!w->widget->rect().contains(c))
        return nullptr;
    // Qt keeps a widget's children in stacking order, the topmost last.
    const QObjectList& kids = w->widget->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* q = qobject_cast<QWidget*>(*it);
        HWND h = q && !q->isWindow() ? handleOf(q) : nullptr;
        Window* k = find(h);
        if (k && k->parent == parent && q->geometry().contains(c))
            return h;
    }
    return parent;
}
