/*
 * Shows the shell's folders as a tree that is filled one level at a time. An item's lParam owns a
 * ShellTreeItem: a counted reference to the parent folder, the item's id list relative to that
 * folder, and its absolute id list. FillFromDesktop() makes the top level; expanding or selecting
 * an item binds its folder and adds the children, after which TVIS_EXPANDEDONCE marks it as
 * filled. The parent window must forward the tree's notifications, since both the filling and the
 * freeing of records hang on them.
 */
#include "labelapp/browser/ShellTreeCtrl.h"

#include <cstring>

CShellTreeCtrl::~CShellTreeCtrl()
{
    // The items' records go with the window (TVN_DELETEITEM to the parent).
    DestroyWindow();
}

void CShellTreeCtrl::AttachSystemImageList()
{
    SHFILEINFO info {};
    // The path serves just to get hold of the system's small icon list. The indexes from
    // GetShellIconIndex() refer to that list, so items show the right icons only with it attached.
    auto list = reinterpret_cast<HIMAGELIST>(
        ::SHGetFileInfo("C:\\", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
    if (list)
        SendMessage(TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(list));
}

void CShellTreeCtrl::FillFromDesktop()
{
    IShellFolder* desktop = nullptr;
    if (FAILED(::SHGetDesktopFolder(&desktop)) || !desktop)
        return;
    DeleteAllItems();
    // The desktop is the root of the shell's namespace, so there is no parent list: ILCombine()
    // with null yields a copy of the entry, which is already absolute.
    InsertChildren(desktop, nullptr, TVI_ROOT);
    desktop->Release();
    // Sorted before GetRootItem() is asked, so the item expanded and selected is the first in
    // shell order.
    SortItemChildren(TVI_ROOT);
    if (HTREEITEM first = GetRootItem()) {
        Expand(first, TVE_EXPAND);
        SelectItem(first);
    }
}

// Adds the folder's sub-folders below parent in the order they are enumerated; sorting is left to
// the caller. The caller keeps its own reference to folder. A failure part way leaves the items
// already added in place.
void CShellTreeCtrl::InsertChildren(IShellFolder* folder, LPCITEMIDLIST parentList, HTREEITEM parent)
{
    IMalloc* malloc = nullptr;
    if (!folder || FAILED(::SHGetMalloc(&malloc)) || !malloc)
        return;
    CWnd* owner = GetParent();
    IEnumIDList* entries = nullptr;
    if (SUCCEEDED(folder->EnumObjects(
            owner ? owner->m_hWnd : nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, &entries))
        && entries) {
        HTREEITEM previous = TVI_LAST;
        LPITEMIDLIST entry = nullptr;
        ULONG fetched = 0;
        while (entries->Next(1, &entry, &fetched) == S_OK && fetched == 1) {
            // Goes in as the attributes asked about and comes back as those the entry has. Files
            // are enumerated too and are dropped here for want of SFGAO_FOLDER.
            ULONG attributes = SFGAO_FOLDER | SFGAO_HASSUBFOLDER;
            LPCITEMIDLIST asked = entry;
            if (FAILED(folder->GetAttributesOf(1, &asked, &attributes)) || !(attributes & SFGAO_FOLDER)) {
                malloc->Free(entry);
                continue;
            }
            char text[MAX_PATH];
            STRRET name {};
            auto* record = static_cast<ShellTreeItem*>(malloc->Alloc(sizeof(ShellTreeItem)));
            if (!record || FAILED(folder->GetDisplayNameOf(entry, SHGDN_NORMAL, &name))
                || !StrRetToText(entry, &name, text)) {
                // The record's fields are not set yet, so FreeRecord() would release a garbage
                // pointer; the bare block is freed instead. IMalloc::Free accepts null, which
                // covers a failed Alloc.
                malloc->Free(record);
                malloc->Free(entry);
                break;
            }
            // One reference for each record keeps the folder alive after the caller releases its
            // own.
            folder->AddRef();
            record->parentFolder = folder;
            record->relative = PidlCopyFirst(malloc, entry);
            record->absolute = ::ILCombine(parentList, entry);
            malloc->Free(entry);
            // All three fields are set by now, so FreeRecord() can undo them, even with one of the
            // id lists null.
            if (!record->relative || !record->absolute) {
                FreeRecord(malloc, record);
                break;
            }
            TVINSERTSTRUCT insert {};
            insert.hParent = parent;
            insert.hInsertAfter = previous;
            insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN | TVIF_PARAM;
            insert.item.pszText = text;
            insert.item.iImage = GetShellIconIndex(record->absolute, SHGFI_SMALLICON);
            insert.item.iSelectedImage
                = GetShellIconIndex(record->absolute, SHGFI_SMALLICON | SHGFI_OPENICON);
            insert.item.cChildren = (attributes & SFGAO_HASSUBFOLDER) ? 1 : 0;
            insert.item.lParam = reinterpret_cast<LPARAM>(record);
            // On success the tree item owns the record until TVN_DELETEITEM. On failure no
            // notification will come for it, so it is freed here and previous stays at the last
            // good item.
            if (HTREEITEM item = InsertItem(&insert))
                previous = item;
            else
                FreeRecord(malloc, record);
        }
        entries->Release();
    }
    malloc->Release();
}

void CShellTreeCtrl::OnItemExpanding(NMHDR* nm, LRESULT* result)
{
    auto* tv = reinterpret_cast<NMTREEVIEW*>(nm);
    *result = 0;
    HTREEITEM item = tv->itemNew.hItem;
    // Already filled: a second pass would insert the same children again.
    if (GetItemState(item, TVIS_EXPANDEDONCE) & TVIS_EXPANDEDONCE)
        return;
    auto* record = reinterpret_cast<ShellTreeItem*>(tv->itemNew.lParam);
    if (IShellFolder* folder = BindItemFolder(record)) {
        FillItem(folder, record, item);
        folder->Release();
    }
}

BOOL CShellTreeCtrl::GetSelectedPath(NMHDR* nm, LRESULT* result, CString& path)
{
    *result = 0;
    HTREEITEM selected = GetSelectedItem();
    auto* record = selected ? reinterpret_cast<ShellTreeItem*>(GetItemData(selected)) : nullptr;
    // Also gives null for a null record, so record can be used freely below this check.
    IShellFolder* folder = BindItemFolder(record);
    if (!folder)
        return FALSE;
    BOOL found = FALSE;
    ULONG attributes = SFGAO_FILESYSTEM;
    LPCITEMIDLIST relative = record->relative;
    // Bound folders without a place in the file system leave found FALSE, but still go on to get
    // their children below.
    if (SUCCEEDED(record->parentFolder->GetAttributesOf(1, &relative, &attributes))
        && (attributes & SFGAO_FILESYSTEM)) {
        char buffer[MAX_PATH];
        // A path too long for the buffer is no path (never a shorter, different folder).
        if (::SHGetPathFromIDList(record->absolute, buffer)) {
            path = buffer;
            found = TRUE;
        }
    }
    // An item chosen before it was ever expanded gets its sub-folders now.
    TVITEM item {};
    item.mask = TVIF_HANDLE | TVIF_CHILDREN | TVIF_STATE;
    item.hItem = reinterpret_cast<NMTREEVIEW*>(nm)->itemNew.hItem;
    item.stateMask = TVIS_EXPANDEDONCE;
    // Filled here only if the notification is for the item still selected, it claims children and
    // it has not been filled before.
    if (item.hItem == selected && GetItem(&item) && item.cChildren && !(item.state & TVIS_EXPANDEDONCE))
        FillItem(folder, record, selected);
    folder->Release();
    return found;
}

void CShellTreeCtrl::FreeItemData(NMHDR* nm)
{
    // For TVN_DELETEITEM the item's data comes in itemOld; itemNew is not used.
    auto* record = reinterpret_cast<ShellTreeItem*>(reinterpret_cast<NMTREEVIEW*>(nm)->itemOld.lParam);
    IMalloc* malloc = nullptr;
    if (!record || FAILED(::SHGetMalloc(&malloc)) || !malloc)
        return;
    FreeRecord(malloc, record);
    malloc->Release();
}

int CALLBACK CShellTreeCtrl::CompareItems(LPARAM item1, LPARAM item2, LPARAM)
{
    auto* a = reinterpret_cast<ShellTreeItem*>(item1);
    auto* b = reinterpret_cast<ShellTreeItem*>(item2);
    if (!a || !b)
        return 0;
    // Siblings share a parent folder, so either record's folder can compare the two relative
    // lists.
    HRESULT order = a->parentFolder->CompareIDs(0, a->relative, b->relative);
    if (FAILED(order))
        return 0;
    // The order is a signed 16-bit number in the low word of the result. For "less" the word may
    // be 0xFFFF: the cast makes that -1, where without it 65535 would sort the item after the
    // other.
    return static_cast<short>(HRESULT_CODE(order));
}

// Copies the first id of a list and closes it with a two-byte zero terminator. The leading size
// counts itself: for 20, 22 bytes are allocated, 20 copied, and bytes 20 and 21 set to zero. An
// empty list, size 0, gives just the terminator. The caller frees the copy.
LPITEMIDLIST CShellTreeCtrl::PidlCopyFirst(IMalloc* malloc, LPCITEMIDLIST list)
{
    if (!malloc || !list)
        return nullptr;
    USHORT bytes;
    // Read with memcpy because an id inside a list need not be aligned for a USHORT.
    std::memcpy(&bytes, list, sizeof bytes);
    auto* copy = static_cast<BYTE*>(malloc->Alloc(bytes + 2u));
    if (!copy)
        return nullptr;
    std::memcpy(copy, list, bytes);
    copy[bytes] = copy[bytes + 1] = 0;
    return reinterpret_cast<LPITEMIDLIST>(copy);
}

// text must have room for MAX_PATH characters. The id list is needed because a STRRET may give the
// name as an offset into it.
BOOL CShellTreeCtrl::StrRetToText(LPCITEMIDLIST list, STRRET* name, LPSTR text)
{
    return SUCCEEDED(::StrRetToBuf(name, list, text, MAX_PATH));
}

int CShellTreeCtrl::GetShellIconIndex(LPCITEMIDLIST absolute, UINT flags)
{
    SHFILEINFO info {};
    // With SHGFI_PIDL the first argument is taken as an id list and not as a path, hence the cast.
    if (!::SHGetFileInfo(reinterpret_cast<LPCSTR>(absolute), 0, &info, sizeof info,
            SHGFI_PIDL | SHGFI_SYSICONINDEX | flags))
        return -1;
    return info.iIcon;
}

void CShellTreeCtrl::SortItemChildren(HTREEITEM item)
{
    TVSORTCB sort {};
    sort.hParent = item;
    sort.lpfnCompare = CompareItems;
    SortChildrenCB(&sort);
}

// The folder comes back with a reference that the caller must release; null means there was no
// record or the binding failed.
IShellFolder* CShellTreeCtrl::BindItemFolder(const ShellTreeItem* record)
{
    void* folder = nullptr;
    if (!record
        || FAILED(record->parentFolder->BindToObject(record->relative, nullptr, IID_IShellFolder, &folder)))
        return nullptr;
    return static_cast<IShellFolder*>(folder);
}

void CShellTreeCtrl::FillItem(IShellFolder* folder, const ShellTreeItem* record, HTREEITEM item)
{
    InsertChildren(folder, record->absolute, item);
    SortItemChildren(item);
    // Set even when no child was found, so an empty folder is not enumerated again.
    SetItemState(item, TVIS_EXPANDEDONCE, TVIS_EXPANDEDONCE);
    if (!GetChildItem(item)) {
        // Slow file systems claim sub-folders without looking; now it is known.
        TVITEM none {};
        // With no children left to claim, the item loses its expand button.
        none.mask = TVIF_HANDLE | TVIF_CHILDREN;
        none.hItem = item;
        none.cChildren = 0;
        SetItem(&none);
    }
}

// parentFolder must be valid, while the two lists may be null. The record goes last, as the other
// three are read from it.
void CShellTreeCtrl::FreeRecord(IMalloc* malloc, ShellTreeItem* record)
{
    record->parentFolder->Release();
    malloc->Free(record->relative);
    malloc->Free(record->absolute);
    malloc->Free(record);
}
