/*
 * Asks the shell for both lists before it touches either object, so on failure the caller's lists
 * stay as they were.
 */
#include "datadisc/SystemImageLists.h"

#include "platform/mfc/ShellApi.h"

BOOL AttachSystemImageLists(CImageList& small, CImageList& large)
{
    SHFILEINFO info {};
    auto smallList = reinterpret_cast<HIMAGELIST>(
        ::SHGetFileInfo("C:\\", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
    auto largeList = reinterpret_cast<HIMAGELIST>(
        ::SHGetFileInfo("C:\\", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_LARGEICON));
    if (!smallList || !largeList)
        return FALSE;
    // Detach lets go of an earlier list without destroying it.
    small.Detach();
    large.Detach();
    small.Attach(smallList);
    large.Attach(largeList);
    return TRUE;
}
