// The list view's columns and looks: LVM_*COLUMN*, image lists, extended styles, colours.
#include "platform/mfc/controls/ListViewIcons_p.h"
#include "platform/mfc/controls/ListView_p.h"
#include "platform/mfc/internal/Controls_p.h"
#include "platform/mfc/internal/Dispatch_p.h"
#include "platform/mfc/internal/ImageLists_p.h"
#include "platform/mfc/internal/QtText_p.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <algorithm>

namespace mfc_internal::list_view
{

// Handles the column messages. A tree widget has no call to insert or remove a column in the
// middle, so headings, widths and cells are shifted one by one and the column count changes at the
// right end.
std::optional<LRESULT> ListMessage::columns()
{
    switch (msg) {
    case LVM_INSERTCOLUMN: {
        auto* c = reinterpret_cast<const LVCOLUMN*>(lParam);
        int n = t->columnCount();
        // Tells the placeholder column from a real one: makeListView sets the mark to 0, and
        // deleting the last column sets it back.
        bool firstReal = t->headerItem()->data(0, RoleState).toInt() == 0;
        int col = (int)wParam;
        if (firstReal) {
            // The view starts with one unnamed column; the first insert takes it.
            t->headerItem()->setData(0, RoleState, 1);
            col = 0;
        } else {
            // Positions outside the range are accepted: with three columns, -1 inserts at 0 and 9
            // appends at 3.
            col = std::clamp(col, 0, n);
            t->setColumnCount(n + 1);
            // Move columns right of the insert point.
            QTreeWidgetItem* h = t->headerItem();
            // Runs from right to left so that each column is read before it is overwritten. With
            // three columns and an insert at 1, column 2 goes to 3, then 1 to 2, and column 1 is
            // free.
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
            // The column at the insert point still holds what was just copied to its right, so its
            // cells are emptied.
            for (int i = 0; i < t->topLevelItemCount(); ++i) {
                t->topLevelItem(i)->setText(col, QString());
                t->topLevelItem(i)->setIcon(col, QIcon());
            }
        }
        QTreeWidgetItem* h = t->headerItem();
        h->setText(col, (c && (c->mask & LVCF_TEXT)) ? qs(c->pszText) : QString());
        // Only the justification bits count here; other format flags would spoil the comparisons
        // below. Without LVCF_FMT the column is left-aligned.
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
        // Runs from left to right, the opposite of inserting, so each column is read before it is
        // overwritten. Deleting 1 of four copies 2 to 1 and 3 to 2, then drops the last.
        for (int k = col; k < n - 1; ++k) {
            h->setText(k, h->text(k + 1));
            t->setColumnWidth(k, t->columnWidth(k + 1));
            for (int i = 0; i < t->topLevelItemCount(); ++i)
                t->topLevelItem(i)->setText(k, t->topLevelItem(i)->text(k + 1));
        }
        // The view keeps at least one column. Deleting the only one turns it back into the
        // placeholder, which the next insert takes over instead of adding a second.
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
            // The caller owns the buffer, and cchTextMax is passed along as its size.
            if (c->mask & LVCF_TEXT)
                copyItemText(t->headerItem()->text(col), c->pszText, c->cchTextMax);
            if (c->mask & LVCF_WIDTH)
                c->cx = t->columnWidth(col);
            if (c->mask & LVCF_FMT) {
                const Qt::Alignment a = Qt::Alignment(t->headerItem()->textAlignment(col));
                // Tests single flags because the stored alignment also contains AlignVCenter, so
                // comparing for equality would never match.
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
        // The width sits in the low word and may be negative. The cast to short restores the sign:
        // 0xFFFF becomes -1 and 0xFFFE becomes -2.
        int cx = (int)(short)LOWORD(lParam);
        if (cx == -1)
            t->resizeColumnToContents(col);
        else if (cx == -2) {
            t->resizeColumnToContents(col);
            // The heading's own size is the lower limit: contents of 40 pixels under a heading
            // that needs 65 give 65.
            t->setColumnWidth(col, std::max(t->columnWidth(col), t->header()->sectionSizeHint(col)));
        } else
            t->setColumnWidth(col, std::max(cx, 0));
        return TRUE;
    }
    default:
        return std::nullopt;
    }
}

// Handles images, extended styles and colours. Colours are kept only in the widget's palette, so
// the getters read them back from there.
std::optional<LRESULT> ListMessage::looks()
{
    switch (msg) {
    case LVM_SETIMAGELIST: {
        int type = (int)wParam;
        // The type indexes d->images, so anything but the three kinds of list (normal, small and
        // state) must be turned away first.
        if (type < 0 || type > 2)
            return 0;
        // The previous handle goes back to the caller, and nothing is destroyed here.
        HIMAGELIST old = d->images[type];
        d->images[type] = reinterpret_cast<HIMAGELIST>(lParam);
        auto* grid = dynamic_cast<IconGridTree*>(t);
        if (grid && type == LVSIL_NORMAL)
            grid->setNormalImages(d->images[type]);
        // The rows (report, list and small-icon views) show the small images; the icon grid
        // draws from the normal list itself.
        if (type != LVSIL_SMALL)
            return reinterpret_cast<LRESULT>(old);
        // In icon mode the size is left alone; applyListViewStyle sets it from the small list when
        // the view returns to rows.
        if (!grid || !grid->iconMode())
            t->setIconSize(smallIconSize(d));
        for (int i = 0; i < t->topLevelItemCount(); ++i)
            for (int c = 0; c < t->columnCount(); ++c) {
                QVariant img = t->topLevelItem(i)->data(c, RoleImage);
                // Cells that were never given an image hold no valid RoleImage and keep the icon
                // they have.
                if (img.isValid())
                    t->topLevelItem(i)->setIcon(c, iconFrom(d->images[type], img.toInt()));
            }
        return reinterpret_cast<LRESULT>(old);
    }
    case LVM_GETIMAGELIST:
        return (int)wParam >= 0 && (int)wParam <= 2 ? reinterpret_cast<LRESULT>(d->images[(int)wParam]) : 0;
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        DWORD old = d->exStyle;
        // A mask of 0 means all bits. Otherwise only masked bits change: a style of 0x21 with mask
        // 0x20 and value 0 becomes 0x01.
        DWORD mask = wParam ? (DWORD)wParam : 0xFFFFFFFF;
        d->exStyle = (d->exStyle & ~mask) | ((DWORD)lParam & mask);
        applyListViewStyle(w);
        return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return d->exStyle;
    case LVM_REDRAWITEMS:
    case LVM_UPDATE:
        // update() only schedules a repaint, so repeated calls cost little.
        t->viewport()->update();
        return TRUE;
    case LVM_SETBKCOLOR:
    case LVM_SETTEXTBKCOLOR: {
        QPalette p = t->palette();
        // CLR_NONE has all bits set and would be split into white, so it must not reach the
        // palette.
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
    default:
        return std::nullopt;
    }
}

} // namespace mfc_internal::list_view
