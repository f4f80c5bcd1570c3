#pragma once
// A tree of the shell's folders from the desktop down: each item holds its folder's parent,
// its own item and its full item list; sub-folders are inserted when an item is first
// expanded (or first selected), sorted as the shell orders them.
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxshell.h"

// The data of one tree item, from the shell's allocator.
struct ShellTreeItem {
    IShellFolder* parentFolder; // a reference held by the record
    LPITEMIDLIST relative; // the item in its parent folder
    LPITEMIDLIST absolute; // the item from the desktop
};

class CShellTreeCtrl : public CTreeCtrl
{
public:
    CShellTreeCtrl() = default;
    ~CShellTreeCtrl() override;

    // The shell's small icons become the tree's images.
    void AttachSystemImageList();
    // The desktop's folders at the root, the first expanded and selected.
    void FillFromDesktop();
    // The sub-folders of `folder` (whose full list is `parentList`, null for the desktop)
    // under `parent`, in the enumeration's order.
    void InsertChildren(IShellFolder* folder, LPCITEMIDLIST parentList, HTREEITEM parent);
    // TVN_ITEMEXPANDING: fills an item at its first expansion.
    void OnItemExpanding(NMHDR* nm, LRESULT* result);
    // TVN_SELCHANGED: the file-system path of the selected folder; FALSE for an item without
    // one. Also fills the item when it has sub-folders not inserted yet.
    BOOL GetSelectedPath(NMHDR* nm, LRESULT* result, CString& path);
    // TVN_DELETEITEM: releases the item's record.
    void FreeItemData(NMHDR* nm);
    // The sort callback: the parent folder's order of the two items.
    static int CALLBACK CompareItems(LPARAM item1, LPARAM item2, LPARAM sort);

    // Item lists (the shell's own ILGetNext, ILGetSize and ILCombine do the rest): the first
    // item of a list alone, from `malloc` (null on failure); a display name into a MAX_PATH
    // buffer (a long name's text is freed); an item's index in the system image list (-1 for
    // none), SHGFI_SMALLICON and SHGFI_OPENICON in `flags`.
    static LPITEMIDLIST PidlCopyFirst(IMalloc* malloc, LPCITEMIDLIST list);
    static BOOL StrRetToText(LPCITEMIDLIST list, STRRET* name, LPSTR text);
    static int GetShellIconIndex(LPCITEMIDLIST absolute, UINT flags);

private:
    void SortItemChildren(HTREEITEM item);
    // Binds the item's own folder (released by the caller); null when it cannot be bound.
    static IShellFolder* BindItemFolder(const ShellTreeItem* record);
    // Fills an item from its folder and marks it expanded once; an item that turns out to have
    // no sub-folders loses its button.
    void FillItem(IShellFolder* folder, const ShellTreeItem* record, HTREEITEM item);
    static void FreeRecord(IMalloc* malloc, ShellTreeItem* record);
};
