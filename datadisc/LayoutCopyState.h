#pragma once
// The copy of a layout folder's subtree: while the writer lists a source folder, each entry it
// reports is named under the copy target (`Entries`, read again from the local files once the
// listing is done); a folder without a local source is entered (its target pushed, the folder
// listed in turn, the target popped).
#include "platform/mfc/afxstr.h"
#include "writer/layout/LayoutCopy.h"

#include <vector>

class CLayoutCopyState
{
public:
    // Starts copying into `target`.
    void Begin(const CString& target);
    // Ends the copy; returns how many files were left out (no local source).
    int End();

    // Whether listed entries are being copied rather than shown.
    bool Active() const { return m_bCopyMode != 0; }
    // The layout folder the entries now listed are copied into.
    const CString& Target() const { return m_strCopyTarget; }
    // Before a listed folder's own entries: they go into `target` until LeaveFolder.
    void EnterFolder(const CString& target);
    void LeaveFolder();
    // How many folders are entered: 0 outside a nested listing.
    size_t Depth() const { return m_folderStack.size(); }
    // A listed file without a local source (imported from the disc) was left out.
    void CountUncopied() { ++m_nUncopied; }
    // The entries of the copy named so far.
    writer::LayoutCopy& Entries() { return m_entries; }

private:
    CString m_strCopyTarget;
    int m_bCopyMode = 0;
    int m_nUncopied = 0;
    writer::LayoutCopy m_entries { "\\" };
    // The copy targets of the folders whose subtrees are being listed, last in first out.
    std::vector<CString> m_folderStack;
};
