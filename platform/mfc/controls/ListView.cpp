// List views ("SysListView32"): report lists with columns and icon grids, item states, images,
// sorting and label editing, with LVM_* messages and LVN_* notifications. The class library's
// CListCtrl is in ListCtrl.cpp; the icon grid's geometry and painting in ListViewIcons.cpp.
#include "platform/mfc/controls/ListView.h"
#include "platform/mfc/controls/ListViewIcons_p.h"
#include "platform/mfc/internal/Controls_p.h"
#include "platform/mfc/internal/Dispatch_p.h"
#include "platform/mfc/internal/ImageLists_p.h"
#include "platform/mfc/internal/ItemViews_p.h"
#include "platform/mfc/internal/QtText_p.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTreeWidget>
#include <algorithm>
#include <cstring>

namespace mfc_internal
{

namespace
{

struct ListData : ControlData {
    HIMAGELIST images[3] = { nullptr, nullptr, nullptr };
    HWND header = nullptr; // made at the first LVM_GETHEADER
    DWORD exStyle = 0;
    int selectionMark = -1;
    LabelEdit edit;
};

class ListViewWidget : public Host<IconGridTree>
{
public:
    using Host::Host;
};

int indexOf(QTreeWidget* t, QTreeWidgetItem* it)
{
    return it ? t->indexOfTopLevelItem(it) : -1;
}

UINT stateOf(QTreeWidget* t, QTreeWidgetItem* it)
{
    UINT s = 0;
    if (it->isSelected())
        s |= LVIS_SELECTED;
    if (t->currentItem() == it)
        s |= LVIS_FOCUSED;
    return s;
}

void reportStates(HWND hwnd)
{
    Window* w = find(hwnd);
    if (!w)
        return;
    auto* t = qobject_cast<QTreeWidget*>(w->widget.data());
    if (!t)
        return;
    for (int i = 0; i < t->topLevelItemCount(); ++i) {
        QTreeWidgetItem* it = t->topLevelItem(i);
        UINT old = it->data(0, RoleState).toUInt() & (LVIS_SELECTED | LVIS_FOCUSED);
        UINT now = stateOf(t, it);
        if (old == now)
            continue;
        it->setData(0, RoleState, (it->data(0, RoleState).toUInt() & ~(LVIS_SELECTED | LVIS_FOCUSED)) | now);
        NMLISTVIEW nm {};
        nm.iItem = i;
        nm.uNewState = now;
        nm.uOldState = old;
        nm.uChanged = LVIF_STATE;
        nm.lParam = (LPARAM)it->data(0, RoleParam).toLongLong();
        sendNm(w, &nm.hdr, LVN_ITEMCHANGED);
        w = find(hwnd);
        if (!w)
            return;
    }
}

QTreeWidgetItem* lvItem(QTreeWidget* t, int i)
{
    return i >= 0 && i < t->topLevelItemCount() ? t->topLevelItem(i) : nullptr;
}

// The size of the rows' images: the small list's, else the style's.
QSize smallIconSize(const ListData* d)
{
    if (ImageListObj* o = imageListObject(d->images[LVSIL_SMALL]))
        return QSize(o->cx, o->cy);
    return QSize();
}

void applyListViewStyle(Window* w)
{
    QWidget* q = w->widget;
    if (!q)
        return;
    DWORD s = w->style;
    bool tabStop = s & WS_TABSTOP;
    if (auto* t = qobject_cast<QTreeWidget*>(q)) {
        auto* d = static_cast<ListData*>(w->data.get());
        t->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
        t->setSelectionMode(
            (s & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
        UINT type = s & LVS_TYPEMASK;
        if (auto* grid = dynamic_cast<IconGridTree*>(t)) {
            const bool wasIcons = grid->iconMode();
            grid->setIconMode(type == LVS_ICON);
            // Back in rows, the rows' images have the small list's size again.
            if (wasIcons && !grid->iconMode() && d)
                t->setIconSize(smallIconSize(d));
        }
        t->setHeaderHidden(type != LVS_REPORT || (s & LVS_NOCOLUMNHEADER));
        t->header()->setSectionsClickable(!(s & LVS_NOSORTHEADER));
        if (d) {
            t->setAllColumnsShowFocus(d->exStyle & LVS_EX_FULLROWSELECT);
            // A style sheet that draws items draws their selection too, or selected rows show
            // highlight-coloured text on a plain background.
            if (d->exStyle & LVS_EX_GRIDLINES)
                t->setStyleSheet(
                    "QTreeView::item { border-right: 1px solid #c0c0c0; border-bottom: 1px "
                    "solid #c0c0c0; } QTreeView::item:selected { background: palette(highlight); "
                    "color: palette(highlighted-text); }");
            else
                t->setStyleSheet(QString());
        }
        if (s & LVS_SHOWSELALWAYS) {
            QPalette p = t->palette();
            p.setColor(
                QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
            p.setColor(QPalette::Inactive, QPalette::HighlightedText,
                p.color(QPalette::Active, QPalette::HighlightedText));
            t->setPalette(p);
        }
        t->setFrameStyle(borderFrameStyle(w));
    }
}

// A cell's text with its column's alignment, as the header has it.
void setCellText(QTreeWidget* t, QTreeWidgetItem* it, int col, const char* text)
{
    it->setText(col, qs(text));
    it->setTextAlignment(col, Qt::Alignment(t->headerItem()->textAlignment(col)));
}

void setLvItemFields(Window* w, QTreeWidget* t, QTreeWidgetItem* it, const LVITEM* item)
{
    auto* d = static_cast<ListData*>(w->data.get());
    int col = item->iSubItem;
    if (col < 0 || col >= std::max(1, t->columnCount()))
        return;
    if ((item->mask & LVIF_TEXT) && item->pszText != LPSTR_TEXTCALLBACK)
        setCellText(t, it, col, item->pszText);
    if (item->mask & LVIF_IMAGE) {
        it->setData(col, RoleImage, item->iImage);
        if (col == 0 || (d->exStyle & LVS_EX_SUBITEMIMAGES))
            it->setIcon(col, iconFrom(d->images[LVSIL_SMALL], item->iImage));
    }
    if ((item->mask & LVIF_PARAM) && col == 0)
        it->setData(0, RoleParam, QVariant((qlonglong)item->lParam));
    if ((item->mask & LVIF_STATE) && col == 0) {
        UINT mask = item->stateMask, st = item->state;
        if (mask & LVIS_SELECTED)
            it->setSelected(st & LVIS_SELECTED);
        if (mask & LVIS_FOCUSED) {
            if (st & LVIS_FOCUSED)
                t->setCurrentItem(it, 0, QItemSelectionModel::NoUpdate);
            else if (t->currentItem() == it)
                t->setCurrentItem(nullptr, 0, QItemSelectionModel::NoUpdate);
        }
        UINT keep = it->data(0, RoleState).toUInt();
        it->setData(0, RoleState,
            (keep & ~(mask & ~(LVIS_SELECTED | LVIS_FOCUSED))) | (st & mask & ~(LVIS_SELECTED | LVIS_FOCUSED))
                | (keep & (LVIS_SELECTED | LVIS_FOCUSED)));
        if (mask & LVIS_STATEIMAGEMASK && (d->exStyle & LVS_EX_CHECKBOXES))
            it->setCheckState(0, ((st & LVIS_STATEIMAGEMASK) >> 12) == 2 ? Qt::Checked : Qt::Unchecked);
    }
}

LRESULT listViewProc(Window* w, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* t = qobject_cast<QTreeWidget*>(w->widget.data());
    auto* d = static_cast<ListData*>(w->data.get());
    if (!t || !d)
        return nativeDefault(w, hwnd, msg, wParam, lParam);
    QHeaderView* header = t->header();
    auto headerOffset = [&] { return t->viewport()->mapTo(t, QPoint(0, 0)); };
    switch (msg) {
    case LVM_INSERTCOLUMN: {
        auto* c = reinterpret_cast<const LVCOLUMN*>(lParam);
        int n = t->columnCount();
        bool firstReal = t->headerItem()->data(0, RoleState).toInt() == 0;
        int col = (int)wParam;
        if (firstReal) {
            // The view starts with one unnamed column; the first insert takes it.
            t->headerItem()->setData(0, RoleState, 1);
            col = 0;
        } else {
            col = std::clamp(col, 0, n);
            t->setColumnCount(n + 1);
            // Move columns right of the insert point.
            QTreeWidgetItem* h = t->headerItem();
            for (int k = n; k > col; --k) {
                h->setText(k, h->text(k - 1));
                h->setTextAlignment(k, Qt::Alignment(h->textAlignment(k - 1)));
                t->setColumnWidth(k, t->columnWidth(k - 1));
                for (int i = 0; i < t->topLevelItemCount(); ++i) {
                    QTreeWidgetItem* it = t->topLevelItem(i);
                    it->setText(k, it->text(k - 1));
                    it->setIcon(k, it->icon(k - 1));
                }
            }
            for (int i = 0; i < t->topLevelItemCount(); ++i) {
                t->topLevelItem(i)->setText(col, QString());
                t->topLevelItem(i)->setIcon(col, QIcon());
            }
        }
        QTreeWidgetItem* h = t->headerItem();
        h->setText(col, (c && (c->mask & LVCF_TEXT)) ? qs(c->pszText) : QString());
        int fmt = c && (c->mask & LVCF_FMT) ? (c->fmt & LVCFMT_JUSTIFYMASK) : LVCFMT_LEFT;
        Qt::Alignment a = fmt == LVCFMT_RIGHT ? Qt::AlignRight
            : fmt == LVCFMT_CENTER            ? Qt::AlignHCenter
                                              : Qt::AlignLeft;
        h->setTextAlignment(col, a | Qt::AlignVCenter);
        if (c && (c->mask & LVCF_WIDTH))
            t->setColumnWidth(col, std::max(0, c->cx));
        return col;
    }
    case LVM_DELETECOLUMN: {
        int col = (int)wParam;
        int n = t->columnCount();
        if (col < 0 || col >= n)
            return FALSE;
        QTreeWidgetItem* h = t->headerItem();
        for (int k = col; k < n - 1; ++k) {
            h->setText(k, h->text(k + 1));
            t->setColumnWidth(k, t->columnWidth(k + 1));
            for (int i = 0; i < t->topLevelItemCount(); ++i)
                t->topLevelItem(i)->setText(k, t->topLevelItem(i)->text(k + 1));
        }
        if (n > 1)
            t->setColumnCount(n - 1);
        else
            h->setData(0, RoleState, 0);
        return TRUE;
    }
    case LVM_GETCOLUMN:
    case LVM_SETCOLUMN: {
        auto* c = reinterpret_cast<LVCOLUMN*>(lParam);
        int col = (int)wParam;
        if (!c || col < 0 || col >= t->columnCount())
            return FALSE;
        if (msg == LVM_GETCOLUMN) {
            if (c->mask & LVCF_TEXT)
                copyItemText(t->headerItem()->text(col), c->pszText, c->cchTextMax);
            if (c->mask & LVCF_WIDTH)
                c->cx = t->columnWidth(col);
            if (c->mask & LVCF_FMT) {
                const Qt::Alignment a = Qt::Alignment(t->headerItem()->textAlignment(col));
                c->fmt = (a & Qt::AlignRight) ? LVCFMT_RIGHT
                    : (a & Qt::AlignHCenter)  ? LVCFMT_CENTER
                                              : LVCFMT_LEFT;
            }
            if (c->mask & LVCF_SUBITEM)
                c->iSubItem = col;
        } else {
            if (c->mask & LVCF_TEXT)
                t->headerItem()->setText(col, qs(c->pszText));
            if (c->mask & LVCF_WIDTH)
                t->setColumnWidth(col, c->cx);
        }
        return TRUE;
    }
    case LVM_GETCOLUMNWIDTH:
        return (int)wParam >= 0 && (int)wParam < t->columnCount() ? t->columnWidth((int)wParam) : 0;
    case LVM_SETCOLUMNWIDTH: {
        int col = (int)wParam;
        if (col < 0 || col >= t->columnCount())
            return FALSE;
        int cx = (int)(short)LOWORD(lParam);
        if (cx == -1)
            t->resizeColumnToContents(col);
        else if (cx == -2) {
            t->resizeColumnToContents(col);
            t->setColumnWidth(col, std::max(t->columnWidth(col), header->sectionSizeHint(col)));
        } else
            t->setColumnWidth(col, std::max(cx, 0));
        return TRUE;
    }
    case LVM_GETITEMCOUNT:
        return t->topLevelItemCount();
    case LVM_INSERTITEM: {
        auto* item = reinterpret_cast<const LVITEM*>(lParam);
        if (!item || item->iSubItem != 0)
            return -1;
        int i = std::clamp(item->iItem, 0, t->topLevelItemCount());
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
        sendNm(w, &nm.hdr, LVN_DELETEITEM);
        if (!find(hwnd))
            return FALSE;
        {
            QSignalBlocker b(t);
            QSignalBlocker sb(t->selectionModel());
            delete t->takeTopLevelItem((int)wParam);
        }
        reportStates(hwnd);
        return TRUE;
    }
    case LVM_DELETEALLITEMS: {
        NMLISTVIEW nm {};
        nm.iItem = -1;
        bool quiet = sendNm(w, &nm.hdr, LVN_DELETEALLITEMS) != 0;
        if (!find(hwnd))
            return FALSE;
        for (int i = 0; !quiet && i < t->topLevelItemCount(); ++i) {
            NMLISTVIEW one {};
            one.iItem = i;
            one.lParam = (LPARAM)t->topLevelItem(i)->data(0, RoleParam).toLongLong();
            sendNm(w, &one.hdr, LVN_DELETEITEM);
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
        if (!it || item->iSubItem < 0 || item->iSubItem >= std::max(1, t->columnCount()))
            return FALSE;
        int col = item->iSubItem;
        if (item->mask & LVIF_TEXT)
            copyItemText(it->text(col), item->pszText, item->cchTextMax);
        if (item->mask & LVIF_IMAGE)
            item->iImage = it->data(col, RoleImage).isValid() ? it->data(col, RoleImage).toInt() : -1;
        if (item->mask & LVIF_PARAM)
            item->lParam = (LPARAM)it->data(0, RoleParam).toLongLong();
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
            if (item && item->pszText && item->cchTextMax > 0)
                item->pszText[0] = '\0';
            return 0;
        }
        copyItemText(it->text(item->iSubItem), item->pszText, item->cchTextMax);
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
        LVITEM copy = *item;
        copy.mask = LVIF_STATE;
        copy.iSubItem = 0;
        {
            QSignalBlocker b(t);
            QSignalBlocker sb(t->selectionModel());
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
        t->viewport()->update();
        reportStates(hwnd);
        return TRUE;
    }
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
    case LVM_ENSUREVISIBLE:
        if (QTreeWidgetItem* it = lvItem(t, (int)wParam))
            t->scrollToItem(it);
        return TRUE;
    case LVM_GETTOPINDEX: {
        QTreeWidgetItem* it = t->itemAt(2, 2);
        return it ? indexOf(t, it) : 0;
    }
    case LVM_GETCOUNTPERPAGE: {
        if (auto* grid = dynamic_cast<IconGridTree*>(t); grid && grid->iconMode())
            return grid->columnsPerRow()
                * std::max(1, t->viewport()->height() / std::max(1, grid->cellSize().height()));
        int row = t->topLevelItemCount() ? t->visualItemRect(t->topLevelItem(0)).height()
                                         : t->fontMetrics().height() + 4;
        return std::max(1, t->viewport()->height() / std::max(row, 1));
    }
    case LVM_SCROLL: {
        // Pixels; report lists scroll whole rows vertically.
        QScrollBar* hs = t->horizontalScrollBar();
        QScrollBar* vs = t->verticalScrollBar();
        hs->setValue(hs->value() + (int)(intptr_t)wParam);
        int dy = (int)lParam;
        if (t->verticalScrollMode() == QAbstractItemView::ScrollPerItem) {
            int row = t->topLevelItemCount() ? t->visualItemRect(t->topLevelItem(0)).height() : 0;
            dy = row > 0 ? (dy >= 0 ? (dy + row - 1) / row : -((-dy + row - 1) / row)) : 0;
        }
        vs->setValue(vs->value() + dy);
        return TRUE;
    }
    case LVM_GETHEADER: {
        auto* d = static_cast<ListData*>(w->data.get());
        if (!d->header || !find(d->header))
            d->header = createWindow(0, "SysHeader32", "", WS_CHILD, QRect(), hwnd, 0, nullptr);
        return reinterpret_cast<LRESULT>(d->header);
    }
    case LVM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        QTreeWidgetItem* it = lvItem(t, (int)wParam);
        if (!r || !it)
            return FALSE;
        int code = r->left;
        QRect q = t->visualItemRect(it);
        auto* grid = dynamic_cast<IconGridTree*>(t);
        if (grid && grid->iconMode()) {
            int row = (int)wParam;
            q = code == LVIR_ICON    ? grid->iconRect(row)
                : code == LVIR_LABEL ? grid->labelRect(row)
                                     : grid->iconRect(row).united(grid->labelRect(row));
        } else if (code == LVIR_LABEL || code == LVIR_ICON)
            q = t->visualRect(t->indexFromItem(it, 0));
        q.translate(headerOffset());
        *r = RECT { q.left(), q.top(), q.left() + q.width(), q.top() + q.height() };
        return TRUE;
    }
    case LVM_GETSUBITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        QTreeWidgetItem* it = lvItem(t, (int)wParam);
        if (!r || !it)
            return FALSE;
        int col = r->top;
        if (col < 0 || col >= t->columnCount())
            return FALSE;
        QRect q = t->visualRect(t->indexFromItem(it, col));
        if (col == 0)
            q = t->visualItemRect(it);
        q.translate(headerOffset());
        *r = RECT { q.left(), q.top(), q.left() + q.width(), q.top() + q.height() };
        return TRUE;
    }
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
        auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
        if (!info)
            return -1;
        QPoint vp = QPoint(info->pt.x, info->pt.y) - headerOffset();
        QTreeWidgetItem* it = t->viewport()->rect().contains(vp) ? t->itemAt(vp) : nullptr;
        info->iItem = it ? indexOf(t, it) : -1;
        info->iSubItem = it ? std::max(0, t->columnAt(vp.x())) : 0;
        info->flags = it ? LVHT_ONITEMLABEL : LVHT_NOWHERE;
        return info->iItem;
    }
    case LVM_FINDITEM: {
        auto* f = reinterpret_cast<const LVFINDINFO*>(lParam);
        if (!f)
            return -1;
        int n = t->topLevelItemCount();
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
    case LVM_SORTITEMS: {
        auto compare = reinterpret_cast<PFNLVCOMPARE>(lParam);
        if (!compare)
            return FALSE;
        QSignalBlocker b(t);
        QSignalBlocker sb(t->selectionModel());
        QTreeWidgetItem* current = t->currentItem();
        QList<QTreeWidgetItem*> sel = t->selectedItems();
        std::vector<QTreeWidgetItem*> items;
        while (t->topLevelItemCount())
            items.push_back(t->takeTopLevelItem(0));
        std::stable_sort(items.begin(), items.end(), [&](QTreeWidgetItem* a, QTreeWidgetItem* c) {
            return compare((LPARAM)a->data(0, RoleParam).toLongLong(),
                       (LPARAM)c->data(0, RoleParam).toLongLong(), (LPARAM)wParam)
                < 0;
        });
        for (auto* it : items)
            t->addTopLevelItem(it);
        if (current)
            t->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
        for (auto* it : sel)
            it->setSelected(true);
        return TRUE;
    }
    case LVM_SETIMAGELIST: {
        int type = (int)wParam;
        if (type < 0 || type > 2)
            return 0;
        HIMAGELIST old = d->images[type];
        d->images[type] = reinterpret_cast<HIMAGELIST>(lParam);
        auto* grid = dynamic_cast<IconGridTree*>(t);
        if (grid && type == LVSIL_NORMAL)
            grid->setNormalImages(d->images[type]);
        // The rows (report, list and small-icon views) show the small images; the icon grid
        // draws from the normal list itself.
        if (type != LVSIL_SMALL)
            return reinterpret_cast<LRESULT>(old);
        if (!grid || !grid->iconMode())
            t->setIconSize(smallIconSize(d));
        for (int i = 0; i < t->topLevelItemCount(); ++i)
            for (int c = 0; c < t->columnCount(); ++c) {
                QVariant img = t->topLevelItem(i)->data(c, RoleImage);
                if (img.isValid())
                    t->topLevelItem(i)->setIcon(c, iconFrom(d->images[type], img.toInt()));
            }
        return reinterpret_cast<LRESULT>(old);
    }
    case LVM_GETIMAGELIST:
        return (int)wParam >= 0 && (int)wParam <= 2 ? reinterpret_cast<LRESULT>(d->images[(int)wParam]) : 0;
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        DWORD old = d->exStyle;
        DWORD mask = wParam ? (DWORD)wParam : 0xFFFFFFFF;
        d->exStyle = (d->exStyle & ~mask) | ((DWORD)lParam & mask);
        applyListViewStyle(w);
        return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return d->exStyle;
    case LVM_EDITLABEL: {
        QTreeWidgetItem* it = lvItem(t, (int)wParam);
        if (!it)
            return 0;
        NMLVDISPINFO nm {};
        nm.item.iItem = (int)wParam;
        nm.item.lParam = (LPARAM)it->data(0, RoleParam).toLongLong();
        std::string text = us(it->text(0));
        nm.item.pszText = text.data();
        if (sendNm(w, &nm.hdr, LVN_BEGINLABELEDIT))
            return 0;
        if (!find(hwnd))
            return 0;
        d->edit.start(t, it);
        return 0;
    }
    case LVM_GETEDITCONTROL:
        return 0;
    case LVM_REDRAWITEMS:
    case LVM_UPDATE:
        t->viewport()->update();
        return TRUE;
    case LVM_SETITEMCOUNT:
        return TRUE;
    case LVM_SETBKCOLOR:
    case LVM_SETTEXTBKCOLOR: {
        QPalette p = t->palette();
        if ((COLORREF)lParam != CLR_NONE)
            p.setColor(QPalette::Base, QColor(GetRValue(lParam), GetGValue(lParam), GetBValue(lParam)));
        t->setPalette(p);
        return TRUE;
    }
    case LVM_SETTEXTCOLOR: {
        QPalette p = t->palette();
        p.setColor(QPalette::Text, QColor(GetRValue(lParam), GetGValue(lParam), GetBValue(lParam)));
        t->setPalette(p);
        return TRUE;
    }
    case LVM_GETBKCOLOR: {
        QColor c = t->palette().color(QPalette::Base);
        return RGB(c.red(), c.green(), c.blue());
    }
    case LVM_GETTEXTCOLOR: {
        QColor c = t->palette().color(QPalette::Text);
        return RGB(c.red(), c.green(), c.blue());
    }
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN: {
        w->nativeInput = true;
        NMLVKEYDOWN nm {};
        nm.wVKey = (WORD)wParam;
        sendNm(w, &nm.hdr, LVN_KEYDOWN);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    default:
        return nativeDefault(w, hwnd, msg, wParam, lParam);
    }
}

LabelEdit* listEdit(Window* w)
{
    return &static_cast<ListData*>(w->data.get())->edit;
}

LRESULT labelEdited(Window* w, QTreeWidget* view, QTreeWidgetItem* it, std::string& text)
{
    NMLVDISPINFO nm {};
    nm.item.iItem = indexOf(view, it);
    nm.item.mask = LVIF_TEXT;
    nm.item.pszText = text.data();
    nm.item.lParam = (LPARAM)it->data(0, RoleParam).toLongLong();
    return sendNm(w, &nm.hdr, LVN_ENDLABELEDIT);
}

// NM_CLICK and its kin carry the item and column clicked.
void reportClick(Window* w, QTreeWidget* view, UINT code, QTreeWidgetItem* it, QPoint client, int col)
{
    NMITEMACTIVATE nm {};
    nm.iItem = it ? indexOf(view, it) : -1;
    nm.iSubItem = col < 0 ? 0 : col;
    nm.ptAction = POINT { client.x(), client.y() };
    nm.lParam = it ? (LPARAM)it->data(0, RoleParam).toLongLong() : 0;
    HWND h = w->hwnd;
    sendNm(w, &nm.hdr, code);
    // Activation: a click with one-click activation, otherwise a double click.
    auto* d = static_cast<ListData*>(w->data.get());
    bool oneClick = d && (d->exStyle & LVS_EX_ONECLICKACTIVATE);
    if (!it || (code != (oneClick ? NM_CLICK : NM_DBLCLK)))
        return;
    w = find(h);
    if (!w || indexOf(view, it) < 0)
        return;
    nm.iItem = indexOf(view, it);
    sendNm(w, &nm.hdr, LVN_ITEMACTIVATE);
}

QWidget* makeListView(Window* w)
{
    auto* t = new ListViewWidget(w);
    auto d = std::make_unique<ListData>();
    t->setRootIsDecorated(false);
    t->setItemsExpandable(false);
    t->setUniformRowHeights(true);
    t->setColumnCount(1);
    t->headerItem()->setText(0, QString());
    t->headerItem()->setData(0, RoleState, 0);
    t->header()->setStretchLastSection(false);
    t->header()->setSectionsMovable(false);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    w->data = std::move(d);
    HWND h = w->hwnd;
    t->viewport()->installEventFilter(new ViewportFilter(h, reportClick, t->viewport()));
    QObject::connect(t->selectionModel(), &QItemSelectionModel::selectionChanged, [h] { reportStates(h); });
    QObject::connect(t->selectionModel(), &QItemSelectionModel::currentChanged, [h] { reportStates(h); });
    QObject::connect(t->header(), &QHeaderView::sectionClicked, [h](int col) {
        Window* x = find(h);
        if (!x)
            return;
        NMLISTVIEW nm {};
        nm.iItem = -1;
        nm.iSubItem = col;
        sendNm(x, &nm.hdr, LVN_COLUMNCLICK);
    });
    LabelEdit::watch(t, h, listEdit, labelEdited);
    t->setBeginDragHandler([h](int item, QPoint client) {
        Window* x = find(h);
        auto* view = x ? qobject_cast<QTreeWidget*>(x->widget.data()) : nullptr;
        QTreeWidgetItem* it = view ? lvItem(view, item) : nullptr;
        if (!it)
            return;
        NMLISTVIEW nm {};
        nm.iItem = item;
        nm.ptAction = POINT { client.x(), client.y() };
        nm.lParam = (LPARAM)it->data(0, RoleParam).toLongLong();
        sendNm(x, &nm.hdr, LVN_BEGINDRAG);
    });
    // The list's own scroll bars tell it WM_HSCROLL and WM_VSCROLL (Qt has scrolled already).
    auto scrolled = [h](UINT message, QScrollBar* bar, int action) {
        static const std::pair<int, UINT> codes[] = { { QAbstractSlider::SliderSingleStepAdd, SB_LINEDOWN },
            { QAbstractSlider::SliderSingleStepSub, SB_LINEUP },
            { QAbstractSlider::SliderPageStepAdd, SB_PAGEDOWN },
            { QAbstractSlider::SliderPageStepSub, SB_PAGEUP }, { QAbstractSlider::SliderToMinimum, SB_TOP },
            { QAbstractSlider::SliderToMaximum, SB_BOTTOM }, { QAbstractSlider::SliderMove, SB_THUMBTRACK } };
        for (const auto& c : codes)
            if (c.first == action && find(h))
                dispatch(h, message, MAKEWPARAM(c.second, bar->sliderPosition()), 0);
    };
    QScrollBar* hs = t->horizontalScrollBar();
    QScrollBar* vs = t->verticalScrollBar();
    QObject::connect(hs, &QAbstractSlider::actionTriggered, [=](int a) { scrolled(WM_HSCROLL, hs, a); });
    QObject::connect(vs, &QAbstractSlider::actionTriggered, [=](int a) { scrolled(WM_VSCROLL, vs, a); });
    return t;
}

const char* const listViewNames[] = { "syslistview32", nullptr };

} // namespace

const ControlClass listViewClass { Kind::ListView, listViewNames, recordProc<listViewProc>, CS_DBLCLKS,
    makeListView, applyListViewStyle, newTemporary<CListCtrl>, itemViewFocusChanged, nullptr };

} // namespace mfc_internal
