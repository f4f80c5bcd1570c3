// The drag outline: a frameless top-level widget masked to the ring of its border.
#include "platform/mfc/bars/DragOutline.h"

#include <QPainter>
#include <QRegion>
#include <QWidget>
#include <algorithm>

namespace
{
// Draws a hollow rectangle on the screen with a Qt tool-tip window that takes neither input nor
// focus, so the drag beneath it is not disturbed. DragOutline creates the widget on the first
// show, then moves and masks it again on each later one, and hide keeps it for reuse.
class OutlineWidget : public QWidget
{
public:
    OutlineWidget()
        : QWidget(nullptr,
            Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput
                | Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint)
    {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(64, 64, 64));
    }
};
} // namespace

DragOutline::DragOutline() = default;
// Defined here, where QWidget is complete, because unique_ptr needs the full type to delete it.
DragOutline::~DragOutline() = default;

void DragOutline::show(const CRect& screen, int width)
{
    if (!widget_)
        widget_ = std::make_unique<OutlineWidget>();
    QRect r(screen.left, screen.top, std::max(1, (int)screen.Width()), std::max(1, (int)screen.Height()));
    widget_->setGeometry(r);
    QRect local(0, 0, r.width(), r.height());
    // Cutting out the inside leaves the ring: 100 by 40 with width 3 loses a 94 by 34 middle. A
    // rectangle too small to have an inside stays solid.
    widget_->setMask(QRegion(local).subtracted(QRegion(local.adjusted(width, width, -width, -width))));
    widget_->show();
    widget_->update();
}

void DragOutline::hide()
{
    if (widget_)
        widget_->hide();
}
