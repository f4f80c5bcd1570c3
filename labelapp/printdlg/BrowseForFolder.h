#pragma once
// The shell's folder browser: the chosen folder's path, empty when cancelled or when the
// choice has no path that fits (then "Failed to get directory" is shown).
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxstr.h"
#include "platform/win/wintypes.h"

CString BrowseForFolder(HWND owner, const char* title, UINT flags);
