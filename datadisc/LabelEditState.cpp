/*
 * Keeps at most one of the two edit flags set; End clears both but leaves the old name readable.
 */
#include "datadisc/LabelEditState.h"

void CLabelEditState::BeginNewFolder()
{
    m_bNewFolderEdit = 1;
    m_bRenameEdit = 0;
}

void CLabelEditState::BeginRename(bool folder)
{
    m_bNewFolderEdit = 0;
    m_bRenameEdit = 1;
    m_bRenameFolder = folder ? 1 : 0;
}

void CLabelEditState::End()
{
    m_bNewFolderEdit = 0;
    m_bRenameEdit = 0;
}
