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
// IsIconic for such a window: minimised, or not on the screen at all (hidden, or marked
// visible but not mapped by the window system).
BOOL iconicInOtherProcess(HWND hwnd);
// ShowWindow for such a window: any show command brings it back on the screen.
BOOL showInOtherProcess(HWND hwnd, int cmd);

} // namespace mfc_internal
