#pragma once
// Inside the window layer: the application's message loop and its message boxes.
#include "platform/win/wintypes.h"

class QMessageBox;
class CWinThread;

namespace mfc_internal
{

// The application's run loop (CWinThread::Run) is running: a WM_QUIT ends it. Outside it a
// WM_QUIT waits in the queue for the run loop, so modal loops before it run normally.
bool runLoopActive();
// Runs the thread's OnIdle (counts 0, 1, ... while it answers TRUE) each time the loop has
// handled what came and is about to wait (app/Idle.cpp).
void installIdleProcessing(CWinThread* thread);
// The message box of the window side: a real box shown on the GUI thread with its owner
// disabled while it is up (the core's message-box handler).
int showMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT flags);
// The box itself, with the buttons and icon of the flags, not yet shown.
QMessageBox* buildMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT flags);

} // namespace mfc_internal
