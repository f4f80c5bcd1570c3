// The window registry, message dispatch, event translation and painting, and the Win32
// window functions over Qt widgets.
#include "platform/mfc/TemplateDialogHost.h"
#include "platform/mfc/WidgetHost.h"
#include "platform/mfc/afxwin.h"

#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>
#include <atomic>
#include <mutex>
#include <unordered_map>

// setupGuiThread installs this as the core's message box handler, so its signature has to keep
// matching platform::MessageBoxHandler.
int mfcMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT flags);

namespace mfc_internal
{

// routeInput points this at the widget under the mouse before it dispatches WM_SETCURSOR.
QWidget* cursorTarget = nullptr;
// Cleared before WM_SETCURSOR and read after it: if it is still false and the message returned 0,
// routeInput applies the class cursor.
bool cursorSet = false;

namespace
{

// Ties handles, window records and Qt widgets together. The mutex is recursive because
// createWindow calls find while it already holds it. It guards these containers, not the Window
// records they point to.
struct Registry {
    std::recursive_mutex lock;
    // Holds the records that createWindow allocates; releaseWindow takes them out and deletes
    // them.
    std::unordered_map<HWND, Window*> windows;
    // Keyed by widget address, so an entry has to go before its widget is deleted; otherwise a new
    // widget at the same address would resolve to the old handle.
    std::unordered_map<const QWidget*, HWND> byWidget;
    // In order of creation. A WS_CHILD window whose parent is not registered lands here too.
    std::vector<HWND> topLevels;
};

// A function-local static is built on first use, so window code that runs during static
// initialisation still finds it constructed.
Registry& reg()
{
    static Registry r;
    return r;
}

// The window that mouse input is redirected to. It can be set without a Qt mouse grab, since
// SetCapture grabs only for a visible widget.
HWND g_capture = nullptr;
QPoint g_lastPos;
DWORD g_lastTime = 0;

// Starts on first use, so message times count milliseconds from that first call and not from
// system start.
QElapsedTimer& clock()
{
    static QElapsedTimer t;
    if (!t.isValid())
        t.start();
    return t;
}

} // namespace

// Returns a reference to the pointer, so a caller can both read and replace it. Each thread has
// its own, initially null.
CurrentMessage*& currentMessage()
{
    thread_local CurrentMessage* current = nullptr;
    return current;
}

// The cast keeps the low 32 bits, so the value wraps after about 49.7 days; compare times by
// unsigned subtraction.
DWORD messageTime()
{
    return (DWORD)clock().elapsed();
}
// Position and time are stored together because GetMessagePos and GetMessageTime both report on
// the last recorded message. Key messages also carry this position.
void setLastMessagePos(QPoint global)
{
    g_lastPos = global;
    g_lastTime = messageTime();
}

QString qs(const char* utf8)
{
    return QString::fromUtf8(utf8 ? utf8 : "");
}
std::string us(const QString& s)
{
    return s.toUtf8().toStdString();
}

// Returns null for a handle that has been destroyed, which is how callers notice that a handler
// closed their window. The lock covers just the lookup: after a dispatch the returned pointer may
// dangle and has to be fetched again.
Window* find(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    Registry& r = reg();
    std::lock_guard<std::recursive_mutex> g(r.lock);
    auto it = r.windows.find(hwnd);
    return it == r.windows.end() ? nullptr : it->second;
}

Window* findWidget(const QWidget* widget)
{
    return find(handleOf(widget));
}

// Matches the exact widget. Code that may start from a widget inside a control, such as GetFocus,
// walks up the parents itself.
HWND handleOf(const QWidget* widget)
{
    Registry& r = reg();
    std::lock_guard<std::recursive_mutex> g(r.lock);
    auto it = r.byWidget.find(widget);
    return it == r.byWidget.end() ? nullptr : it->second;
}

// Hands out a copy, so a caller can loop over it while handlers create or destroy children. An
// unknown parent gives an empty list.
std::vector<HWND> childrenOf(HWND parent)
{
    Window* w = find(parent);
    return w ? w->children : std::vector<HWND>();
}

std::vector<HWND> topLevelWindows()
{
    Registry& r = reg();
    std::lock_guard<std::recursive_mutex> g(r.lock);
    return r.topLevels;
}

// Before the application object exists there is no GUI thread to compare with, so the calling
// thread counts as one.
bool isGuiThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

// The procedure is read from the core's window data for each message, so a subclassed window uses
// its new procedure from the next message on.
WNDPROC procOf(HWND hwnd)
{
    return reinterpret_cast<WNDPROC>(::GetWindowLongPtr(hwnd, GWLP_WNDPROC));
}

void setProc(HWND hwnd, WNDPROC proc)
{
    ::SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
}

// The style words live both in the record and in the core. This copies the record's to the core,
// and has to follow a change to w->style or GetWindowLong would report the old bits. SetWindowPos
// with SWP_FRAMECHANGED copies the other way.
void storeStyle(Window* w)
{
    ::SetWindowLongPtr(w->hwnd, GWL_STYLE, (LONG)w->style);
    ::SetWindowLongPtr(w->hwnd, GWL_EXSTYLE, (LONG)w->exStyle);
}

// Calls the window procedure directly, without the queue. The procedure may destroy the window, so
// callers look the handle up again before they touch the record.
LRESULT dispatch(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!find(hwnd))
        return 0;
    WNDPROC p = procOf(hwnd);
    return p ? p(hwnd, msg, wParam, lParam) : 0;
}

// Off the GUI thread the message goes through the core, so the procedure does not run on the
// calling thread.
LRESULT sendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (isGuiThread())
        return dispatch(hwnd, msg, wParam, lParam);
    return ::SendMessage(hwnd, msg, wParam, lParam);
}

// The message waits in the core's queue until pumpNow drains it; false for an unknown window.
bool postMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return find(hwnd) && ::PostMessage(hwnd, msg, wParam, lParam);
}

namespace
{

// Private to the helper window; wParam is a pointer to a std::function. The value is 0x8000 +
// 0x3F00 = 0xBF00, still below 0xC000, where registered messages begin.
const UINT WM_RUN_ON_GUI = WM_APP + 0x3F00;
// Null until setupGuiThread has run; runOnGuiThread then falls back to Qt's own queue.
HWND g_helper = nullptr;
// True while an immediate pump is queued, so a burst of posts leads to one pump instead of one for
// each message.
std::atomic<bool> g_pumpScheduled { false };

LRESULT helperProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The function object lives in runOnGuiThread's caller. The pointer stays good because
    // SendMessage does not return there until this call is done.
    if (msg == WM_RUN_ON_GUI) {
        (*reinterpret_cast<const std::function<void()>*>(wParam))();
        return 0;
    }
    return ::DefWindowProc(hwnd, msg, wParam, lParam);
}

// Declared ahead because schedulePump and pumpNow refer to each other.
void pumpNow();

// Queues a run of pumpNow on Qt's event loop. Immediate requests are merged through
// g_pumpScheduled; delayed ones each get their own timer. Without an application object the
// request is dropped, and setupGuiThread's final call makes up for it.
void schedulePump(int delay)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    if (delay > 0) {
        // The timer is started from inside a queued call so that it belongs to the application's
        // thread, whose event loop can fire it.
        QMetaObject::invokeMethod(
            app, [delay] { QTimer::singleShot(delay, [] { pumpNow(); }); }, Qt::QueuedConnection);
        return;
    }
    // exchange returns the old value, so of several threads arriving together just one sees false
    // and queues the pump.
    if (!g_pumpScheduled.exchange(true))
        QMetaObject::invokeMethod(
            app, [] { pumpNow(); }, Qt::QueuedConnection);
}

// The GUI thread's queue (posted messages, messages sent from other threads, timers)
// drained from Qt's event loop, nested modal loops included.
void pumpNow()
{
    // Cleared before the drain: a message posted while the queue is being emptied then schedules
    // another pump instead of being missed.
    g_pumpScheduled = false;
    // Messages without a window skip preTranslate, which starts from the target window.
    platform::PumpResult r = platform::PumpWaitingMessages([](MSG& m) { return m.hwnd && preTranslate(m); });
    // PostQuitMessage ends the program's message loop (and any modal loop inside it).
    if (r.quit) {
        // The quit message is taken off the queue here to recover its exit code; if none is found
        // the code is 0.
        MSG quit;
        int code = ::PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) ? (int)quit.wParam : 0;
        QCoreApplication::exit(code);
        return;
    }
    // Sleeps until just after the next timer is due: 25 ms to go gives a delay of 26. The wait is
    // capped, so 200000 ms becomes 60001, after which the pump runs and works out the rest again.
    if (r.msToNextTimer != INFINITE)
        schedulePump((int)std::min<DWORD>(r.msToNextTimer, 60000) + 1);
}

} // namespace

// Connects the core's message queue to Qt. createWindow calls it each time, and it does its work
// once; a call that comes before the application object exists, or on another thread, leaves the
// work to a later call.
void setupGuiThread()
{
    static bool done = false;
    // A static initialiser, so the drawing surfaces are installed on the first call even if the
    // rest has to wait for the application object.
    static const bool surfaces = (installWindowSurfaces(), true);
    (void)surfaces;
    if (done || !QCoreApplication::instance() || !isGuiThread())
        return;
    done = true;
    // Lets the core ask for a pump when its queue needs serving; without the hook a posted message
    // would wait for some other cause to run pumpNow.
    platform::SetThreadWakeHook([] { schedulePump(0); });
    // A real box, unless someone (a test's script) installed a handler already.
    platform::MessageBoxHandler previous = platform::SetMessageBoxHandler(mfcMessageBox);
    // The setter returns the handler it replaced, so an earlier one is detected by installing ours
    // first and then put back.
    if (previous)
        platform::SetMessageBoxHandler(previous);
    mfc_internal::installTemplateDialogHost(); // the engine's in-memory dialogs
    // A message-only window: it has no widget and no Window record, so find does not know it.
    platform::WindowRegistration reg;
    reg.proc = helperProc;
    reg.parent = HWND_MESSAGE;
    g_helper = platform::RegisterWindow(reg);
    // Serves whatever was queued before the hook was in place.
    schedulePump(0);
}

// Returns after fn has run, so fn may refer to the caller's locals. On the GUI thread, or with no
// application object, fn is called directly.
void runOnGuiThread(const std::function<void()>& fn)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        fn();
        return;
    }
    // Through the core's queue: the GUI thread serves it even inside a modal loop or while
    // it waits in SendMessage itself.
    if (g_helper) {
        ::SendMessage(g_helper, WM_RUN_ON_GUI, reinterpret_cast<WPARAM>(&fn), 0);
        return;
    }
    // With no helper window yet, this blocks until the GUI thread's Qt event loop takes the call.
    QMetaObject::invokeMethod(app, fn, Qt::BlockingQueuedConnection);
}

// Offers a message to the target's PreTranslateMessage, then to its ancestors' up to the first
// window that is not WS_CHILD, and last to the application. True means that it was consumed and
// must not be dispatched.
bool preTranslate(MSG& m)
{
    // From the target up to its top-level window, as the class library walks it.
    for (HWND h = m.hwnd; h;) {
        Window* w = find(h);
        if (!w)
            break;
        if (w->wnd && w->wnd->PreTranslateMessage(&m))
            return true;
        if (!(w->style & WS_CHILD))
            break;
        h = w->parent;
    }
    // The qualified call runs CWinThread's own version and bypasses virtual dispatch.
    if (CWinApp* app = AfxGetApp())
        return app->CWinThread::PreTranslateMessage(&m);
    return false;
}

// The walk stops at the first window that is not a child, so a disabled owner does not block the
// windows it owns.
static bool inputBlocked(Window* w)
{
    // A disabled top-level window (or a disabled ancestor control) takes no input.
    for (Window* x = w; x; x = find(x->parent)) {
        if (x->style & WS_DISABLED)
            return true;
        if (!(x->style & WS_CHILD))
            break;
    }
    return false;
}

// Takes one input message through cursor choice, preTranslate and the window procedure, in that
// order. True means that Qt must not handle the event: it was consumed, or the window died on the
// way.
bool routeInput(Window* w, MSG& m, bool mouse)
{
    HWND hwnd = w->hwnd;
    // Wheel messages, and mouse messages during a capture, do not ask for a cursor.
    if (mouse && m.message != WM_MOUSEWHEEL && !g_capture) {
        QWidget* saved = cursorTarget;
        cursorTarget = w->widget;
        cursorSet = false;
        LRESULT handled = dispatch(hwnd, WM_SETCURSOR, (WPARAM)hwnd, MAKELPARAM(HTCLIENT, m.message));
        if (!find(hwnd))
            return true;
        // Neither the procedure nor a cursor call decided, so the class cursor applies. With no
        // class cursor the widget's own is removed, and Qt then shows the one of its parent.
        if (!handled && !cursorSet && w->widget) {
            if (w->classCursor)
                SetCursor(w->classCursor);
            else
                w->widget->unsetCursor();
        }
        cursorTarget = saved;
    }
    if (preTranslate(m))
        return true;
    // preTranslate can return false and still have destroyed the window.
    if (!find(hwnd))
        return true;
    // nativeInput is the procedure's answer: if it is set during the dispatch, the message is left
    // to the widget's own Qt handling. The earlier value is put back afterwards, so a nested
    // routeInput on the same window does not disturb the outer one.
    bool saved = w->nativeInput;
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

static UINT virtualKey(const QKeyEvent* k)
{
    int key = k->key();
    // Virtual-key codes of letters and digits equal their ASCII codes: Key_C lies 2 above Key_A,
    // which gives 'A' + 2 = 'C'.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return '0' + (key - Qt::Key_0);
    // Both ranges are contiguous: Key_F5 - Key_F1 is 4, and VK_F1 + 4 is VK_F5.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own, while Win32 programs expect VK_TAB and look at the
    // Shift state.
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
    // Reported as the keypad's codes, whether the key was on the keypad or on the main block.
    case Qt::Key_Plus:
        return VK_ADD;
    case Qt::Key_Minus:
        return VK_SUBTRACT;
    case Qt::Key_Asterisk:
        return VK_MULTIPLY;
    case Qt::Key_Slash:
        return VK_DIVIDE;
    default:
        // With 0, translateEvent sends no key message; a press can still produce a character
        // message from its text.
        return 0;
    }
}

// Builds wParam of the mouse messages. Left button held with Shift gives MK_LBUTTON | MK_SHIFT = 1
// | 4 = 5. In a release event Qt's button set no longer holds the released button, which is also
// what a WM_xBUTTONUP reports.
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
    // Edits and combo boxes notify unconditionally, list boxes and buttons just when their style
    // asks for it. List and tree views use WM_NOTIFY instead of WM_COMMAND; other kinds send
    // nothing.
    switch (w->kind) {
    case Kind::Edit:
        notifyParent(w, gained ? EN_SETFOCUS : EN_KILLFOCUS);
        break;
    case Kind::ComboBox:
        notifyParent(w, gained ? CBN_SETFOCUS : CBN_KILLFOCUS);
        break;
    case Kind::ListBox:
        if (w->style & LBS_NOTIFY)
            notifyParent(w, gained ? LBN_SETFOCUS : LBN_KILLFOCUS);
        break;
    case Kind::Button:
        if (w->style & BS_NOTIFY)
            notifyParent(w, gained ? BN_SETFOCUS : BN_KILLFOCUS);
        break;
    case Kind::ListView:
    case Kind::TreeView: {
        // On the stack, so the parent may use the header only while it handles the message.
        NMHDR hdr { w->hwnd, (UINT_PTR)w->id, gained ? NM_SETFOCUS : NM_KILLFOCUS };
        notifyParentNm(w, &hdr);
        break;
    }
    default:
        break;
    }
}

// Turns one Qt event into window messages. For input the window procedure goes first and Qt's
// handling runs if it declines; for focus, size, move and activation Qt goes first, so that the
// handler sees the new state. Handlers may destroy the window, hence the repeated find(hwnd).
bool translateEvent(Window* w, QWidget* widget, QEvent* e, const std::function<bool(QEvent*)>& native)
{
    // Kept in a local because w may be deleted by a handler, while the handle can still be looked
    // up.
    HWND hwnd = w->hwnd;
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(e);
        // Reporting the event as handled swallows it; otherwise Qt could offer it to the parent
        // widget.
        if (inputBlocked(w))
            return true;
        QPoint p = me->position().toPoint();
        QPoint global = me->globalPosition().toPoint();
        setLastMessagePos(global);
        UINT msg = WM_MOUSEMOVE;
        // A button that is neither left nor right is reported as the middle one.
        bool left = me->button() == Qt::LeftButton, right = me->button() == Qt::RightButton;
        if (e->type() == QEvent::MouseButtonPress)
            msg = left ? WM_LBUTTONDOWN : right ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
        else if (e->type() == QEvent::MouseButtonRelease)
            msg = left ? WM_LBUTTONUP : right ? WM_RBUTTONUP : WM_MBUTTONUP;
        else if (e->type() == QEvent::MouseButtonDblClick) {
            // A class without CS_DBLCLKS gets the second press of a double click as another
            // button-down message.
            bool dbl = (w->classStyle & CS_DBLCLKS) != 0;
            msg = left  ? (dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN)
                : right ? (dbl ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN)
                        : (dbl ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN);
        }
        // A window holding the capture gets the mouse wherever it is.
        Window* target = w;
        if (g_capture && g_capture != hwnd) {
            // Coordinates are recomputed relative to the capture holder. They can be negative or
            // lie beyond its size when the pointer is outside.
            if (Window* c = find(g_capture)) {
                target = c;
                if (c->widget)
                    p = c->widget->mapFromGlobal(global);
            }
        }
        // The short casts keep the sign in 16 bits: x = -3 is stored as 0xFFFD, and reading it
        // back as a short gives -3.
        MSG m { target->hwnd, msg, mouseKeyFlags(me->buttons(), me->modifiers()),
            MAKELPARAM((WORD)(short)p.x(), (WORD)(short)p.y()), messageTime(), { global.x(), global.y() } };
        bool consumed = routeInput(target, m, true);
        // Qt's own handling is tried just for the window that received the event. When the message
        // went to a capture holder, this widget must not act on it as well.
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
        // Qt and Win32 both count 120 units for one wheel notch, so the delta goes into the high
        // word unchanged, negative when turned towards the user.
        WPARAM wp = MAKEWPARAM(
            (WORD)mouseKeyFlags(we->buttons(), we->modifiers()), (WORD)(short)we->angleDelta().y());
        // Wheel messages carry screen coordinates in lParam, unlike the button and move messages
        // above, which use client coordinates.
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
        // If no system menu is shown, Alt+Space goes on as an ordinary key.
        if (press && alt && ke->key() == Qt::Key_Space && showSystemMenu(hwnd))
            return true;
        UINT vk = virtualKey(ke);
        bool consumed = false;
        if (vk) {
            // The Win32 key layout: repeat count 1 in the low word, scan code in bits 16 to 23,
            // Alt in bit 29, previously down in bit 30, release in bit 31. Scan code 0x1E pressed
            // without Alt gives 0x001E0001, and its release 0xC01E0001.
            LPARAM lp = 1 | ((LPARAM)(ke->nativeScanCode() & 0xFF) << 16) | (alt ? (1 << 29) : 0)
                | (press ? 0 : (LPARAM)(3u << 30)) | (ke->isAutoRepeat() ? (1 << 30) : 0);
            UINT msg = press ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
            MSG m { hwnd, msg, vk, lp, messageTime(), { g_lastPos.x(), g_lastPos.y() } };
            consumed = routeInput(w, m, false);
            if (!find(hwnd))
                return true;
        }
        // The character message is made right here from Qt's text, not by a later translation
        // step. A key-down that was consumed therefore produces no character.
        if (press && !consumed) {
            QString t = ke->text();
            // Control characters are left out: Enter (0x0D), Tab (0x09) and Backspace (0x08) reach
            // the window as key messages alone.
            if (!t.isEmpty() && t[0].unicode() >= 0x20 && t[0].unicode() != 0x7F) {
                MSG m { hwnd, alt ? (UINT)WM_SYSCHAR : (UINT)WM_CHAR, (WPARAM)t[0].unicode(), 1,
                    messageTime(), { g_lastPos.x(), g_lastPos.y() } };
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
        // One request gives one WM_MOUSELEAVE. The flag is cleared before the dispatch so that the
        // handler can ask again with TrackMouseEvent.
        if (w->trackLeave) {
            w->trackLeave = false;
            dispatch(hwnd, WM_MOUSELEAVE, 0, 0);
            if (!find(hwnd))
                return true;
        }
        return native(e);
    case QEvent::FocusIn: {
        bool r = native(e);
        // The window that lost the focus is not looked up, so WM_SETFOCUS arrives with a null
        // wParam.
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
        // The focus may go to a widget inside a control, which has no handle, so the nearest
        // ancestor with one is reported; null if there is none.
        for (QWidget* x = f; x && !now; x = x->parentWidget())
            now = handleOf(x);
        dispatch(hwnd, WM_KILLFOCUS, (WPARAM)now, 0);
        if (Window* x = find(hwnd))
            sendFocusNotification(x, false);
        return r;
    }
    case QEvent::Resize: {
        bool r = native(e);
        // Size changes during creation and destruction send no WM_SIZE; created is set after
        // WM_CREATE has succeeded.
        if (w->created && !w->destroying) {
            QSize s = widget->size();
            // The old picture is kept at the top left and the rest starts grey, so something
            // sensible shows until the program repaints. A window that has not drawn yet is left
            // to ensureSurface.
            if (!w->surface.isNull() && w->surface.size() != s) {
                QImage n(s, QImage::Format_RGB32);
                n.fill(QColor(192, 192, 192));
                QPainter p(&n);
                p.drawImage(0, 0, w->surface);
                p.end();
                w->surface = n;
            }
            // A resize invalidates the whole window and not just the new strip, because layouts
            // usually depend on the size.
            w->invalid = QRegion(0, 0, s.width(), s.height());
            w->erasePending = true;
            UINT type = widget->isMinimized() ? SIZE_MINIMIZED
                : widget->isMaximized()       ? SIZE_MAXIMIZED
                                              : SIZE_RESTORED;
            dispatch(hwnd, WM_SIZE, type, MAKELPARAM((WORD)s.width(), (WORD)s.height()));
        }
        return r;
    }
    case QEvent::Move: {
        bool r = native(e);
        // As with WM_SIZE, the moves that creation itself causes are not reported.
        if (w->created && !w->destroying) {
            QPoint p = widget->pos();
            dispatch(hwnd, WM_MOVE, 0, MAKELPARAM((WORD)(short)p.x(), (WORD)(short)p.y()));
        }
        return r;
    }
    case QEvent::Close:
        // The window closes through WM_SYSCOMMAND / WM_CLOSE, as the program decides.
        e->ignore();
        // The Qt event was refused above, so Qt does not hide the widget. While the window is
        // disabled, for example as the owner of a modal dialog, the request is dropped.
        if (!inputBlocked(w))
            dispatch(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        return true;
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate: {
        bool r = native(e);
        // Activation concerns top-level windows; children learn of it through the focus messages.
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
        // Without either sign of acceptance the drag stays with Qt, so a control's own drag
        // handling keeps working.
        if (w->acceptFiles || (w->exStyle & WS_EX_ACCEPTFILES))
            return handleFileDrop(w, e);
        return native(e);
    }
    default:
        return native(e);
    }
}

// ---------------------------------------------------------------- painting

void requestPaint(Window* w, const QRect* r, bool erase)
{
    // Adds an area, clipped to the widget, to the region waiting for WM_PAINT and asks Qt for a
    // later paint. Nothing is drawn here, and repeated requests merge. A null r means the whole
    // widget.
    if (!w->widget)
        return;
    QRect all = w->widget->rect();
    QRect area = r ? r->intersected(all) : all;
    if (area.isEmpty())
        return;
    w->invalid += area;
    // Once requested, the erase stays pending until paintWindow does it; a later request without
    // erase does not cancel it.
    if (erase)
        w->erasePending = true;
    // With redrawing off the area is still remembered in invalid, but no Qt update is queued for
    // it.
    if (!w->redrawOff)
        w->widget->update(area);
}

// Returns the window's backing image, rebuilt when the widget's size has changed. It is at least 1
// x 1, because a QImage without pixels cannot be painted on. The reference points into the record
// and ends with it.
static QImage& ensureSurface(Window* w)
{
    QSize s = w->widget ? w->widget->size() : QSize(0, 0);
    if (w->surface.size() != s) {
        QImage n(s.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        COLORREF face = GetSysColor(15);
        n.fill(QColor(GetRValue(face), GetGValue(face), GetBValue(face)));
        // The old picture covers the fill, so just the area gained by growing shows the plain
        // colour.
        if (!w->surface.isNull()) {
            QPainter p(&n);
            p.drawImage(0, 0, w->surface);
        }
        w->surface = n;
    }
    return w->surface;
}

// Answers one Qt paint event. Parts that the program must draw go through WM_ERASEBKGND and
// WM_PAINT into the surface; parts already drawn there are just copied. Then either the surface or
// Qt's own painting reaches the screen.
void paintWindow(Window* w, QWidget* widget, QPaintEvent* e, const std::function<void(QPaintEvent*)>& native)
{
    HWND hwnd = w->hwnd;
    QRegion R = e->region();
    // Areas drawn outside WM_PAINT and not invalidated since: the surface is up to date there. If
    // R is exactly such a 10 x 10 patch, winRgn below is empty and no message is sent.
    QRegion onlyBlit = w->blitOnly - w->invalid;
    QRegion winRgn = R - onlyBlit;
    // Something must be painted that nobody invalidated, so Qt itself asked for it, for example
    // when the window was first shown. Its background needs erasing too.
    bool exposure = !(winRgn - w->invalid).isEmpty();
    // Both regions are reduced before the messages go out, so what a handler invalidates while
    // painting is kept for the next paint.
    w->blitOnly -= R;
    w->invalid -= R;
    if (!winRgn.isEmpty() && !w->destroying) {
        ensureSurface(w);
        QRegion rgn = winRgn;
        // Points at a local, so it has to be reset before this function returns. While it is set,
        // surfaceChanged asks for no extra updates, which would otherwise make painting trigger
        // itself again.
        w->paintRegion = &rgn;
        if (w->erasePending || exposure) {
            // Cleared before the dispatch, so that an erase requested by the handler survives.
            w->erasePending = false;
            HDC dc = GetDC(hwnd);
            dispatch(hwnd, WM_ERASEBKGND, (WPARAM)dc, 0);
            if (find(hwnd))
                ReleaseDC(hwnd, dc);
        }
        Window* x = find(hwnd);
        if (!x)
            return;
        // Set during WM_PAINT when the painting is left to the Qt widget; cleared first so that an
        // earlier answer does not count.
        x->nativePaint = false;
        dispatch(hwnd, WM_PAINT, 0, 0);
        x = find(hwnd);
        if (!x)
            return;
        x->paintRegion = nullptr;
        // Remembered for later paint events that just copy: they send no WM_PAINT but must choose
        // the same way of drawing.
        x->nativeLast = x->nativePaint;
    }
    if (w->nativeLast) {
        native(e);
        return;
    }
    QPainter p(widget);
    const QImage& s = ensureSurface(w);
    // Copies surface to widget at the same coordinates, limited to the rectangles Qt asked for.
    for (const QRect& r : R)
        p.drawImage(r.topLeft(), s, r);
}

void applyFont(Window* w)
{
    if (!w->widget)
        return;
    // Without a font handle the widget keeps the font it has.
    if (w->font) {
        QFont f = qtFont(w->font);
        w->widget->setFont(f);
    }
}

QFont dialogFont(const char* face, int pointSize, int weight, bool italic)
{
    // The faces the programs name, mapped to installed metric-compatible families.
    std::string f = face ? face : "";
    std::string lower;
    for (char c : f)
        lower += (char)tolower((unsigned char)c);
    QString family = "Liberation Sans";
    // "serif" also occurs in sans names, hence the second test: "MS Sans Serif" ends as Liberation
    // Sans, "Times New Roman" as Liberation Serif.
    if (lower.find("times") != std::string::npos || lower.find("serif") != std::string::npos
        || lower.find("roman") != std::string::npos)
        family = lower.find("sans") != std::string::npos ? "Liberation Sans" : "Liberation Serif";
    // Tested last, so a fixed-width name overrides the choice above.
    if (lower.find("courier") != std::string::npos || lower.find("mono") != std::string::npos
        || lower.find("fixedsys") != std::string::npos)
        family = "Liberation Mono";
    // The size is rounded to whole pixels by adding half of 72: 8 points give (768 + 36) / 72 =
    // 11, 9 points give 12. A size of 0 would give 0 pixels, which QFont rejects, so it is raised
    // to 1.
    QFont font(family);
    // Points at the platform's 96 logical pixels per inch, so layouts do not depend on the screen.
    font.setPixelSize(std::max(1, (pointSize * 96 + 36) / 72));
    // Weights follow the Win32 scale and are reduced to three steps; 0 means unspecified and
    // leaves the font's default.
    if (weight > 0)
        font.setWeight(weight >= 700 ? QFont::Bold : weight >= 600 ? QFont::DemiBold : QFont::Normal);
    font.setItalic(italic);
    return font;
}

// Removes the mnemonic marks of a caption: "&Save && Quit" becomes "Save & Quit". A single
// ampersand at the very end is dropped. With noPrefix the text is taken literally.
QString mnemonicText(const std::string& text, bool noPrefix)
{
    QString t = qs(text.c_str());
    if (noPrefix)
        return t;
    QString out;
    for (int i = 0; i < t.size(); ++i) {
        if (t[i] == '&') {
            if (i + 1 < t.size() && t[i + 1] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out += t[i];
    }
    return out;
}

// Sends WM_COMMAND with the id in the low word and the code in the high word, each cut to 16 bits.
// The parent runs at once and may destroy the control, so w may be gone on return.
void notifyParent(Window* w, UINT code)
{
    if (!w->parent || (w->exStyle & WS_EX_NOPARENTNOTIFY && false))
        return;
    dispatch(w->parent, WM_COMMAND, MAKEWPARAM((WORD)w->id, (WORD)code), (LPARAM)w->hwnd);
}

// The parent's answer is returned because some notifications are questions. hdr has to be the
// first member of the larger record when one is sent.
LRESULT notifyParentNm(Window* w, NMHDR* hdr)
{
    if (!w->parent)
        return 0;
    return dispatch(w->parent, WM_NOTIFY, (WPARAM)w->id, (LPARAM)hdr);
}

// ---------------------------------------------------------------- creation

static Kind kindOf(const std::string& cls)
{
    // Class names are compared without regard to case, as Win32 does.
    std::string l;
    for (char c : cls)
        l += (char)tolower((unsigned char)c);
    if (l == "button")
        return Kind::Button;
    if (l == "static")
        return Kind::Static;
    if (l == "edit" || l == "richedit" || l == "richedit20a")
        return Kind::Edit;
    if (l == "combobox" || l == "comboboxex32")
        return Kind::ComboBox;
    if (l == "listbox")
        return Kind::ListBox;
    if (l == "syslistview32")
        return Kind::ListView;
    if (l == "systreeview32")
        return Kind::TreeView;
    if (l == "msctls_progress32")
        return Kind::Progress;
    if (l == "tooltips_class32")
        return Kind::ToolTip;
    if (l == "msctls_updown32")
        return Kind::UpDown;
    if (l == "msctls_trackbar32")
        return Kind::Trackbar;
    if (l == "scrollbar")
        return Kind::ScrollBar;
    if (l == "systabcontrol32")
        return Kind::Tab;
    // The Win32 name of the standard dialog class.
    if (l == "#32770")
        return Kind::Dialog;
    // Not a built-in control; createWindow then looks for a class registered by the program.
    return Kind::Generic;
}

// Creates the record, the core's handle and the Qt widget, then sends WM_NCCREATE and WM_CREATE.
// Returns null if registration fails, if a handler refuses or if the window is destroyed
// meanwhile; what had been built is then taken down again.
HWND createWindow(DWORD exStyle, const std::string& className, const std::string& text, DWORD style,
    QRect rect, HWND parent, int id, LPVOID param, HWND owner)
{
    setupGuiThread();
    Registry& r = reg();
    auto* w = new Window;
    Kind kind = kindOf(className);
    WNDCLASS wc {};
    // Registered classes are consulted for Generic names alone, so a program's class cannot
    // replace a built-in control of the same name.
    bool registered
        = kind == Kind::Generic && !className.empty() && ::GetClassInfo(nullptr, className.c_str(), &wc);
    w->className = className;
    w->kind = kind;
    w->style = style;
    w->exStyle = exStyle;
    // Only children have an id; for other windows the same argument still reaches the program
    // through the CREATESTRUCT.
    w->id = (style & WS_CHILD) ? id : 0;
    w->parent = (style & WS_CHILD) ? parent : nullptr;
    // For a window without WS_CHILD the parent argument means the owner, unless an owner is given
    // separately.
    w->owner = (style & WS_CHILD) ? nullptr : (owner ? owner : parent);
    w->text = text;
    w->isDialog = w->kind == Kind::Dialog;
    if (registered) {
        w->classProc = wc.lpfnWndProc ? wc.lpfnWndProc : defWindowProc;
        w->classCursor = wc.hCursor;
        w->classBackground = wc.hbrBackground;
        w->classStyle = wc.style;
    } else if (w->kind == Kind::Dialog) {
        w->classProc = dialogProc;
        w->classStyle = CS_DBLCLKS | CS_SAVEBITS;
    } else if (w->kind == Kind::Generic) {
        w->classProc = defWindowProc;
        w->classStyle = CS_DBLCLKS;
    } else {
        w->classProc = controlProc;
        w->classStyle = CS_DBLCLKS;
    }
    // The core's registry gives the handle: SendMessage, PostMessage, timers and
    // GetWindowLong reach the window through it from any thread.
    platform::WindowRegistration regn;
    regn.proc = w->classProc;
    regn.defProc = defWindowProc;
    regn.object = w;
    regn.parent = (style & WS_CHILD) ? w->parent : w->owner;
    regn.style = style;
    regn.exStyle = exStyle;
    regn.id = w->id;
    regn.instance = AfxGetInstanceHandle();
    regn.extraBytes = (int)sizeof(LONG_PTR) * 2; // DWL_MSGRESULT and a spare word for dialogs
    w->hwnd = platform::RegisterWindow(regn);
    // Nothing refers to the record yet, so deleting it is enough.
    if (!w->hwnd) {
        delete w;
        return nullptr;
    }
    {
        std::lock_guard<std::recursive_mutex> g(r.lock);
        // Entered before the widget is made, so find already works for calls that makeWidget leads
        // to.
        r.windows[w->hwnd] = w;
        if (Window* p = w->parent ? find(w->parent) : nullptr)
            p->children.push_back(w->hwnd);
        else
            r.topLevels.push_back(w->hwnd);
    }
    Window* pw = find(w->parent);
    QWidget* widget = makeWidget(w, pw ? pw->widget.data() : nullptr);
    w->widget = widget;
    {
        std::lock_guard<std::recursive_mutex> g(r.lock);
        r.byWidget[widget] = w->hwnd;
    }
    if (!(style & WS_CHILD)) {
        startWindowDirectory();
        Window* ow = find(w->owner);
        if (ow && ow->widget) {
            QWidget* top = ow->widget->window();
            // setParent with a parent alone would turn the window into an embedded child. Passing
            // Qt::Window keeps it top-level while Qt still ties it to its owner's window.
            widget->setParent(top, widget->windowFlags() | Qt::Window);
        }
    }
    widget->setGeometry(rect);
    // Every window hears the pointer move over it, buttons up or down (hover effects).
    widget->setMouseTracking(true);
    applyStyle(w);

    HWND hwnd = w->hwnd;
    // The members come in CREATESTRUCT order, with height before width and y before x. The text
    // pointers are good only during the two creation messages.
    CREATESTRUCT cs { param, nullptr, (HMENU)(intptr_t)id, parent, rect.height(), rect.width(), rect.y(),
        rect.x(), (LONG)style, text.c_str(), className.c_str(), exStyle };
    // A hook lets CWnd::CreateEx attach its object before WM_NCCREATE arrives.
    extern void attachCreatingWindow(HWND);
    attachCreatingWindow(hwnd);
    // Zero from WM_NCCREATE refuses the window, while WM_CREATE refuses with -1.
    if (!dispatch(hwnd, WM_NCCREATE, 0, (LPARAM)&cs)) {
        destroyWindow(hwnd);
        return nullptr;
    }
    if (!find(hwnd))
        return nullptr;
    if (dispatch(hwnd, WM_CREATE, 0, (LPARAM)&cs) == -1) {
        destroyWindow(hwnd);
        return nullptr;
    }
    // Either message may have destroyed the window, so the old pointer is not reused.
    w = find(hwnd);
    if (!w)
        return nullptr;
    // From here on translateEvent reports size changes and moves to the window.
    w->created = true;
    // A child is simply shown; a top-level window goes through ShowWindow, which also raises and
    // activates it.
    if ((style & WS_VISIBLE) && (style & WS_CHILD))
        widget->show();
    else if (style & WS_VISIBLE)
        ShowWindow(hwnd, SW_SHOW);
    return hwnd;
}

// The entry point for closing a window. The destroying flag makes a second call, for instance from
// a WM_DESTROY handler, return at once, and it also stops WM_SIZE, WM_MOVE and WM_PAINT.
void destroyWindow(HWND hwnd)
{
    Window* w = find(hwnd);
    if (!w || w->destroying)
        return;
    w->destroying = true;
    if (w->widget && !(w->style & WS_CHILD))
        w->widget->hide();
    // Ends the nested event loop of a modal window, so the code waiting in it can go on.
    if (w->modalLoop)
        w->modalLoop->exit(0);
    // The core sends WM_DESTROY, destroys the children and owned windows, sends
    // WM_NCDESTROY (where releaseWindow forgets the record) and forgets the handle.
    if (!::DestroyWindow(hwnd))
        releaseWindow(hwnd);
}

// Takes the record out of the registry, cuts its ties to widget, core and menus, and deletes it.
// After the registry step find returns null for the handle, so late events and calls see no
// window.
void releaseWindow(HWND hwnd)
{
    Registry& r = reg();
    Window* w;
    QWidget* widget = nullptr;
    CWnd* temporary = nullptr;
    {
        // The lock covers the containers alone; the Qt calls come after it is released, because
        // they can run event handlers.
        std::lock_guard<std::recursive_mutex> g(r.lock);
        auto it = r.windows.find(hwnd);
        if (it == r.windows.end())
            return;
        w = it->second;
        r.windows.erase(it);
        if (Window* p = w->parent ? (r.windows.count(w->parent) ? r.windows[w->parent] : nullptr) : nullptr)
            p->children.erase(std::remove(p->children.begin(), p->children.end(), hwnd), p->children.end());
        r.topLevels.erase(std::remove(r.topLevels.begin(), r.topLevels.end(), hwnd), r.topLevels.end());
        widget = w->widget;
        if (widget)
            r.byWidget.erase(widget);
        temporary = w->temporary;
    }
    // Needed here as well, because the core may destroy a window without going through
    // destroyWindow, for example along with its owner.
    if (w->modalLoop)
        w->modalLoop->exit(0);
    // A window's menus go with it.
    if (w->systemMenu)
        DestroyMenu(w->systemMenu);
    // A child's menu is left alone.
    if (w->menu && !(w->style & WS_CHILD))
        DestroyMenu(w->menu);
    // A capture must not outlive its window, or input would be directed at a dead handle.
    if (g_capture == hwnd) {
        g_capture = nullptr;
        if (widget)
            widget->releaseMouse();
    }
    // Makes the widget treat later events as a plain Qt widget would. This has to come before hide
    // below, since the events it causes would otherwise reach a record about to be deleted.
    if (w->host)
        w->host->detachRecord();
    if (widget) {
        widget->hide();
        // The widget may be inside one of its own event handlers right now.
        widget->deleteLater();
    }
    // The core still holds the record's address, so it is cleared before the delete.
    platform::SetWindowObject(hwnd, nullptr);
    extern void forgetTemporary(CWnd*);
    if (temporary)
        forgetTemporary(temporary);
    delete w;
}

} // namespace mfc_internal

using namespace mfc_internal;

// ---------------------------------------------------------------- Win32 window functions

int GetClassName(HWND hwnd, LPSTR buf, int max)
{
    Window* w = find(hwnd);
    if (!w || !buf || max <= 0)
        return 0;
    // Leaves room for the terminator: "Button" into a buffer of 4 gives "But" and returns 3.
    int n = std::min((int)w->className.size(), max - 1);
    memcpy(buf, w->className.data(), (size_t)n);
    buf[n] = '\0';
    return n;
}

// Changes the parent in the core, in the children lists and in Qt. WS_CHILD is not touched.
// Returns the previous parent.
HWND SetParent(HWND hwnd, HWND parent)
{
    Window* w = find(hwnd);
    Window* p = find(parent);
    if (!w)
        return nullptr;
    HWND old = w->parent;
    platform::SetWindowParent(hwnd, parent);
    if (Window* op = find(old))
        op->children.erase(std::remove(op->children.begin(), op->children.end(), hwnd), op->children.end());
    w->parent = parent;
    if (p) {
        p->children.push_back(hwnd);
        if (w->widget && p->widget) {
            // QWidget::setParent hides the widget, so its visibility is taken from the style and
            // restored afterwards.
            bool vis = w->style & WS_VISIBLE;
            w->widget->setParent(p->widget);
            w->widget->setVisible(vis);
        }
    }
    return old;
}

// Null stands for the desktop; MapWindowPoints likewise reads a null window as screen coordinates.
HWND GetDesktopWindow()
{
    return nullptr;
}

HWND GetWindow(HWND hwnd, UINT cmd)
{
    Window* w = find(hwnd);
    if (!w)
        return nullptr;
    if (cmd == GW_CHILD)
        return w->children.empty() ? nullptr : w->children.front();
    if (cmd == GW_OWNER)
        return w->owner;
    // Siblings come in list order, which is the order in which they were added; raising a window
    // does not change it.
    std::vector<HWND> sibs = (w->style & WS_CHILD) ? childrenOf(w->parent) : topLevelWindows();
    auto it = std::find(sibs.begin(), sibs.end(), hwnd);
    if (it == sibs.end())
        return nullptr;
    switch (cmd) {
    case GW_HWNDFIRST:
        return sibs.front();
    case GW_HWNDLAST:
        return sibs.back();
    case GW_HWNDNEXT:
        return it + 1 == sibs.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV:
        return it == sibs.begin() ? nullptr : *(it - 1);
    default:
        return nullptr;
    }
}

HWND GetTopWindow(HWND hwnd)
{
    return hwnd ? GetWindow(hwnd, GW_CHILD) : nullptr;
}

// GA_PARENT gives the direct parent, and null for a top-level window. Other values climb to the
// top-level window, and GA_ROOTOWNER goes on through the owners. The climb ends at the last window
// whose parent is still registered.
HWND GetAncestor(HWND hwnd, UINT flags)
{
    Window* w = find(hwnd);
    if (!w)
        return nullptr;
    if (flags == GA_PARENT)
        return (w->style & WS_CHILD) ? w->parent : nullptr;
    while (w && (w->style & WS_CHILD) && find(w->parent))
        w = find(w->parent);
    if (flags == GA_ROOTOWNER)
        while (w && find(w->owner))
            w = find(w->owner);
    return w ? w->hwnd : nullptr;
}

LRESULT DefDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return dialogProc(hwnd, msg, wParam, lParam);
}

BOOL SetWindowText(HWND hwnd, LPCSTR text)
{
    // Goes through sendMessage, so it also works from other threads. A null text is sent as an
    // empty one.
    return find(hwnd) ? (BOOL)sendMessage(hwnd, WM_SETTEXT, 0, (LPARAM)(text ? text : "")) : FALSE;
}

int GetWindowText(HWND hwnd, LPSTR buf, int max)
{
    if (!buf || max <= 0)
        return 0;
    // Terminated first, so the buffer holds a valid string even when the window is unknown.
    buf[0] = '\0';
    return find(hwnd) ? (int)sendMessage(hwnd, WM_GETTEXT, (WPARAM)max, (LPARAM)buf) : 0;
}

int GetWindowTextLength(HWND hwnd)
{
    return find(hwnd) ? (int)sendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0) : 0;
}

BOOL ShowWindow(HWND hwnd, int cmd)
{
    Window* w = find(hwnd);
    if (!w || !w->widget)
        return FALSE;
    // Taken from the style bit, not from Qt, so a child of a hidden parent can still count as
    // visible.
    BOOL wasVisible = (w->style & WS_VISIBLE) != 0;
    bool show = cmd != SW_HIDE;
    // WM_SHOWWINDOW is sent when the visibility changes, not on repeated calls.
    if (show != (bool)wasVisible)
        dispatch(hwnd, WM_SHOWWINDOW, show, 0);
    w = find(hwnd);
    if (!w || !w->widget)
        return wasVisible;
    if (show)
        w->style |= WS_VISIBLE;
    else
        w->style &= ~WS_VISIBLE;
    storeStyle(w);
    QWidget* q = w->widget;
    switch (cmd) {
    case SW_HIDE:
        q->hide();
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        q->showMinimized();
        break;
    case SW_SHOWMAXIMIZED:
        q->showMaximized();
        break;
    case SW_RESTORE:
        q->showNormal();
        break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
        // Set for this one call, so that a later ordinary show activates the window again.
        q->setAttribute(Qt::WA_ShowWithoutActivating, true);
        q->show();
        q->setAttribute(Qt::WA_ShowWithoutActivating, false);
        break;
    default:
        q->show();
        if (!(w->style & WS_CHILD)) {
            q->raise();
            q->activateWindow();
        }
        break;
    }
    return wasVisible;
}

BOOL IsWindowVisible(HWND hwnd)
{
    Window* w = find(hwnd);
    if (!w)
        return FALSE;
    // The window and its ancestors up to the top level must all have the visible bit.
    for (; w; w = (w->style & WS_CHILD) ? find(w->parent) : nullptr)
        if (!(w->style & WS_VISIBLE))
            return FALSE;
    return TRUE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    Window* w = find(hwnd);
    if (!w)
        return FALSE;
    BOOL wasDisabled = (w->style & WS_DISABLED) != 0;
    // No change, so no WM_ENABLE is sent. Like the normal path this returns whether the window was
    // disabled before.
    if ((bool)enable == !wasDisabled)
        return wasDisabled;
    if (enable)
        w->style &= ~WS_DISABLED;
    else
        w->style |= WS_DISABLED;
    storeStyle(w);
    // Controls grey out; a top-level window only stops taking input, as on the original.
    if (w->widget && (w->style & WS_CHILD))
        w->widget->setEnabled(enable);
    dispatch(hwnd, WM_ENABLE, enable, 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd)
{
    Window* w = find(hwnd);
    return w && !(w->style & WS_DISABLED);
}

BOOL IsIconic(HWND hwnd)
{
    Window* w = find(hwnd);
    return w && w->widget && w->widget->isMinimized();
}

BOOL IsZoomed(HWND hwnd)
{
    Window* w = find(hwnd);
    return w && w->widget && w->widget->isMaximized();
}

BOOL MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint)
{
    return SetWindowPos(
        hwnd, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// Applies geometry, stacking, styles and visibility in that order, each unless its flag holds it
// back, so a window shown by this call already appears in its new place.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    Window* w = find(hwnd);
    if (!w || !w->widget)
        return FALSE;
    QWidget* q = w->widget;
    QRect g = q->geometry();
    // move places the frame, so the starting point has to be the frame's corner too. With the
    // frame at (100, 100) and the client at (104, 123), using the client's corner would shift the
    // window by (4, 23) on each call with SWP_NOMOVE.
    if (!(w->style & WS_CHILD))
        g.moveTopLeft(q->frameGeometry().topLeft());
    if (!(flags & SWP_NOMOVE))
        g.moveTopLeft(QPoint(x, y));
    if (!(flags & SWP_NOSIZE))
        g.setSize(QSize(std::max(cx, 0), std::max(cy, 0)));
    if (!(flags & (SWP_NOMOVE | SWP_NOSIZE)) || !(flags & SWP_NOMOVE) || !(flags & SWP_NOSIZE)) {
        if (w->style & WS_CHILD) {
            q->setGeometry(g);
        } else {
            q->move(g.topLeft());
            q->resize(g.size());
        }
    }
    // HWND_TOP is null, so a null insertAfter without SWP_NOZORDER raises the window.
    if (!(flags & SWP_NOZORDER)) {
        if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST)
            q->raise();
        else if (insertAfter == HWND_BOTTOM)
            q->lower();
        else if (Window* a = find(insertAfter); a && a->widget)
            q->stackUnder(a->widget);
    }
    if (flags & SWP_FRAMECHANGED) {
        // Style bits set with SetWindowLong take effect now.
        w->style = (DWORD)::GetWindowLong(hwnd, GWL_STYLE);
        w->exStyle = (DWORD)::GetWindowLong(hwnd, GWL_EXSTYLE);
        applyStyle(w);
    }
    // SW_SHOWNA shows the window without activating it.
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(hwnd, SW_SHOWNA);
    if (flags & SWP_HIDEWINDOW)
        ShowWindow(hwnd, SW_HIDE);
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT r)
{
    Window* w = find(hwnd);
    if (!w || !w->widget || !r)
        return FALSE;
    // A child reports its widget's rectangle on the screen, a top-level window includes its frame.
    // Right and bottom are computed as left + width and top + height because QRect::right() is one
    // pixel less than a RECT needs.
    QRect g;
    if (w->style & WS_CHILD)
        g = QRect(w->widget->mapToGlobal(QPoint(0, 0)), w->widget->size());
    else
        g = w->widget->frameGeometry();
    *r = RECT { g.left(), g.top(), g.left() + g.width(), g.top() + g.height() };
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT r)
{
    Window* w = find(hwnd);
    if (!w || !w->widget || !r)
        return FALSE;
    *r = RECT { 0, 0, w->widget->width(), w->widget->height() };
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT p)
{
    Window* w = find(hwnd);
    if (!w || !w->widget || !p)
        return FALSE;
    QPoint g = w->widget->mapToGlobal(QPoint(p->x, p->y));
    p->x = g.x();
    p->y = g.y();
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT p)
{
    Window* w = find(hwnd);
    if (!w || !w->widget || !p)
        return FALSE;
    QPoint c = w->widget->mapFromGlobal(QPoint(p->x, p->y));
    p->x = c.x();
    p->y = c.y();
    return TRUE;
}

// Works out one offset from the two client origins and adds it to each point. From a window at
// (300, 200) to one at (250, 180) the offset is (50, 20), so (10, 10) becomes (60, 30). The offset
// is also returned, packed into two words.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count)
{
    POINT origin { 0, 0 }, target { 0, 0 };
    if (from)
        ClientToScreen(from, &origin);
    if (to)
        ClientToScreen(to, &target);
    int dx = origin.x - target.x, dy = origin.y - target.y;
    for (UINT i = 0; i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return MAKELONG((WORD)(short)dx, (WORD)(short)dy);
}

BOOL InvalidateRect(HWND hwnd, const RECT* r, BOOL erase)
{
    Window* w = find(hwnd);
    if (!w)
        return FALSE;
    if (r) {
        QRect q(r->left, r->top, r->right - r->left, r->bottom - r->top);
        requestPaint(w, &q, erase);
    } else {
        requestPaint(w, nullptr, erase);
    }
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* r)
{
    Window* w = find(hwnd);
    if (!w)
        return FALSE;
    if (r)
        w->invalid -= QRect(r->left, r->top, r->right - r->left, r->bottom - r->top);
    else
        w->invalid = QRegion();
    return TRUE;
}

// repaint runs paintWindow before this returns, so WM_PAINT has been handled by then. A hidden
// window keeps its invalid region for later.
BOOL UpdateWindow(HWND hwnd)
{
    Window* w = find(hwnd);
    if (!w || !w->widget)
        return FALSE;
    if (!w->invalid.isEmpty() && w->widget->isVisible())
        w->widget->repaint(w->invalid);
    return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* r, HRGN, UINT flags)
{
    Window* w = find(hwnd);
    if (!w)
        return FALSE;
    if (flags & RDW_INVALIDATE)
        InvalidateRect(hwnd, r, (flags & RDW_ERASE) != 0);
    if (flags & RDW_VALIDATE)
        ValidateRect(hwnd, r);
    // The rectangle is in the parent's coordinates and is not passed on, so the children are
    // redrawn whole. RDW_UPDATENOW is removed for them.
    if (flags & RDW_ALLCHILDREN)
        for (HWND c : childrenOf(hwnd))
            RedrawWindow(c, nullptr, nullptr, flags & ~RDW_UPDATENOW);
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW))
        UpdateWindow(hwnd);
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT r, BOOL)
{
    Window* w = find(hwnd);
    if (!w)
        return FALSE;
    QRect b = w->invalid.boundingRect();
    if (r)
        *r = RECT { b.left(), b.top(), b.left() + b.width(), b.top() + b.height() };
    return !b.isEmpty();
}

BOOL BringWindowToTop(HWND hwnd)
{
    Window* w = find(hwnd);
    if (!w || !w->widget)
        return FALSE;
    w->widget->raise();
    return TRUE;
}

BOOL SetForegroundWindow(HWND hwnd)
{
    Window* w = find(hwnd);
    if (!w || !w->widget) {
        // A handle without a widget here may be a window of another program, as FindWindowWithProp
        // returns.
        return foregroundOtherProcess(hwnd);
    }
    QWidget* top = w->widget->window();
    if (top->isMinimized())
        top->showNormal();
    top->raise();
    top->activateWindow();
    return TRUE;
}

HWND GetForegroundWindow()
{
    return GetActiveWindow();
}

HWND GetActiveWindow()
{
    QWidget* a = QApplication::activeWindow();
    return a ? handleOf(a) : nullptr;
}

HWND SetActiveWindow(HWND hwnd)
{
    HWND old = GetActiveWindow();
    Window* w = find(hwnd);
    if (w && w->widget)
        w->widget->window()->activateWindow();
    return old;
}

// An unknown or null window leaves the focus where it is. Returns the window that had it before.
HWND SetFocus(HWND hwnd)
{
    HWND old = GetFocus();
    Window* w = find(hwnd);
    if (w && w->widget) {
        QWidget* q = w->widget;
        // ClickFocus lets the widget take the focus while keeping it out of the Tab order.
        if (q->focusPolicy() == Qt::NoFocus)
            q->setFocusPolicy(Qt::ClickFocus);
        q->setFocus(Qt::OtherFocusReason);
    }
    return old;
}

HWND GetFocus()
{
    // The focus may be on a widget inside a control, such as the editor of a combo box, so the
    // nearest ancestor with a handle is the answer.
    for (QWidget* f = QApplication::focusWidget(); f; f = f->parentWidget())
        if (HWND h = handleOf(f))
            return h;
    return nullptr;
}

HWND SetCapture(HWND hwnd)
{
    HWND old = g_capture;
    Window* w = find(hwnd);
    // An unknown or null handle does not end the current capture; ReleaseCapture does that.
    if (!w)
        return old;
    if (old && old != hwnd) {
        if (Window* o = find(old); o && o->widget)
            o->widget->releaseMouse();
        // Sent before g_capture changes, so the old holder still sees itself in GetCapture while
        // it learns of its successor.
        dispatch(old, WM_CAPTURECHANGED, 0, (LPARAM)hwnd);
    }
    g_capture = hwnd;
    // Qt can grab for a visible widget only. Without the grab translateEvent still redirects the
    // mouse events that other windows of the program receive.
    if (w->widget && w->widget->isVisible())
        w->widget->grabMouse();
    return old;
}

BOOL ReleaseCapture()
{
    HWND old = g_capture;
    if (!old)
        return TRUE;
    // Cleared before the message, so a handler that calls ReleaseCapture again returns at once
    // instead of recursing.
    g_capture = nullptr;
    if (Window* o = find(old)) {
        if (o->widget)
            o->widget->releaseMouse();
        dispatch(old, WM_CAPTURECHANGED, 0, 0);
    }
    return TRUE;
}

HWND GetCapture()
{
    return g_capture;
}

HWND WindowFromPoint(POINT p)
{
    QWidget* q = QApplication::widgetAt(QPoint(p.x, p.y));
    for (; q; q = q->parentWidget())
        if (HWND h = handleOf(q))
            return h;
    return nullptr;
}

// p is in the parent's client coordinates. Direct children are tried from the last added to the
// first, so with overlapping ones the later wins. No child there gives the parent itself, and a
// point outside it null.
HWND ChildWindowFromPoint(HWND parent, POINT p)
{
    Window* w = find(parent);
    if (!w || !w->widget)
        return nullptr;
    QPoint c(p.x, p.y);
    if (!w->widget->rect().contains(c))
        return nullptr;
    std::vector<HWND> kids = w->children;
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        Window* k = find(*it);
        if (k && k->widget && k->widget->geometry().contains(c))
            return *it;
    }
    return parent;
}

BOOL FlashWindow(HWND hwnd, BOOL)
{
    Window* w = find(hwnd);
    if (w && w->widget)
        QApplication::alert(w->widget->window());
    return FALSE;
}

BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data)
{
    Window* w = find(hwnd);
    if (!w || !name)
        return FALSE;
    // An integer name becomes its number behind "#": 5 is stored as "#5", the same property as the
    // string "#5". GetProp and RemoveProp have to build the key in the same way.
    w->props[IS_INTRESOURCE(name) ? "#" + std::to_string((uintptr_t)name) : std::string(name)] = data;
    return TRUE;
}

HANDLE GetProp(HWND hwnd, LPCSTR name)
{
    Window* w = find(hwnd);
    if (!w || !name)
        return nullptr;
    auto it = w->props.find(IS_INTRESOURCE(name) ? "#" + std::to_string((uintptr_t)name) : std::string(name));
    return it == w->props.end() ? nullptr : it->second;
}

HANDLE RemoveProp(HWND hwnd, LPCSTR name)
{
    Window* w = find(hwnd);
    if (!w || !name)
        return nullptr;
    std::string key = IS_INTRESOURCE(name) ? "#" + std::to_string((uintptr_t)name) : std::string(name);
    auto it = w->props.find(key);
    if (it == w->props.end())
        return nullptr;
    // The stored handle goes back to the caller; it is not freed here.
    HANDLE h = it->second;
    w->props.erase(it);
    return h;
}

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT tme)
{
    if (!tme)
        return FALSE;
    Window* w = find(tme->hwndTrack);
    if (!w)
        return FALSE;
    // Arms or, with TME_CANCEL, disarms the flag that translateEvent checks when the pointer
    // leaves.
    if (tme->dwFlags & TME_LEAVE)
        w->trackLeave = !(tme->dwFlags & TME_CANCEL);
    return TRUE;
}

BOOL GetCursorPos(LPPOINT p)
{
    if (!p)
        return FALSE;
    QPoint c = QCursor::pos();
    p->x = c.x();
    p->y = c.y();
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    QCursor::setPos(x, y);
    return TRUE;
}

BOOL ClipCursor(const RECT*)
{
    return TRUE;
}

SHORT GetKeyState(int key)
{
    // Asks for the modifiers as they are now, not as the last event reported them. Qt's modifiers
    // do not tell left from right, so both variants give the same answer. Keys not listed count as
    // up.
    Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
    Qt::MouseButtons b = QGuiApplication::mouseButtons();
    bool down = false;
    switch (key) {
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT:
        down = m & Qt::ShiftModifier;
        break;
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL:
        down = m & Qt::ControlModifier;
        break;
    case VK_MENU:
        down = m & Qt::AltModifier;
        break;
    case VK_LBUTTON:
        down = b & Qt::LeftButton;
        break;
    case VK_RBUTTON:
        down = b & Qt::RightButton;
        break;
    case VK_MBUTTON:
        down = b & Qt::MiddleButton;
        break;
    default:
        break;
    }
    // The high bit means down and makes the SHORT negative, so tests with "< 0" and with "&
    // 0x8000" both work.
    return down ? (SHORT)0x8000 : 0;
}

SHORT GetAsyncKeyState(int key)
{
    return GetKeyState(key);
}

DWORD GetMessagePos()
{
    return MAKELONG((WORD)(short)g_lastPos.x(), (WORD)(short)g_lastPos.y());
}
LONG GetMessageTime()
{
    return (LONG)g_lastTime;
}

int GetSystemMetrics(int index)
{
    QScreen* s = QGuiApplication::primaryScreen();
    // Without a screen, for example before the application object exists, a plain 1024 x 768
    // stands in so that layouts do not compute with zero.
    QRect g = s ? s->geometry() : QRect(0, 0, 1024, 768);
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXVIRTUALSCREEN:
        return g.width();
    case SM_CYSCREEN:
    case SM_CYFULLSCREEN:
    case SM_CYVIRTUALSCREEN:
        return g.height();
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
        return 16;
    case SM_CYCAPTION:
        return 19;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CYMENU:
        return 19;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return 4;
    case SM_CXDRAG:
    case SM_CYDRAG:
        return QApplication::startDragDistance();
    default:
        return 0;
    }
}

UINT GetDoubleClickTime()
{
    return (UINT)QApplication::doubleClickInterval();
}
BOOL IsWindowUnicode(HWND)
{
    return FALSE;
}

// The rectangle stays unchanged: setGeometry and resize, which createWindow and SetWindowPos use,
// take sizes without the frame, so there is nothing to add.
BOOL AdjustWindowRectEx(LPRECT, DWORD, BOOL, DWORD)
{
    return TRUE;
}

// ---------------------------------------------------------------- rectangles

#ifdef MFC_OWN_GEOMETRY
BOOL SetRect(LPRECT r, int l, int t, int rr, int b)
{
    if (!r)
        return FALSE;
    *r = RECT { l, t, rr, b };
    return TRUE;
}
BOOL SetRectEmpty(LPRECT r)
{
    return SetRect(r, 0, 0, 0, 0);
}
BOOL CopyRect(LPRECT dst, const RECT* src)
{
    if (!dst || !src)
        return FALSE;
    *dst = *src;
    return TRUE;
}
BOOL IsRectEmpty(const RECT* r)
{
    // A null, zero-sized or inverted rectangle counts as empty.
    return !r || r->left >= r->right || r->top >= r->bottom;
}
BOOL PtInRect(const RECT* r, POINT p)
{
    // Right and bottom are outside: {0, 0, 10, 10} contains (9, 9) but not (10, 10).
    return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}
BOOL EqualRect(const RECT* a, const RECT* b)
{
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
BOOL InflateRect(LPRECT r, int dx, int dy)
{
    if (!r)
        return FALSE;
    // Each side moves, so the width grows by 2 * dx; negative values shrink the rectangle and can
    // invert it.
    r->left -= dx;
    r->right += dx;
    r->top -= dy;
    r->bottom += dy;
    return TRUE;
}
BOOL OffsetRect(LPRECT r, int dx, int dy)
{
    if (!r)
        return FALSE;
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
    return TRUE;
}
BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b)
{
    // Built in a local, so dst may be the same rectangle as a or b. Rectangles that just touch
    // have no overlap: {0, 0, 10, 10} and {10, 0, 20, 10} give left = right = 10, and dst is set
    // to zeros.
    RECT r { std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
        std::min(a->bottom, b->bottom) };
    if (r.left >= r.right || r.top >= r.bottom) {
        *dst = RECT { 0, 0, 0, 0 };
        return FALSE;
    }
    *dst = r;
    return TRUE;
}
BOOL UnionRect(LPRECT dst, const RECT* a, const RECT* b)
{
    // An empty rectangle is ignored; otherwise {0, 0, 0, 0} would stretch the union to the origin.
    if (IsRectEmpty(a)) {
        *dst = IsRectEmpty(b) ? RECT { 0, 0, 0, 0 } : *b;
        return !IsRectEmpty(dst);
    }
    if (IsRectEmpty(b)) {
        *dst = *a;
        return TRUE;
    }
    *dst = RECT { std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
        std::max(a->bottom, b->bottom) };
    return TRUE;
}
BOOL SubtractRect(LPRECT dst, const RECT* a, const RECT* b)
{
    RECT r = *a;
    RECT i;
    // The result must be a rectangle, so b is cut away only where it spans a full side: {0, 0, 10,
    // 10} minus {6, 0, 20, 10} leaves {0, 0, 6, 10}. A corner or a strip through the middle leaves
    // a as it is. If b covers a, the result is empty and FALSE is returned.
    if (IntersectRect(&i, a, b)) {
        if (i.top == r.top && i.bottom == r.bottom) {
            if (i.left == r.left)
                r.left = i.right;
            else if (i.right == r.right)
                r.right = i.left;
        } else if (i.left == r.left && i.right == r.right) {
            if (i.top == r.top)
                r.top = i.bottom;
            else if (i.bottom == r.bottom)
                r.bottom = i.top;
        }
    }
    *dst = r;
    return !IsRectEmpty(dst);
}
#endif

int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    // The product is formed in 64 bits, so it cannot overflow. For positive values half the
    // denominator is added to round to the nearest: 7 * 1 / 2 gives (7 + 1) / 2 = 4. The -1 for a
    // zero denominator cannot be told from a true result of -1.
    long long v = (long long)number * numerator;
    long long half = (denominator > 0 ? denominator : -denominator) / 2;
    long long r = (v >= 0) == (denominator > 0) ? (v + (v >= 0 ? half : -half)) / denominator
                                                : (v - (v >= 0 ? half : -half)) / denominator;
    return (int)r;
}

#ifdef MFC_OWN_GEOMETRY
BOOL CRect::IntersectRect(LPCRECT a, LPCRECT b)
{
    // The leading :: is needed; without it the name would find the member function itself.
    return ::IntersectRect(this, a, b);
}
BOOL CRect::UnionRect(LPCRECT a, LPCRECT b)
{
    return ::UnionRect(this, a, b);
}
BOOL CRect::SubtractRect(LPCRECT a, LPCRECT b)
{
    return ::SubtractRect(this, a, b);
}
#endif

// ---------------------------------------------------------------- the seam for drawing

namespace mfc_internal
{

namespace
{

// The drawing side reaches the windows' backing images through this.
class Surfaces : public WindowSurfaces
{
public:
    // Brings the surface to the widget's current size first. The pointer leads into the window's
    // record, so it must not be kept after the window is destroyed.
    QImage* clientSurface(HWND hwnd) override
    {
        Window* w = find(hwnd);
        if (!w || !w->widget)
            return nullptr;
        return &ensureSurface(w);
    }
    void surfaceChanged(HWND hwnd, const RECT* changed) override
    {
        Window* w = find(hwnd);
        if (!w || !w->widget)
            return;
        QRect r = changed ? QRect(changed->left, changed->top, changed->right - changed->left,
                      changed->bottom - changed->top)
                          : w->widget->rect();
        // Inside WM_PAINT the paint itself shows the surface.
        if (w->paintRegion)
            return;
        // Marks the area as already drawn, so paintWindow copies it to the screen without sending
        // WM_PAINT.
        w->blitOnly += r;
        w->widget->update(r);
    }
    // Null except while paintWindow is sending its messages; the region it points at lives on that
    // function's stack and must not be kept.
    const QRegion* paintRegion(HWND hwnd) override
    {
        Window* w = find(hwnd);
        return w ? w->paintRegion : nullptr;
    }
};

} // namespace

void installWindowSurfaces()
{
    // One static object serves the whole program, so the pointer handed over stays valid.
    static Surfaces surfaces;
    setWindowSurfaces(&surfaces);
}

QWidget* widgetFor(HWND hwnd)
{
    Window* w = find(hwnd);
    return w ? w->widget.data() : nullptr;
}

} // namespace mfc_internal
