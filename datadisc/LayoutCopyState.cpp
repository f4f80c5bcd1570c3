/*
 * Tracks where copied entries go: EnterFolder saves the current target on a stack and LeaveFolder
 * restores it, so the calls must be paired.
 */
#include "datadisc/LayoutCopyState.h"

void CLayoutCopyState::Begin(const CString& target)
{
    m_bCopyMode = 1;
    m_nUncopied = 0;
    m_strCopyTarget = target;
    m_entries = writer::LayoutCopy((LPCTSTR)target);
}

int CLayoutCopyState::End()
{
    m_bCopyMode = 0;
    return m_nUncopied;
}

void CLayoutCopyState::EnterFolder(const CString& target)
{
    m_folderStack.push_back(m_strCopyTarget);
    m_strCopyTarget = target;
}

void CLayoutCopyState::LeaveFolder()
{
    // An unmatched call leaves the target unchanged.
    if (m_folderStack.empty())
        return;
    m_strCopyTarget = m_folderStack.back();
    m_folderStack.pop_back();
}
