#pragma once
// Keys typed into an edit belong to the edit: a window that translates an accelerator table
// asks first whether the key is the focused edit's.
#include "platform/mfc/WinUser.h"

// Whether a key message belongs to the focus because the focus is an edit (an edit control,
// the edit of a combo box, a list's label edit): the characters and the keys an edit uses
// (Delete, Backspace, Insert, the arrows, Home, End, Page Up and Down, Ctrl+A, C, V, X, Y and
// Z, with or without Shift). Alt combinations and the function keys are never the edit's.
BOOL IsEditKeyMessage(const MSG* msg);
