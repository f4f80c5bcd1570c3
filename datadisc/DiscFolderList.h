#pragma once
// The list of the main dialog that shows one disc folder of the layout: a row per entry with
// its name and icon, type, size and time; each row owns a record with the values the dialog
// needs later (name, path, folder flag).
#include "platform/mfc/OleDateTime.h"
#include "platform/mfc/WinUser.h"
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/controls/ImageList.h"
#include "platform/mfc/controls/ListView.h"
#include "platform/win/FindFiles.h"
#include "platform/win/Thread.h"
#include "platform/win/wintypes.h"

struct DiscListRow {
    CString m_strName;
    // A file added from the computer: its local path; a layout folder: its disc path.
    CString m_strPath;
    long m_nSize = 0;
    CString m_strType;
    DATE m_dtModified = 0;
    int m_bFolder = 0;
};

class CDiscFolderList : public CListCtrl
{
public:
    CDiscFolderList();
    ~CDiscFolderList() override;

    // The system's small and large icon lists as the list's image lists.
    BOOL SetupImageLists();
    int AddRow(const CString& path, const CString& name, int folder, DATE modified, long size);
    // The same row from a file time (the path's icon taken as given), its time shown as
    // "%d-%0.2d-%0.2d ,%d:%0.2d%c)": month, day, two-digit year, 12-hour clock, "a" or "p".
    int AddRowWithFileTime(
        const CString& path, const CString& name, int folder, const FILETIME& time, long size);
    static CString FormatFileTime(const COleDateTime& time);
    // Sorts by `column` (-1: the last one asked for) in the current direction.
    void SortByCurrentColumn(int column = -1);
    int IsFolderRow(int row) const;
    DiscListRow* RowRecord(int row) const { return reinterpret_cast<DiscListRow*>(GetItemData(row)); }

    // Column texts: "N KB" and the type name.
    static CString FormatSizeText(long size);
    static CString GetTypeName(const CString& path);
    // Column 3: "%m-%d-%y, %I:%M:%S %p".
    static CString FormatModified(DATE modified);
    // Negative puts `a` first; `column` 0 name, 1 type, 2 size, 3 date.
    static int CompareRows(const DiscListRow& a, const DiscListRow& b, int column, bool ascending);

    int m_nSortColumn = 0;
    // No column clicked yet: the first click sorts ascending, whichever column it is.
    bool m_bColumnClicked = false;
    static int s_bAscending;

protected:
    afx_msg void OnDeleteItem(NMHDR* header, LRESULT* result);
    afx_msg void OnColumnClick(NMHDR* header, LRESULT* result);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    // Inserts a filled record's row (a folder at the top, a file at the end).
    int InsertRow(DiscListRow* row, int icon, const CString& dateText);
    CImageList m_smallImages;
    CImageList m_largeImages;
    static int CALLBACK CompareCallback(LPARAM a, LPARAM b, LPARAM column);
};
