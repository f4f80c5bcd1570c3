// Qt's input and window events as window messages: mouse and keys routed through
// WM_SETCURSOR and PreTranslateMessage, focus, size, move, close, activation and drops.
#include "platform/mfc/afxwin.h"
#include "platform/mfc/internal/Controls_p.h"
#include "platform/mfc/internal/Dispatch_p.h"
#include "platform/mfc/internal/Input_p.h"
#include "platform/mfc/internal/Menus_p.h"
#include "platform/mfc/internal/ScrollBars_p.h"
#include "platform/mfc/internal/Shell_p.h"
#include "platform/mfc/internal/Window_p.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace mfc_internal
{

// Turns each Qt event for a window into the matching window messages and decides whether Qt's own
// handling runs as well. Mouse, wheel and key events are packed into a MSG and routed in stages:
// cursor choice for the mouse, pre-translation, then the window procedure. Handlers may destroy
// the window at these stages, so the code keeps the handle and looks the window up again before
// going on. The cursor request shared here tells the router whether a handler chose a cursor
// during WM_SETCURSOR.
CursorRequest& cursorRequest()
{
    static CursorRequest request;
    return request;
}

// Returns true as soon as one window consumes the message. top is updated at each step, so it ends
// as the last window asked, and stays untouched if the target no longer exists. The parent is
// looked up by handle only after the call, but w itself is still read then.
bool walkPreTranslateTree(MSG& m, HWND* top)
{
    // From the target up to its top-level window, as the class library walks it.
    for (HWND h = m.hwnd; h;) {
        Window* w = find(h);
        if (!w)
            break;
        if (top)
            *top = h;
        if (w->wnd && w->wnd->PreTranslateMessage(&m))
            return true;
        if (!(w->style & WS_CHILD))
            break;
        h = w->parent;
    }
    return false;
}

bool preTranslate(MSG& m)
{
    if (CWinApp* app = AfxGetApp())
        return app->PreTranslateMessage(&m);
    // Without an application object the windows are asked directly.
    return walkPreTranslateTree(m);
}

static bool inputBlocked(Window* w)
{
    // A disabled top-level window (or a disabled ancestor control) takes no input.
    for (Window* x = w; x; x = find(x->parent)) {
        if (x->style & WS_DISABLED)
            return true;
        // Whatever parent a non-child window has is not consulted, so a popup still takes input
        // while that parent is disabled.
        if (!(x->style & WS_CHILD))
            break;
    }
    return false;
}

// Returns true when the message is finished, either consumed or because its window is gone, and
// false when the caller should let Qt handle the event too. After a true result the caller must
// not assume that w still exists.
bool routeInput(Window* w, MSG& m, bool mouse)
{
    HWND hwnd = w->hwnd;
    if (mouse && m.message != WM_MOUSEWHEEL && !GetCapture()) {
        CursorRequest& cursor = cursorRequest();
        // Saved and put back because a WM_SETCURSOR handler may itself cause another mouse message
        // to be routed.
        QWidget* saved = cursor.target;
        cursor.target = w->widget;
        cursor.set = false;
        LRESULT handled = dispatch(hwnd, WM_SETCURSOR, (WPARAM)hwnd, MAKELPARAM(HTCLIENT, m.message));
        if (!find(hwnd))
            return true;
        // The class cursor is a fallback, used only if the handler neither returned nonzero nor
        // set a cursor itself.
        if (!handled && !cursor.set && w->widget) {
            if (w->classCursor)
                SetCursor(w->classCursor);
            else
                w->widget->unsetCursor();
        }
        cursor.target = saved;
    }
    if (preTranslate(m))
        return true;
    if (!find(hwnd))
        return true;
    bool saved = w->nativeInput;
    // Cleared first, so that a set flag afterwards means native handling was requested during this
    // very dispatch. The earlier value is restored for an outer dispatch to the same window that
    // may still be running.
    w->nativeInput = false;
    dispatch(hwnd, m.message, m.wParam, m.lParam);
    Window* after = find(hwnd);
    if (!after)
        return true;
    bool native = after->nativeInput;
    after->nativeInput = saved;
    return !native;
}

// ---------------------------------------------------------------- keys

UINT virtualKey(const QKeyEvent* k)
{
    int key = k->key();
    // Both ranges are contiguous, so the offset carries over: Key_C is 2 past Key_A and gives 'C'.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Backtab; the Shift state has to be read separately.
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    case Qt::Key_Pause:
        return VK_PAUSE;
    case Qt::Key_CapsLock:
        return VK_CAPITAL;
    case Qt::Key_Print:
        return VK_SNAPSHOT;
    case Qt::Key_Help:
        return VK_HELP;
    case Qt::Key_Plus:
        return VK_ADD;
    case Qt::Key_Minus:
        return VK_SUBTRACT;
    case Qt::Key_Asterisk:
        return VK_MULTIPLY;
    case Qt::Key_Slash:
        return VK_DIVIDE;
    default:
        // Zero makes translateEvent skip the key message, though a press with printable text still
        // produces a character message.
        return 0;
    }
}

static WPARAM mouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    WPARAM f = 0;
    if (buttons & Qt::LeftButton)
        f |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        f |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        f |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier)
        f |= MK_SHIFT;
    if (mods & Qt::ControlModifier)
        f |= MK_CONTROL;
    return f;
}

// ---------------------------------------------------------------- events

static void sendFocusNotification(Window* w, bool gained)
{
    if (w->cls->focusChanged)
        w->cls->focusChanged(w, gained);
}

// Returns true when the event needs no further handling, otherwise what native returned. Input
// messages go out before native, which runs only if nothing consumed them. For focus, size, move
// and activation native runs first, so the procedure sees Qt's state already updated.
bool translateEvent(Window* w, QWidget* widget, QEvent* e, const std::function<bool(QEvent*)>& native)
{
    HWND hwnd = w->hwnd;
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(e);
        if (inputBlocked(w))
            return true;
        QPoint p = me->position().toPoint();
        QPoint global = me->globalPosition().toPoint();
        setLastMessagePos(global);
        UINT msg = WM_MOUSEMOVE;
        bool left = me->button() == Qt::LeftButton, right = me->button() == Qt::RightButton;
        if (e->type() == QEvent::MouseButtonPress)
            msg = left ? WM_LBUTTONDOWN : right ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
        else if (e->type() == QEvent::MouseButtonRelease)
            msg = left ? WM_LBUTTONUP : right ? WM_RBUTTONUP : WM_MBUTTONUP;
        else if (e->type() == QEvent::MouseButtonDblClick) {
            // A class without CS_DBLCLKS gets a second button-down in place of the double click.
            bool dbl = (w->classStyle & CS_DBLCLKS) != 0;
            msg = left  ? (dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN)
                : right ? (dbl ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN)
                        : (dbl ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN);
        }
        // A window holding the capture gets the mouse wherever it is.
        Window* target = w;
        // The position is mapped into the capturing window's coordinates, so it may be negative or
        // lie beyond its size.
        if (HWND capture = GetCapture(); capture && capture != hwnd) {
            if (Window* c = find(capture)) {
                target = c;
                if (c->widget)
                    p = c->widget->mapFromGlobal(global);
            }
        }
        // Coordinates are packed as signed 16-bit values: x = -5 is stored as 0xFFFB and must be
        // read back as a short.
        MSG m { target->hwnd, msg, mouseKeyFlags(me->buttons(), me->modifiers()),
            MAKELPARAM((WORD)(short)p.x(), (WORD)(short)p.y()), messageTime(), { global.x(), global.y() } };
        bool consumed = routeInput(target, m, true);
        // The event's own coordinates belong to w's widget, so native handling is skipped when the
        // message went to another window.
        if (consumed || target != w || !find(hwnd))
            return true;
        bool r = native(e);
        // The window under the pointer takes the mouse; nothing goes on to its parent.
        e->accept();
        return r;
    }
    case QEvent::Wheel: {
        auto* we = static_cast<QWheelEvent*>(e);
        if (inputBlocked(w))
            return true;
        QPoint global = we->globalPosition().toPoint();
        // The high word carries the signed rotation, in Qt's units of 120 for a usual wheel notch,
        // so one notch towards the user is -120.
        WPARAM wp = MAKEWPARAM(
            (WORD)mouseKeyFlags(we->buttons(), we->modifiers()), (WORD)(short)we->angleDelta().y());
        // Unlike the other mouse messages, the wheel carries screen coordinates in lParam.
        MSG m { hwnd, WM_MOUSEWHEEL, wp, MAKELPARAM((WORD)(short)global.x(), (WORD)(short)global.y()),
            messageTime(), { global.x(), global.y() } };
        if (routeInput(w, m, true))
            return true;
        return native(e);
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* ke = static_cast<QKeyEvent*>(e);
        if (inputBlocked(w))
            return true;
        bool press = e->type() == QEvent::KeyPress;
        bool alt = ke->modifiers() & Qt::AltModifier;
        if (press && alt && ke->key() == Qt::Key_Space && showSystemMenu(hwnd))
            return true;
        UINT vk = virtualKey(ke);
        bool consumed = false;
        if (vk) {
            // Bit 0 is a repeat count of 1, bits 16 to 23 the scan code, bit 29 Alt, bit 30 set if
            // the key was already down, and bit 31 a release. Scan code 0x1E without Alt gives
            // 0x001E0001 on the first press and 0xC01E0001 on release.
            LPARAM lp = 1 | ((LPARAM)(ke->nativeScanCode() & 0xFF) << 16) | (alt ? (1 << 29) : 0)
                | (press ? 0 : (LPARAM)(3u << 30)) | (ke->isAutoRepeat() ? (1 << 30) : 0);
            UINT msg = press ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
            MSG m { hwnd, msg, vk, lp, messageTime(), { lastMessagePos().x(), lastMessagePos().y() } };
            consumed = routeInput(w, m, false);
            if (!find(hwnd))
                return true;
        }
        // A consumed key-down suppresses its character. Text starting with a control character or
        // DEL sends no character message, and only the first UTF-16 unit is sent.
        if (press && !consumed) {
            QString t = ke->text();
            if (!t.isEmpty() && t[0].unicode() >= 0x20 && t[0].unicode() != 0x7F) {
                MSG m { hwnd, alt ? (UINT)WM_SYSCHAR : (UINT)WM_CHAR, (WPARAM)t[0].unicode(), 1,
                    messageTime(), { lastMessagePos().x(), lastMessagePos().y() } };
                consumed = routeInput(w, m, false);
                if (!find(hwnd))
                    return true;
            }
        }
        if (consumed)
            return true;
        return native(e);
    }
    case QEvent::Leave:
        if (w->trackLeave) {
            // Tracking is good for one message. It is cleared before the dispatch so that a
            // handler can ask for it again.
            w->trackLeave = false;
            dispatch(hwnd, WM_MOUSELEAVE, 0, 0);
            if (!find(hwnd))
                return true;
        }
        return native(e);
    case QEvent::FocusIn: {
        bool r = native(e);
        HWND old = nullptr;
        dispatch(hwnd, WM_SETFOCUS, (WPARAM)old, 0);
        if (Window* x = find(hwnd))
            sendFocusNotification(x, true);
        return r;
    }
    case QEvent::FocusOut: {
        bool r = native(e);
        QWidget* f = QApplication::focusWidget();
        HWND now = nullptr;
        // The focus may sit on an inner Qt widget without a handle, so the nearest ancestor with
        // one is reported; null means that none was found.
        for (QWidget* x = f; x && !now; x = x->parentWidget())
            now = handleOf(x);
        dispatch(hwnd, WM_KILLFOCUS, (WPARAM)now, 0);
        if (Window* x = find(hwnd))
            sendFocusNotification(x, false);
        return r;
    }
    case QEvent::Resize: {
        bool r = native(e);
        // Resizes during creation or destruction send no WM_SIZE and leave the surface alone.
        if (w->created && !w->destroying) {
            QSize s = widget->size();
            // The old picture is kept at the top left and any newly exposed area starts out grey,
            // so the surface always matches the widget's size before painting.
            if (!w->surface.isNull() && w->surface.size() != s) {
                QImage n(s, QImage::Format_RGB32);
                n.fill(QColor(192, 192, 192));
                QPainter p(&n);
                p.drawImage(0, 0, w->surface);
                p.end();
                w->surface = n;
            }
            w->invalid = QRegion(0, 0, s.width(), s.height());
            w->erasePending = true;
            UINT type = widget->isMinimized() ? SIZE_MINIMIZED
                : widget->isMaximized()       ? SIZE_MAXIMIZED
                                              : SIZE_RESTORED;
            // Scroll bars and menu bar are laid out before the client size is taken, so WM_SIZE
            // reports the size measured afterwards.
            layoutScrollBars(w);
            if (!(w->style & WS_CHILD))
                layoutMenuBar(hwnd);
            QSize c = clientSize(w);
            dispatch(hwnd, WM_SIZE, type, MAKELPARAM((WORD)c.width(), (WORD)c.height()));
        }
        return r;
    }
    case QEvent::Move: {
        bool r = native(e);
        if (w->created && !w->destroying) {
            QPoint p = widget->pos();
            dispatch(hwnd, WM_MOVE, 0, MAKELPARAM((WORD)(short)p.x(), (WORD)(short)p.y()));
        }
        return r;
    }
    case QEvent::Close:
        // The window closes through WM_SYSCOMMAND / WM_CLOSE, as the program decides.
        e->ignore();
        // A blocked window, such as one disabled behind a modal dialog, drops the close request.
        if (!inputBlocked(w))
            dispatch(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        return true;
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate: {
        bool r = native(e);
        // Child windows get no WM_ACTIVATE; the message is for top-level windows.
        if (!(w->style & WS_CHILD))
            dispatch(hwnd, WM_ACTIVATE, e->type() == QEvent::WindowActivate ? WA_ACTIVE : WA_INACTIVE, 0);
        return r;
    }
    case QEvent::ApplicationPaletteChange: {
        bool r = native(e);
        dispatch(hwnd, WM_SYSCOLORCHANGE, 0, 0);
        return r;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        // Either the run-time flag or the extended style is enough to turn on file drops;
        // otherwise the widget handles the drag itself.
        if (w->acceptFiles || (w->exStyle & WS_EX_ACCEPTFILES))
            return handleFileDrop(w, e);
        return native(e);
    }
    default:
        return native(e);
    }
}

} // namespace mfc_internal
