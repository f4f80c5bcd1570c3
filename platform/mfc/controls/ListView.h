/*
 * Turns method calls into LVM_* messages to the control's window. The control keeps the items,
 * columns, colours and styles, and this class declares no data of its own. Row and column numbers
 * mostly travel in wParam and structures or values in lParam, and the reply is cast back to the
 * method's return type. Several structures work both ways: the caller fills in what is asked, and
 * the control writes the answer into the same memory. Create makes the window that the messages go
 * to.
 */
#pragma once
// CListCtrl: report list views (the "SysListView32" class).
#include "platform/mfc/controls/Edit.h"
#include "platform/mfc/controls/Header.h"
#include "platform/mfc/controls/ImageList.h"
#include "platform/mfc/wnd/Wnd.h"

class CListCtrl : public CWnd
{
    DECLARE_DYNAMIC(CListCtrl)
public:
    CListCtrl() = default;
    // WS_CHILD is added here, so callers pass only the list's own styles, such as LVS_REPORT.
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        return CWnd::CreateEx(0, WC_LISTVIEW, nullptr, style | WS_CHILD, rect, parent, id);
    }
    int GetItemCount() const { return (int)SendMessage(LVM_GETITEMCOUNT); }
    int InsertColumn(int col, LPCTSTR heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
    // Use the returned index rather than col: the control clamps the position to the existing
    // columns, and the first column inserted lands at 0 whatever was asked.
    int InsertColumn(int col, const LVCOLUMN* column)
    {
        return (int)SendMessage(LVM_INSERTCOLUMN, (WPARAM)col, (LPARAM)column);
    }
    // Columns to the right move down by one, so delete several from the highest index to the
    // lowest. An index out of range gives FALSE.
    BOOL DeleteColumn(int col) { return (BOOL)SendMessage(LVM_DELETECOLUMN, (WPARAM)col); }
    BOOL GetColumn(int col, LVCOLUMN* column) const
    {
        return (BOOL)SendMessage(LVM_GETCOLUMN, (WPARAM)col, (LPARAM)column);
    }
    BOOL SetColumn(int col, const LVCOLUMN* column)
    {
        return (BOOL)SendMessage(LVM_SETCOLUMN, (WPARAM)col, (LPARAM)column);
    }
    int GetColumnWidth(int col) const { return (int)SendMessage(LVM_GETCOLUMNWIDTH, (WPARAM)col); }
    // Besides pixels, cx may be -1 to fit the contents or -2 to fit the contents and the heading.
    // Other negative widths become 0.
    BOOL SetColumnWidth(int col, int cx) { return (BOOL)SendMessage(LVM_SETCOLUMNWIDTH, (WPARAM)col, cx); }
    int InsertItem(const LVITEM* item) { return (int)SendMessage(LVM_INSERTITEM, 0, (LPARAM)item); }
    int InsertItem(int item, LPCTSTR text);
    int InsertItem(int item, LPCTSTR text, int image);
    int InsertItem(UINT mask, int item, LPCTSTR text, UINT state, UINT stateMask, int image, LPARAM lParam);
    BOOL DeleteItem(int item) { return (BOOL)SendMessage(LVM_DELETEITEM, (WPARAM)item); }
    BOOL DeleteAllItems() { return (BOOL)SendMessage(LVM_DELETEALLITEMS); }
    // The mask, iItem and iSubItem fields say what to fetch. For text, the caller must also supply
    // the buffer in pszText and its size in cchTextMax.
    BOOL GetItem(LVITEM* item) const { return (BOOL)SendMessage(LVM_GETITEM, 0, (LPARAM)item); }
    BOOL SetItem(const LVITEM* item) { return (BOOL)SendMessage(LVM_SETITEM, 0, (LPARAM)item); }
    BOOL SetItem(
        int item, int subItem, UINT mask, LPCTSTR text, int image, UINT state, UINT stateMask, LPARAM lParam);
    CString GetItemText(int item, int subItem) const;
    int GetItemText(int item, int subItem, LPTSTR buf, int max) const;
    BOOL SetItemText(int item, int subItem, LPCTSTR text);
    DWORD_PTR GetItemData(int item) const;
    BOOL SetItemData(int item, DWORD_PTR data);
    UINT GetItemState(int item, UINT mask) const
    {
        return (UINT)SendMessage(LVM_GETITEMSTATE, (WPARAM)item, mask);
    }
    BOOL SetItemState(int item, UINT state, UINT mask);
    // By the LVM_GETNEXTITEM convention the search begins after start, so -1 with LVNI_SELECTED
    // finds the first selected row, and passing each result back in finds the next.
    int GetNextItem(int start, int flags) const
    {
        return (int)SendMessage(LVM_GETNEXTITEM, (WPARAM)start, flags);
    }
    POSITION GetFirstSelectedItemPosition() const;
    int GetNextSelectedItem(POSITION& pos) const;
    UINT GetSelectedCount() const { return (UINT)SendMessage(LVM_GETSELECTEDCOUNT); }
    int GetSelectionMark() const { return (int)SendMessage(LVM_GETSELECTIONMARK); }
    int SetSelectionMark(int index) { return (int)SendMessage(LVM_SETSELECTIONMARK, 0, index); }
    BOOL EnsureVisible(int item, BOOL partialOk)
    {
        return (BOOL)SendMessage(LVM_ENSUREVISIBLE, (WPARAM)item, partialOk);
    }
    // Gives 0 for an empty list as well, so check GetItemCount before using the result as a row.
    int GetTopIndex() const { return (int)SendMessage(LVM_GETTOPINDEX); }
    // Scrolls by pixels (vertically in whole rows in report view).
    BOOL Scroll(CSize size) { return (BOOL)SendMessage(LVM_SCROLL, (WPARAM)size.cx, (LPARAM)size.cy); }
    // The header window is made on the first request and its handle is kept, so later calls reach
    // the same window while it exists.
    CHeaderCtrl* GetHeaderCtrl() const
    {
        return static_cast<CHeaderCtrl*>(
            CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER))));
    }
    int GetCountPerPage() const { return (int)SendMessage(LVM_GETCOUNTPERPAGE); }
    BOOL GetItemRect(int item, LPRECT rect, UINT code) const
    {
        // The message has room only for the row and the pointer, so the wanted part (an LVIR_*
        // code) travels in rect->left and is overwritten by the answer. rect must therefore not be
        // null.
        rect->left = (LONG)code;
        return (BOOL)SendMessage(LVM_GETITEMRECT, (WPARAM)item, (LPARAM)rect);
    }
    BOOL GetSubItemRect(int item, int subItem, int area, CRect& rect) const
    {
        // The column goes in through top and the area through left; the control replaces both with
        // the resulting rectangle.
        rect.top = subItem;
        rect.left = area;
        return (BOOL)SendMessage(LVM_GETSUBITEMRECT, (WPARAM)item, (LPARAM)(RECT*)&rect);
    }
    // The caller sets info->pt in client coordinates; the control fills in iItem, iSubItem and
    // flags. Returns -1 when no row is hit.
    int HitTest(LVHITTESTINFO* info) const { return (int)SendMessage(LVM_HITTEST, 0, (LPARAM)info); }
    int HitTest(CPoint pt, UINT* flags = nullptr) const;
    int SubItemHitTest(LVHITTESTINFO* info) { return (int)SendMessage(LVM_SUBITEMHITTEST, 0, (LPARAM)info); }
    // The default start of -1 searches from the first row.
    int FindItem(LVFINDINFO* info, int start = -1) const
    {
        return (int)SendMessage(LVM_FINDITEM, (WPARAM)start, (LPARAM)info);
    }
    // The caller's data goes in wParam and the compare function in lParam, the reverse of this
    // method's parameter order.
    BOOL SortItems(PFNLVCOMPARE compare, DWORD_PTR data)
    {
        return (BOOL)SendMessage(LVM_SORTITEMS, (WPARAM)data, (LPARAM)compare);
    }
    CImageList* SetImageList(CImageList* list, int type);
    CImageList* GetImageList(int type) const;
    DWORD GetExtendedStyle() const { return (DWORD)SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE); }
    // Sends a mask of 0, which the control takes as all bits, so this replaces the whole extended
    // style. To add one flag, combine it with GetExtendedStyle() first. Returns the previous
    // style.
    DWORD SetExtendedStyle(DWORD style)
    {
        return (DWORD)SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, (LPARAM)style);
    }
    CEdit* EditLabel(int item)
    {
        return (CEdit*)FromHandle(reinterpret_cast<HWND>(SendMessage(LVM_EDITLABEL, (WPARAM)item)));
    }
    CEdit* GetEditControl() const
    {
        return (CEdit*)FromHandle(reinterpret_cast<HWND>(SendMessage(LVM_GETEDITCONTROL)));
    }
    // The control repaints its whole visible area, whatever range is given.
    BOOL RedrawItems(int first, int last) { return (BOOL)SendMessage(LVM_REDRAWITEMS, (WPARAM)first, last); }
    BOOL Update(int item) { return (BOOL)SendMessage(LVM_UPDATE, (WPARAM)item); }
    void SetItemCount(int count) { SendMessage(LVM_SETITEMCOUNT, (WPARAM)count); }
    COLORREF GetBkColor() const { return (COLORREF)SendMessage(LVM_GETBKCOLOR); }
    // CLR_NONE leaves the present colour in place.
    BOOL SetBkColor(COLORREF c) { return (BOOL)SendMessage(LVM_SETBKCOLOR, 0, (LPARAM)c); }
    BOOL SetTextColor(COLORREF c) { return (BOOL)SendMessage(LVM_SETTEXTCOLOR, 0, (LPARAM)c); }
    BOOL SetTextBkColor(COLORREF c) { return (BOOL)SendMessage(LVM_SETTEXTBKCOLOR, 0, (LPARAM)c); }
    COLORREF GetTextColor() const { return (COLORREF)SendMessage(LVM_GETTEXTCOLOR); }
};
