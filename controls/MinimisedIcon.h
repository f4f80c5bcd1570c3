#pragma once
// The program's icon drawn in the middle of a minimised main dialog.
#include "platform/mfc/afxwin.h"

// When `window` is minimised: paints it (its icon background, then `icon` centred) and
// returns TRUE; otherwise does nothing and returns FALSE (the caller paints as usual).
BOOL PaintMinimisedIcon(CWnd* window, HICON icon);
