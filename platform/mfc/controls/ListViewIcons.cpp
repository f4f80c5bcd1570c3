// The icon grid of list views: cell geometry, painting, hit testing, selection and keyboard
// movement over the cells, and drag detection.
#include "platform/mfc/controls/ListViewIcons_p.h"
#include "platform/mfc/internal/ImageLists_p.h"
#include "platform/mfc/internal/ItemViews_p.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace mfc_internal
{

namespace
{

// With a 32x32 image and a line height of 16, a cell is max(32 + 16, 64) = 64 wide and 4 + 32 + 4
// + 2 * 16 + 4 = 76 high.
const int cellPadding = 4; // around the image and under the label
// Narrow images still leave room for a label: the minimum decides the width until the image is
// wider than 48 pixels.
const int minCellWidth = 64;

} // namespace

// The scroll mode has to follow the view mode, because verticalOffset() takes the scroll bar's
// value as pixels in icon view while the tree counts rows. updateGeometries() then rebuilds the
// range in the new unit.
void IconGridTree::setIconMode(bool on)
{
    if (iconMode_ == on)
        return;
    iconMode_ = on;
    setVerticalScrollMode(on ? ScrollPerPixel : ScrollPerItem);
    if (on)
        setIconSize(imageSize());
    updateGeometries();
    viewport()->update();
}

// Just the handle is kept; imageSize() and paintEvent() look the list up at each use. Outside icon
// view the new size waits until setIconMode() turns the grid on.
void IconGridTree::setNormalImages(HIMAGELIST list)
{
    normal_ = list;
    if (iconMode_) {
        setIconSize(imageSize());
        updateGeometries();
    }
    viewport()->update();
}

// Without a usable list the cells are laid out for 32x32 images, so the grid keeps its shape
// before the images are set.
QSize IconGridTree::imageSize() const
{
    if (ImageListObj* o = imageListObject(normal_))
        return QSize(o->cx, o->cy);
    return QSize(32, 32);
}

QSize IconGridTree::cellSize() const
{
    QSize img = imageSize();
    int lineHeight = fontMetrics().height();
    return QSize(std::max(img.width() + 4 * cellPadding, minCellWidth),
        cellPadding + img.height() + cellPadding + labelLines() * lineHeight + cellPadding);
}

// At least one column, even when the viewport is narrower than a cell: cellRect(), indexAt() and
// updateGeometries() divide by this number.
int IconGridTree::columnsPerRow() const
{
    return std::max(1, viewport()->width() / std::max(1, cellSize().width()));
}

QRect IconGridTree::cellRect(int row) const
{
    if (row < 0)
        return QRect();
    QSize c = cellSize();
    int cols = columnsPerRow();
    return QRect((row % cols) * c.width() - horizontalOffset(), (row / cols) * c.height() - verticalOffset(),
        c.width(), c.height());
}

QRect IconGridTree::iconRect(int row) const
{
    QRect cell = cellRect(row);
    QSize img = imageSize();
    return QRect(
        cell.left() + (cell.width() - img.width()) / 2, cell.top() + cellPadding, img.width(), img.height());
}

QRect IconGridTree::labelRect(int row) const
{
    QRect cell = cellRect(row);
    QRect icon = iconRect(row);
    // QRect::bottom() is the last pixel row inside the rectangle, hence the + 1 before the
    // padding.
    int top = icon.bottom() + 1 + cellPadding;
    return QRect(cell.left() + 1, top, cell.width() - 2, labelLines() * fontMetrics().height());
}

QRect IconGridTree::visualRect(const QModelIndex& index) const
{
    if (!iconMode_)
        return QTreeWidget::visualRect(index);
    // The grid has cells for top-level items alone, and column 0 stands for the whole item; other
    // indexes have no place in it.
    if (!index.isValid() || index.parent().isValid() || index.column() != 0)
        return QRect();
    return cellRect(index.row());
}

// The inverse of cellRect(): the point is moved into content coordinates by the scroll offset,
// then divided by the cell size.
QModelIndex IconGridTree::indexAt(const QPoint& point) const
{
    if (!iconMode_)
        return QTreeWidget::indexAt(point);
    QSize c = cellSize();
    int x = point.x() + horizontalOffset(), y = point.y() + verticalOffset();
    // Division truncates towards zero, so a point just left of or above the grid would otherwise
    // land in the first column or line.
    if (x < 0 || y < 0)
        return QModelIndex();
    int col = x / c.width();
    int cols = columnsPerRow();
    // The strip right of the last column belongs to no cell. Without this test, column 3 of a grid
    // of 3 columns would give row 3, the first item of the next line.
    if (col >= cols)
        return QModelIndex();
    int row = (y / c.height()) * cols + col;
    if (row >= topLevelItemCount())
        return QModelIndex();
    // Only the image and the label answer, not the empty margins of the cell.
    if (!iconRect(row).contains(point) && !labelRect(row).contains(point))
        return QModelIndex();
    return model()->index(row, 0);
}

void IconGridTree::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!iconMode_) {
        QTreeWidget::scrollTo(index, hint);
        return;
    }
    QRect r = visualRect(index);
    if (r.isEmpty())
        return;
    QScrollBar* vs = verticalScrollBar();
    // Scrolls by just the hidden part. A cell whose top is at -20 moves the value back by 20; one
    // whose bottom is at 227 in a viewport 200 high moves it on by 28. The hint isn't used in icon
    // view.
    if (r.top() < 0)
        vs->setValue(vs->value() + r.top());
    else if (r.bottom() >= viewport()->height())
        vs->setValue(vs->value() + r.bottom() + 1 - viewport()->height());
}

void IconGridTree::paintEvent(QPaintEvent* e)
{
    if (!iconMode_) {
        QTreeWidget::paintEvent(e);
        return;
    }
    QPainter p(viewport());
    const QPalette& pal = palette();
    p.fillRect(e->rect(), pal.color(QPalette::Base));
    ImageListObj* images = imageListObject(normal_);
    bool active = hasFocus();
    QPalette::ColorGroup group = active ? QPalette::Active : QPalette::Inactive;
    int n = topLevelItemCount();
    for (int row = 0; row < n; ++row) {
        QRect cell = cellRect(row);
        // Cells outside the exposed area are skipped before any item data is read; the loop itself
        // still runs over all the items.
        if (!cell.intersects(e->rect()))
            continue;
        QTreeWidgetItem* it = topLevelItem(row);
        bool selected = it->isSelected();
        QRect icon = iconRect(row);
        QVariant image = it->data(0, RoleImage);
        if (images && image.isValid()) {
            int i = image.toInt();
            // An index outside the list draws no image; the label is still painted.
            if (i >= 0 && i < (int)images->images.size())
                p.drawImage(icon.topLeft(), images->images[(size_t)i]);
        }
        if (selected) {
            QColor tint = pal.color(group, QPalette::Highlight);
            // Partly transparent, so the image stays visible under the selection colour.
            tint.setAlpha(90);
            p.fillRect(icon, tint);
        }
        QRect label = labelRect(row);
        QString text = it->text(0);
        // The highlight and the focus frame hug the wrapped text rather than the whole label. The
        // intersection cuts them to the label's two lines when the text needs more.
        QRect need
            = p.fontMetrics().boundingRect(label, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text);
        need = need.intersected(label);
        if (selected) {
            p.fillRect(need.adjusted(-1, 0, 1, 0), pal.color(group, QPalette::Highlight));
            p.setPen(pal.color(group, QPalette::HighlightedText));
        } else {
            p.setPen(pal.color(group, QPalette::Text));
        }
        // The clip keeps long text inside its label; restoring the painter lifts it again before
        // the focus frame and the next cell are drawn.
        p.save();
        p.setClipRect(label);
        p.drawText(label, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text);
        p.restore();
        if (active && currentItem() == it) {
            QStyleOptionFocusRect o;
            o.initFrom(this);
            o.rect = need.adjusted(-1, 0, 1, 0);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &o, &p, this);
        }
    }
}

// The tree computes its own ranges first, in terms of its rows; in icon view the values set after
// that call replace them and must stay behind it.
void IconGridTree::updateGeometries()
{
    QTreeWidget::updateGeometries();
    if (!iconMode_)
        return;
    QSize c = cellSize();
    int cols = columnsPerRow();
    // Rounds up, so a partly filled last line counts: 7 items in 3 columns give (7 + 2) / 3 = 3
    // lines.
    int rows = (topLevelItemCount() + cols - 1) / cols;
    QScrollBar* vs = verticalScrollBar();
    vs->setSingleStep(std::max(1, c.height() / 4));
    vs->setPageStep(std::max(1, viewport()->height()));
    vs->setRange(0, std::max(0, rows * c.height() - viewport()->height()));
    horizontalScrollBar()->setRange(0, 0);
}

int IconGridTree::verticalOffset() const
{
    return iconMode_ ? verticalScrollBar()->value() : QTreeWidget::verticalOffset();
}

int IconGridTree::horizontalOffset() const
{
    return iconMode_ ? 0 : QTreeWidget::horizontalOffset();
}

// The whole viewport is repainted instead of shifted, as paintEvent() works out the cell positions
// from the current offset.
void IconGridTree::scrollContentsBy(int dx, int dy)
{
    if (!iconMode_) {
        QTreeWidget::scrollContentsBy(dx, dy);
        return;
    }
    viewport()->update();
}

// Selects the items whose image or label the rectangle touches; the margins of a cell don't count,
// as in indexAt().
void IconGridTree::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    if (!iconMode_) {
        QTreeWidget::setSelection(rect, command);
        return;
    }
    QRect area = rect.normalized();
    QItemSelection selection;
    for (int row = 0; row < topLevelItemCount(); ++row)
        if (iconRect(row).intersects(area) || labelRect(row).intersects(area)
            || (area.width() <= 1 && area.height() <= 1 && indexAt(area.topLeft()).row() == row)) {
            QModelIndex i = model()->index(row, 0);
            selection.select(i, i);
        }
    // Sent even when nothing was hit, so a command that clears can still empty the selection. The
    // Rows flag extends it to the items' other columns.
    selectionModel()->select(selection, command | QItemSelectionModel::Rows);
}

QRegion IconGridTree::visualRegionForSelection(const QItemSelection& selection) const
{
    if (!iconMode_)
        return QTreeWidget::visualRegionForSelection(selection);
    QRegion region;
    // The selection holds an index for each column of a row; taking column 0 adds each cell once.
    for (const QModelIndex& i : selection.indexes())
        if (i.column() == 0)
            region += cellRect(i.row());
    return region;
}

// Works on row numbers: left and right step by one and so run on across line ends, up and down
// step by a line, and the page keys by the full lines that fit. Without a current item the move
// starts from row 0.
QModelIndex IconGridTree::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    if (!iconMode_)
        return QTreeWidget::moveCursor(action, modifiers);
    int n = topLevelItemCount();
    if (n == 0)
        return QModelIndex();
    int cur = currentIndex().isValid() ? currentIndex().row() : 0;
    int cols = columnsPerRow();
    int perPage = std::max(1, viewport()->height() / std::max(1, cellSize().height())) * cols;
    int next = cur;
    switch (action) {
    case MoveLeft:
    case MovePrevious:
        next = cur - 1;
        break;
    case MoveRight:
    case MoveNext:
        next = cur + 1;
        break;
    case MoveUp:
        next = cur - cols;
        break;
    case MoveDown:
        next = cur + cols;
        break;
    case MovePageUp:
        next = cur - perPage;
        break;
    case MovePageDown:
        next = cur + perPage;
        break;
    case MoveHome:
        next = 0;
        break;
    case MoveEnd:
        next = n - 1;
        break;
    }
    // A move that would leave the grid stays where it is. With 7 items in 3 columns, Down from row
    // 5 would reach 8, so row 5 remains current.
    if (next < 0 || next >= n)
        next = cur;
    return model()->index(std::clamp(next, 0, n - 1), 0);
}

// Notes where a possible drag starts, before the tree handles the press. A press beside the items
// or with another button leaves pressRow_ at -1, which rules out a drag until the next press.
void IconGridTree::mousePressEvent(QMouseEvent* e)
{
    dragging_ = false;
    pressRow_ = -1;
    if (e->button() == Qt::LeftButton) {
        QModelIndex i = indexAt(e->position().toPoint());
        if (i.isValid()) {
            pressRow_ = i.row();
            pressPos_ = e->position().toPoint();
        }
    }
    QTreeWidget::mousePressEvent(e);
}

void IconGridTree::mouseMoveEvent(QMouseEvent* e)
{
    if (dragging_)
        return; // the owner tracks the mouse from here on
    // The distance is the sum of both axes: with a start distance of 10, moving 6 across and 4
    // down begins the drag.
    if (pressRow_ >= 0 && (e->buttons() & Qt::LeftButton)
        && (e->position().toPoint() - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
        // The state changes before the handler is called, so mouse moves that arrive while it runs
        // can't start a second drag.
        dragging_ = true;
        int row = pressRow_;
        pressRow_ = -1;
        // The press was noted in viewport coordinates; the handler gets it relative to the whole
        // control, which also holds the frame and the header.
        if (beginDrag_)
            beginDrag_(row, viewport()->mapTo(this, pressPos_));
        return;
    }
    QTreeWidget::mouseMoveEvent(e);
}

void IconGridTree::mouseReleaseEvent(QMouseEvent* e)
{
    pressRow_ = -1;
    dragging_ = false;
    QTreeWidget::mouseReleaseEvent(e);
}

void IconGridTree::mouseDoubleClickEvent(QMouseEvent* e)
{
    // The tree finds double-clicked rows by their height; the grid has its own cells.
    if (iconMode_)
        QAbstractItemView::mouseDoubleClickEvent(e);
    else
        QTreeWidget::mouseDoubleClickEvent(e);
}

} // namespace mfc_internal
