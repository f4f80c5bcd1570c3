#pragma once
// A folder chooser over the shell's folder-browse dialog: file-system folders only, under an
// optional root, with an optional folder chosen at the start.
#include "platform/mfc/afxstr.h"
#include "platform/mfc/wnd/Wnd.h"
#include "platform/win/wintypes.h"

class CFolderBrowser
{
public:
    // TRUE with the chosen folder in m_strPath (its icon index in m_nImage); FALSE on cancel,
    // when the root cannot be found or the choice is no file-system folder.
    BOOL Browse(CWnd* owner = nullptr);

    int m_nImage = 0;
    CString m_strPath;
    CString m_strRoot; // empty: the whole namespace
    CString m_strSelect; // chosen when the dialog opens; empty: none
    CString m_strTitle; // empty: "Open"
};
