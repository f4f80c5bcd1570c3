#pragma once
// Folders the document side creates, and where exported layouts go.
#include "platform/mfc/afxstr.h"

// Creates the folder and its missing parents ('\' or '/' separated; a relative path from the
// current folder, which is never changed). 0 when the last folder was created, -1 when it
// existed already or could not be made.
int CreateDirectoryPath(const CString& path);

// The user's layout folder of a page (0 disc .. 3 back) under the settings folder, with a
// trailing '/': layouts the user exports go there, beside the shipped ones.
CString UserLayoutFolder(int page);
