/*
 * Offers a tree view as a window class whose methods are thin wrappers: each packs its arguments
 * into one TVM_* message and casts the answer back. No item state is kept here, so results reflect
 * the control at the time of the call. Items are named by HTREEITEM handles, which come from
 * InsertItem, GetNextItem or HitTest and stop being valid once the item is deleted. The longer
 * wrappers, which fill a TVITEM first, are defined in TreeCtrl.cpp.
 */
#pragma once
// CTreeCtrl: tree views (the "SysTreeView32" class).
#include "platform/mfc/controls/Edit.h"
#include "platform/mfc/controls/ImageList.h"
#include "platform/mfc/wnd/Wnd.h"

class CTreeCtrl : public CWnd
{
    DECLARE_DYNAMIC(CTreeCtrl)
public:
    CTreeCtrl() = default;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        // WS_CHILD is added here, so callers pass only the tree's own styles and the general
        // window styles.
        return CWnd::CreateEx(0, WC_TREEVIEW, nullptr, style | WS_CHILD, rect, parent, id);
    }
    // The other InsertItem overloads end here. The result is null when the struct is null or names
    // a parent that is no longer in the tree.
    HTREEITEM InsertItem(const TVINSERTSTRUCT* ins)
    {
        return reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEM, 0, (LPARAM)ins));
    }
    HTREEITEM InsertItem(LPCTSTR text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
    HTREEITEM InsertItem(
        LPCTSTR text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
    HTREEITEM InsertItem(UINT mask, LPCTSTR text, int image, int selectedImage, UINT state, UINT stateMask,
        LPARAM lParam, HTREEITEM parent, HTREEITEM after);
    // Deletes the item with everything below it. A null handle counts as the root and empties the
    // whole tree, so check a handle that came from a lookup before passing it on.
    BOOL DeleteItem(HTREEITEM item) { return (BOOL)SendMessage(TVM_DELETEITEM, 0, (LPARAM)item); }
    BOOL DeleteAllItems() { return (BOOL)SendMessage(TVM_DELETEITEM, 0, (LPARAM)TVI_ROOT); }
    BOOL Expand(HTREEITEM item, UINT code) { return (BOOL)SendMessage(TVM_EXPAND, code, (LPARAM)item); }
    UINT GetCount() const { return (UINT)SendMessage(TVM_GETCOUNT); }
    // Common path of the lookups below. Null means there is no such item, which ends a walk over
    // siblings or children.
    HTREEITEM GetNextItem(HTREEITEM item, UINT code) const
    {
        return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, code, (LPARAM)item));
    }
    // The root, caret, drop highlight and first visible lookups don't depend on a starting item,
    // hence the null.
    HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
    HTREEITEM GetChildItem(HTREEITEM item) const { return GetNextItem(item, TVGN_CHILD); }
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXT); }
    HTREEITEM GetPrevSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PREVIOUS); }
    HTREEITEM GetParentItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PARENT); }
    HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
    HTREEITEM GetDropHilightItem() const { return GetNextItem(nullptr, TVGN_DROPHILITE); }
    HTREEITEM GetFirstVisibleItem() const { return GetNextItem(nullptr, TVGN_FIRSTVISIBLE); }
    HTREEITEM GetNextVisibleItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXTVISIBLE); }
    HTREEITEM GetPrevVisibleItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PREVIOUSVISIBLE); }
    BOOL ItemHasChildren(HTREEITEM item) const;
    BOOL Select(HTREEITEM item, UINT code) { return (BOOL)SendMessage(TVM_SELECTITEM, code, (LPARAM)item); }
    // FALSE if the parent refuses the change in TVN_SELCHANGING or the handle is unknown. Null
    // clears the selection.
    BOOL SelectItem(HTREEITEM item) { return Select(item, TVGN_CARET); }
    BOOL SelectDropTarget(HTREEITEM item) { return Select(item, TVGN_DROPHILITE); }
    // The caller sets hItem and mask first, and for text also pszText and cchTextMax; only the
    // fields in the mask are filled.
    BOOL GetItem(TVITEM* item) const { return (BOOL)SendMessage(TVM_GETITEM, 0, (LPARAM)item); }
    BOOL SetItem(TVITEM* item) { return (BOOL)SendMessage(TVM_SETITEM, 0, (LPARAM)item); }
    CString GetItemText(HTREEITEM item) const;
    BOOL SetItemText(HTREEITEM item, LPCTSTR text);
    DWORD_PTR GetItemData(HTREEITEM item) const;
    BOOL SetItemData(HTREEITEM item, DWORD_PTR data);
    UINT GetItemState(HTREEITEM item, UINT mask) const;
    BOOL SetItemState(HTREEITEM item, UINT state, UINT mask);
    BOOL GetItemImage(HTREEITEM item, int& image, int& selectedImage) const;
    BOOL SetItemImage(HTREEITEM item, int image, int selectedImage);
    // The message has no separate place for the item, so its handle travels in the first bytes of
    // rect and is overwritten by the answer. FALSE means the handle is unknown or the item has no
    // visible rectangle, for instance inside a collapsed branch.
    BOOL GetItemRect(HTREEITEM item, LPRECT rect, BOOL textOnly) const
    {
        *reinterpret_cast<HTREEITEM*>(rect) = item;
        return (BOOL)SendMessage(TVM_GETITEMRECT, (WPARAM)textOnly, (LPARAM)rect);
    }
    HTREEITEM HitTest(CPoint pt, UINT* flags = nullptr) const;
    HTREEITEM HitTest(TVHITTESTINFO* info) const
    {
        return reinterpret_cast<HTREEITEM>(SendMessage(TVM_HITTEST, 0, (LPARAM)info));
    }
    CEdit* EditLabel(HTREEITEM item)
    {
        return (CEdit*)FromHandle(reinterpret_cast<HWND>(SendMessage(TVM_EDITLABEL, 0, (LPARAM)item)));
    }
    BOOL EnsureVisible(HTREEITEM item) { return (BOOL)SendMessage(TVM_ENSUREVISIBLE, 0, (LPARAM)item); }
    BOOL SortChildren(HTREEITEM item) { return (BOOL)SendMessage(TVM_SORTCHILDREN, 0, (LPARAM)item); }
    // The comparison function receives the items' lParam values, so set them with SetItemData or
    // at insertion before sorting.
    BOOL SortChildrenCB(const TVSORTCB* sort)
    {
        return (BOOL)SendMessage(TVM_SORTCHILDRENCB, 0, (LPARAM)sort);
    }
    // The tree stores only the list's handle, so the list has to stay alive as long as the tree
    // draws from it.
    CImageList* SetImageList(CImageList* list, int type);
};
