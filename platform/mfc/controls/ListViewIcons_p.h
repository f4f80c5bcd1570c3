#pragma once
// List views in icon view: items in a grid of cells, each with its image from the normal image
// list centred at the top and its label under it, arranged row by row to fill the width.
// Report, small-icon and list views keep the tree's rows.
#include "platform/mfc/WinUser.h"

#include <QTreeWidget>
#include <functional>

namespace mfc_internal
{

class IconGridTree : public QTreeWidget
{
public:
    using QTreeWidget::QTreeWidget;

    void setIconMode(bool on);
    bool iconMode() const { return iconMode_; }
    // The list the grid draws; images are read at paint time so a replaced cell shows at once.
    void setNormalImages(HIMAGELIST list);
    // Drags that begin on an item (left button moved past the drag distance); the client
    // point is where the button went down.
    void setBeginDragHandler(std::function<void(int item, QPoint client)> f) { beginDrag_ = std::move(f); }

    QSize cellSize() const;
    int columnsPerRow() const;
    // Viewport coordinates of a cell, its image and its label.
    QRect cellRect(int row) const;
    QRect iconRect(int row) const;
    QRect labelRect(int row) const;

    QRect visualRect(const QModelIndex& index) const override;
    QModelIndex indexAt(const QPoint& point) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void updateGeometries() override;
    int verticalOffset() const override;
    int horizontalOffset() const override;
    void scrollContentsBy(int dx, int dy) override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    QSize imageSize() const;
    int labelLines() const { return 2; }

    bool iconMode_ = false;
    HIMAGELIST normal_ = nullptr;
    std::function<void(int, QPoint)> beginDrag_;
    int pressRow_ = -1;
    QPoint pressPos_;
    bool dragging_ = false;
};

} // namespace mfc_internal
