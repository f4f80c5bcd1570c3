#pragma once
// The writer-control burners' skins: setting 1 "devior.smf", 2 "x-plus.smf", 3 "kromo.smf" in
// the program folder, 0 none; any other value loads no skin and is kept as it is.
#include "platform/mfc/afxstr.h"
#include "platform/mfc/wnd/Wnd.h"

// The skin file of setting `skin` in the program folder; empty for a value without a skin.
CString SkinFilePath(int skin);

// Loads the skin of `skin` and applies it to every dialog; false, with nothing done, for a
// value without a skin.
bool LoadSkinForAllDialogs(int skin);

// A skin command: the skin of `skin` (1 to 3) loaded and applied to every dialog and to
// `dialog`, which is up already.
void ApplySkinToDialogs(int skin, CWnd* dialog);

// The "None" command: the skin taken off every dialog and off `dialog`.
void RemoveSkinFromDialogs(CWnd* dialog);
