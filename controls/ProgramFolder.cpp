/*
 * Finds the running program's folder by cutting its module path after the last separator, and asks
 * the shell for icon indexes.
 */
#include "controls/ProgramFolder.h"

#include "platform/mfc/ShellApi.h"
#include "platform/win/Files.h"

#include <cstring>
#include <vector>

CString controls::FolderOf(const char* path)
{
    const size_t n = std::strlen(path);
    // Index 0 is not tested: "/opt/burn" gives "/opt/", but "/burn" comes back whole.
    for (size_t i = n; i-- > 1;)
        if (path[i] == '\\' || path[i] == '/')
            return CString(std::string(path, i + 1).c_str());
    return CString(path);
}

namespace
{
CString programFolder()
{
    // The path may be longer than MAX_PATH: the buffer grows until the path fits.
    std::vector<char> path(MAX_PATH);
    for (;;) {
        const DWORD n = ::GetModuleFileName(nullptr, path.data(), (DWORD)path.size());
        if (n == 0)
            return CString();
        // A cut-off path returns the full buffer size, so only a smaller count proves that it
        // fitted; otherwise the buffer doubles, 260 to 520 and so on.
        if (n < path.size())
            return controls::FolderOf(path.data());
        path.resize(path.size() * 2);
    }
}
} // namespace

CString GetProgramDir()
{
    return programFolder();
}

void GetProgramFolder(CString& out)
{
    out = programFolder();
}

CString GetProgramFolderString()
{
    return programFolder();
}

int GetShellIconIndex(LPCTSTR path, BOOL isFolder, BOOL openIcon)
{
    SHFILEINFO info {};
    UINT flags
        = SHGFI_SMALLICON | SHGFI_SYSICONINDEX | SHGFI_USEFILEATTRIBUTES | (openIcon ? SHGFI_OPENICON : 0);
    DWORD attributes = isFolder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    // With SHGFI_SYSICONINDEX the result is the image list's handle, so zero means failure.
    if (!::SHGetFileInfo(path ? path : "", attributes, &info, sizeof info, flags))
        return -1;
    return info.iIcon;
}
