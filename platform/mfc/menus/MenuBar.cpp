// The menu bar of a top-level window: a QMenuBar along the top of its widget, built from the
// window's menu. Opening it sends WM_INITMENU, each popup WM_INITMENUPOPUP before it is
// filled, the pointer WM_MENUSELECT, and closing WM_MENUSELECT with 0xFFFF and no menu; a
// chosen item comes as WM_COMMAND at the next pass of the event loop, ahead of the keys typed
// behind it. While its window is disabled (a modal dialog runs) the bar takes no input.
#include "platform/mfc/WinUser.h"
#include "platform/mfc/internal/Dispatch_p.h"
#include "platform/mfc/internal/Input_p.h"
#include "platform/mfc/internal/Menus_p.h"
#include "platform/mfc/internal/QtText_p.h"
#include "platform/mfc/internal/Window_p.h"
#include "platform/mfc/mfctesting.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <map>

namespace mfc_internal
{

namespace
{

struct Bar {
    QPointer<QMenuBar> bar;
    bool menuMode = false; // between WM_INITMENU and the closing WM_MENUSELECT
    bool dirty = false; // the menu changed while open: build again after it closes
    QMenu* open = nullptr; // the popup open now
};

std::map<HWND, Bar>& bars()
{
    static std::map<HWND, Bar> table;
    return table;
}

void rebuild(HWND hwnd);

// Keeps the bar of a disabled window (behind a modal dialog) from opening its menus.
class DisabledBarInput : public QObject
{
public:
    explicit DisabledBarInput(HWND hwnd, QObject* parent)
        : QObject(parent)
        , hwnd_(hwnd)
    {
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::Wheel: {
            Window* w = find(hwnd_);
            return w && (w->style & WS_DISABLED);
        }
        default:
            return false;
        }
    }

private:
    HWND hwnd_;
};

// The chosen item's command, at the next pass of the event loop as a posted message would
// come; keys typed behind the choice wait for it.
void runChosenCommand(HWND hwnd, UINT id)
{
    holdKeysForCommand();
    runHeldCommand([hwnd, id] {
        if (find(hwnd))
            dispatch(hwnd, WM_COMMAND, MAKEWPARAM((WORD)id, 0), 0);
    });
}

void leaveMenuMode(HWND hwnd)
{
    auto it = bars().find(hwnd);
    if (it == bars().end() || !it->second.menuMode)
        return;
    it->second.menuMode = false;
    it->second.open = nullptr;
    // Item and flags both 0xFFFF: handlers test either word for the close.
    dispatch(hwnd, WM_MENUSELECT, MAKEWPARAM(0xFFFF, 0xFFFF), 0);
    auto again = bars().find(hwnd);
    if (again != bars().end() && again->second.dirty)
        rebuild(hwnd);
}

QString itemText(HMENU menu, int pos)
{
    char buf[256] = {};
    GetMenuString(menu, (UINT)pos, buf, sizeof buf, MF_BYPOSITION);
    QString s = qs(buf);
    int tab = (int)s.indexOf('\t');
    return tab >= 0 ? s.left(tab) : s;
}

void rebuild(HWND hwnd)
{
    Bar& b = bars()[hwnd];
    Window* w = find(hwnd);
    if (!b.bar || !w)
        return;
    b.dirty = false;
    for (QAction* a : b.bar->actions())
        if (QMenu* m = a->menu())
            m->deleteLater();
    b.bar->clear();
    HMENU menu = w->menu;
    int n = GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
        UINT state = GetMenuState(menu, (UINT)i, MF_BYPOSITION);
        bool enabled = !(state & (MF_GRAYED | MF_DISABLED));
        if (HMENU sub = GetSubMenu(menu, i)) {
            auto* q = new QMenu(itemText(menu, i), b.bar);
            q->setEnabled(enabled);
            reportMenuSelect(q, sub, hwnd);
            QObject::connect(q, &QMenu::aboutToShow, q, [hwnd, q, sub, i] {
                Bar& x = bars()[hwnd];
                if (!x.menuMode) {
                    x.menuMode = true;
                    Window* win = find(hwnd);
                    dispatch(hwnd, WM_INITMENU, (WPARAM)(win ? win->menu : nullptr), 0);
                }
                bars()[hwnd].open = q;
                q->clear();
                fillQMenu(q, sub, hwnd, true, i);
            });
            QObject::connect(q, &QMenu::aboutToHide, q, [hwnd, q] {
                // Moving to the next popup of the bar hides this one first: only a hide that
                // leaves no popup open closes the menu.
                QTimer::singleShot(0, [hwnd, q] {
                    auto it = bars().find(hwnd);
                    if (it != bars().end() && it->second.open == q && !QApplication::activePopupWidget())
                        leaveMenuMode(hwnd);
                });
            });
            QObject::connect(q, &QMenu::triggered, q, [hwnd](QAction* a) {
                UINT id = a->data().toUInt();
                leaveMenuMode(hwnd);
                if (id && find(hwnd))
                    runChosenCommand(hwnd, id);
            });
            b.bar->addMenu(q);
        } else if (!(state & MF_SEPARATOR)) {
            UINT id = GetMenuItemID(menu, i);
            QAction* a = b.bar->addAction(itemText(menu, i));
            a->setEnabled(enabled);
            QObject::connect(a, &QAction::triggered, a, [hwnd, id] {
                Window* win = find(hwnd);
                if (!win)
                    return;
                dispatch(hwnd, WM_INITMENU, (WPARAM)win->menu, 0);
                if (find(hwnd))
                    runChosenCommand(hwnd, id);
            });
        }
    }
    layoutMenuBar(hwnd);
}

} // namespace

void updateMenuBar(HWND hwnd)
{
    Window* w = find(hwnd);
    if (!w || !w->widget || (w->style & WS_CHILD))
        return;
    Bar& b = bars()[hwnd];
    if (!w->menu) {
        if (b.bar)
            b.bar->deleteLater();
        bars().erase(hwnd);
        return;
    }
    if (!b.bar) {
        b.bar = new QMenuBar(w->widget);
        b.bar->setNativeMenuBar(false);
        b.bar->installEventFilter(new DisabledBarInput(hwnd, b.bar));
        QObject::connect(b.bar, &QObject::destroyed, [hwnd] { bars().erase(hwnd); });
        b.bar->show();
    }
    if (b.menuMode)
        b.dirty = true;
    else
        rebuild(hwnd);
}

int layoutMenuBar(HWND hwnd)
{
    auto it = bars().find(hwnd);
    Window* w = find(hwnd);
    if (it == bars().end() || !it->second.bar || !w || !w->widget)
        return 0;
    QMenuBar* bar = it->second.bar;
    int h = bar->heightForWidth(w->widget->width());
    if (h <= 0)
        h = bar->sizeHint().height();
    bar->setGeometry(0, 0, w->widget->width(), h);
    bar->raise();
    return h;
}

} // namespace mfc_internal

// ---- test doors

QMenuBar* mfc_testing::menuBarOf(HWND hwnd)
{
    auto it = mfc_internal::bars().find(hwnd);
    return it == mfc_internal::bars().end() ? nullptr : it->second.bar.data();
}
