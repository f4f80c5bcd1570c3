#pragma once
// Files beside the program, and shell icons for files and folders in lists.
#include "platform/mfc/afxstr.h"
#include "platform/win/wintypes.h"

// The folder of the running program, ending with its separator.
CString GetProgramDir();
// The same folder, as the drive-and-folder split of the program's path.
void GetProgramFolder(CString& out);
inline void GetProgramFolderInto(CString& out)
{
    GetProgramFolder(out);
}
CString GetProgramFolderString();
// The index of the small icon of a file or folder (open or closed) in the system image
// list, by name and kind only: the path need not exist. -1 when the shell has none.
int GetShellIconIndex(LPCTSTR path, BOOL isFolder, BOOL openIcon);

namespace controls
{
// The folder part of a path: everything up to and including its last separator ('/' or
// '\'), found from the last character down to the second; a path without one is returned whole.
CString FolderOf(const char* path);
} // namespace controls
