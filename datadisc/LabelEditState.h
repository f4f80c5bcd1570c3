#pragma once
// What an in-place edit of a row's name in the disc folder list stands for: a new folder's
// name, or the rename of a file or folder, with the name the entry had when the edit began.
#include "platform/mfc/afxstr.h"

class CLabelEditState
{
public:
    // A new folder is being added; its name is edited next.
    void BeginNewFolder();
    // A row's entry (a folder or a file) is being renamed.
    void BeginRename(bool folder);
    // The entry's name as the edit starts (set before the editor opens).
    void SetOldName(const CString& name) { m_strEditOldName = name; }
    // The edit is over, taken or not.
    void End();

    // Whether an edit begun here is under way.
    bool Active() const { return m_bNewFolderEdit || m_bRenameEdit; }
    bool NewFolder() const { return m_bNewFolderEdit != 0; }
    bool Rename() const { return m_bRenameEdit != 0; }
    // Whether the entry under edit is a folder (a new folder always is).
    bool OfFolder() const { return m_bNewFolderEdit || m_bRenameFolder; }
    const CString& OldName() const { return m_strEditOldName; }

private:
    int m_bNewFolderEdit = 0;
    int m_bRenameEdit = 0;
    int m_bRenameFolder = 0;
    CString m_strEditOldName;
};
