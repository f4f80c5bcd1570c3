/*
 * Turns the optional root path into an item list, shows the shell's modal folder dialog under it
 * and converts the choice back to a path. The dialog calls SelectAtStart with the browser object
 * as its data, which is how the starting folder reaches it. Item lists come from the shell and are
 * freed with its allocator, which is itself released on each way out.
 */
#include "datadisc/FolderBrowser.h"

#include "platform/mfc/dialogs/FileDialog.h"
#include "platform/mfc/shell/ShellNamespace.h"
#include "platform/win/Messages.h"
#include "platform/win/Thread.h"

namespace
{

int CALLBACK SelectAtStart(HWND window, UINT message, LPARAM, LPARAM data)
{
    const auto* browser = reinterpret_cast<const CFolderBrowser*>(data);
    // The selection can be set only once the dialog reports that it is initialized. TRUE says that
    // the last parameter is a path text and not an item list.
    if (message == BFFM_INITIALIZED && !browser->m_strSelect.IsEmpty())
        ::SendMessage(window, BFFM_SETSELECTION, TRUE, (LPARAM)(LPCTSTR)browser->m_strSelect);
    return 0;
}

} // namespace

BOOL CFolderBrowser::Browse(CWnd* owner)
{
    LPMALLOC allocator = nullptr;
    if (FAILED(::SHGetMalloc(&allocator)) || !allocator)
        return FALSE;
    LPITEMIDLIST root = nullptr;
    if (!m_strRoot.IsEmpty()) {
        LPSHELLFOLDER desktop = nullptr;
        if (SUCCEEDED(::SHGetDesktopFolder(&desktop)) && desktop) {
            CString name = m_strRoot;
            ULONG eaten = 0;
            if (FAILED(desktop->ParseDisplayName(
                    nullptr, nullptr, name.GetBuffer(name.GetLength()), &eaten, &root, nullptr)))
                root = nullptr;
            name.ReleaseBuffer();
            desktop->Release();
        }
        // A root that was asked for but not found ends the call instead of opening the whole
        // namespace.
        if (!root) {
            allocator->Release();
            return FALSE;
        }
    }
    char displayName[MAX_PATH] = {};
    BROWSEINFO info {};
    info.hwndOwner = owner ? owner->GetSafeHwnd() : nullptr;
    info.pidlRoot = root;
    info.pszDisplayName = displayName;
    info.lpszTitle = m_strTitle.IsEmpty() ? "Open" : (LPCTSTR)m_strTitle;
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_RETURNFSANCESTORS;
    info.lpfn = SelectAtStart;
    info.lParam = reinterpret_cast<LPARAM>(this);
    LPITEMIDLIST chosen = ::SHBrowseForFolder(&info);
    BOOL ok = FALSE;
    if (chosen) {
        // Set before the path is known, so the icon index can change even when the result is
        // FALSE; m_strPath changes only on success.
        m_nImage = info.iImage;
        char path[MAX_PATH] = {};
        if (::SHGetPathFromIDList(chosen, path)) {
            m_strPath = path;
            ok = TRUE;
        }
        allocator->Free(chosen);
    }
    if (root)
        allocator->Free(root);
    allocator->Release();
    return ok;
}
