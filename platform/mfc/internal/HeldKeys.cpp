// Keys typed behind a menu choice or a closing modal dialog. The original reads a key from its
// queue only after the command a menu posted, and gives it to the window that has the focus
// when it reads it: the dialog the command opened, or the window the closed dialog gave the
// focus back to. Here the keys that arrive meanwhile wait and then go to that window; a key
// that reaches a window a modal dialog blocks goes to the dialog.
#include "platform/mfc/internal/Input_p.h"
#include "platform/mfc/internal/Window_p.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <deque>
#include <memory>

namespace mfc_internal
{

namespace
{

constexpr int kLongestHoldMs = 1000;

std::deque<std::unique_ptr<QEvent>>& heldKeys()
{
    static std::deque<std::unique_ptr<QEvent>> keys;
    return keys;
}

// Menu choices whose command has not started yet.
int g_pendingCommands = 0;
// The window the last modal dialog gave the focus back to.
HWND g_returnTo = nullptr;

Window* windowOf(QObject* receiver)
{
    auto* widget = qobject_cast<QWidget*>(receiver);
    return widget ? find(handleOf(widget->window())) : nullptr;
}

bool ending(const Window* w)
{
    return w->modalRun && w->dlgEnded;
}

// A modal dialog that has ended but is still being taken down.
bool dialogEnding()
{
    for (HWND h : topLevelWindows())
        if (Window* w = find(h); w && ending(w))
            return true;
    return false;
}

// The modal dialog running now (the innermost when several are).
Window* runningDialog()
{
    Window* found = nullptr;
    for (HWND h : topLevelWindows())
        if (Window* w = find(h); w && w->modalRun && !w->dlgEnded && w->widget && w->widget->isVisible())
            found = w;
    return found;
}

bool takesKeys(Window* w)
{
    return w && w->widget && w->widget->isVisible() && !(w->style & WS_DISABLED) && !ending(w);
}

QWidget* focusOf(Window* w)
{
    QWidget* f = w->widget->focusWidget();
    return f ? f : w->widget.data();
}

// Where a key read now goes; null while a dialog is on its way out or no window of ours has
// the focus.
QWidget* keyTarget()
{
    if (dialogEnding())
        return nullptr;
    if (Window* dialog = runningDialog())
        return focusOf(dialog);
    // A dialog of Qt's own (a file, colour or print dialog, a message box).
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal->focusWidget() ? modal->focusWidget() : modal;
    if (QWidget* focus = QApplication::focusWidget()) {
        Window* top = windowOf(focus);
        if (top ? takesKeys(top) : focus->window()->isVisible())
            return focus;
    }
    if (QWidget* active = QApplication::activeWindow(); active && takesKeys(windowOf(active)))
        return active->focusWidget() ? active->focusWidget() : active;
    // Before the window system has made it active again.
    if (Window* back = find(g_returnTo); takesKeys(back))
        return focusOf(back);
    return nullptr;
}

void deliverHeld(bool waitedLongEnough)
{
    // One at a time: a key may open a dialog, whose start takes the next ones.
    while (!heldKeys().empty() && (g_pendingCommands == 0 || waitedLongEnough)) {
        QWidget* target = keyTarget();
        if (!target && !waitedLongEnough)
            return;
        std::unique_ptr<QEvent> e = std::move(heldKeys().front());
        heldKeys().pop_front();
        if (target)
            QCoreApplication::sendEvent(target, e.get());
    }
}

void hold(const QEvent* e)
{
    if (heldKeys().empty()) // never held for good: what no window takes by then is dropped
        QTimer::singleShot(kLongestHoldMs, qApp, [] { deliverHeld(true); });
    heldKeys().push_back(std::unique_ptr<QEvent>(e->clone()));
}

class KeyFilter : public QObject
{
public:
    bool eventFilter(QObject* receiver, QEvent* e) override
    {
        if (e->type() == QEvent::Show && !heldKeys().empty()) {
            // A dialog of Qt's own came up for the command: the keys typed behind it are its.
            auto* shown = qobject_cast<QWidget*>(receiver);
            if (shown && shown->isWindow() && shown->windowModality() != Qt::NonModal)
                QMetaObject::invokeMethod(
                    qApp, [] { deliverHeld(false); }, Qt::QueuedConnection);
            return false;
        }
        if ((e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) || !e->spontaneous())
            return false;
        Window* top = windowOf(receiver);
        if (!heldKeys().empty() || g_pendingCommands > 0 || (top && ending(top))) {
            hold(e);
            return true;
        }
        // Behind a modal dialog that is up: the dialog's.
        Window* dialog = top && (top->style & WS_DISABLED) ? runningDialog() : nullptr;
        if (dialog && dialog != top) {
            std::unique_ptr<QEvent> copy(e->clone());
            QCoreApplication::sendEvent(focusOf(dialog), copy.get());
            return true;
        }
        return false;
    }
};

} // namespace

void installKeyFilter()
{
    static KeyFilter* filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new KeyFilter;
    qApp->installEventFilter(filter);
}

void holdKeysForCommand()
{
    ++g_pendingCommands;
}

void runHeldCommand(const std::function<void()>& command)
{
    QMetaObject::invokeMethod(
        qApp,
        [command] {
            if (g_pendingCommands > 0)
                --g_pendingCommands;
            if (command)
                command();
            deliverHeld(false);
        },
        Qt::QueuedConnection);
}

void releaseHeldKeys()
{
    deliverHeld(false);
}

void keysReturnTo(HWND window)
{
    g_returnTo = window;
    QMetaObject::invokeMethod(
        qApp, [] { deliverHeld(false); }, Qt::QueuedConnection);
}

} // namespace mfc_internal
