// The tree view of the playback control: a row for each PBC item, its property groups and
// their properties, and the edit requests of the PBC dialogs.
#include "videocd/dormant/PbcTreeCtrl.h"

#include "platform/mfc/WinUserDefs.h"
#include "platform/mfc/afxcoll.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/menus/Menu.h"
#include "platform/win/MessageBox.h"
#include "videocd/dormant/PbcDialogs.h"
#include "videocd/project/VcdProject.h"

#include <functional>

// Gives the class the runtime information that addChapterSelections needs to recognise an answer
// with IsKindOf.
IMPLEMENT_DYNAMIC(CMpgData, CObject)

BEGIN_MESSAGE_MAP(CPbcTreeCtrl, CTreeCtrl)
ON_MESSAGE(PBCM_EDIT, OnEdit)
ON_MESSAGE(PBCM_COUNT, OnCount)
ON_MESSAGE(PBCM_REMOVED, OnRemoved)
ON_MESSAGE(PBCM_CHANGED, OnChanged)
ON_MESSAGE(PBCM_DELETE, OnDelete)
ON_MESSAGE(PBCM_SET_VALUE, OnSetValue)
ON_MESSAGE(PBCM_RESET_VALUE, OnResetValue)
ON_MESSAGE(PBCM_MOVE, OnMove)
ON_MESSAGE(PBCM_REFRESH_CHAPTERS, OnRefreshChapters)
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_NOTIFY_REFLECT(TVN_SELCHANGED, OnSelChanged)
ON_WM_LBUTTONDOWN()
ON_WM_KEYDOWN()
ON_WM_KEYUP()
END_MESSAGE_MAP()

CPbcTreeCtrl::CPbcTreeCtrl(CPbcList* theList)
    : list(theList)
{
}

CPbcTreeCtrl::~CPbcTreeCtrl() = default;

// With bits 0 each item in the list counts; otherwise an item counts when it shares at least one
// bit with the mask. Chapter selections live in their owner's chapter group, not in this list, so
// they are not counted.
int CPbcTreeCtrl::Count(int bits) const
{
    if (!list)
        return 0;
    int n = 0;
    for (POSITION pos = list->GetHeadPosition(); pos;) {
        auto* item = static_cast<CPbcItem*>(list->GetNext(pos));
        if (bits == 0 || (item->kind & bits))
            ++n;
    }
    return n;
}

LRESULT CPbcTreeCtrl::OnCount(WPARAM bits, LPARAM)
{
    return Count((int)bits);
}

// Numbers playlists, selections and the remaining kinds separately, each from 1 in list order:
// playlist, selection, playlist, end become 1, 1, 2, 1. It has to run again after each insertion,
// removal or move in the list.
void CPbcTreeCtrl::Renumber()
{
    if (!list)
        return;
    int numbers[3] = { 0, 0, 0 };
    for (POSITION pos = list->GetHeadPosition(); pos;) {
        auto* item = static_cast<CPbcItem*>(list->GetNext(pos));
        const int slot = item->BaseKind() == PBC_PLAYLIST ? 0 : item->BaseKind() == PBC_SELECTION ? 1 : 2;
        item->number = ++numbers[slot];
    }
}

// The row data is the raw object pointer stored by InsertItemRows, so a row must go or be rebuilt
// when its object is deleted.
CObject* CPbcTreeCtrl::RowObject(HTREEITEM row) const
{
    return row ? reinterpret_cast<CObject*>(GetItemData(row)) : nullptr;
}

// Searches depth first below start, without testing start itself. An object that appears in
// several rows yields the first of them.
HTREEITEM CPbcTreeCtrl::RowOf(const CObject* object, HTREEITEM start) const
{
    for (HTREEITEM row = GetChildItem(start); row; row = GetNextSiblingItem(row)) {
        if (RowObject(row) == object)
            return row;
        if (HTREEITEM inner = RowOf(object, row))
            return inner;
    }
    return nullptr;
}

namespace
{

// Both insertion and refresh take their text from here, so RefreshRows can compare a row with what
// it should show. A null or unknown object gives an empty string.
CString rowText(CObject* o)
{
    if (!o)
        return CString();
    if (o->IsKindOf(RUNTIME_CLASS(CPbcItem)))
        return static_cast<CPbcItem*>(o)->GetLabel();
    if (o->IsKindOf(RUNTIME_CLASS(CProperties)))
        return static_cast<CProperties*>(o)->GetText();
    if (o->IsKindOf(RUNTIME_CLASS(CPropertyItem)))
        return static_cast<CPropertyItem*>(o)->GetText();
    return CString();
}

} // namespace

// Adds the row of the item and, recursively, the rows of its groups, their properties and any
// chapter selections in them. Returns the item's own row, or null if that one could not be
// inserted; a failure further down is not reported.
HTREEITEM CPbcTreeCtrl::InsertItemRows(CPbcItem* item, HTREEITEM after)
{
    std::function<HTREEITEM(CObject*, HTREEITEM, HTREEITEM)> insert
        = [&](CObject* o, HTREEITEM parent, HTREEITEM behind) -> HTREEITEM {
        TVINSERTSTRUCT ins {};
        ins.hParent = parent;
        ins.hInsertAfter = behind;
        ins.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
        // This local string must live until InsertItem returns, as pszText points into it.
        CString text = rowText(o);
        ins.item.pszText = const_cast<LPSTR>((LPCTSTR)text);
        ins.item.lParam = (LPARAM)o;
        // Items and groups get an expand button even when they are empty; properties are leaves.
        ins.item.cChildren = o->IsKindOf(RUNTIME_CLASS(CPropertyItem)) ? 0 : 1;
        HTREEITEM row = InsertItem(&ins);
        if (!row)
            return nullptr;
        if (o->IsKindOf(RUNTIME_CLASS(CPbcItem))) {
            auto* pbc = static_cast<CPbcItem*>(o);
            for (POSITION pos = pbc->groups.GetHeadPosition(); pos;) {
                auto* g = static_cast<CProperties*>(pbc->groups.GetNext(pos));
                if (g->kind == 0) // an end item's properties sit right below it
                    for (POSITION p = g->GetHeadPosition(); p;)
                        insert(g->GetNext(p), row, TVI_LAST);
                else
                    insert(g, row, TVI_LAST);
            }
        } else if (o->IsKindOf(RUNTIME_CLASS(CProperties))) {
            auto* g = static_cast<CProperties*>(o);
            for (POSITION p = g->GetHeadPosition(); p;)
                insert(g->GetNext(p), row, TVI_LAST);
        }
        return row;
    };
    return insert(item, TVI_ROOT, after ? after : TVI_LAST);
}

// Rewrites only the rows whose text differs, so it can be called freely after a change. When a
// top-level row changes, the parent window is told with PBCM_CHANGED, mode 1.
void CPbcTreeCtrl::RefreshRows(CPbcItem* item)
{
    HTREEITEM row = RowOf(item);
    if (!row)
        return;
    std::function<void(HTREEITEM)> refresh = [&](HTREEITEM r) {
        CString text = rowText(RowObject(r));
        if (GetItemText(r) != text) {
            SetItemText(r, text);
            if (GetParentItem(r) == nullptr && GetParent())
                GetParent()->SendMessage(PBCM_CHANGED, 1, (LPARAM)RowObject(r));
        }
        for (HTREEITEM c = GetChildItem(r); c; c = GetNextSiblingItem(c))
            refresh(c);
    };
    refresh(row);
}

void CPbcTreeCtrl::RefreshLabels()
{
    for (HTREEITEM row = GetRootItem(); row; row = GetNextSiblingItem(row))
        if (CObject* o = RowObject(row))
            if (o->IsKindOf(RUNTIME_CLASS(CPbcItem)))
                RefreshRows(static_cast<CPbcItem*>(o));
}

// Mode 0 copies the request and posts mode 1 back to this window, so the work is done after the
// sender has returned and its request may be gone. Mode 2 copies it and runs it at once; other
// modes run the copy already held in pending.
LRESULT CPbcTreeCtrl::OnEdit(WPARAM mode, LPARAM request)
{
    if (mode == 0 || mode == 2) {
        if (!request)
            return 0;
        pending = *reinterpret_cast<const PbcEditRequest*>(request);
        if (mode == 0) {
            PostMessage(PBCM_EDIT, 1, 0);
            return 0;
        }
    }
    runRequest(pending);
    return 0;
}

// Asks the parent window for the chapters 0 to count - 1 and adds what it answers to the item. It
// touches only the item's groups, not the tree, so it must run before InsertItemRows draws them.
void CPbcTreeCtrl::addChapterSelections(CPbcItem* item, int count)
{
    CWnd* parent = GetParent();
    if (!parent || count <= 0)
        return;
    CProperties* chapters = item->Group(GROUP_CHAPTERS);
    if (!chapters) {
        chapters = new CProperties(GROUP_CHAPTERS, item);
        item->groups.AddTail(static_cast<CObject*>(chapters));
    }
    item->hasChapters = 1;
    for (int i = 0; i < count; ++i) {
        // The parent returns an object pointer as the message result; null means there is nothing
        // for this index, and the loop goes on.
        auto* answer = reinterpret_cast<CObject*>(parent->SendMessage(PBCM_ASK_CHAPTERS, 1, (LPARAM)i));
        if (!answer)
            continue;
        // A playlist takes each chapter as a play item rather than as a nested selection, and
        // ignores answers that are not CMpgData.
        if (item->BaseKind() == PBC_PLAYLIST) {
            if (answer->IsKindOf(RUNTIME_CLASS(CMpgData)))
                if (CProperties* items = item->Group(GROUP_PLAY_ITEMS))
                    items->AddTail(static_cast<CObject*>(
                        new CPropertyItem(PROP_ITEM, items, static_cast<CMpgData*>(answer)->object)));
            continue;
        }
        auto* chapter = new CPbcItem(PBC_SELECTION | PBC_CHAPTER, answer, this, item);
        chapter->owningGroup = chapters;
        chapters->AddTail(static_cast<CObject*>(chapter));
    }
    // The chain is rebuilt once, after all chapters are in the group.
    item->RebuildChapterChain();
}

// Finds the group that a reference should be added to, from the current row or else the tree's
// selection. A selected group gives itself with after null, meaning append; a selected property
// gives its group and sets after, so that the new entry can follow it. Returns null when the group
// takes no references.
CProperties* CPbcTreeCtrl::selectedGroup(CPropertyItem** after) const
{
    *after = nullptr;
    CObject* o = RowObject(current ? current : GetSelectedItem());
    if (!o)
        return nullptr;
    if (o->IsKindOf(RUNTIME_CLASS(CProperties))) {
        auto* g = static_cast<CProperties*>(o);
        return g->AcceptsReferences() ? g : nullptr;
    }
    if (o->IsKindOf(RUNTIME_CLASS(CPropertyItem))) {
        auto* p = static_cast<CPropertyItem*>(o);
        if (p->group && p->group->AcceptsReferences()) {
            *after = p;
            return p->group;
        }
    }
    return nullptr;
}

void CPbcTreeCtrl::runRequest(const PbcEditRequest& r)
{
    if (!list)
        return;
    switch (r.action) {
    case 0:
    case 1:
    case 2: {
        // Actions 0, 1 and 2 become the kind bits 1, 2 and 4, the form in which Count tests kinds.
        const int kind = 1 << r.action;
        CPbcItem* targetItem = nullptr;
        if (CObject* o = RowObject(r.targetRow))
            if (o->IsKindOf(RUNTIME_CLASS(CPbcItem)))
                targetItem = static_cast<CPbcItem*>(o);
        // Retargeting changes an existing item in place. It needs a key; a target item without one
        // falls through to the insertion of a new item.
        if (r.retarget && targetItem && targetItem->key) {
            targetItem->key->target = r.object;
            targetItem->source = r.object;
            RefreshLabels();
            return;
        }
        auto* item = new CPbcItem(kind, r.object, this);
        // The new item goes before the target in the list, or at the end when there is no target.
        POSITION at = targetItem ? list->Find(targetItem) : nullptr;
        if (at)
            list->InsertBefore(at, static_cast<CObject*>(item));
        else
            list->AddTail(static_cast<CObject*>(item));
        Renumber();
        // The list inserts before an item but the tree inserts after a row, so the position is
        // converted: with rows A and B, target B gives A, while target A has no previous row and
        // needs TVI_FIRST.
        HTREEITEM before = targetItem ? GetPrevSiblingItem(RowOf(targetItem)) : nullptr;
        if (targetItem && !before)
            before = TVI_FIRST;
        if (kind == PBC_SELECTION && r.count > 0)
            addChapterSelections(item, r.count);
        else if (kind == PBC_PLAYLIST && r.count > 0)
            addChapterSelections(item, r.count);
        // If the row can't be made, the list insertion is undone and the numbers are restored, so
        // that list and tree keep the same items.
        if (!InsertItemRows(item, targetItem ? before : TVI_LAST)) {
            list->RemoveAt(list->Find(item));
            delete item;
            Renumber();
            return;
        }
        if (kind == PBC_END)
            hasEnd = TRUE;
        RefreshLabels();
        return;
    }
    // Both actions add a single entry for r.object to the selected group, after the selected
    // property or at the end. The group decides whether it becomes a play item or a reference.
    case 5:
    case 6: {
        CPropertyItem* after = nullptr;
        CProperties* group = selectedGroup(&after);
        if (!group)
            return;
        const DWORD kind = group->kind == GROUP_PLAY_ITEMS ? PROP_ITEM : PROP_REFERENCE;
        auto* p = new CPropertyItem(kind, group, r.object);
        POSITION pos = after ? group->Find(after) : nullptr;
        if (pos)
            group->InsertAfter(pos, static_cast<CObject*>(p));
        else
            group->AddTail(static_cast<CObject*>(p));
        rebuildRows(group->owner);
        return;
    }
    // Points the selected property at another object and keeps its place in the group.
    case 7: {
        CObject* o = RowObject(current ? current : GetSelectedItem());
        if (o && o->IsKindOf(RUNTIME_CLASS(CPropertyItem))) {
            static_cast<CPropertyItem*>(o)->target = r.object;
            RefreshLabels();
        }
        return;
    }
    // Adds an entry for each item in the list that was made from r.object, so one request may add
    // several.
    case 8: {
        CPropertyItem* after = nullptr;
        CProperties* group = selectedGroup(&after);
        if (!group)
            return;
        const bool play = group->kind == GROUP_PLAY_ITEMS;
        const int ceiling = play ? 255 : 99;
        bool allDuplicates = false;
        for (POSITION pos = list->GetHeadPosition(); pos;) {
            auto* item = static_cast<CPbcItem*>(list->GetNext(pos));
            if (item->source != r.object)
                continue;
            // Checked before each addition, so a request can be carried out in part: a selection
            // group with 98 entries and three matching items takes one, reaches 99, then shows the
            // message and stops.
            if (group->GetCount() >= ceiling) {
                CString text;
                text.Format("Ceiling of maximum %d %s-items reached.\nFirst delete one or more items before "
                            "adding new "
                            "items.",
                    ceiling, play ? "Play" : "Select");
                ::MessageBox(m_hWnd, text, "Maximum reached", MB_OK);
                break;
            }
            bool present = false;
            group->ForEachProperty([&](CPropertyItem* p) { present = present || p->target == item; });
            if (present && !allDuplicates) {
                CQuestionBox box(
                    "There already exists an item of this chapter in the list.\nAdd anyway?", this);
                // Closing the box stops the loop, but entries added before it stay. No skips just
                // this item, Yes adds just this one, and Yes to all also silences the question for
                // the rest of this request.
                if (box.DoModal() != IDOK)
                    break;
                if (box.result == 4)
                    continue;
                if (box.result == 2)
                    allDuplicates = true;
            }
            group->AddTail(
                static_cast<CObject*>(new CPropertyItem(play ? PROP_ITEM : PROP_REFERENCE, group, item)));
        }
        rebuildRows(group->owner);
        return;
    }
    // The reverse of action 8: drops from the selected group the entries whose target item was
    // made from r.object. Fixed entries stay.
    case 9: {
        CPropertyItem* after = nullptr;
        CProperties* group = selectedGroup(&after);
        if (!group)
            return;
        for (POSITION pos = group->GetHeadPosition(); pos;) {
            // GetNext moves pos on first, so removing the node at here does not break the walk.
            POSITION here = pos;
            CObject* o = group->GetNext(pos);
            if (!o->IsKindOf(RUNTIME_CLASS(CPropertyItem)))
                continue;
            auto* p = static_cast<CPropertyItem*>(o);
            if (!p->fixed && p->target && p->target->IsKindOf(RUNTIME_CLASS(CPbcItem))
                && static_cast<CPbcItem*>(p->target)->source == r.object) {
                group->RemoveAt(here);
                delete p;
            }
        }
        rebuildRows(group->owner);
        return;
    }
    default:
        return;
    }
}

// Deletes the item's rows and inserts them again in the same place, which is simpler than patching
// single rows after a group has changed. Row handles below the item are no longer valid
// afterwards. An item without a row is ignored.
void CPbcTreeCtrl::rebuildRows(CPbcItem* item)
{
    // A chapter-bound selection sits in its owner's rows.
    while (item && item->IsChapter() && item->owner)
        item = item->owner;
    HTREEITEM row = item ? RowOf(item) : nullptr;
    if (!row)
        return;
    // Read before the deletion, as the position can't be asked of a deleted row. No previous row
    // means the item was first.
    HTREEITEM before = GetPrevSiblingItem(row);
    DeleteItem(row);
    InsertItemRows(item, before ? before : TVI_FIRST);
    RefreshLabels();
}

// Takes a top-level item out of everything that knows it, then deletes it. The order matters: it
// leaves the list first so that OnRemoved does not walk over it, and it is deleted last because
// OnRemoved and the parent window still receive its pointer.
void CPbcTreeCtrl::removeItem(CPbcItem* item)
{
    if (CProperties* chapters = item->Group(GROUP_CHAPTERS)) {
        for (POSITION pos = chapters->GetHeadPosition(); pos;)
            delete chapters->GetNext(pos);
        chapters->RemoveAll();
    }
    if (POSITION pos = list->Find(item))
        list->RemoveAt(pos);
    if (HTREEITEM row = RowOf(item))
        DeleteItem(row);
    Renumber();
    // Other items' references to it are dropped before it goes.
    OnRemoved(1, (LPARAM)item);
    if (GetParent())
        GetParent()->SendMessage(PBCM_REMOVED, 1, (LPARAM)item);
    delete item;
    RefreshLabels();
    // Recounted rather than cleared, since the list may hold another end item.
    hasEnd = Count(PBC_END) > 0;
}

// Drops what refers to a removed object. Mode 2 means a chapter went; mode 0 with a chapter entry
// means the media item that owns it went; otherwise the object itself is the one to look for.
// Modes 0 and 2 call into the object, so it must still exist at that point.
LRESULT CPbcTreeCtrl::OnRemoved(WPARAM mode, LPARAM object)
{
    auto* o = reinterpret_cast<CObject*>(object);
    if (!o || !list)
        return 0;
    if (mode == 2) {
        // A chapter went: each item of its media item drops the chapter's selection.
        auto* entry = o->IsKindOf(RUNTIME_CLASS(CEntry)) ? static_cast<CEntry*>(o) : nullptr;
        for (POSITION pos = list->GetHeadPosition(); pos;) {
            auto* item = static_cast<CPbcItem*>(list->GetNext(pos));
            CProperties* chapters = item->Group(GROUP_CHAPTERS);
            if (!entry || item->source != entry->owner || !chapters)
                continue;
            for (POSITION p = chapters->GetHeadPosition(); p;) {
                POSITION here = p;
                auto* chapter = static_cast<CPbcItem*>(chapters->GetNext(p));
                if (chapter->key && chapter->key->target == entry) {
                    chapters->RemoveAt(here);
                    delete chapter;
                }
            }
            item->RebuildChapterChain();
            rebuildRows(item);
        }
        return 0;
    }
    CObject* gone = o;
    // The properties are compared with the owner, not with the entry that was passed in.
    if (mode == 0 && o->IsKindOf(RUNTIME_CLASS(CEntry)))
        gone = static_cast<CEntry*>(o)->owner;
    for (POSITION pos = list->GetHeadPosition(); pos;) {
        auto* item = static_cast<CPbcItem*>(list->GetNext(pos));
        bool changed = false;
        for (POSITION g = item->groups.GetHeadPosition(); g;) {
            auto* group = static_cast<CProperties*>(item->groups.GetNext(g));
            // A group may be listed under an item that does not own it; it is dealt with under its
            // owner, so that an entry is not handled twice.
            if (group->owner != item)
                continue;
            for (POSITION p = group->GetHeadPosition(); p;) {
                POSITION here = p;
                CObject* e = group->GetNext(p);
                if (!e->IsKindOf(RUNTIME_CLASS(CPropertyItem)))
                    continue;
                auto* prop = static_cast<CPropertyItem*>(e);
                if (prop->target != gone || prop->group != group)
                    continue;
                // Entries of a play or selection list disappear altogether. Fixed entries and the
                // other kinds have a permanent row, so they only lose their target.
                if ((prop->kind == PROP_ITEM || prop->kind == PROP_REFERENCE) && !prop->fixed) {
                    group->RemoveAt(here);
                    delete prop;
                } else {
                    prop->target = nullptr;
                }
                changed = true;
            }
        }
        // One rebuild per item, after all its groups have been walked.
        if (changed)
            rebuildRows(item);
    }
    return 0;
}

// Mode 2 reports a new chapter: each selection made from the chapter's media item gets a nested
// selection for it at the end of its chapter group, which is created if missing. Other modes only
// refresh the labels.
LRESULT CPbcTreeCtrl::OnChanged(WPARAM mode, LPARAM object)
{
    auto* o = reinterpret_cast<CObject*>(object);
    if (!o || !list)
        return 0;
    if (mode == 2) {
        auto* entry = o->IsKindOf(RUNTIME_CLASS(CEntry)) ? static_cast<CEntry*>(o) : nullptr;
        for (POSITION pos = list->GetHeadPosition(); pos;) {
            auto* item = static_cast<CPbcItem*>(list->GetNext(pos));
            if (!entry || item->source != entry->owner || item->BaseKind() != PBC_SELECTION)
                continue;
            CProperties* chapters = item->Group(GROUP_CHAPTERS);
            if (!chapters) {
                chapters = new CProperties(GROUP_CHAPTERS, item);
                item->groups.AddTail(static_cast<CObject*>(chapters));
            }
            auto* chapter = new CPbcItem(PBC_SELECTION | PBC_CHAPTER, entry, this, item);
            chapter->owningGroup = chapters;
            chapters->AddTail(static_cast<CObject*>(chapter));
            item->RebuildChapterChain();
            rebuildRows(item);
        }
        return 0;
    }
    RefreshLabels();
    return 0;
}

// Deletes the selected entry or top-level item. Values, fixed entries, groups and chapter
// selections can't be deleted here, but the selection is cleared for them too. With no row
// selected it just beeps.
LRESULT CPbcTreeCtrl::OnDelete(WPARAM, LPARAM)
{
    HTREEITEM row = current ? current : GetSelectedItem();
    CObject* o = RowObject(row);
    if (!o) {
        MessageBeep(MB_OK);
        return 0;
    }
    if (o->IsKindOf(RUNTIME_CLASS(CPropertyItem))) {
        auto* p = static_cast<CPropertyItem*>(o);
        if ((p->kind == PROP_ITEM || p->kind == PROP_REFERENCE) && !p->fixed && p->group
            && p->group->AcceptsReferences()) {
            // Kept in a local because the property is deleted before the group's owner is needed
            // for the rebuild.
            CProperties* group = p->group;
            if (POSITION pos = group->Find(p))
                group->RemoveAt(pos);
            delete p;
            current = nullptr;
            rebuildRows(group->owner);
        }
    } else if (o->IsKindOf(RUNTIME_CLASS(CPbcItem))) {
        auto* item = static_cast<CPbcItem*>(o);
        if (!item->IsChapter()) {
            current = nullptr;
            removeItem(item);
        }
    }
    current = nullptr;
    SelectItem(nullptr);
    return 0;
}

// Mode 1 sets the value of a given row without asking; other modes open the property popup for the
// selected row. Both ignore rows that are not value properties.
LRESULT CPbcTreeCtrl::OnSetValue(WPARAM mode, LPARAM data)
{
    if (mode == 1) {
        auto* rv = reinterpret_cast<const PbcRowValue*>(data);
        CObject* o = rv ? RowObject(rv->row) : nullptr;
        if (o && o->IsKindOf(RUNTIME_CLASS(CPropertyItem)) && static_cast<CPropertyItem*>(o)->IsValue()) {
            static_cast<CPropertyItem*>(o)->SetValue(rv->value);
            RefreshLabels();
        }
        return 0;
    }
    CObject* o = RowObject(current ? current : GetSelectedItem());
    if (!o || !o->IsKindOf(RUNTIME_CLASS(CPropertyItem)))
        return 0;
    auto* p = static_cast<CPropertyItem*>(o);
    if (!p->IsValue())
        return 0;
    // The popup edits this copy, so cancelling leaves the property as it was and an accepted value
    // goes through SetValue.
    int value = p->value;
    CPbcPropertyDlg popup(p->kind, &value, &p->defaultValue, this);
    if (popup.DoModal() == IDOK) {
        p->SetValue(value);
        RefreshLabels();
    }
    return 0;
}

// Applies to properties of each kind, not just to values.
LRESULT CPbcTreeCtrl::OnResetValue(WPARAM, LPARAM)
{
    CObject* o = RowObject(current ? current : GetSelectedItem());
    if (o && o->IsKindOf(RUNTIME_CLASS(CPropertyItem))) {
        static_cast<CPropertyItem*>(o)->Reset();
        RefreshLabels();
    }
    return 0;
}

// Mode 0 only checks the move and posts it back as mode 3 (before the target) or 2 (to the end).
// Mode 1 moves to the head. For example, moving E before P in P, S, E first leaves P, S and then
// gives E, P, S.
LRESULT CPbcTreeCtrl::OnMove(WPARAM mode, LPARAM data)
{
    auto* move = reinterpret_cast<const PbcRowMove*>(data);
    if (!move || !list)
        return 0;
    // Only top-level items can be moved or be a target; a drop on another row counts as no target,
    // so the item goes to the end.
    auto itemAt = [&](HTREEITEM row) -> CPbcItem* {
        CObject* o = RowObject(row);
        return o && o->IsKindOf(RUNTIME_CLASS(CPbcItem)) && !static_cast<CPbcItem*>(o)->IsChapter()
            ? static_cast<CPbcItem*>(o)
            : nullptr;
    };
    CPbcItem* item = itemAt(move->row);
    if (!item)
        return 0;
    if (mode == 0) {
        // Checked here, carried out once the drag has ended.
        CPbcItem* target = itemAt(move->target);
        if (target == item)
            return 0;
        // The posted message carries a pointer, so the data is copied to a member that is still
        // there when the message arrives.
        pendingMove = *move;
        PostMessage(PBCM_MOVE, target ? 3 : 2, (LPARAM)&pendingMove);
        return 0;
    }
    POSITION pos = list->Find(item);
    if (!pos)
        return 0;
    list->RemoveAt(pos);
    // The target has to be looked up before DeleteAllItems, which ends the row handles held in the
    // move.
    CPbcItem* target = itemAt(move->target);
    if (mode == 1)
        list->AddHead(static_cast<CObject*>(item));
    else if (mode == 3 && target && list->Find(target))
        list->InsertBefore(list->Find(target), static_cast<CObject*>(item));
    else
        list->AddTail(static_cast<CObject*>(item));
    Renumber();
    // The whole tree is built again from the list, so the rows take the list's order without being
    // moved one by one.
    DeleteAllItems();
    for (POSITION p = list->GetHeadPosition(); p;)
        InsertItemRows(static_cast<CPbcItem*>(list->GetNext(p)), TVI_LAST);
    RefreshLabels();
    current = nullptr;
    return 0;
}

// Mode 1 marks the item and posts mode 2, which rebuilds it if the mark is still set. Several
// requests before the first posted message thus cost one rebuild: three of them post three
// messages, and the first clears the mark for the others. Mode 3 rebuilds all selections with a
// chapter group at once.
LRESULT CPbcTreeCtrl::OnRefreshChapters(WPARAM mode, LPARAM data)
{
    auto* item = reinterpret_cast<CPbcItem*>(data);
    if (mode == 1 && item) {
        item->pendingRefresh = TRUE;
        PostMessage(PBCM_REFRESH_CHAPTERS, 2, data);
    } else if (mode == 2 && item && item->pendingRefresh) {
        item->pendingRefresh = FALSE;
        item->RebuildChapterChain();
        rebuildRows(item);
    } else if (mode == 3 && list) {
        for (POSITION pos = list->GetHeadPosition(); pos;) {
            auto* i = static_cast<CPbcItem*>(list->GetNext(pos));
            if (i->BaseKind() == PBC_SELECTION && i->Group(GROUP_CHAPTERS)) {
                i->RebuildChapterChain();
                rebuildRows(i);
            }
        }
    }
    return 0;
}

// Works out which commands suit the selected row. All four pointers are written first, so none may
// be null. With no row only insert is possible, and a chapter selection allows none of the four.
void CPbcTreeCtrl::CommandStates(BOOL* change, BOOL* reset, BOOL* remove, BOOL* insert) const
{
    *change = *reset = *remove = *insert = FALSE;
    HTREEITEM row = current ? current : GetSelectedItem();
    CObject* o = RowObject(row);
    if (!o) {
        *insert = TRUE;
        return;
    }
    if (o->IsKindOf(RUNTIME_CLASS(CPbcItem))) {
        if (!static_cast<CPbcItem*>(o)->IsChapter())
            *remove = *insert = TRUE;
    } else if (o->IsKindOf(RUNTIME_CLASS(CPropertyItem))) {
        // The last test is a range, so the kinds from PROP_PREV to PROP_TIMEOUT must stay together
        // in their enumeration. A fixed play item or reference outside that range enables nothing.
        auto* p = static_cast<CPropertyItem*>(o);
        if (p->IsValue()) {
            *change = *reset = TRUE;
        } else if ((p->kind == PROP_ITEM || p->kind == PROP_REFERENCE) && !p->fixed) {
            *remove = *insert = TRUE;
        } else if (p->kind >= PROP_PREV && p->kind <= PROP_TIMEOUT) {
            // A chapter-bound selection lists its owner's references too: those rows sit
            // under a group the property does not belong to, and are reset from the owner.
            CObject* above = RowObject(GetParentItem(row));
            const bool shared = above && above->IsKindOf(RUNTIME_CLASS(CProperties)) && above != p->group;
            *reset = !shared;
        }
    } else if (o->IsKindOf(RUNTIME_CLASS(CProperties))) {
        if (static_cast<CProperties*>(o)->kind == GROUP_SELECTIONS)
            *insert = TRUE;
    }
}

void CPbcTreeCtrl::updateCommands()
{
    CWnd* owner = GetOwner() ? GetOwner() : GetParent();
    CMenu* menu = owner ? owner->GetMenu() : nullptr;
    if (!menu)
        return;
    BOOL states[4];
    CommandStates(&states[0], &states[1], &states[2], &states[3]);
    // The order must match the arguments of CommandStates: change, reset, delete, insert.
    const UINT ids[4] = { ID_PBC_CHANGE_VALUE, ID_PBC_RESET_VALUE, ID_PBC_DELETE, ID_PBC_INSERT };
    for (int i = 0; i < 4; ++i)
        menu->EnableMenuItem(ids[i], MF_BYCOMMAND | (states[i] ? MF_ENABLED : MF_GRAYED));
}

void CPbcTreeCtrl::OnSetFocus(CWnd* old)
{
    CTreeCtrl::OnSetFocus(old);
    // The selection may have changed while the focus was elsewhere, so current is read again
    // before the commands are set.
    current = GetSelectedItem();
    CWnd* owner = GetOwner() ? GetOwner() : GetParent();
    // Addresses the fourth entry of the menu bar by position, counted from 0. It is enabled while
    // the tree has the focus and grayed in OnKillFocus, so both must be adapted if the menu order
    // changes.
    if (CMenu* menu = owner ? owner->GetMenu() : nullptr)
        menu->EnableMenuItem(3, MF_BYPOSITION | MF_ENABLED);
    updateCommands();
}

void CPbcTreeCtrl::OnKillFocus(CWnd* next)
{
    CTreeCtrl::OnKillFocus(next);
    CWnd* owner = GetOwner() ? GetOwner() : GetParent();
    if (CMenu* menu = owner ? owner->GetMenu() : nullptr)
        menu->EnableMenuItem(3, MF_BYPOSITION | MF_GRAYED);
}

void CPbcTreeCtrl::OnSelChanged(NMHDR* header, LRESULT* result)
{
    auto* tv = reinterpret_cast<NMTREEVIEW*>(header);
    // A cleared selection arrives as a null row, and the code that reads current then falls back
    // to GetSelectedItem.
    current = tv ? tv->itemNew.hItem : GetSelectedItem();
    updateCommands();
    if (result)
        *result = 0;
}

void CPbcTreeCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    UINT where = 0;
    HTREEITEM row = HitTest(point, &where);
    // A click beside the rows clears the selection, which leaves insert as the only one of the
    // four commands enabled. The base class still gets the click.
    if (!row) {
        SelectItem(nullptr);
        current = nullptr;
        updateCommands();
    }
    CTreeCtrl::OnLButtonDown(flags, point);
}

void CPbcTreeCtrl::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    // Bit 0x4000 is set when the key was already down, so auto-repeat is filtered out and the
    // parent hears of one press of Ctrl just once.
    if (key == VK_CONTROL && !(flags & 0x4000) && GetParent())
        GetParent()->SendMessage(PBCM_CONTROL_KEY, 1, VK_CONTROL);
    CTreeCtrl::OnKeyDown(key, repeat, flags);
}

void CPbcTreeCtrl::OnKeyUp(UINT key, UINT repeat, UINT flags)
{
    // Ends what OnKeyDown announced: the parent gets 0 for the release where it got 1 for the
    // press.
    if (key == VK_CONTROL && GetParent())
        GetParent()->SendMessage(PBCM_CONTROL_KEY, 0, VK_CONTROL);
    CTreeCtrl::OnKeyUp(key, repeat, flags);
}
