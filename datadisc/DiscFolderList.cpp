/*
 * Fills and sorts a list in which each row's item data points to a heap record. Both add functions
 * build such a record and pass it to InsertRow, which hands it to the list or deletes it when the
 * insertion fails; after that the row's delete notification frees it. Sorting compares the records
 * and not the shown texts, so sizes and dates order by value. The sort direction is shared by all
 * lists of this class, while the column is kept per list.
 */
#include "datadisc/DiscFolderList.h"

#include "datadisc/GroupedDigits.h"
#include "datadisc/SystemImageLists.h"

#include "controls/ProgramFolder.h"
#include "platform/mfc/CommCtrlDefs.h"
#include "platform/mfc/ShellApi.h"
#include "platform/win/Files.h"

#include <cmath>
#include <cstring>

// The static comparison callback receives just the column as its extra argument, so the direction
// reaches it through this variable.
int CDiscFolderList::s_bAscending = 1;

BEGIN_MESSAGE_MAP(CDiscFolderList, CListCtrl)
ON_NOTIFY_REFLECT(LVN_DELETEITEM, OnDeleteItem)
ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, OnColumnClick)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDiscFolderList::CDiscFolderList()
{
    s_bAscending = 1;
}

CDiscFolderList::~CDiscFolderList()
{
    // A list that outlives none of its windows frees its rows here: the window layer's own
    // destruction no longer reaches this class's OnDestroy.
    if (GetSafeHwnd())
        DestroyWindow();
    // An image list object destroys the handle it still holds when it goes; detaching keeps the
    // system's lists alive.
    m_smallImages.Detach();
    m_largeImages.Detach();
}

BOOL CDiscFolderList::SetupImageLists()
{
    // The system's lists are shared: attached here, detached when the list goes.
    if (!AttachSystemImageLists(m_smallImages, m_largeImages))
        return FALSE;
    SetImageList(&m_smallImages, LVSIL_SMALL);
    SetImageList(&m_largeImages, LVSIL_NORMAL);
    return TRUE;
}

int CDiscFolderList::AddRow(const CString& path, const CString& name, int folder, DATE modified, long size)
{
    auto* row = new DiscListRow;
    row->m_strName = name;
    row->m_strPath = path;
    row->m_dtModified = modified;
    row->m_nSize = size;
    row->m_bFolder = folder ? 1 : 0;
    row->m_strType = folder ? CString("Folder") : GetTypeName(path);

    // An empty path, or one that starts with a backslash as a layout folder's disc path does, is
    // not passed on for the icon lookup.
    const int icon = GetShellIconIndex(path.IsEmpty() || path[0] == '\\' ? "" : (LPCTSTR)path, folder, 0);
    return InsertRow(row, icon, FormatModified(modified));
}

int CDiscFolderList::AddRowWithFileTime(
    const CString& path, const CString& name, int folder, const FILETIME& time, long size)
{
    // 100-nanosecond steps since 1601 to seconds since 1970.
    const uint64_t ticks = uint64_t(time.dwHighDateTime) << 32 | time.dwLowDateTime;
    // The subtracted number is the seconds from 1601 to 1970: 116444736000000000 ticks make
    // 11644473600 seconds and so 0. Fractions of a second are dropped.
    const COleDateTime when(time_t(int64_t(ticks / 10000000) - 11644473600LL));
    auto* row = new DiscListRow;
    row->m_strName = name;
    row->m_strPath = path;
    row->m_dtModified = when.m_dt;
    row->m_nSize = size;
    row->m_bFolder = folder ? 1 : 0;
    row->m_strType = folder ? CString("Folder") : GetTypeName(path);
    return InsertRow(row, GetShellIconIndex(path, folder, 0), FormatFileTime(when));
}

CString CDiscFolderList::FormatFileTime(const COleDateTime& time)
{
    // Hours 0 and 12 both give 0 here and are shown as 12: 00:05 reads 12:05a, and 12:05 reads
    // 12:05p.
    const int hour = time.GetHour() % 12;
    CString text;
    text.Format("%d-%0.2d-%0.2d ,%d:%0.2d%c)", time.GetMonth(), time.GetDay(), time.GetYear() % 100,
        hour == 0 ? 12 : hour, time.GetMinute(), time.GetHour() < 12 ? 'a' : 'p');
    return text;
}

int CDiscFolderList::InsertRow(DiscListRow* row, int icon, const CString& dateText)
{
    // Each folder goes in above the earlier ones, so folders stand in reverse order of adding
    // until a sort.
    const int at = InsertItem(row->m_bFolder ? 0 : GetItemCount(), row->m_strName, icon);
    if (at < 0) {
        // The list never took the record, so no delete notification would free it.
        delete row;
        return 1;
    }
    SetItemText(at, 1, row->m_strType);
    if (!row->m_bFolder)
        SetItemText(at, 2, FormatSizeText(row->m_nSize));
    SetItemText(at, 3, dateText);
    // From here on the row owns the record; RowRecord, the sort and OnDeleteItem all reach it
    // through this pointer.
    SetItemData(at, reinterpret_cast<DWORD_PTR>(row));
    return 1;
}

CString CDiscFolderList::FormatSizeText(long size)
{
    // Rounds up to whole KB: 1025 bytes show as 2 KB, and an empty file shows as 1 KB.
    const long kb = size <= 1024 ? 1 : (size + 1023) / 1024;
    return GroupedDigits((unsigned long long)kb) + " KB";
}

CString CDiscFolderList::GetTypeName(const CString& path)
{
    // The shell's type of a name it does not know is its generic type: that counts as none.
    auto shellType = [](const char* p) {
        // With SHGFI_USEFILEATTRIBUTES the shell judges by the name alone, so the file need not
        // exist.
        SHFILEINFO info {};
        if (!::SHGetFileInfo(
                p, FILE_ATTRIBUTE_NORMAL, &info, sizeof info, SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES))
            return CString();
        return CString(info.szTypeName);
    };
    const CString type = shellType(path);
    if (!type.IsEmpty() && type != shellType("untyped"))
        return type;
    // ReverseFind gives -1 for a missing separator, so a bare name is kept whole. Cutting the
    // folders off first keeps a dot in a folder name from counting: "C:\v1.2\notes" gives "File",
    // while "C:\v1.2\notes.abc" gives "ABC File".
    const CString name = path.Mid(std::max(path.ReverseFind('\\'), path.ReverseFind('/')) + 1);
    const int dot = name.ReverseFind('.');
    if (dot < 0)
        return "File";
    CString extension = name.Mid(dot + 1);
    extension.MakeUpper();
    return extension + " File";
}

CString CDiscFolderList::FormatModified(DATE modified)
{
    CString text = COleDateTime(modified).Format("%m-%d-%y, %I:%M:%S %p");
    if (text.GetLength() > 7 && text[7] == '/')
        text.SetAt(7, '0');
    return text;
}

// Folders and files form separate blocks by name, type and size, but mix freely by date. By name
// and size the folder block moves from top to bottom when the direction turns; by type it stays on
// top.
int CDiscFolderList::CompareRows(const DiscListRow& a, const DiscListRow& b, int column, bool ascending)
{
    const int d = ascending ? 1 : -1;
    const bool mixed = a.m_bFolder != b.m_bFolder;
    switch (column) {
    case 0:
        if (mixed)
            return (a.m_bFolder ? -1 : 1) * d;
        return d * a.m_strName.CompareNoCase(b.m_strName);
    case 1:
        if (mixed)
            return a.m_bFolder ? -1 : 1;
        return d * a.m_strType.CompareNoCase(b.m_strType);
    case 2:
        if (mixed)
            return (a.m_bFolder ? -1 : 1) * d;
        return d * (a.m_nSize < b.m_nSize ? -1 : a.m_nSize > b.m_nSize ? 1 : 0);
    default:
        // Compared and not subtracted: two times on one day differ by less than 1, which the int
        // result would cut to 0.
        return d * (a.m_dtModified < b.m_dtModified ? -1 : a.m_dtModified > b.m_dtModified ? 1 : 0);
    }
}

int CALLBACK CDiscFolderList::CompareCallback(LPARAM a, LPARAM b, LPARAM column)
{
    // The sort passes the item data of two rows, so every row must have its record before a sort
    // runs.
    return CompareRows(*reinterpret_cast<const DiscListRow*>(a), *reinterpret_cast<const DiscListRow*>(b),
        (int)column, s_bAscending != 0);
}

void CDiscFolderList::SortByCurrentColumn(int column)
{
    // A column given here serves this sort alone and is not stored; -1 uses the stored one, which
    // starts as the name column.
    SortItems(CompareCallback, (DWORD_PTR)(column == -1 ? m_nSortColumn : column));
}

int CDiscFolderList::IsFolderRow(int row) const
{
    const DiscListRow* record = RowRecord(row);
    return record ? record->m_bFolder : 0;
}

void CDiscFolderList::OnDeleteItem(NMHDR* header, LRESULT* result)
{
    // The notification carries the row's item data in lParam, so the record is freed however the
    // row is removed.
    delete reinterpret_cast<DiscListRow*>(reinterpret_cast<NMLISTVIEW*>(header)->lParam);
    *result = 0;
}

void CDiscFolderList::OnColumnClick(NMHDR* header, LRESULT* result)
{
    auto* view = reinterpret_cast<NMLISTVIEW*>(header);
    // Reads the previous column, so it must come before the update below. Clicking column 2 three
    // times sorts ascending, descending, ascending; a click on column 0 then starts ascending
    // again.
    s_bAscending = !m_bColumnClicked || view->iSubItem != m_nSortColumn ? 1 : !s_bAscending;
    m_bColumnClicked = true;
    m_nSortColumn = view->iSubItem;
    SortItems(CompareCallback, (DWORD_PTR)m_nSortColumn);
    *result = 0;
}

void CDiscFolderList::OnDestroy()
{
    // The rows' records go with the rows.
    DeleteAllItems();
    // The base class comes last, so the rows are deleted while the list window can still report
    // each one.
    CListCtrl::OnDestroy();
}
