// The class library's CTreeCtrl: the tree view's messages as member functions.
#include "platform/mfc/controls/TreeView.h"

// Turns member calls into TVM_* messages. The InsertItem overloads here end in the one taking a
// TVINSERTSTRUCT; the item getters and setters fill a zeroed TVITEM, name the wanted fields in its
// mask and go through GetItem or SetItem. Because the struct starts zeroed, a failed text, data or
// state read gives an empty string or 0.
IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR text, HTREEITEM parent, HTREEITEM after)
{
    // Only TVIF_TEXT is in the mask, so the zeros passed for the other fields are ignored.
    return InsertItem(TVIF_TEXT, text, 0, 0, 0, 0, 0, parent, after);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR text, int image, int selectedImage, HTREEITEM parent, HTREEITEM after)
{
    return InsertItem(
        TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, text, image, selectedImage, 0, 0, 0, parent, after);
}

HTREEITEM CTreeCtrl::InsertItem(UINT mask, LPCTSTR text, int image, int selectedImage, UINT state,
    UINT stateMask, LPARAM lParam, HTREEITEM parent, HTREEITEM after)
{
    TVINSERTSTRUCT ins {};
    ins.hParent = parent;
    ins.hInsertAfter = after;
    ins.item.mask = mask;
    // The struct's text pointer is not const because reads use it as an output buffer; inserting
    // only reads from it.
    ins.item.pszText = const_cast<LPSTR>(text);
    ins.item.iImage = image;
    ins.item.iSelectedImage = selectedImage;
    ins.item.state = state;
    ins.item.stateMask = stateMask;
    ins.item.lParam = lParam;
    return InsertItem(&ins);
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM item) const
{
    TVITEM it {};
    it.mask = TVIF_CHILDREN;
    it.hItem = item;
    return GetItem(&it) && it.cChildren > 0;
}

CString CTreeCtrl::GetItemText(HTREEITEM item) const
{
    // Zeroed so that a failed GetItem still leaves a terminated, empty string.
    char buf[4096] = {};
    TVITEM it {};
    it.mask = TVIF_TEXT;
    it.hItem = item;
    it.pszText = buf;
    it.cchTextMax = sizeof buf;
    GetItem(&it);
    return CString(buf);
}

BOOL CTreeCtrl::SetItemText(HTREEITEM item, LPCTSTR text)
{
    TVITEM it {};
    it.mask = TVIF_TEXT;
    it.hItem = item;
    it.pszText = const_cast<LPSTR>(text);
    return SetItem(&it);
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const
{
    TVITEM it {};
    it.mask = TVIF_PARAM;
    it.hItem = item;
    GetItem(&it);
    return (DWORD_PTR)it.lParam;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data)
{
    TVITEM it {};
    it.mask = TVIF_PARAM;
    it.hItem = item;
    it.lParam = (LPARAM)data;
    return SetItem(&it);
}

UINT CTreeCtrl::GetItemState(HTREEITEM item, UINT mask) const
{
    TVITEM it {};
    it.mask = TVIF_STATE;
    it.hItem = item;
    it.stateMask = mask;
    GetItem(&it);
    return it.state & mask;
}

BOOL CTreeCtrl::SetItemState(HTREEITEM item, UINT state, UINT mask)
{
    TVITEM it {};
    it.mask = TVIF_STATE;
    it.hItem = item;
    it.state = state;
    // Only bits in mask change: state 0 with mask TVIS_BOLD clears bold and leaves the rest alone.
    it.stateMask = mask;
    return SetItem(&it);
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM item, int& image, int& selectedImage) const
{
    TVITEM it {};
    it.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    it.hItem = item;
    // On failure the caller's two variables keep their old values.
    if (!GetItem(&it))
        return FALSE;
    image = it.iImage;
    selectedImage = it.iSelectedImage;
    return TRUE;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM item, int image, int selectedImage)
{
    TVITEM it {};
    it.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    it.hItem = item;
    it.iImage = image;
    it.iSelectedImage = selectedImage;
    return SetItem(&it);
}

HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* flags) const
{
    TVHITTESTINFO info {};
    info.pt = pt;
    HTREEITEM r = HitTest(&info);
    if (flags)
        *flags = info.flags;
    return r;
}

CImageList* CTreeCtrl::SetImageList(CImageList* list, int type)
{
    // The message answers with the handle that was set before, so the result wraps the previous
    // list, not the new one.
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(
        SendMessage(TVM_SETIMAGELIST, (WPARAM)type, (LPARAM)list->GetSafeHandle())));
}
