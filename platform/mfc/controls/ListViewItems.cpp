// The list view's items: adding, removing, reading and writing them, their states and the
// selection, finding and sorting.
#include "platform/mfc/controls/ListViewIcons_p.h"
#include "platform/mfc/controls/ListView_p.h"
#include "platform/mfc/internal/Controls_p.h"
#include "platform/mfc/internal/Dispatch_p.h"
#include "platform/mfc/internal/ImageLists_p.h"
#include "platform/mfc/internal/QtText_p.h"

#include <QTreeWidget>
#include <algorithm>
#include <cstring>
#include <vector>

namespace mfc_internal::list_view
{

// Changes made by message are done with the signals of the tree and, where the selection may be
// touched, of its selection model blocked. Notifications are sent explicitly instead, with
// reportStates() telling of selection and focus changes once the item is complete.
std::optional<LRESULT> ListMessage::items()
{
    switch (msg) {
    case LVM_GETITEMCOUNT:
        return t->topLevelItemCount();
    case LVM_INSERTITEM: {
        auto* item = reinterpret_cast<const LVITEM*>(lParam);
        // An item is created through its first column; the texts of other columns are set
        // afterwards with LVM_SETITEM or LVM_SETITEMTEXT.
        if (!item || item->iSubItem != 0)
            return -1;
        // A position past the end appends: 99 in a list of 4 items becomes 4.
        int i = std::clamp(item->iItem, 0, t->topLevelItemCount());
        // A sorted list ignores the requested position if the item brings a text. The scan stops
        // at the first item that belongs after the new one, so equal texts keep their order of
        // insertion. Ascending, "Orange" goes between "apple" and "pear", at 1. It relies on the
        // existing items being in order.
        if ((w->style & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) && (item->mask & LVIF_TEXT)) {
            QString s = qs(item->pszText);
            bool asc = w->style & LVS_SORTASCENDING;
            i = 0;
            while (i < t->topLevelItemCount()) {
                int c = QString::compare(t->topLevelItem(i)->text(0), s, Qt::CaseInsensitive);
                if (asc ? c > 0 : c < 0)
                    break;
                ++i;
            }
        }
        auto* it = new QTreeWidgetItem;
        it->setFlags(it->flags() | ((w->style & LVS_EDITLABELS) ? Qt::ItemIsEditable : Qt::NoItemFlags));
        it->setData(0, RoleParam, QVariant((qlonglong)0));
        {
            QSignalBlocker b(t);
            QSignalBlocker sb(t->selectionModel());
            t->insertTopLevelItem(i, it);
            setLvItemFields(w, t, it, item);
        }
        // The selection and focus bits aren't kept from the caller's state: the messages that read
        // states mask them out of RoleState and take them from stateOf().
        it->setData(0, RoleState, (it->data(0, RoleState).toUInt() & ~(LVIS_SELECTED | LVIS_FOCUSED)));
        NMLISTVIEW nm {};
        nm.iItem = i;
        sendNm(w, &nm.hdr, LVN_INSERTITEM);
        reportStates(hwnd);
        return i;
    }
    case LVM_DELETEITEM: {
        QTreeWidgetItem* it = lvItem(t, (int)wParam);
        if (!it)
            return FALSE;
        NMLISTVIEW nm {};
        nm.iItem = (int)wParam;
        nm.lParam = (LPARAM)it->data(0, RoleParam).toLongLong();
        // Sent while the item still exists, with its lParam, so the owner can read the item or
        // release what it attached to it.
        sendNm(w, &nm.hdr, LVN_DELETEITEM);
        // The handler may have destroyed the window, and t and w with it; the handle is looked up
        // again before either is touched.
        if (!find(hwnd))
            return FALSE;
        {
            QSignalBlocker b(t);
            QSignalBlocker sb(t->selectionModel());
            // takeTopLevelItem() gives up the tree's ownership, so the item has to be deleted
            // here.
            delete t->takeTopLevelItem((int)wParam);
        }
        reportStates(hwnd);
        return TRUE;
    }
    case LVM_DELETEALLITEMS: {
        NMLISTVIEW nm {};
        nm.iItem = -1;
        // A nonzero answer from the owner turns off the notification for each item, which saves a
        // long list one call per item.
        bool quiet = sendNm(w, &nm.hdr, LVN_DELETEALLITEMS) != 0;
        if (!find(hwnd))
            return FALSE;
        for (int i = 0; !quiet && i < t->topLevelItemCount(); ++i) {
            NMLISTVIEW one {};
            one.iItem = i;
            one.lParam = (LPARAM)t->topLevelItem(i)->data(0, RoleParam).toLongLong();
            sendNm(w, &one.hdr, LVN_DELETEITEM);
            // Checked after each notification, as any of them may end the window. The loop reads
            // the item count afresh for the same reason: a handler can change the list.
            if (!find(hwnd))
                return FALSE;
        }
        QSignalBlocker b(t);
        QSignalBlocker sb(t->selectionModel());
        t->clear();
        d->selectionMark = -1;
        return TRUE;
    }
    case LVM_GETITEM: {
        auto* item = reinterpret_cast<LVITEM*>(lParam);
        QTreeWidgetItem* it = item ? lvItem(t, item->iItem) : nullptr;
        // Column 0 is valid even in a view without columns, hence the lower bound of 1.
        if (!it || item->iSubItem < 0 || item->iSubItem >= std::max(1, t->columnCount()))
            return FALSE;
        int col = item->iSubItem;
        if (item->mask & LVIF_TEXT)
            copyItemText(it->text(col), item->pszText, item->cchTextMax);
        // Images belong to a cell, so they are read from the asked column, and -1 stands for none;
        // lParam and the states belong to the item and sit in column 0.
        if (item->mask & LVIF_IMAGE)
            item->iImage = it->data(col, RoleImage).isValid() ? it->data(col, RoleImage).toInt() : -1;
        if (item->mask & LVIF_PARAM)
            item->lParam = (LPARAM)it->data(0, RoleParam).toLongLong();
        // Stored bits are joined with the live selection and focus, then cut to the bits asked
        // for. Stored 0x2000 on a selected item (0x0002) gives 0x2002, and a stateMask of 0xF000
        // leaves 0x2000.
        if (item->mask & LVIF_STATE)
            item->state
                = ((it->data(0, RoleState).toUInt() & ~(LVIS_SELECTED | LVIS_FOCUSED)) | stateOf(t, it))
                & item->stateMask;
        return TRUE;
    }
    case LVM_SETITEM: {
        auto* item = reinterpret_cast<const LVITEM*>(lParam);
        QTreeWidgetItem* it = item ? lvItem(t, item->iItem) : nullptr;
        if (!it)
            return FALSE;
        {
            // The inner block ends the blocking before reportStates(), so handlers called by the
            // report find a view whose signals work again.
            QSignalBlocker b(t);
            QSignalBlocker sb(t->selectionModel());
            setLvItemFields(w, t, it, item);
        }
        reportStates(hwnd);
        return TRUE;
    }
    case LVM_GETITEMTEXT: {
        auto* item = reinterpret_cast<LVITEM*>(lParam);
        QTreeWidgetItem* it = lvItem(t, (int)wParam);
        if (!item || !it || item->iSubItem < 0 || item->iSubItem >= std::max(1, t->columnCount())) {
            // A failed read still leaves an empty string, so a caller that ignores the result
            // doesn't read an old buffer.
            if (item && item->pszText && item->cchTextMax > 0)
                item->pszText[0] = '\0';
            return 0;
        }
        copyItemText(it->text(item->iSubItem), item->pszText, item->cchTextMax);
        // Counts what is in the caller's buffer, not the length of the item's full text.
        return item->pszText ? (LRESULT)strlen(item->pszText) : 0;
    }
    case LVM_SETITEMTEXT: {
        auto* item = reinterpret_cast<const LVITEM*>(lParam);
        QTreeWidgetItem* it = lvItem(t, (int)wParam);
        if (!item || !it || item->iSubItem < 0 || item->iSubItem >= std::max(1, t->columnCount()))
            return FALSE;
        QSignalBlocker b(t);
        setCellText(t, it, item->iSubItem, item->pszText);
        return TRUE;
    }
    // The count is accepted as a hint; nothing is reserved and no items are created.
    case LVM_SETITEMCOUNT:
        return TRUE;
    default:
        return std::nullopt;
    }
}

std::optional<LRESULT> ListMessage::selection()
{
    switch (msg) {
    case LVM_GETITEMSTATE: {
        QTreeWidgetItem* it = lvItem(t, (int)wParam);
        if (!it)
            return 0;
        return ((it->data(0, RoleState).toUInt() & ~(LVIS_SELECTED | LVIS_FOCUSED)) | stateOf(t, it))
            & (UINT)lParam;
    }
    case LVM_SETITEMSTATE: {
        auto* item = reinterpret_cast<const LVITEM*>(lParam);
        if (!item)
            return FALSE;
        // The caller's structure stays untouched. The copy is narrowed to the state and column 0,
        // so stray mask bits or a subitem can't change the text or other fields.
        LVITEM copy = *item;
        copy.mask = LVIF_STATE;
        copy.iSubItem = 0;
        {
            QSignalBlocker b(t);
            QSignalBlocker sb(t->selectionModel());
            // An index of -1 applies the state to all items and leaves the selection mark alone;
            // selecting a single item moves the mark to it.
            if ((int)wParam == -1) {
                for (int i = 0; i < t->topLevelItemCount(); ++i)
                    setLvItemFields(w, t, t->topLevelItem(i), &copy);
            } else {
                QTreeWidgetItem* it = lvItem(t, (int)wParam);
                if (!it)
                    return FALSE;
                setLvItemFields(w, t, it, &copy);
                if ((copy.stateMask & LVIS_SELECTED) && (copy.state & LVIS_SELECTED))
                    d->selectionMark = (int)wParam;
            }
        }
        // With the selection model's signals blocked the view doesn't hear of the change, so the
        // repaint is asked for here.
        t->viewport()->update();
        reportStates(hwnd);
        return TRUE;
    }
    // The search begins beside the start item, not on it: -1 going forward covers the whole list,
    // and 2 with LVNI_ABOVE looks at 1, then 0. When both LVNI_SELECTED and LVNI_FOCUSED are
    // given, an item must meet both.
    case LVM_GETNEXTITEM: {
        int start = (int)(intptr_t)wParam;
        UINT flags = (UINT)lParam;
        int n = t->topLevelItemCount();
        int step = (flags & LVNI_ABOVE) ? -1 : 1;
        for (int i = start + step; i >= 0 && i < n; i += step) {
            QTreeWidgetItem* it = t->topLevelItem(i);
            UINT s = stateOf(t, it);
            if ((flags & LVNI_SELECTED) && !(s & LVIS_SELECTED))
                continue;
            if ((flags & LVNI_FOCUSED) && !(s & LVIS_FOCUSED))
                continue;
            return i;
        }
        return -1;
    }
    case LVM_GETSELECTEDCOUNT:
        return (LRESULT)t->selectedItems().size();
    case LVM_GETSELECTIONMARK:
        return d->selectionMark;
    case LVM_SETSELECTIONMARK: {
        int old = d->selectionMark;
        d->selectionMark = (int)lParam;
        return old;
    }
    case LVM_FINDITEM: {
        auto* f = reinterpret_cast<const LVFINDINFO*>(lParam);
        if (!f)
            return -1;
        int n = t->topLevelItemCount();
        // Starts after the given index, so -1 searches from the first item, and doesn't wrap round
        // at the end. LVFI_PARAM wins over the string flags; without any of the three nothing
        // matches.
        for (int i = (int)(intptr_t)wParam + 1; i < n; ++i) {
            QTreeWidgetItem* it = t->topLevelItem(i);
            if (f->flags & LVFI_PARAM) {
                if ((LPARAM)it->data(0, RoleParam).toLongLong() == f->lParam)
                    return i;
            } else if (f->flags & (LVFI_STRING | LVFI_PARTIAL)) {
                QString s = qs(f->psz);
                bool hit = (f->flags & LVFI_PARTIAL) ? it->text(0).startsWith(s, Qt::CaseInsensitive)
                                                     : it->text(0).compare(s, Qt::CaseInsensitive) == 0;
                if (hit)
                    return i;
            }
        }
        return -1;
    }
    // The comparison function gets the lParam values of two items, not their indexes, with wParam
    // passed through as its third argument.
    case LVM_SORTITEMS: {
        auto compare = reinterpret_cast<PFNLVCOMPARE>(lParam);
        if (!compare)
            return FALSE;
        QSignalBlocker b(t);
        QSignalBlocker sb(t->selectionModel());
        // Taking the items out of the tree drops the selection and the current item, so both are
        // remembered as pointers; these stay valid because taking an item doesn't delete it.
        QTreeWidgetItem* current = t->currentItem();
        QList<QTreeWidgetItem*> sel = t->selectedItems();
        std::vector<QTreeWidgetItem*> items;
        while (t->topLevelItemCount())
            items.push_back(t->takeTopLevelItem(0));
        // Stable, so items the function calls equal keep their order. The function must order the
        // items consistently, as the standard sort requires.
        std::stable_sort(items.begin(), items.end(), [&](QTreeWidgetItem* a, QTreeWidgetItem* c) {
            return compare((LPARAM)a->data(0, RoleParam).toLongLong(),
                       (LPARAM)c->data(0, RoleParam).toLongLong(), (LPARAM)wParam)
                < 0;
        });
        for (auto* it : items)
            t->addTopLevelItem(it);
        // NoUpdate sets the current item without selecting it; the selection is put back
        // separately below.
        if (current)
            t->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
        for (auto* it : sel)
            it->setSelected(true);
        return TRUE;
    }
    default:
        return std::nullopt;
    }
}

} // namespace mfc_internal::list_view
