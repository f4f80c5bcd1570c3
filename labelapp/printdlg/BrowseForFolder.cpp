/*
 * Runs the shell's folder browser and turns the item list it returns into a path. The shell's
 * allocator is fetched first, so that nothing is shown unless the result can be freed.
 */
#include "labelapp/printdlg/BrowseForFolder.h"

#include "platform/mfc/afxdlgs.h"
#include "platform/mfc/app/WinApp.h"
#include "platform/mfc/dialogs/FileDialog.h"
#include "platform/mfc/shell/ShellNamespace.h"
#include "platform/win/MessageBox.h"

CString BrowseForFolder(HWND owner, const char* title, UINT flags)
{
    CString path;
    LPMALLOC malloc = nullptr;
    if (FAILED(SHGetMalloc(&malloc)) || !malloc)
        return path;
    char displayName[MAX_PATH] = "";
    BROWSEINFO info {};
    info.hwndOwner = owner;
    info.pidlRoot = nullptr;
    info.pszDisplayName = displayName;
    info.lpszTitle = title;
    info.ulFlags = flags;
    info.lpfn = nullptr;
    LPITEMIDLIST chosen = SHBrowseForFolder(&info);
    if (chosen) {
        char folder[MAX_PATH] = "";
        if (SHGetPathFromIDList(chosen, folder) && folder[0])
            path = folder;
        else
            AfxMessageBox("Failed to get directory", MB_ICONERROR);
        // The item list belongs to the caller and goes back to the shell's allocator, whether or
        // not it gave a path.
        malloc->Free(chosen);
    }
    malloc->Release();
    return path;
}
