#pragma once
// Inside the window layer: delivering messages to window procedures, the message being
// handled, and the GUI thread that owns every window.
#include "platform/mfc/WinUser.h"

#include <QPoint>
#include <functional>

namespace mfc_internal
{

struct Window;

// ---- delivery (Dispatch.cpp)
// On the GUI thread: the window's current procedure.
LRESULT dispatch(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Any thread: a direct call on the GUI thread, marshalled (caller blocks) from others.
LRESULT sendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
bool postMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
bool isGuiThread();
// WM_COMMAND with a notification code, and WM_NOTIFY, to the control's parent.
void notifyParent(Window* w, UINT code);
LRESULT notifyParentNm(Window* w, NMHDR* hdr);

// The message currently being handled on this thread (for CWnd::Default).
struct CurrentMessage {
    MSG msg;
    CurrentMessage* previous;
};
CurrentMessage*& currentMessage();

// Message time (milliseconds since the layer started) and the position and time of the
// last input message (GetMessagePos, GetMessageTime).
DWORD messageTime();
void setLastMessagePos(QPoint global);
QPoint lastMessagePos();
DWORD lastMessageTime();

// ---- the GUI thread (GuiThread.cpp)
// Sets up the GUI thread: the core's queue pumped from Qt's loop, message boxes shown, the
// engine's template dialogs and the window surfaces of the drawing side served.
void setupGuiThread();
// Runs fn on the GUI thread; from another thread the caller blocks until it ran.
void runOnGuiThread(const std::function<void()>& fn);

} // namespace mfc_internal
