#pragma once
// Inside the window layer: the application's message loop and its message boxes.
#include "platform/win/wintypes.h"

class QMessageBox;
class CWinThread;

namespace mfc_internal
{

// Ends the program's message loop (the main window went away).
void quitMainLoop(int code);
// Runs the thread's OnIdle (counts 0, 1, ... while it answers TRUE) each time the loop has
// handled what came and is about to wait (app/Idle.cpp).
void installIdleProcessing(CWinThread* thread);
// The message box of the window side: a real box shown on the GUI thread with its owner
// disabled while it is up (the core's message-box handler).
int showMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT flags);
// The box itself, with the buttons and icon of the flags, not yet shown.
QMessageBox* buildMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT flags);

} // namespace mfc_internal
