// The Win32 input functions: focus, mouse capture, the pointer, the keyboard state, the last
// message's position and time, and the system metrics.
#include "platform/mfc/EditKeys.h"
#include "platform/mfc/WinUser.h"
#include "platform/mfc/internal/Dispatch_p.h"
#include "platform/mfc/internal/Input_p.h"
#include "platform/mfc/internal/Window_p.h"
#include "platform/mfc/mfctesting.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <set>

using namespace mfc_internal;

namespace
{
// Serves the Win32 input calls from Qt's own state: focus comes from QApplication, the pointer
// from QCursor, the modifiers and buttons from QGuiApplication. The mouse capture is the
// exception, since Qt grabs widgets and not handles: g_capture holds the capturing window's
// handle, and SetCapture, ReleaseCapture and dropCapture keep it in step with the widget's grab.
// Key queries meet in keyState, which adds the keys a test holds to what Qt reports.
// IsEditKeyMessage builds on that to tell whether a key message belongs to a text field.
HWND g_capture = nullptr;

// Keys a test holds down (mfc_testing::HoldKeys).
std::multiset<int>& heldKeys()
{
    // A multiset, so that two HoldKeys objects holding the same key each count for one.
    static std::multiset<int> keys;
    return keys;
}

// A held key, its generic key for a left or right one, and the left one for a generic one.
bool heldDown(int key)
{
    const std::multiset<int>& held = heldKeys();
    auto any = [&](std::initializer_list<int> keys) {
        for (int k : keys)
            if (held.count(k))
                return true;
        return false;
    };
    switch (key) {
    case VK_SHIFT:
        return any({ VK_SHIFT, VK_LSHIFT, VK_RSHIFT });
    case VK_LSHIFT:
        return any({ VK_SHIFT, VK_LSHIFT });
    case VK_CONTROL:
        return any({ VK_CONTROL, VK_LCONTROL, VK_RCONTROL });
    case VK_LCONTROL:
        return any({ VK_CONTROL, VK_LCONTROL });
    case VK_MENU:
        return any({ VK_MENU, VK_LMENU, VK_RMENU });
    case VK_LMENU:
        return any({ VK_MENU, VK_LMENU });
    default:
        // A right-hand key lands here and matches only itself: holding VK_SHIFT gives VK_LSHIFT
        // but not VK_RSHIFT.
        return held.count(key) > 0;
    }
}
} // namespace

// The keys stay down for the life of this object.
mfc_testing::HoldKeys::HoldKeys(std::initializer_list<int> keys)
    : keys_(keys)
{
    for (int k : keys_)
        heldKeys().insert(k);
}

mfc_testing::HoldKeys::~HoldKeys()
{
    // Erasing through the iterator takes out one entry. Erasing by value would remove every copy
    // and let go of a key that another HoldKeys still holds.
    for (int k : keys_)
        heldKeys().erase(heldKeys().find(k));
}

// Lets go of the capture without sending WM_CAPTURECHANGED, unlike ReleaseCapture. Nothing happens
// when another window has the capture.
void mfc_internal::dropCapture(HWND hwnd, QWidget* widget)
{
    if (g_capture != hwnd)
        return;
    g_capture = nullptr;
    if (widget)
        widget->releaseMouse();
}

HWND SetFocus(HWND hwnd)
{
    // Read before the focus moves, because the caller gets the previous focus window back.
    HWND old = GetFocus();
    Window* w = find(hwnd);
    if (w && w->widget) {
        QWidget* q = w->widget;
        // A widget with the NoFocus policy can't take the keyboard focus, so it is given one that
        // allows it.
        if (q->focusPolicy() == Qt::NoFocus)
            q->setFocusPolicy(Qt::ClickFocus);
        q->setFocus(Qt::OtherFocusReason);
    }
    return old;
}

HWND GetFocus()
{
    // The focus may be on an inner Qt widget without a handle, such as the line edit of a combo
    // box. The walk up finds the nearest ancestor that has one.
    for (QWidget* f = QApplication::focusWidget(); f; f = f->parentWidget())
        if (HWND h = handleOf(f))
            return h;
    return nullptr;
}

HWND SetCapture(HWND hwnd)
{
    HWND old = g_capture;
    // An unknown handle, null included, leaves the present capture alone.
    Window* w = find(hwnd);
    if (!w)
        return old;
    // The old holder loses its grab and is told who takes over, in lParam, while g_capture still
    // names it. Capturing again for the same window sends nothing.
    if (old && old != hwnd) {
        if (Window* o = find(old); o && o->widget)
            o->widget->releaseMouse();
        dispatch(old, WM_CAPTURECHANGED, 0, (LPARAM)hwnd);
    }
    g_capture = hwnd;
    // A hidden widget isn't grabbed, though GetCapture names its window all the same.
    if (w->widget && w->widget->isVisible())
        w->widget->grabMouse();
    return old;
}

BOOL ReleaseCapture()
{
    HWND old = g_capture;
    if (!old)
        return TRUE;
    // Cleared before the message goes out, so a handler that calls GetCapture sees no capture, and
    // one that calls ReleaseCapture returns at once.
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

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT tme)
{
    if (!tme)
        return FALSE;
    Window* w = find(tme->hwndTrack);
    if (!w)
        return FALSE;
    // TME_LEAVE alone turns leave tracking on, TME_LEAVE with TME_CANCEL turns it off. Other
    // requests change nothing and still succeed.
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

namespace
{

// Shared by GetKeyState and GetAsyncKeyState, which differ only in the modifiers they pass. Qt's
// modifiers don't tell left from right, so Shift on either side reports all three shift codes as
// down.
SHORT keyState(int key, Qt::KeyboardModifiers m)
{
    Qt::MouseButtons b = QGuiApplication::mouseButtons();
    bool down = heldDown(key);
    switch (key) {
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT:
        down = down || (m & Qt::ShiftModifier);
        break;
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL:
        down = down || (m & Qt::ControlModifier);
        break;
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU:
        down = down || (m & Qt::AltModifier);
        break;
    case VK_LBUTTON:
        down = down || (b & Qt::LeftButton);
        break;
    case VK_RBUTTON:
        down = down || (b & Qt::RightButton);
        break;
    case VK_MBUTTON:
        down = down || (b & Qt::MiddleButton);
        break;
    default:
        break;
    }
    // 0x8000 is the sign bit of a SHORT, so a key that is down reads as negative and callers test
    // for < 0. The low toggle bit is never set.
    return down ? (SHORT)0x8000 : 0;
}

} // namespace

SHORT GetKeyState(int key)
{
    // As of the input being handled, not as the keyboard is now: a key typed while the program
    // was busy carries the modifiers that were down with it.
    return keyState(key, QGuiApplication::keyboardModifiers());
}

SHORT GetAsyncKeyState(int key)
{
    // Asks the window system for the modifiers as they are now, not as of the last event.
    return keyState(key, QGuiApplication::queryKeyboardModifiers());
}

DWORD GetMessagePos()
{
    QPoint p = lastMessagePos();
    // x goes in the low word and y in the high one. The cast through short keeps negative
    // coordinates: -5 becomes 0xFFFB, which reads as -5 again when taken as signed.
    return MAKELONG((WORD)(short)p.x(), (WORD)(short)p.y());
}
LONG GetMessageTime()
{
    return (LONG)lastMessageTime();
}

int GetSystemMetrics(int index)
{
    QScreen* s = QGuiApplication::primaryScreen();
    // Without a screen the metrics fall back to 1024 by 768.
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

namespace
{
// Tells whether typing into this widget changes text. A combo box counts only when editable, the
// two multi-line edits only when not read-only.
bool isEdit(QWidget* f)
{
    if (!f)
        return false;
    if (auto* combo = qobject_cast<QComboBox*>(f))
        return combo->isEditable();
    if (auto* text = qobject_cast<QTextEdit*>(f))
        return !text->isReadOnly();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(f))
        return !plain->isReadOnly();
    return qobject_cast<QLineEdit*>(f) || qobject_cast<QAbstractSpinBox*>(f);
}
} // namespace

BOOL IsEditKeyMessage(const MSG* msg)
{
    if (!msg)
        return FALSE;
    const UINT m = msg->message;
    const bool key = m == WM_KEYDOWN || m == WM_KEYUP;
    if (!key && m != WM_CHAR)
        return FALSE; // Alt combinations (WM_SYS...) are the menus' and the accelerators'
    // The key's window (the focus) is an edit, or holds one that has the focus (a list's
    // label edit, a combo box's own edit).
    Window* target = find(msg->hwnd);
    QWidget* widget = target ? target->widget : nullptr;
    QWidget* focus = QApplication::focusWidget();
    if (!isEdit(widget) && !(widget && focus && widget->isAncestorOf(focus) && isEdit(focus)))
        return FALSE;
    if (m == WM_CHAR)
        return TRUE;
    // With Alt down, a plain key message isn't the edit's either.
    if (GetKeyState(VK_MENU) < 0)
        return FALSE;
    const auto vk = UINT(msg->wParam);
    // These keys belong to the edit with or without Ctrl, so Ctrl+Left is taken here, before the
    // Ctrl test below.
    switch (vk) {
    case VK_DELETE:
    case VK_BACK:
    case VK_INSERT:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
        return TRUE;
    default:
        break;
    }
    // With Ctrl down, only select all, copy, paste, cut, redo and undo are the edit's: Ctrl+C
    // gives TRUE, Ctrl+S gives FALSE.
    if (GetKeyState(VK_CONTROL) < 0)
        return vk == 'A' || vk == 'C' || vk == 'V' || vk == 'X' || vk == 'Y' || vk == 'Z';
    // Typed characters: letters, digits, the space, the keypad and the punctuation keys
    // (0xBA to 0xC0, 0xDB to 0xDF and 0xE2).
    return vk == VK_SPACE || (vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')
        || (vk >= VK_NUMPAD0 && vk <= VK_DIVIDE) || (vk >= 0xBA && vk <= 0xC0) || (vk >= 0xDB && vk <= 0xDF)
        || vk == 0xE2;
}
