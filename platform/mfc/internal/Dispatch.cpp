// Delivering messages to window procedures, notifications to parents, and the message being
// handled.
#include "platform/mfc/internal/Dispatch_p.h"
#include "platform/mfc/internal/Window_p.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace mfc_internal
{

namespace
{

// Finds a window's current procedure and calls it directly, so the message has been handled when
// the call returns; other threads go through ::SendMessage. Parent notifications take the same
// direct path. Mouse translation records the pointer position here first, and messages built later
// read it back.
QPoint g_lastPos;
DWORD g_lastTime = 0;

QElapsedTimer& clock()
{
    static QElapsedTimer t;
    // The clock starts on first use, so the first messageTime() call is close to zero.
    if (!t.isValid())
        t.start();
    return t;
}

} // namespace

CurrentMessage*& currentMessage()
{
    thread_local CurrentMessage* current = nullptr;
    return current;
}

DWORD messageTime()
{
    return (DWORD)clock().elapsed();
}
void setLastMessagePos(QPoint global)
{
    g_lastPos = global;
    g_lastTime = messageTime();
}

QPoint lastMessagePos()
{
    return g_lastPos;
}

DWORD lastMessageTime()
{
    return g_lastTime;
}

bool isGuiThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

LRESULT dispatch(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // A handle whose window is gone yields 0, so callers may dispatch without checking first.
    if (!find(hwnd))
        return 0;
    WNDPROC p = procOf(hwnd);
    return p ? p(hwnd, msg, wParam, lParam) : 0;
}

LRESULT sendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (isGuiThread())
        return dispatch(hwnd, msg, wParam, lParam);
    return ::SendMessage(hwnd, msg, wParam, lParam);
}

bool postMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return find(hwnd) && ::PostMessage(hwnd, msg, wParam, lParam);
}

void notifyParent(Window* w, UINT code)
{
    if (!w->parent)
        return;
    // The code goes in the high word: id 5 with code 2 gives 0x00020005.
    dispatch(w->parent, WM_COMMAND, MAKEWPARAM((WORD)w->id, (WORD)code), (LPARAM)w->hwnd);
}

LRESULT notifyParentNm(Window* w, NMHDR* hdr)
{
    if (!w->parent)
        return 0;
    return dispatch(w->parent, WM_NOTIFY, (WPARAM)w->id, (LPARAM)hdr);
}

} // namespace mfc_internal
