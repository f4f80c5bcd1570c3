// The class library's CListCtrl: the list view's messages as member functions.
#include "platform/mfc/controls/ListView.h"

IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

int CListCtrl::InsertColumn(int col, LPCTSTR heading, int format, int width, int subItem)
{
    LVCOLUMN c {};
    // The mask tells the list which fields to read. Width and subitem are added only when they are
    // not -1, so that an omitted value is not taken for a real setting.
    c.mask = LVCF_TEXT | LVCF_FMT;
    c.pszText = const_cast<LPSTR>(heading);
    c.fmt = format;
    if (width != -1) {
        c.mask |= LVCF_WIDTH;
        c.cx = width;
    }
    if (subItem != -1) {
        c.mask |= LVCF_SUBITEM;
        c.iSubItem = subItem;
    }
    return InsertColumn(col, &c);
}

int CListCtrl::InsertItem(int item, LPCTSTR text)
{
    return InsertItem(LVIF_TEXT, item, text, 0, 0, 0, 0);
}

int CListCtrl::InsertItem(int item, LPCTSTR text, int image)
{
    return InsertItem(LVIF_TEXT | LVIF_IMAGE, item, text, 0, 0, image, 0);
}

// The other text overloads end up here. Only fields named in mask count, which is why those
// callers can pass 0 for the rest.
int CListCtrl::InsertItem(
    UINT mask, int item, LPCTSTR text, UINT state, UINT stateMask, int image, LPARAM lParam)
{
    LVITEM it {};
    it.mask = mask;
    it.iItem = item;
    it.pszText = const_cast<LPSTR>(text);
    it.state = state;
    it.stateMask = stateMask;
    it.iImage = image;
    it.lParam = lParam;
    return InsertItem(&it);
}

BOOL CListCtrl::SetItem(
    int item, int subItem, UINT mask, LPCTSTR text, int image, UINT state, UINT stateMask, LPARAM lParam)
{
    LVITEM it {};
    it.mask = mask;
    it.iItem = item;
    it.iSubItem = subItem;
    it.pszText = const_cast<LPSTR>(text);
    it.iImage = image;
    it.state = state;
    it.stateMask = stateMask;
    it.lParam = lParam;
    return SetItem(&it);
}

CString CListCtrl::GetItemText(int item, int subItem) const
{
    // Holds 4095 bytes of text and a terminator, which limits what this overload can return.
    // Zeroing it makes the result an empty string if the message writes nothing.
    char buf[4096] = {};
    GetItemText(item, subItem, buf, sizeof buf);
    return CString(buf);
}

// buf must hold max bytes. The row travels in wParam and the column in iSubItem, so neither iItem
// nor a mask is set.
int CListCtrl::GetItemText(int item, int subItem, LPTSTR buf, int max) const
{
    LVITEM it {};
    it.iSubItem = subItem;
    it.pszText = buf;
    it.cchTextMax = max;
    return (int)SendMessage(LVM_GETITEMTEXT, (WPARAM)item, (LPARAM)&it);
}

BOOL CListCtrl::SetItemText(int item, int subItem, LPCTSTR text)
{
    LVITEM it {};
    it.iSubItem = subItem;
    it.pszText = const_cast<LPSTR>(text);
    return (BOOL)SendMessage(LVM_SETITEMTEXT, (WPARAM)item, (LPARAM)&it);
}

DWORD_PTR CListCtrl::GetItemData(int item) const
{
    // Zeroed, so the result is 0 if GetItem fills nothing in, which looks the same as a stored 0.
    LVITEM it {};
    it.mask = LVIF_PARAM;
    it.iItem = item;
    GetItem(&it);
    return (DWORD_PTR)it.lParam;
}

BOOL CListCtrl::SetItemData(int item, DWORD_PTR data)
{
    LVITEM it {};
    it.mask = LVIF_PARAM;
    it.iItem = item;
    it.lParam = (LPARAM)data;
    return SetItem(&it);
}

BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask)
{
    LVITEM it {};
    // Only the bits in mask change; passing LVIS_SELECTED as mask with state 0 deselects the item
    // and keeps its other states.
    it.state = state;
    it.stateMask = mask;
    return (BOOL)SendMessage(LVM_SETITEMSTATE, (WPARAM)item, (LPARAM)&it);
}

POSITION CListCtrl::GetFirstSelectedItemPosition() const
{
    int i = GetNextItem(-1, LVNI_SELECTED);
    // A position is the row plus one, so that row 0 differs from null and a search result of -1
    // becomes null, meaning nothing is selected.
    return reinterpret_cast<POSITION>((intptr_t)(i + 1));
}

// Returns the row in pos and moves pos on to the next selected one. With rows 2 and 5 selected,
// pos starts at 3; the calls return 2 and then 5, leaving pos at 6 and then null. pos must not be
// null on entry. The next row is looked up before returning, so deleting rows inside the loop
// shifts what pos refers to.
int CListCtrl::GetNextSelectedItem(POSITION& pos) const
{
    int i = (int)reinterpret_cast<intptr_t>(pos) - 1;
    int next = GetNextItem(i, LVNI_SELECTED);
    pos = reinterpret_cast<POSITION>((intptr_t)(next + 1));
    return i;
}

int CListCtrl::HitTest(CPoint pt, UINT* flags) const
{
    LVHITTESTINFO info {};
    info.pt = pt;
    int r = HitTest(&info);
    // flags is optional; the return value alone gives the row that was hit.
    if (flags)
        *flags = info.flags;
    return r;
}

// list must not be null, since its handle is read here. The result wraps the previous list's
// handle, or is null if there was none, and the caller does not own the wrapper.
CImageList* CListCtrl::SetImageList(CImageList* list, int type)
{
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(
        SendMessage(LVM_SETIMAGELIST, (WPARAM)type, (LPARAM)list->GetSafeHandle())));
}

// Gives the attached CImageList if the list has one, otherwise a shared temporary that the caller
// must not delete.
CImageList* CListCtrl::GetImageList(int type) const
{
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(LVM_GETIMAGELIST, (WPARAM)type)));
}
