// The recent-file list: kept in the profile's "Recent File List" section ("File1" ...), shown
// in place of the File menu's first recent-file item, opened by its commands.
#include "platform/mfc/afxwin.h"

#include <algorithm>

namespace
{
const char* const recentSection = "Recent File List";
const UINT maxRecentCommands = 16;

// "&1 name": ampersands doubled, long paths shortened from the left.
CString menuEntry(int index, const CString& path)
{
    CString shown = path;
    if (shown.GetLength() > 48)
        shown = "..." + shown.Right(45);
    shown.Replace("&", "&&");
    CString text;
    text.Format("&%d %s", index + 1, (LPCTSTR)shown);
    return text;
}
} // namespace

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, OnUpdateRecentFileMenu)
ON_COMMAND_EX_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE1 + maxRecentCommands - 1, OnOpenRecentFile)
END_MESSAGE_MAP()

void CWinApp::LoadStdProfileSettings(UINT maxMRU)
{
    maxRecentFiles_ = std::min(maxMRU, maxRecentCommands);
    recentFiles_.RemoveAll();
    for (UINT i = 0; i < maxRecentFiles_; ++i) {
        CString entry;
        entry.Format("File%u", i + 1);
        CString path = GetProfileString(recentSection, entry, nullptr);
        if (!path.IsEmpty())
            recentFiles_.Add(path);
    }
}

CString CWinApp::GetRecentFile(int index) const
{
    return index >= 0 && index < recentFiles_.GetSize() ? recentFiles_[index] : CString();
}

void CWinApp::AddToRecentFileList(LPCTSTR path)
{
    if (maxRecentFiles_ == 0 || !path || !*path)
        return;
    CString p(path);
    for (INT_PTR i = recentFiles_.GetSize() - 1; i >= 0; --i)
        if (recentFiles_[i] == p)
            recentFiles_.RemoveAt(i);
    recentFiles_.InsertAt(0, p);
    while (recentFiles_.GetSize() > (INT_PTR)maxRecentFiles_)
        recentFiles_.RemoveAt(recentFiles_.GetSize() - 1);
    saveRecentFiles();
}

void CWinApp::saveRecentFiles()
{
    // Written at each change, so a second program start sees it.
    for (UINT i = 0; i < maxRecentFiles_; ++i) {
        CString entry;
        entry.Format("File%u", i + 1);
        WriteProfileString(
            recentSection, entry, i < (UINT)recentFiles_.GetSize() ? (LPCTSTR)recentFiles_[i] : nullptr);
    }
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* cmdUI)
{
    if (!cmdUI->m_pMenu) {
        cmdUI->Enable(!recentFiles_.IsEmpty());
        return;
    }
    CMenu* menu = cmdUI->m_pMenu;
    // The recent items replace each other at the place of the first one.
    for (UINT id = ID_FILE_MRU_FILE1 + 1; id < ID_FILE_MRU_FILE1 + maxRecentCommands; ++id)
        menu->DeleteMenu(id, MF_BYCOMMAND);
    if (recentFiles_.IsEmpty()) {
        menu->ModifyMenu(
            cmdUI->m_nIndex, MF_BYPOSITION | MF_STRING | MF_GRAYED, ID_FILE_MRU_FILE1, "Recent File");
        cmdUI->m_bEnableChanged = TRUE;
        return;
    }
    menu->ModifyMenu(
        cmdUI->m_nIndex, MF_BYPOSITION | MF_STRING, ID_FILE_MRU_FILE1, menuEntry(0, recentFiles_[0]));
    for (int i = 1; i < recentFiles_.GetSize(); ++i)
        menu->InsertMenu(cmdUI->m_nIndex + (UINT)i, MF_BYPOSITION | MF_STRING, ID_FILE_MRU_FILE1 + (UINT)i,
            menuEntry(i, recentFiles_[i]));
    cmdUI->m_bEnableChanged = TRUE;
}

BOOL CWinApp::OnOpenRecentFile(UINT id)
{
    int index = (int)(id - ID_FILE_MRU_FILE1);
    if (index < 0 || index >= recentFiles_.GetSize())
        return FALSE;
    CString path = recentFiles_[index];
    if (!OpenDocumentFile(path)) {
        // A file that cannot be opened leaves the list.
        for (INT_PTR i = 0; i < recentFiles_.GetSize(); ++i)
            if (recentFiles_[i] == path) {
                recentFiles_.RemoveAt(i);
                break;
            }
        saveRecentFiles();
    }
    return TRUE;
}
