#pragma once
// Inside the window layer: files dropped on windows, and the directory of the user's
// programs that lets FindWindow find another program's window.
#include "platform/win/wintypes.h"

class QEvent;

namespace mfc_internal
{

struct Window;

// A drag or drop of files over a window that accepts them (WM_DROPFILES).
bool handleFileDrop(Window* w, QEvent* e);
// Starts answering the other programs' questions (once, with the first top-level window).
void startWindowDirectory();
// SetForegroundWindow for a window FindWindow found in another program.
BOOL foregroundOtherProcess(HWND hwnd);

} // namespace mfc_internal
