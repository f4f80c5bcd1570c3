// Tree views ("SysTreeView32"): items with children, expansion, images, selection and label
// editing, with TVM_* messages and TVN_* notifications. The class library's CTreeCtrl is in
// TreeCtrl.cpp.
#include "platform/mfc/controls/TreeView.h"
#include "platform/mfc/internal/Controls_p.h"
#include "platform/mfc/internal/Dispatch_p.h"
#include "platform/mfc/internal/ImageLists_p.h"
#include "platform/mfc/internal/ItemViews_p.h"
#include "platform/mfc/internal/QtText_p.h"

#include <QApplication>
#include <QTreeWidget>
#include <algorithm>
#include <optional>
#include <set>

namespace mfc_internal
{

namespace
{

// Runs a tree view on a QTreeWidget: messages arrive in treeViewProc, which offers them to the
// TreeMessage groups, while Qt's own selection and expansion signals are turned into parent
// notifications that can be vetoed. This struct is the state both paths share. A handle is an
// item's address, and live holds the addresses that are still valid, so an item must enter it on
// insertion and leave it before deletion. lastSelected is the selection last settled with the
// parent, which can differ from Qt's current item while a change is being asked about.
struct TreeData : ControlData {
    HIMAGELIST images[3] = { nullptr, nullptr, nullptr };
    std::set<QTreeWidgetItem*> live;
    QTreeWidgetItem* dropHilite = nullptr;
    QTreeWidgetItem* lastSelected = nullptr;
    LabelEdit edit;
};

class TreeViewWidget : public Host<QTreeWidget>
{
public:
    using Host::Host;
};

// Turns a handle into an item only if it is in live. Null, TVI_ROOT and handles of deleted items
// all give null, and the pointer is not dereferenced to find out.
QTreeWidgetItem* tvItem(TreeData* d, HTREEITEM h)
{
    auto* it = reinterpret_cast<QTreeWidgetItem*>(h);
    return d->live.count(it) ? it : nullptr;
}

HTREEITEM tvHandle(QTreeWidgetItem* it)
{
    return reinterpret_cast<HTREEITEM>(it);
}

// Answers TVM_GETITEM: only the fields named in out->mask are written, apart from hItem. Text is
// copied into the caller's buffer, limited by cchTextMax.
void fillTvItem(TreeData* d, QTreeWidget* t, QTreeWidgetItem* it, TVITEM* out)
{
    (void)d;
    out->hItem = tvHandle(it);
    if (out->mask & TVIF_TEXT)
        copyItemText(it->text(0), out->pszText, out->cchTextMax);
    if (out->mask & TVIF_IMAGE)
        out->iImage = it->data(0, RoleImage).toInt();
    if (out->mask & TVIF_SELECTEDIMAGE)
        out->iSelectedImage = it->data(0, RoleSelImage).toInt();
    if (out->mask & TVIF_PARAM)
        out->lParam = (LPARAM)it->data(0, RoleParam).toLongLong();
    // An item counts as a parent if it has real children or was declared to have some, so a branch
    // can show its button before it is filled.
    if (out->mask & TVIF_CHILDREN)
        out->cChildren = it->childCount() > 0 || it->data(0, RoleChildren).toInt() > 0 ? 1 : 0;
    if (out->mask & TVIF_STATE) {
        // Selected, expanded and drop-highlighted are taken from the widget and dropHilite, since
        // the stored copies go stale when the user clicks. With 0x30 stored (bold and expanded)
        // and the item now collapsed, 0x20 is stripped and 0x10 remains.
        UINT s = it->data(0, RoleState).toUInt() & ~(TVIS_SELECTED | TVIS_EXPANDED | TVIS_DROPHILITED);
        if (t->currentItem() == it)
            s |= TVIS_SELECTED;
        if (it->isExpanded())
            s |= TVIS_EXPANDED;
        if (d->dropHilite == it)
            s |= TVIS_DROPHILITED;
        out->state = s & out->stateMask;
    }
}

// Writes the fields named in in->mask to the item, for both insertion and TVM_SETITEM. The item
// must already be in the tree, because expansion and selection are kept by the view. The callers
// block the tree's signals.
void applyTvItem(TreeData* d, QTreeWidget* t, QTreeWidgetItem* it, const TVITEM* in)
{
    // LPSTR_TEXTCALLBACK is a marker, not a string address, so it must not reach qs; the item's
    // text then stays as it was.
    if ((in->mask & TVIF_TEXT) && in->pszText != LPSTR_TEXTCALLBACK)
        it->setText(0, qs(in->pszText));
    if (in->mask & TVIF_IMAGE) {
        it->setData(0, RoleImage, in->iImage);
        // The index is stored beside the icon so that TVM_SETIMAGELIST can rebuild the icon when
        // the list arrives after the items.
        it->setIcon(0, iconFrom(d->images[TVSIL_NORMAL], in->iImage));
    }
    if (in->mask & TVIF_SELECTEDIMAGE)
        it->setData(0, RoleSelImage, in->iSelectedImage);
    if (in->mask & TVIF_PARAM)
        it->setData(0, RoleParam, QVariant((qlonglong)in->lParam));
    if (in->mask & TVIF_CHILDREN) {
        it->setData(0, RoleChildren, in->cChildren);
        // ShowIndicator draws the expand button even on a childless item, which lets the parent
        // add the children on TVN_ITEMEXPANDING.
        it->setChildIndicatorPolicy(in->cChildren > 0 ? QTreeWidgetItem::ShowIndicator
                                                      : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    }
    if (in->mask & TVIF_STATE) {
        UINT m = in->stateMask, s = in->state;
        if (m & TVIS_EXPANDED) {
            // Expansion set through item state is silent: no TVN_ITEMEXPANDING is sent and the
            // parent can't veto it.
            QSignalBlocker b(t);
            it->setExpanded(s & TVIS_EXPANDED);
        }
        if (m & TVIS_BOLD) {
            QFont f = it->font(0);
            f.setBold(s & TVIS_BOLD);
            it->setFont(0, f);
        }
        if ((m & TVIS_SELECTED) && (s & TVIS_SELECTED))
            t->setCurrentItem(it);
        UINT keep = it->data(0, RoleState).toUInt();
        // Replaces only the masked bits. With 0x50 stored (bold and expanded once), mask 0x10 and
        // state 0 give 0x40: bold goes and TVIS_EXPANDEDONCE survives.
        it->setData(0, RoleState, (keep & ~m) | (s & m));
    }
}

// Drops an item and its whole subtree from live and from the two remembered pointers. It has to
// run before the delete, since it walks the children and Qt destroys them along with their parent.
void forgetTree(TreeData* d, QTreeWidgetItem* it)
{
    for (int i = 0; i < it->childCount(); ++i)
        forgetTree(d, it->child(i));
    d->live.erase(it);
    if (d->dropHilite == it)
        d->dropHilite = nullptr;
    if (d->lastSelected == it)
        d->lastSelected = nullptr;
}

// Sends TVN_DELETEITEM for a subtree, children before their parent, while the items still exist.
// It removes nothing; callers must check afterwards that the window survived the handlers.
void notifyDelete(Window* w, QTreeWidgetItem* it)
{
    for (int i = 0; i < it->childCount(); ++i)
        notifyDelete(w, it->child(i));
    NMTREEVIEW nm {};
    nm.itemOld.mask = TVIF_HANDLE | TVIF_PARAM;
    nm.itemOld.hItem = tvHandle(it);
    nm.itemOld.lParam = (LPARAM)it->data(0, RoleParam).toLongLong();
    sendNm(w, &nm.hdr, TVN_DELETEITEM);
}

LPARAM paramOf(QTreeWidgetItem* it)
{
    return it ? (LPARAM)it->data(0, RoleParam).toLongLong() : 0;
}

// Moves Qt's current and selected item without notifying the parent; with signals on,
// currentItemChanged would lead back through reportSelection into changeSelection. Blocking the
// selection model also keeps the view from hearing of the change, hence the explicit viewport
// update. A null item leaves nothing selected.
void setCurrentQuietly(QTreeWidget* t, QTreeWidgetItem* it)
{
    {
        QSignalBlocker b(t);
        QSignalBlocker sb(t->selectionModel());
        t->setCurrentItem(it);
        t->clearSelection();
        if (it)
            it->setSelected(true);
    }
    t->viewport()->update();
}

// Makes `now` the selected item: TVN_SELCHANGING first (a non-zero answer keeps the old
// selection), then TVN_SELCHANGED. False when refused.
bool changeSelection(HWND hwnd, QTreeWidgetItem* now, UINT action)
{
    Window* w = find(hwnd);
    if (!w)
        return false;
    auto* t = qobject_cast<QTreeWidget*>(w->widget.data());
    auto* d = static_cast<TreeData*>(w->data.get());
    // Qt may already have moved its current item when this runs, so the old selection comes from
    // lastSelected.
    QTreeWidgetItem* old = d->lastSelected;
    // The parent knows this selection already, so Qt's highlight is only brought back into step
    // and nothing is sent.
    if (now == old) {
        setCurrentQuietly(t, now);
        return true;
    }
    NMTREEVIEW nm {};
    nm.action = action;
    nm.itemOld.mask = TVIF_HANDLE | TVIF_PARAM;
    nm.itemOld.hItem = old ? tvHandle(old) : nullptr;
    nm.itemOld.lParam = paramOf(old);
    nm.itemNew.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
    nm.itemNew.hItem = now ? tvHandle(now) : nullptr;
    nm.itemNew.lParam = paramOf(now);
    nm.itemNew.state = TVIS_SELECTED;
    // The old selection stays while the parent is asked.
    setCurrentQuietly(t, old);
    // The handler may have destroyed the window, so w, t and d must not be used again until find
    // has confirmed it. On a veto the old item is already showing, thanks to the call above.
    if (sendNm(w, &nm.hdr, TVN_SELCHANGING) || !find(hwnd))
        return false;
    if (now && !d->live.count(now))
        return false; // deleted by the handler
    // Recorded before TVN_SELCHANGED goes out, so a handler that selects the same item again takes
    // the short path above and causes no second round of notifications.
    d->lastSelected = now;
    setCurrentQuietly(t, now);
    sendNm(w, &nm.hdr, TVN_SELCHANGED);
    return true;
}

// Expands or collapses an item: TVN_ITEMEXPANDING before the change (a non-zero answer
// vetoes it), TVN_ITEMEXPANDED after. `notify` false for TVM_EXPAND of an item that was
// expanded once already. The first expansion sets TVIS_EXPANDEDONCE.
bool changeExpansion(HWND hwnd, QTreeWidgetItem* it, bool expand, bool notify)
{
    Window* w = find(hwnd);
    if (!w)
        return false;
    auto* t = qobject_cast<QTreeWidget*>(w->widget.data());
    auto* d = static_cast<TreeData*>(w->data.get());
    NMTREEVIEW nm {};
    nm.action = expand ? TVE_EXPAND : TVE_COLLAPSE;
    nm.itemNew.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
    nm.itemNew.hItem = tvHandle(it);
    nm.itemNew.lParam = paramOf(it);
    // The first notification carries the state before the change; it is rewritten below for
    // TVN_ITEMEXPANDED.
    nm.itemNew.state = it->isExpanded() ? TVIS_EXPANDED : 0;
    // With notify false nothing is asked and the change can't be refused. Otherwise both the
    // window and the item must have outlived the handler before the item is touched.
    if (notify && (sendNm(w, &nm.hdr, TVN_ITEMEXPANDING) || !find(hwnd) || !d->live.count(it)))
        return false;
    {
        // Without the blocker, itemExpanded or itemCollapsed would fire and the handler in
        // makeTreeView would start the whole exchange again.
        QSignalBlocker b(t);
        it->setExpanded(expand);
    }
    if (expand)
        it->setData(0, RoleState, it->data(0, RoleState).toUInt() | TVIS_EXPANDEDONCE);
    nm.itemNew.state = expand ? TVIS_EXPANDED | TVIS_EXPANDEDONCE : 0;
    if (notify)
        sendNm(w, &nm.hdr, TVN_ITEMEXPANDED);
    return true;
}

// Settles whatever item Qt now has as current with the parent. changeSelection puts the old one
// back first, so a refusal needs no further undoing.
void reportSelection(HWND hwnd, UINT action)
{
    Window* w = find(hwnd);
    if (!w)
        return;
    auto* t = qobject_cast<QTreeWidget*>(w->widget.data());
    changeSelection(hwnd, t->currentItem(), action);
}

void applyTreeViewStyle(Window* w)
{
    QWidget* q = w->widget;
    DWORD s = w->style;
    bool tabStop = s & WS_TABSTOP;
    if (auto* t = qobject_cast<QTreeWidget*>(q)) {
        // Without WS_TABSTOP the tree still takes focus from a click, but not from the Tab key.
        t->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
        // Qt has a single switch for lines and buttons at the top level, so either style turns it
        // on.
        t->setRootIsDecorated(s & (TVS_LINESATROOT | TVS_HASBUTTONS));
        t->setItemsExpandable(true);
        t->setSelectionMode(QAbstractItemView::SingleSelection);
        t->setFrameStyle(borderFrameStyle(w));
    }
}

// A message to a tree view with the view and its data. Each group of messages has a handler,
// which answers nothing for a message of another group.
struct TreeMessage {
    Window* w;
    HWND hwnd;
    QTreeWidget* t;
    TreeData* d;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;

    std::optional<LRESULT> items(); // adding, removing, reading, writing and sorting items
    std::optional<LRESULT> navigation(); // expansion, the related items and the selection
    std::optional<LRESULT> geometry(); // item rectangles and hit tests
    std::optional<LRESULT> editingAndInput(); // label editing, images, keys and the end

    // Where the viewport starts in the control's client area.
    QPoint headerOffset() const { return t->viewport()->mapTo(t, QPoint(0, 0)); }
};

std::optional<LRESULT> TreeMessage::items()
{
    switch (msg) {
    case TVM_INSERTITEM: {
        auto* ins = reinterpret_cast<const TVINSERTSTRUCT*>(lParam);
        if (!ins)
            return 0;
        QTreeWidgetItem* parent
            = (ins->hParent == TVI_ROOT || !ins->hParent) ? nullptr : tvItem(d, ins->hParent);
        // A parent handle that is not live refuses the insertion; falling through would put the
        // item at the top level instead.
        if (ins->hParent && ins->hParent != TVI_ROOT && !parent)
            return 0;
        auto* it = new QTreeWidgetItem;
        it->setFlags(it->flags() | ((w->style & TVS_EDITLABELS) ? Qt::ItemIsEditable : Qt::NoItemFlags));
        // These defaults make a later TVM_GETITEM report 0 for the fields the caller leaves out of
        // the mask.
        it->setData(0, RoleParam, QVariant((qlonglong)0));
        it->setData(0, RoleImage, 0);
        it->setData(0, RoleSelImage, 0);
        int count = parent ? parent->childCount() : t->topLevelItemCount();
        int index = count;
        if (ins->hInsertAfter == TVI_FIRST) {
            index = 0;
        } else if (ins->hInsertAfter == TVI_SORT) {
            QString s = (ins->item.mask & TVIF_TEXT) ? qs(ins->item.pszText) : QString();
            // Finds the first sibling whose text sorts after the new one, ignoring case. Inserting
            // "Banana" between "Apple" and "cherry" passes index 0 and stops at 1. Equal texts go
            // after the existing ones, and the siblings are taken to be in order already.
            index = 0;
            while (index < count) {
                QTreeWidgetItem* sib = parent ? parent->child(index) : t->topLevelItem(index);
                if (QString::compare(sib->text(0), s, Qt::CaseInsensitive) > 0)
                    break;
                ++index;
            }
        } else if (ins->hInsertAfter != TVI_LAST && ins->hInsertAfter) {
            QTreeWidgetItem* after = tvItem(d, ins->hInsertAfter);
            // An item that is stale or sits under another parent gives -1, and the new item goes
            // to the end. Otherwise it lands just behind: a sibling at 1 gives index 2.
            int at = after ? (parent ? parent->indexOfChild(after) : t->indexOfTopLevelItem(after)) : -1;
            index = at >= 0 ? at + 1 : count;
        }
        QSignalBlocker b(t);
        if (parent)
            parent->insertChild(index, it);
        else
            t->insertTopLevelItem(index, it);
        d->live.insert(it);
        // Comes after the insertion because setExpanded and setCurrentItem have no effect on an
        // item outside the tree.
        applyTvItem(d, t, it, &ins->item);
        return reinterpret_cast<LRESULT>(tvHandle(it));
    }
    case TVM_DELETEITEM: {
        HTREEITEM h = reinterpret_cast<HTREEITEM>(lParam);
        // A null handle means the whole tree, just like TVI_ROOT.
        if (!h || h == TVI_ROOT) {
            for (int i = 0; i < t->topLevelItemCount(); ++i)
                notifyDelete(w, t->topLevelItem(i));
            // The notifications ran the parent's code, which may have destroyed this window; t and
            // d are touched only after this check.
            if (!find(hwnd))
                return FALSE;
            QSignalBlocker b(t);
            t->clear();
            d->live.clear();
            d->dropHilite = d->lastSelected = nullptr;
            return TRUE;
        }
        QTreeWidgetItem* it = tvItem(d, h);
        if (!it)
            return FALSE;
        notifyDelete(w, it);
        if (!find(hwnd))
            return FALSE;
        // Clears lastSelected if it lies in this subtree, so the selection report below never
        // reads a deleted item as the old selection.
        forgetTree(d, it);
        // Has to be read before the delete, after which Qt has chosen another current item;
        // reportSelection then offers that one to the parent.
        bool wasCurrent = t->currentItem() == it;
        delete it;
        if (wasCurrent)
            reportSelection(hwnd, TVC_UNKNOWN);
        return TRUE;
    }
    case TVM_GETCOUNT: {
        // Counts items at every level, not just the top one.
        return (LRESULT)d->live.size();
    }
    case TVM_GETITEM: {
        auto* item = reinterpret_cast<TVITEM*>(lParam);
        QTreeWidgetItem* it = item ? tvItem(d, item->hItem) : nullptr;
        if (!it)
            return FALSE;
        fillTvItem(d, t, it, item);
        return TRUE;
    }
    case TVM_SETITEM: {
        auto* item = reinterpret_cast<const TVITEM*>(lParam);
        QTreeWidgetItem* it = item ? tvItem(d, item->hItem) : nullptr;
        if (!it)
            return FALSE;
        QSignalBlocker b(t);
        applyTvItem(d, t, it, item);
        return TRUE;
    }
    case TVM_SORTCHILDREN: {
        QTreeWidgetItem* it = tvItem(d, reinterpret_cast<HTREEITEM>(lParam));
        QSignalBlocker b(t);
        if (it)
            it->sortChildren(0, Qt::AscendingOrder);
        else
            t->sortItems(0, Qt::AscendingOrder);
        return TRUE;
    }
    case TVM_SORTCHILDRENCB: {
        auto* sort = reinterpret_cast<const TVSORTCB*>(lParam);
        if (!sort || !sort->lpfnCompare)
            return FALSE;
        QTreeWidgetItem* parent
            = sort->hParent == TVI_ROOT || !sort->hParent ? nullptr : tvItem(d, sort->hParent);
        QSignalBlocker b(t);
        // Taking items out makes Qt move its current item, so it is remembered here and put back
        // after the sort. The blocker keeps these moves from reaching the parent as selection
        // changes.
        QTreeWidgetItem* current = t->currentItem();
        std::vector<QTreeWidgetItem*> items;
        if (parent) {
            while (parent->childCount())
                items.push_back(parent->takeChild(0));
        } else {
            while (t->topLevelItemCount())
                items.push_back(t->takeTopLevelItem(0));
        }
        // The callback gets the two items' lParam values, not their handles, and a negative result
        // puts the first one ahead. Items it calls equal keep their order because the sort is
        // stable.
        std::stable_sort(items.begin(), items.end(), [&](QTreeWidgetItem* a, QTreeWidgetItem* c) {
            return sort->lpfnCompare((LPARAM)a->data(0, RoleParam).toLongLong(),
                       (LPARAM)c->data(0, RoleParam).toLongLong(), sort->lParam)
                < 0;
        });
        for (auto* it : items) {
            if (parent)
                parent->addChild(it);
            else
                t->addTopLevelItem(it);
        }
        if (current)
            t->setCurrentItem(current);
        return TRUE;
    }
    default:
        return std::nullopt;
    }
}

std::optional<LRESULT> TreeMessage::navigation()
{
    switch (msg) {
    case TVM_EXPAND: {
        QTreeWidgetItem* it = tvItem(d, reinterpret_cast<HTREEITEM>(lParam));
        if (!it)
            return FALSE;
        // The low two bits hold the action and TVE_COLLAPSERESET is a separate high bit: 0x8001 &
        // 3 is 1, a plain collapse, and the reset is tested further down.
        UINT code = (UINT)wParam & 3;
        bool expand = code == TVE_EXPAND || (code == TVE_TOGGLE && !it->isExpanded());
        bool once = it->data(0, RoleState).toUInt() & TVIS_EXPANDEDONCE;
        // An item already in the wanted state sends nothing. The parent is asked only until the
        // item has been expanded once; later TVM_EXPAND calls go through silently.
        if (expand != it->isExpanded() && !changeExpansion(hwnd, it, expand, !once))
            return FALSE;
        if (!expand && (wParam & TVE_COLLAPSERESET) && find(hwnd)) {
            // The children go and the item may be filled again at its next expansion.
            while (it->childCount()) {
                QTreeWidgetItem* c = it->child(0);
                notifyDelete(w, c);
                if (!find(hwnd))
                    return FALSE;
                forgetTree(d, c);
                QSignalBlocker b(t);
                delete c;
            }
            // With the bit cleared the next TVM_EXPAND notifies again, which gives the parent its
            // chance to refill the branch.
            it->setData(0, RoleState, it->data(0, RoleState).toUInt() & ~TVIS_EXPANDEDONCE);
        }
        return TRUE;
    }
    case TVM_GETNEXTITEM: {
        QTreeWidgetItem* it = tvItem(d, reinterpret_cast<HTREEITEM>(lParam));
        QTreeWidgetItem* r = nullptr;
        switch ((UINT)wParam) {
        case TVGN_ROOT:
            r = t->topLevelItemCount() ? t->topLevelItem(0) : nullptr;
            break;
        case TVGN_NEXT:
            if (it) {
                QTreeWidgetItem* p = it->parent();
                int i = p ? p->indexOfChild(it) : t->indexOfTopLevelItem(it);
                int n = p ? p->childCount() : t->topLevelItemCount();
                // Siblings come from the parent item, or from the tree itself at the top level.
                // The last one has no successor: with i = 2 and n = 3, 3 < 3 fails and the answer
                // is null.
                r = i + 1 < n ? (p ? p->child(i + 1) : t->topLevelItem(i + 1)) : nullptr;
            }
            break;
        case TVGN_PREVIOUS:
            if (it) {
                QTreeWidgetItem* p = it->parent();
                int i = p ? p->indexOfChild(it) : t->indexOfTopLevelItem(it);
                r = i > 0 ? (p ? p->child(i - 1) : t->topLevelItem(i - 1)) : nullptr;
            }
            break;
        case TVGN_PARENT:
            r = it ? it->parent() : nullptr;
            break;
        case TVGN_CHILD:
            // Null and TVI_ROOT are not live items, so they are tested by value and give the first
            // top-level item; any other unknown handle gives null.
            if (!lParam || reinterpret_cast<HTREEITEM>(lParam) == TVI_ROOT)
                r = t->topLevelItemCount() ? t->topLevelItem(0) : nullptr;
            else
                r = it && it->childCount() ? it->child(0) : nullptr;
            break;
        case TVGN_CARET:
            r = t->currentItem();
            break;
        case TVGN_DROPHILITE:
            r = d->dropHilite;
            break;
        case TVGN_FIRSTVISIBLE:
            // Probes a point just inside the viewport's top left corner.
            r = t->itemAt(2, 2);
            break;
        case TVGN_NEXTVISIBLE:
            r = it ? t->itemBelow(it) : nullptr;
            break;
        case TVGN_PREVIOUSVISIBLE:
            r = it ? t->itemAbove(it) : nullptr;
            break;
        default:
            break;
        }
        return reinterpret_cast<LRESULT>(r ? tvHandle(r) : nullptr);
    }
    case TVM_SELECTITEM: {
        QTreeWidgetItem* it = tvItem(d, reinterpret_cast<HTREEITEM>(lParam));
        // Null is allowed and clears the selection or the drop highlight, but a handle that is not
        // live is refused.
        if (lParam && !it)
            return FALSE;
        switch ((UINT)wParam) {
        case TVGN_CARET:
            return changeSelection(hwnd, it, TVC_UNKNOWN);
        case TVGN_DROPHILITE:
            // Only one item is highlighted at a time, so the previous one gets its plain
            // background back first. fillTvItem derives TVIS_DROPHILITED from this pointer.
            if (d->dropHilite)
                d->dropHilite->setBackground(0, QBrush());
            d->dropHilite = it;
            if (it)
                it->setBackground(0, t->palette().highlight());
            return TRUE;
        case TVGN_FIRSTVISIBLE:
            if (it)
                t->scrollToItem(it, QAbstractItemView::PositionAtTop);
            return TRUE;
        default:
            return FALSE;
        }
    }
    case TVM_ENSUREVISIBLE: {
        QTreeWidgetItem* it = tvItem(d, reinterpret_cast<HTREEITEM>(lParam));
        if (!it)
            return FALSE;
        // Signals are left on, so each collapsed ancestor opens by way of the itemExpanded handler
        // and the parent hears of it.
        for (QTreeWidgetItem* p = it->parent(); p; p = p->parent())
            p->setExpanded(true);
        t->scrollToItem(it);
        return TRUE;
    }
    default:
        return std::nullopt;
    }
}

std::optional<LRESULT> TreeMessage::geometry()
{
    switch (msg) {
    case TVM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        // On entry the rectangle's first bytes hold the item's handle, as CTreeCtrl::GetItemRect
        // writes it; it must be read before the result overwrites it.
        QTreeWidgetItem* it = r ? tvItem(d, *reinterpret_cast<HTREEITEM*>(r)) : nullptr;
        if (!it)
            return FALSE;
        // A non-zero wParam asks for the item's own rectangle, zero for the full row across the
        // viewport.
        QRect q = wParam
            ? t->visualItemRect(it)
            : QRect(0, t->visualItemRect(it).top(), t->viewport()->width(), t->visualItemRect(it).height());
        // Qt measures from the viewport, callers from the client area. The right and bottom edges
        // are then built from the size, because RECT excludes them: left 20 and width 50 give 70,
        // where QRect::right() would give 69.
        q.translate(headerOffset());
        *r = RECT { q.left(), q.top(), q.left() + q.width(), q.top() + q.height() };
        return !t->visualItemRect(it).isEmpty();
    }
    case TVM_HITTEST: {
        auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
        if (!info)
            return 0;
        // Converts the client point to viewport coordinates: with a 2 pixel frame, (30, 12)
        // becomes (28, 10).
        QPoint vp = QPoint(info->pt.x, info->pt.y) - headerOffset();
        QTreeWidgetItem* it = t->viewport()->rect().contains(vp) ? t->itemAt(vp) : nullptr;
        info->hItem = it ? tvHandle(it) : nullptr;
        if (!it) {
            info->flags = TVHT_NOWHERE;
        } else {
            QRect r = t->visualItemRect(it);
            // A point left of the item's rectangle is in the indent; anything else on the row
            // counts as the label.
            info->flags = vp.x() < r.left() ? TVHT_ONITEMINDENT : TVHT_ONITEMLABEL;
        }
        return reinterpret_cast<LRESULT>(info->hItem);
    }
    default:
        return std::nullopt;
    }
}

std::optional<LRESULT> TreeMessage::editingAndInput()
{
    switch (msg) {
    case TVM_EDITLABEL: {
        QTreeWidgetItem* it = tvItem(d, reinterpret_cast<HTREEITEM>(lParam));
        if (!it)
            return 0;
        NMTVDISPINFO nm {};
        nm.item.hItem = tvHandle(it);
        nm.item.lParam = (LPARAM)it->data(0, RoleParam).toLongLong();
        // A local copy, so the parent's handler sees writable text that stays valid only during
        // the notification.
        std::string text = us(it->text(0));
        nm.item.pszText = text.data();
        // A non-zero answer keeps the label from being edited. The window check must come before
        // d->edit is used.
        if (sendNm(w, &nm.hdr, TVN_BEGINLABELEDIT) || !find(hwnd))
            return 0;
        d->edit.start(t, it);
        return 0;
    }
    case TVM_SETIMAGELIST: {
        int type = (int)wParam;
        // Guards the three-element images array against an index outside 0 to 2.
        if (type < 0 || type > 2)
            return 0;
        HIMAGELIST old = d->images[type];
        d->images[type] = reinterpret_cast<HIMAGELIST>(lParam);
        if (ImageListObj* o = imageListObject(d->images[type]))
            t->setIconSize(QSize(o->cx, o->cy));
        // Items may have been given image indexes before the list existed, so every live item's
        // icon is built again from its stored index.
        for (QTreeWidgetItem* it : d->live)
            it->setIcon(0, iconFrom(d->images[TVSIL_NORMAL], it->data(0, RoleImage).toInt()));
        return reinterpret_cast<LRESULT>(old);
    }
    case WM_KEYDOWN: {
        w->nativeInput = true;
        NMTVKEYDOWN nm {};
        nm.wVKey = (WORD)wParam;
        sendNm(w, &nm.hdr, TVN_KEYDOWN);
        return 0;
    }
    case WM_GETDLGCODE:
        // Tells the dialog manager to leave arrow keys and characters to the tree instead of using
        // them to move between controls.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_ERASEBKGND:
        return 1;
    case WM_DESTROY: {
        // The parent hears of every item going, so it can free the items' data.
        for (int i = 0; i < t->topLevelItemCount(); ++i)
            notifyDelete(w, t->topLevelItem(i));
        // w is looked up again because a handler may have removed the window during the
        // notifications; nativeDefault below needs a valid one.
        if (!(w = find(hwnd)))
            return 0;
        QSignalBlocker b(t);
        t->clear();
        d->live.clear();
        d->dropHilite = d->lastSelected = nullptr;
        return nativeDefault(w, hwnd, msg, wParam, lParam);
    }
    default:
        return std::nullopt;
    }
}

LRESULT treeViewProc(Window* w, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* t = qobject_cast<QTreeWidget*>(w->widget.data());
    auto* d = static_cast<TreeData*>(w->data.get());
    if (!t || !d)
        return nativeDefault(w, hwnd, msg, wParam, lParam);
    TreeMessage m { w, hwnd, t, d, msg, wParam, lParam };
    // The groups are tried in order until one answers. A message that none of them claims gets the
    // native default.
    for (auto group : { &TreeMessage::items, &TreeMessage::navigation, &TreeMessage::geometry,
             &TreeMessage::editingAndInput })
        if (const std::optional<LRESULT> result = (m.*group)())
            return *result;
    return nativeDefault(w, hwnd, msg, wParam, lParam);
}

LabelEdit* treeEdit(Window* w)
{
    return &static_cast<TreeData*>(w->data.get())->edit;
}

// Tells the parent how a label edit ended and passes its answer back to the caller.
LRESULT labelEdited(Window* w, QTreeWidget*, QTreeWidgetItem* it, std::string* text)
{
    NMTVDISPINFO nm {};
    nm.item.mask = TVIF_TEXT;
    nm.item.hItem = tvHandle(it);
    nm.item.pszText = text ? text->data() : nullptr; // none: cancelled
    nm.item.lParam = (LPARAM)it->data(0, RoleParam).toLongLong();
    return sendNm(w, &nm.hdr, TVN_ENDLABELEDIT);
}

// NM_CLICK and its kin carry nothing more.
void reportClick(Window* w, QTreeWidget*, UINT code, QTreeWidgetItem*, QPoint, int)
{
    NMHDR nm {};
    sendNm(w, &nm, code);
}

QWidget* makeTreeView(Window* w)
{
    auto* t = new TreeViewWidget(w);
    t->setColumnCount(1);
    t->setHeaderHidden(true);
    // Turns off Qt's own ways of opening an editor, so that the parent is asked with
    // TVN_BEGINLABELEDIT first.
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    w->data = std::make_unique<TreeData>();
    HWND h = w->hwnd;
    // Mouse events in an item view go to the viewport, not to the tree widget itself, so the
    // filter has to sit there.
    t->viewport()->installEventFilter(new ViewportFilter(h, reportClick, t->viewport()));
    // The handle is captured rather than w, and looked up on each signal, because the window may
    // be gone by then.
    QObject::connect(t, &QTreeWidget::currentItemChanged, [h](QTreeWidgetItem*, QTreeWidgetItem*) {
        Window* x = find(h);
        if (!x)
            return;
        // Qt doesn't say what moved the current item; a mouse button held down at this moment is
        // taken to mean a click.
        UINT action = (QApplication::mouseButtons() != Qt::NoButton) ? TVC_BYMOUSE : TVC_BYKEYBOARD;
        reportSelection(h, action);
    });
    // Qt has changed the expansion already: undo it quietly and redo it through the parent's
    // TVN_ITEMEXPANDING, which sees the item as it was and may veto.
    auto expansion = [h, t](QTreeWidgetItem* it, bool expanded) {
        if (!find(h))
            return;
        {
            // Blocked so that undoing the change doesn't raise the opposite signal and run this
            // handler again.
            QSignalBlocker b(t);
            it->setExpanded(!expanded);
        }
        changeExpansion(h, it, expanded, true);
    };
    QObject::connect(
        t, &QTreeWidget::itemExpanded, [expansion](QTreeWidgetItem* it) { expansion(it, true); });
    QObject::connect(
        t, &QTreeWidget::itemCollapsed, [expansion](QTreeWidgetItem* it) { expansion(it, false); });
    LabelEdit::watch(t, h, treeEdit, labelEdited);
    return t;
}

// The list ends at the nullptr, so a further name has to go before it.
const char* const treeViewNames[] = { "systreeview32", nullptr };

} // namespace

const ControlClass treeViewClass { Kind::TreeView, treeViewNames, recordProc<treeViewProc>, CS_DBLCLKS,
    makeTreeView, applyTreeViewStyle, newTemporary<CTreeCtrl>, itemViewFocusChanged, nullptr };

} // namespace mfc_internal
