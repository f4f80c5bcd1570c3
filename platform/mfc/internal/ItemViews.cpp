// What the list view and the tree view share: notifications and clicks on the viewport.
#include "platform/mfc/internal/Dispatch_p.h"
#include "platform/mfc/internal/Input_p.h"
#include "platform/mfc/internal/ItemViews_p.h"
#include "platform/mfc/internal/QtText_p.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>

namespace mfc_internal
{

void copyItemText(const QString& text, LPSTR out, int max)
{
    if (max > 0)
        copyText(text, out, size_t(max));
}

void LabelEdit::start(QTreeWidget* view, QTreeWidgetItem* it)
{
    // The flag change is itself an item change: made before the edit counts, so it does not
    // end the edit at once.
    it->setFlags(it->flags() | Qt::ItemIsEditable);
    editing = true;
    item = QPersistentModelIndex(view->indexFromItem(it));
    old = it->text(0);
    view->editItem(it, 0);
}

void LabelEdit::watch(QTreeWidget* view, HWND hwnd, LabelEdit* (*editOf)(Window* w), Ended ended)
{
    QObject::connect(view, &QTreeWidget::itemChanged, [hwnd, editOf, ended](QTreeWidgetItem* it, int column) {
        Window* w = find(hwnd);
        if (!w || column != 0)
            return;
        if (auto* tree = qobject_cast<QTreeWidget*>(w->widget.data()))
            editOf(w)->changed(w, tree, it, ended);
    });
    // An editor closed with the label as it was changes no item: the edit ends here. The view
    // has let the editor go by now (its own connection comes first).
    QObject::connect(view->itemDelegate(), &QAbstractItemDelegate::closeEditor,
        [hwnd, editOf, ended](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
            Window* w = find(hwnd);
            if (!w)
                return;
            if (auto* tree = qobject_cast<QTreeWidget*>(w->widget.data()))
                editOf(w)->closed(w, tree, hint == QAbstractItemDelegate::RevertModelCache, ended);
        });
}

void LabelEdit::changed(Window* w, QTreeWidget* view, QTreeWidgetItem* it, Ended ended)
{
    if (!editing || view->indexFromItem(it) != item)
        return;
    // The item's other changes (its states, its flags) leave the edit running.
    if (it->text(0) == old)
        return;
    end(w, view, it, false, ended);
}

void LabelEdit::closed(Window* w, QTreeWidget* view, bool cancelled, Ended ended)
{
    if (!editing)
        return;
    QTreeWidgetItem* it = item.isValid() ? view->itemFromIndex(item) : nullptr;
    if (!it) { // the item went during the edit
        editing = false;
        item = QPersistentModelIndex();
        return;
    }
    end(w, view, it, cancelled, ended);
}

void LabelEdit::end(Window* w, QTreeWidget* view, QTreeWidgetItem* it, bool cancelled, Ended ended)
{
    HWND hwnd = w->hwnd;
    editing = false;
    item = QPersistentModelIndex();
    QString now = it->text(0);
    {
        QSignalBlocker b(view);
        it->setText(0, old);
    }
    std::string text = us(now);
    // An edit ended in the editor (Enter) leaves the focus in the view, also when the parent
    // lists the rows again and the editor goes with its row; one ended by a click elsewhere
    // leaves it where it went.
    QWidget* focus = QApplication::focusWidget();
    const bool focusInView = focus && (focus == view || view->isAncestorOf(focus));
    QPointer<QTreeWidget> alive(view);
    const QPersistentModelIndex edited(view->indexFromItem(it));
    // The parent may end the control or list the items again: nothing of them is used after
    // the answer but what is still there.
    LRESULT keep = ended(w, view, it, cancelled ? nullptr : &text);
    if (!find(hwnd) || !alive)
        return;
    if (focusInView && !view->isAncestorOf(QApplication::focusWidget())
        && QApplication::focusWidget() != view)
        view->setFocus(Qt::OtherFocusReason);
    if (keep && !cancelled && edited.isValid()) {
        QSignalBlocker b(view);
        view->itemFromIndex(edited)->setText(0, now);
    }
}

void itemViewFocusChanged(Window* w, bool gained)
{
    NMHDR hdr { w->hwnd, (UINT_PTR)w->id, gained ? NM_SETFOCUS : NM_KILLFOCUS };
    notifyParentNm(w, &hdr);
}

LRESULT sendNm(Window* w, NMHDR* h, UINT code)
{
    h->hwndFrom = w->hwnd;
    h->idFrom = (UINT_PTR)w->id;
    h->code = code;
    return notifyParentNm(w, h);
}

bool ViewportFilter::eventFilter(QObject* o, QEvent* e)
{
    Window* w = find(hwnd_);
    if (!w || !w->widget)
        return false;
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(e);
        auto* vp = static_cast<QWidget*>(o);
        QPointF p = vp->mapTo(w->widget, me->position().toPoint());
        QMouseEvent mapped(me->type(), p, me->globalPosition(), me->button(), me->buttons(), me->modifiers());
        bool nativeRan = false;
        translateEvent(w, w->widget, &mapped, [&](QEvent*) {
            nativeRan = true;
            return false;
        });
        if (!find(hwnd_))
            return true;
        if (!nativeRan)
            return true; // the window procedure kept the message
        notify(me, vp);
        return false;
    }
    default:
        return false;
    }
}

void ViewportFilter::notify(QMouseEvent* me, QWidget* vp)
{
    Window* w = find(hwnd_);
    if (!w)
        return;
    auto* t = qobject_cast<QTreeWidget*>(w->widget.data());
    if (!t)
        return;
    UINT code = 0;
    if (me->type() == QEvent::MouseButtonRelease)
        code = me->button() == Qt::LeftButton ? NM_CLICK : me->button() == Qt::RightButton ? NM_RCLICK : 0;
    else if (me->type() == QEvent::MouseButtonDblClick)
        code = me->button() == Qt::LeftButton ? NM_DBLCLK : me->button() == Qt::RightButton ? NM_RDBLCLK : 0;
    if (!code)
        return;
    QPoint vpPos = me->position().toPoint();
    QPoint client = vp->mapTo(t, vpPos);
    QTreeWidgetItem* hit = t->itemAt(vpPos);
    // The item is named by a persistent index: an earlier answer may have deleted it meanwhile.
    QPersistentModelIndex hitIndex(hit ? t->indexFromItem(hit) : QModelIndex());
    HWND h = hwnd_;
    ClickReport report = report_;
    // After Qt has updated the selection.
    QTimer::singleShot(0, [h, report, code, hitIndex, hadItem = hit != nullptr, vpPos, client] {
        Window* x = find(h);
        if (!x)
            return;
        auto* view = qobject_cast<QTreeWidget*>(x->widget.data());
        if (!view)
            return;
        // A row that went is replaced by what is under the pointer now, as a hit test then gives.
        QTreeWidgetItem* it = hitIndex.isValid() ? view->itemFromIndex(hitIndex)
            : hadItem                            ? view->itemAt(vpPos)
                                                 : nullptr;
        report(x, view, code, it, client, it ? view->columnAt(vpPos.x()) : -1);
    });
}

} // namespace mfc_internal
