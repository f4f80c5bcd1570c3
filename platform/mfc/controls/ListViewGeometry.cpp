// The list view's geometry: item rectangles, hit tests, scrolling and the header control.
#include "platform/mfc/controls/ListViewIcons_p.h"
#include "platform/mfc/controls/ListView_p.h"
#include "platform/mfc/internal/Controls_p.h"
#include "platform/mfc/internal/Dispatch_p.h"
#include "platform/mfc/internal/ImageLists_p.h"
#include "platform/mfc/internal/QtText_p.h"

#include <QScrollBar>
#include <QTreeWidget>
#include <algorithm>

namespace mfc_internal::list_view
{

// Messages use coordinates of the whole widget, while Qt's item functions use those of the
// viewport, which starts below the heading. This is the difference: without a frame and under a
// 24-pixel heading it is (0, 24). Add it to rectangles going out and subtract it from points
// coming in.
QPoint ListMessage::headerOffset() const
{
    return t->viewport()->mapTo(t, QPoint(0, 0));
}

std::optional<LRESULT> ListMessage::geometry()
{
    switch (msg) {
    case LVM_ENSUREVISIBLE:
        if (QTreeWidgetItem* it = lvItem(t, (int)wParam))
            t->scrollToItem(it);
        return TRUE;
    case LVM_GETTOPINDEX: {
        // Probes a point just inside the top left corner. An empty list has no item there and
        // answers 0.
        QTreeWidgetItem* it = t->itemAt(2, 2);
        return it ? indexOf(t, it) : 0;
    }
    case LVM_GETCOUNTPERPAGE: {
        // The icon grid counts columns times whole rows, with at least one row: five columns of
        // 100-pixel cells in a 310-pixel viewport give 15.
        if (auto* grid = dynamic_cast<IconGridTree*>(t); grid && grid->iconMode())
            return grid->columnsPerRow()
                * std::max(1, t->viewport()->height() / std::max(1, grid->cellSize().height()));
        // The first row stands for all, since the view has uniform row heights. An empty list
        // estimates the height from the font.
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
            // Here the bar counts rows, so pixels are converted and rounded away from zero, and
            // even a small distance moves one row. With 20-pixel rows, 25 gives 2 and -25 gives
            // -2. The signs are split because integer division rounds towards zero.
            dy = row > 0 ? (dy >= 0 ? (dy + row - 1) / row : -((-dy + row - 1) / row)) : 0;
        }
        vs->setValue(vs->value() + dy);
        return TRUE;
    }
    case LVM_GETHEADER: {
        // The header window is made only when asked for, and made again if the remembered handle
        // no longer belongs to a window.
        if (!d->header || !find(d->header))
            d->header = createWindow(0, "SysHeader32", "", WS_CHILD, QRect(), hwnd, 0, nullptr);
        return reinterpret_cast<LRESULT>(d->header);
    }
    case LVM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        QTreeWidgetItem* it = lvItem(t, (int)wParam);
        if (!r || !it)
            return FALSE;
        // left carries the requested part on entry and must be read before the rectangle is
        // written over it.
        int code = r->left;
        QRect q = t->visualItemRect(it);
        auto* grid = dynamic_cast<IconGridTree*>(t);
        if (grid && grid->iconMode()) {
            int row = (int)wParam;
            // The icon and label are separate areas in the grid; any other code gets the rectangle
            // enclosing both.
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
        // top carries the column on entry, so it too is read before the answer overwrites it.
        int col = r->top;
        if (col < 0 || col >= t->columnCount())
            return FALSE;
        QRect q = t->visualRect(t->indexFromItem(it, col));
        // Column 0 stands for the item itself and answers with the rectangle of the whole row.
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
        // A point on the heading falls outside the viewport and must hit nothing: (10, 10) less an
        // offset of (0, 24) is (10, -14).
        QTreeWidgetItem* it = t->viewport()->rect().contains(vp) ? t->itemAt(vp) : nullptr;
        info->iItem = it ? indexOf(t, it) : -1;
        // columnAt gives -1 to the right of the last column, which is reported as column 0.
        info->iSubItem = it ? std::max(0, t->columnAt(vp.x())) : 0;
        info->flags = it ? LVHT_ONITEMLABEL : LVHT_NOWHERE;
        return info->iItem;
    }
    default:
        return std::nullopt;
    }
}

} // namespace mfc_internal::list_view
