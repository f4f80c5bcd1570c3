// Common controls: report list view, tree view, tooltips, up-down and trackbar, image
// lists, and the control classes' own members.
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/internal/Controls_p.h"
#include "platform/mfc/internal/Dispatch_p.h"
#include "platform/mfc/internal/Drawing_p.h"
#include "platform/mfc/internal/Input_p.h"
#include "platform/mfc/internal/Painting_p.h"
#include "platform/mfc/internal/QtText_p.h"
#include "platform/mfc/internal/Window_p.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>
#include <set>

namespace mfc_internal
{

namespace
{

// Puts Win32 common controls on top of Qt widgets. makeCommonControl builds the widget for a
// Window's kind, applyCommonStyle maps style bits onto it, and commonControlProc routes messages
// to one procedure per kind. Win32 values that Qt has no place for live in item data roles and in
// the structure held by Window::data. In the other direction, Qt signals look the window up by
// HWND and notify its parent. The wrapper classes at the end pack their arguments into structures
// and send those same messages. A parent's handler may destroy the control, so code that goes on
// after a notification first looks the handle up again.
const int RoleParam = Qt::UserRole;
// Image index as the caller gave it, kept apart from the drawn icon so that icons can be rebuilt
// when a control receives another image list. In a list view an unset value reads back as -1; tree
// nodes start at 0.
const int RoleImage = Qt::UserRole + 1;
// State bits of a row or node. For list rows the selected and focused bits are the values last
// reported to the parent, not the live ones, and reportStates depends on that difference. On a
// list view's header item, column 0 uses the same role as a flag: 0 while the placeholder column
// is unclaimed, 1 afterwards.
const int RoleState = Qt::UserRole + 2;
const int RoleSelImage = Qt::UserRole + 3;
// The child count a caller declares for a tree node, so the node can show an expander before it
// has children.
const int RoleChildren = Qt::UserRole + 4;

// ---------------------------------------------------------------- image lists

struct ImageListObj {
    // Cell size shared by the whole list. Strips are cut into cells of this size and icons are
    // scaled to it. ImageList_Create refuses zero and negative sizes.
    int cx = 16, cy = 16;
    UINT flags = 0;
    std::vector<QImage> images;
    COLORREF bk = CLR_NONE;
};

// Registry of live image lists. ImageList_Create adds to it and ImageList_Destroy removes from it,
// which lets a handle be checked before it is used. Being a function-local static, the set is
// built at the first call, whatever the order of static initialisation.
std::set<ImageListObj*>& imageLists()
{
    static std::set<ImageListObj*> s;
    return s;
}

// A handle is the object's address. The address is only looked up in the registry, not followed,
// so a null handle or one that is not registered gives nullptr.
ImageListObj* il(HIMAGELIST h)
{
    auto* o = reinterpret_cast<ImageListObj*>(h);
    return imageLists().count(o) ? o : nullptr;
}

// An index outside the list gives an empty icon, so passing -1 removes the icon from an item.
QIcon iconFrom(HIMAGELIST list, int index)
{
    ImageListObj* o = il(list);
    if (!o || index < 0 || index >= (int)o->images.size())
        return QIcon();
    // The icon holds its own pixmap. A later change to the image list does not reach items that
    // already have an icon; they are redrawn from the list only when their index or the list is
    // set again.
    return QIcon(QPixmap::fromImage(o->images[(size_t)index]));
}

// Cuts a horizontal strip into cells, appends them and returns the index of the first new image,
// or -1 for a null strip. Transparency comes from the mask image if there is one, otherwise from
// the key colour.
int addImages(ImageListObj* o, QImage strip, const QImage* mask, const COLORREF* maskColor)
{
    if (strip.isNull())
        return -1;
    // An alpha channel is needed here, because transparent pixels are written below as the value
    // 0.
    strip = strip.convertToFormat(QImage::Format_ARGB32);
    if (mask && !mask->isNull()) {
        QImage m = mask->convertToFormat(QImage::Format_RGB32);
        // The loop stops at the smaller of the two sizes, so strip pixels the mask does not cover
        // keep their colour.
        for (int y = 0; y < strip.height() && y < m.height(); ++y)
            for (int x = 0; x < strip.width() && x < m.width(); ++x)
                if (qGray(m.pixel(x, y)) > 127) // white mask bits are transparent
                    strip.setPixel(x, y, 0);
    } else if (maskColor && *maskColor != CLR_NONE) {
        // COLORREF keeps red in its lowest byte while QRgb keeps blue there, so the key is rebuilt
        // channel by channel. The comparison leaves out the alpha byte.
        QRgb key = qRgb(GetRValue(*maskColor), GetGValue(*maskColor), GetBValue(*maskColor));
        for (int y = 0; y < strip.height(); ++y)
            for (int x = 0; x < strip.width(); ++x)
                if ((strip.pixel(x, y) & 0xFFFFFF) == (key & 0xFFFFFF))
                    strip.setPixel(x, y, 0);
    }
    int first = (int)o->images.size();
    // Only whole cells count, but there is at least one. With cx 16, a strip 48 wide gives 3
    // images, one 40 wide gives 2 and loses its last 8 columns, and one 10 wide gives 1.
    int n = std::max(1, strip.width() / std::max(o->cx, 1));
    // QImage::copy fills whatever lies outside the source with zero pixels, so a strip that is too
    // narrow or too low still yields cells of full size.
    for (int i = 0; i < n; ++i)
        o->images.push_back(strip.copy(i * o->cx, 0, o->cx, o->cy));
    return first;
}

// ---------------------------------------------------------------- list view

struct ListData : ControlData {
    // Indexed by the list type of LVM_SETIMAGELIST, 0 to 2. The control only borrows these handles
    // and does not destroy the lists.
    HIMAGELIST images[3] = { nullptr, nullptr, nullptr };
    // The list view's own extended style, set by LVM_SETEXTENDEDLISTVIEWSTYLE. It is separate from
    // the window's exStyle, which applyCommonStyle reads for the border.
    DWORD exStyle = 0;
    // Row index, or -1 for none. Selecting a single row through LVM_SETITEMSTATE moves it,
    // LVM_SETSELECTIONMARK sets it directly, and deleting all items resets it.
    int selectionMark = -1;
    bool programmatic = false;
    // Set by LVM_EDITLABEL and cleared by the itemChanged handler in makeListView. While it is
    // false that handler ignores text changes, so ordinary updates do not look like a finished
    // edit.
    bool editing = false;
    QTreeWidgetItem* editItem = nullptr;
    // The label as it was before the edit, shown again while the parent decides whether to accept
    // the new text.
    QString editOld;
};

class ListViewWidget : public Host<QTreeWidget>
{
public:
    using Host::Host;
};

class TreeViewWidget : public Host<QTreeWidget>
{
public:
    using Host::Host;
};

// Mouse events of an item view's viewport reach the control's window procedure in the
// control's client coordinates.
class ViewportFilter : public QObject
{
public:
    // Keeps the handle instead of a Window pointer, so each event checks afresh whether the
    // control still exists.
    explicit ViewportFilter(HWND h)
        : hwnd_(h)
    {
    }
    // Offers the mouse event to the window procedure first and lets the view have it only if the
    // procedure passed it on. Returning true stops Qt's handling, returning false lets it
    // continue.
    bool eventFilter(QObject* o, QEvent* e) override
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
            // The viewport begins inside the frame and below the header. With no frame and a
            // header 24 pixels high, a click at y = 10 in the viewport is y = 34 for the window
            // procedure.
            QPointF p = vp->mapTo(w->widget, me->position().toPoint());
            QMouseEvent mapped(
                me->type(), p, me->globalPosition(), me->button(), me->buttons(), me->modifiers());
            // The callback stands in for the widget's own handling and merely records that the
            // message got that far. The real handling happens when this filter returns false and
            // Qt delivers the original event to the viewport.
            bool nativeRan = false;
            bool consumed = translateEvent(w, w->widget, &mapped, [&](QEvent*) {
                nativeRan = true;
                return false;
            });
            (void)consumed;
            // The window procedure may have destroyed the control. The event then must not
            // continue to a view that is gone.
            if (!find(hwnd_))
                return true;
            if (!nativeRan)
                return true; // the window procedure kept the message
            // Called before the view has seen the event, which is why notify puts off the actual
            // notification.
            notify(me, vp);
            return false;
        }
        default:
            return false;
        }
    }

private:
    void notify(QMouseEvent* me, QWidget* vp);
    HWND hwnd_;
};

int indexOf(QTreeWidget* t, QTreeWidgetItem* it)
{
    return it ? t->indexOfTopLevelItem(it) : -1;
}

// Reads the live state from Qt, in contrast to the stored RoleState, which holds what the parent
// was last told.
UINT stateOf(QTreeWidget* t, QTreeWidgetItem* it)
{
    UINT s = 0;
    if (it->isSelected())
        s |= LVIS_SELECTED;
    if (t->currentItem() == it)
        s |= LVIS_FOCUSED;
    return s;
}

// Completes the header and hands the notification to the parent. The header must be the first
// member of the larger structure, since the receiver casts the header's address back to it. The
// return value is the parent's answer, which some callers treat as a veto or an approval.
LRESULT sendNm(Window* w, NMHDR* h, UINT code)
{
    h->hwndFrom = w->hwnd;
    h->idFrom = (UINT_PTR)w->id;
    h->code = code;
    return notifyParentNm(w, h);
}

// Reports LVN_ITEMCHANGED for every item whose selected or focused state changed.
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
        // Stored bits are compared with live ones, so it does not matter which signal or message
        // led here, and a call with nothing changed sends nothing.
        UINT old = it->data(0, RoleState).toUInt() & (LVIS_SELECTED | LVIS_FOCUSED);
        UINT now = stateOf(t, it);
        if (old == now)
            continue;
        // The new state is stored before the parent is told. If the handler changes the selection
        // and this function runs again inside it, the same change is not reported twice.
        it->setData(0, RoleState, (it->data(0, RoleState).toUInt() & ~(LVIS_SELECTED | LVIS_FOCUSED)) | now);
        // Rows are visited from top to bottom. If selection and focus have moved from row 1 to row
        // 3, row 1 is reported first with new state 0, then row 3 with old state 0. Had they moved
        // upward, the newly selected row would come first.
        NMLISTVIEW nm {};
        nm.iItem = i;
        nm.uNewState = now;
        nm.uOldState = old;
        nm.uChanged = LVIF_STATE;
        nm.lParam = (LPARAM)it->data(0, RoleParam).toLongLong();
        sendNm(w, &nm.hdr, LVN_ITEMCHANGED);
        // The handler may have destroyed the control, so the loop goes on only if the handle still
        // resolves.
        w = find(hwnd);
        if (!w)
            return;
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
    // Presses and moves leave the code at 0 and end here. Only a release or a double click of the
    // left or right button is reported.
    UINT code = 0;
    if (me->type() == QEvent::MouseButtonRelease)
        code = me->button() == Qt::LeftButton ? NM_CLICK : me->button() == Qt::RightButton ? NM_RCLICK : 0;
    else if (me->type() == QEvent::MouseButtonDblClick)
        code = me->button() == Qt::LeftButton ? NM_DBLCLK : me->button() == Qt::RightButton ? NM_RDBLCLK : 0;
    if (!code)
        return;
    QPoint vpPos = me->position().toPoint();
    QPoint client = vp->mapTo(t, vpPos);
    // The row is looked up at the time of the event, because the layout may have scrolled by the
    // time the timer runs.
    QTreeWidgetItem* it = t->itemAt(vpPos);
    HWND h = hwnd_;
    // After Qt has updated the selection.
    QTimer::singleShot(0, [h, code, it, client, col = it ? t->columnAt(vpPos.x()) : -1] {
        Window* x = find(h);
        if (!x)
            return;
        auto* tree = qobject_cast<QTreeWidget*>(x->widget.data());
        if (!tree)
            return;
        if (x->kind == Kind::ListView) {
            NMITEMACTIVATE nm {};
            nm.iItem = it ? indexOf(tree, it) : -1;
            // A click that hits no column, for instance in the empty area, is reported as sub-item
            // 0 together with item -1.
            nm.iSubItem = col < 0 ? 0 : col;
            nm.ptAction = POINT { client.x(), client.y() };
            nm.lParam = it ? (LPARAM)it->data(0, RoleParam).toLongLong() : 0;
            sendNm(x, &nm.hdr, code);
        } else {
            // A tree sends the bare header with neither node nor position, so its parent has to
            // find the node with a hit test of its own.
            NMHDR nm {};
            sendNm(x, &nm, code);
        }
    });
}

// Turns an index out of range, including -1, into nullptr, so that the message cases need only
// test the pointer.
QTreeWidgetItem* lvItem(QTreeWidget* t, int i)
{
    return i >= 0 && i < t->topLevelItemCount() ? t->topLevelItem(i) : nullptr;
}

// Writes at most max - 1 bytes and terminates the result. With max 5, "Report" becomes "Repo". A
// null buffer or a size of 0 or less leaves everything untouched.
void copyText(const QString& s, LPSTR out, int max)
{
    if (!out || max <= 0)
        return;
    std::string u = us(s);
    // The check above guarantees max is at least 1, so this subtraction cannot wrap around.
    size_t n = std::min(u.size(), (size_t)max - 1);
    memcpy(out, u.data(), n);
    out[n] = '\0';
}

// Applies the fields named in the item's mask to one cell or row. Callers block the signals of the
// tree and its selection model first and call reportStates afterwards, so one request leads to one
// round of notifications.
void setLvItemFields(Window* w, QTreeWidget* t, QTreeWidgetItem* it, const LVITEM* item)
{
    auto* d = static_cast<ListData*>(w->data.get());
    int col = item->iSubItem;
    if (col < 0 || col >= std::max(1, t->columnCount()))
        return;
    // LPSTR_TEXTCALLBACK is a marker value and not a string, so it must not be read as text.
    if ((item->mask & LVIF_TEXT) && item->pszText != LPSTR_TEXTCALLBACK)
        it->setText(col, qs(item->pszText));
    if (item->mask & LVIF_IMAGE) {
        // The index is remembered even if no icon is drawn, so LVM_GETITEM can return it and a
        // later LVM_SETIMAGELIST can use it.
        it->setData(col, RoleImage, item->iImage);
        // Column 0 shows its image in any case; other columns do so only with
        // LVS_EX_SUBITEMIMAGES.
        if (col == 0 || (d->exStyle & LVS_EX_SUBITEMIMAGES))
            it->setIcon(col, iconFrom(d->images[LVSIL_SMALL], item->iImage));
    }
    // The lParam belongs to the whole row, so it is stored on column 0 and ignored when it comes
    // with a sub-item.
    if ((item->mask & LVIF_PARAM) && col == 0)
        it->setData(0, RoleParam, QVariant((qlonglong)item->lParam));
    if ((item->mask & LVIF_STATE) && col == 0) {
        UINT mask = item->stateMask, st = item->state;
        if (mask & LVIS_SELECTED)
            it->setSelected(st & LVIS_SELECTED);
        // NoUpdate moves the focus without touching the selection, since the two bits are set
        // independently. Clearing the focus matters only if this row has it.
        if (mask & LVIS_FOCUSED) {
            if (st & LVIS_FOCUSED)
                t->setCurrentItem(it, 0, QItemSelectionModel::NoUpdate);
            else if (t->currentItem() == it)
                t->setCurrentItem(nullptr, 0, QItemSelectionModel::NoUpdate);
        }
        // Selected and focused keep their last reported values here so that reportStates can still
        // see the change. With a stored 0x1001, mask 0xF002 and state 0x2002, the result is
        // 0x2001: the state image is replaced, the focused bit stays, and the selected bit waits
        // for reportStates.
        UINT keep = it->data(0, RoleState).toUInt();
        it->setData(0, RoleState,
            (keep & ~(mask & ~(LVIS_SELECTED | LVIS_FOCUSED))) | (st & mask & ~(LVIS_SELECTED | LVIS_FOCUSED))
                | (keep & (LVIS_SELECTED | LVIS_FOCUSED)));
        // The state image number sits in bits 12 to 15. 0x2000 shifted right by 12 is 2, the
        // checked box; other numbers show as unchecked.
        if (mask & LVIS_STATEIMAGEMASK && (d->exStyle & LVS_EX_CHECKBOXES))
            it->setCheckState(0, ((st & LVIS_STATEIMAGEMASK) >> 12) == 2 ? Qt::Checked : Qt::Unchecked);
    }
}

// Carries out list view messages on a QTreeWidget whose top-level items are the rows. Inserting a
// row, deleting one or setting its state happens with signals blocked, followed by a single
// reportStates pass. If the widget or its data is absent, the message goes to the default
// procedure.
LRESULT listViewProc(Window* w, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* t = qobject_cast<QTreeWidget*>(w->widget.data());
    auto* d = static_cast<ListData*>(w->data.get());
    if (!t || !d)
        return nativeDefaultProc(w, hwnd, msg, wParam, lParam);
    QHeaderView* header = t->header();
    // Distance from the control's corner to the viewport's, covering the frame and the header. Qt
    // item rectangles are relative to the viewport, while the messages use client coordinates.
    auto headerOffset = [&] { return t->viewport()->mapTo(t, QPoint(0, 0)); };
    switch (msg) {
    case LVM_INSERTCOLUMN: {
        auto* c = reinterpret_cast<const LVCOLUMN*>(lParam);
        int n = t->columnCount();
        // Zero means the column the widget was created with has not been claimed by an insert yet.
        bool firstReal = t->headerItem()->data(0, RoleState).toInt() == 0;
        int col = (int)wParam;
        if (firstReal) {
            // The view starts with one unnamed column; the first insert takes it.
            t->headerItem()->setData(0, RoleState, 1);
            // The requested position is ignored for the first column, because it can only become
            // column 0.
            col = 0;
        } else {
            col = std::clamp(col, 0, n);
            // The count grows first so that index n exists for the shift below.
            t->setColumnCount(n + 1);
            // Move columns right of the insert point.
            QTreeWidgetItem* h = t->headerItem();
            // Works from right to left so that each column is read before it is overwritten. With
            // 3 columns and an insert at 1, column 2 goes to 3, then 1 goes to 2.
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
            // After the shift the inserted column still holds the old contents of its position, so
            // every row is blanked there.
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
        // The column actually used, which differs from the request if that was clamped or if this
        // was the first insert.
        return col;
    }
    case LVM_DELETECOLUMN: {
        int col = (int)wParam;
        int n = t->columnCount();
        if (col < 0 || col >= n)
            return FALSE;
        QTreeWidgetItem* h = t->headerItem();
        // Works from left to right, the reverse of the insert. Deleting column 1 of 4 copies 2 to
        // 1 and 3 to 2; the leftover last column is cut off below.
        for (int k = col; k < n - 1; ++k) {
            h->setText(k, h->text(k + 1));
            t->setColumnWidth(k, t->columnWidth(k + 1));
            for (int i = 0; i < t->topLevelItemCount(); ++i)
                t->topLevelItem(i)->setText(k, t->topLevelItem(i)->text(k + 1));
        }
        // The widget keeps at least one column. Removing the last one only marks it as unclaimed,
        // and the next LVM_INSERTCOLUMN takes it over.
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
        // Only the fields named in the mask are written, so the caller's other members stay as
        // they were.
        if (msg == LVM_GETCOLUMN) {
            if (c->mask & LVCF_TEXT)
                copyText(t->headerItem()->text(col), c->pszText, c->cchTextMax);
            if (c->mask & LVCF_WIDTH)
                c->cx = t->columnWidth(col);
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
        // The width arrives in the low word and is sign-extended, so 0xFFFF reads as -1 and 0xFFFE
        // as -2, the two automatic sizes handled below.
        int cx = (int)(short)LOWORD(lParam);
        if (cx == -1)
            t->resizeColumnToContents(col);
        else if (cx == -2) {
            // -2 also makes room for the heading: the column is first fitted to its contents and
            // then widened if the header needs more.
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
        // A sub-item cannot be inserted as a row; its text is set afterwards with LVM_SETITEM or
        // LVM_SETITEMTEXT.
        if (!item || item->iSubItem != 0)
            return -1;
        // An index past the end appends, which lets callers pass a very large number for "last".
        int i = std::clamp(item->iItem, 0, t->topLevelItemCount());
        // With a sort style the requested index is dropped and the place is found by comparing
        // text. This relies on the existing rows already being in order.
        if ((w->style & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) && (item->mask & LVIF_TEXT)) {
            QString s = qs(item->pszText);
            bool asc = w->style & LVS_SORTASCENDING;
            i = 0;
            while (i < t->topLevelItemCount()) {
                int c = QString::compare(t->topLevelItem(i)->text(0), s, Qt::CaseInsensitive);
                // Stops at the first row that belongs after the new one, so equal texts keep their
                // order of insertion. In ascending order, adding "b" to "a", "c" passes "a" and
                // stops at "c", giving index 1.
                if (asc ? c > 0 : c < 0)
                    break;
                ++i;
            }
        }
        auto* it = new QTreeWidgetItem;
        it->setFlags(it->flags() | ((w->style & LVS_EDITLABELS) ? Qt::ItemIsEditable : Qt::NoItemFlags));
        // A row inserted without LVIF_PARAM reads back an lParam of 0.
        it->setData(0, RoleParam, QVariant((qlonglong)0));
        {
            // Without the blockers, filling in the row would send state changes to the parent
            // before LVN_INSERTITEM has announced the row.
            QSignalBlocker b(t);
            QSignalBlocker sb(t->selectionModel());
            t->insertTopLevelItem(i, it);
            setLvItemFields(w, t, it, item);
        }
        // Nothing has been reported for the new row yet. If it was inserted as selected,
        // reportStates below sees a change from 0 and sends it.
        it->setData(0, RoleState, (it->data(0, RoleState).toUInt() & ~(LVIS_SELECTED | LVIS_FOCUSED)));
        NMLISTVIEW nm {};
        nm.iItem = i;
        // The parent hears of the row before it hears of the row's state. The handler may destroy
        // the control; reportStates looks the handle up itself.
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
        // Sent while the row still exists, so the handler can read it and release whatever its
        // lParam refers to.
        sendNm(w, &nm.hdr, LVN_DELETEITEM);
        if (!find(hwnd))
            return FALSE;
        {
            QSignalBlocker b(t);
            QSignalBlocker sb(t->selectionModel());
            // Taking the item out passes ownership to the caller, so it has to be deleted here.
            delete t->takeTopLevelItem((int)wParam);
        }
        // Qt may have moved the focus to a neighbouring row while signals were blocked; this pass
        // reports that.
        reportStates(hwnd);
        return TRUE;
    }
    case LVM_DELETEALLITEMS: {
        NMLISTVIEW nm {};
        nm.iItem = -1;
        // A nonzero answer means the parent does not want an LVN_DELETEITEM for every row.
        bool quiet = sendNm(w, &nm.hdr, LVN_DELETEALLITEMS) != 0;
        if (!find(hwnd))
            return FALSE;
        for (int i = 0; !quiet && i < t->topLevelItemCount(); ++i) {
            NMLISTVIEW one {};
            one.iItem = i;
            one.lParam = (LPARAM)t->topLevelItem(i)->data(0, RoleParam).toLongLong();
            sendNm(w, &one.hdr, LVN_DELETEITEM);
            // Checked after each row, because each notification can end the control's life.
            if (!find(hwnd))
                return FALSE;
        }
        // Signals stay blocked and no reportStates follows, so clearing the list sends no
        // LVN_ITEMCHANGED for rows that were selected.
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
            copyText(it->text(col), item->pszText, item->cchTextMax);
        // An index that was never set is reported as -1, which iconFrom treats as no image.
        if (item->mask & LVIF_IMAGE)
            item->iImage = it->data(col, RoleImage).isValid() ? it->data(col, RoleImage).toInt() : -1;
        // Read from column 0 whichever sub-item was asked for, matching where setLvItemFields
        // stores it.
        if (item->mask & LVIF_PARAM)
            item->lParam = (LPARAM)it->data(0, RoleParam).toLongLong();
        // The stored selected and focused bits may lag behind, so they are replaced by the live
        // ones before the caller's mask is applied.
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
        // On failure the buffer is still made an empty string, so a caller that ignores the result
        // does not read old contents.
        if (!item || !it || item->iSubItem < 0 || item->iSubItem >= std::max(1, t->columnCount())) {
            if (item && item->pszText && item->cchTextMax > 0)
                item->pszText[0] = '\0';
            return 0;
        }
        copyText(it->text(item->iSubItem), item->pszText, item->cchTextMax);
        // The length of what was copied, after any truncation, not that of the full text.
        return item->pszText ? (LRESULT)strlen(item->pszText) : 0;
    }
    case LVM_SETITEMTEXT: {
        auto* item = reinterpret_cast<const LVITEM*>(lParam);
        QTreeWidgetItem* it = lvItem(t, (int)wParam);
        if (!item || !it || item->iSubItem < 0 || item->iSubItem >= std::max(1, t->columnCount()))
            return FALSE;
        QSignalBlocker b(t);
        it->setText(item->iSubItem, qs(item->pszText));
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
        // Works on a copy reduced to the state of column 0, so a stray mask or sub-item in the
        // caller's structure has no effect.
        LVITEM copy = *item;
        copy.mask = LVIF_STATE;
        copy.iSubItem = 0;
        {
            QSignalBlocker b(t);
            QSignalBlocker sb(t->selectionModel());
            // Index -1 applies the change to every row, for example to clear the whole selection.
            // The selection mark does not move in that case.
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
        // The view normally repaints on the selection model's signals, which were blocked above,
        // so the repaint has to be requested.
        t->viewport()->update();
        reportStates(hwnd);
        return TRUE;
    }
    // Searches from the row next to the start, so the start itself is excluded and -1 begins at
    // row 0. With rows 2 and 4 selected, starting from -1 gives 2, from 2 gives 4, and from 4
    // gives -1.
    case LVM_GETNEXTITEM: {
        int start = (int)(intptr_t)wParam;
        UINT flags = (UINT)lParam;
        int n = t->topLevelItemCount();
        int step = (flags & LVNI_ABOVE) ? -1 : 1;
        for (int i = start + step; i >= 0 && i < n; i += step) {
            QTreeWidgetItem* it = t->topLevelItem(i);
            UINT s = stateOf(t, it);
            // The flags combine: if both selected and focused are asked for, a row must be both.
            // With neither flag the adjacent row is returned.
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
        // The first visible row is found by probing a point just inside the viewport. An empty
        // list gives 0.
        QTreeWidgetItem* it = t->itemAt(2, 2);
        return it ? indexOf(t, it) : 0;
    }
    // Row heights are uniform, so the first row speaks for all. An empty list estimates the height
    // from the font. A viewport 200 high with rows of 18 gives 11; the result is at least 1.
    case LVM_GETCOUNTPERPAGE: {
        int row = t->topLevelItemCount() ? t->visualItemRect(t->topLevelItem(0)).height()
                                         : t->fontMetrics().height() + 4;
        return std::max(1, t->viewport()->height() / std::max(row, 1));
    }
    case LVM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        QTreeWidgetItem* it = lvItem(t, (int)wParam);
        if (!r || !it)
            return FALSE;
        // On input the left member says which part is wanted, so it must be read before the
        // rectangle is overwritten.
        int code = r->left;
        QRect q = t->visualItemRect(it);
        if (code == LVIR_LABEL || code == LVIR_ICON)
            q = t->visualRect(t->indexFromItem(it, 0));
        // Moves the rectangle from viewport to client coordinates. QRect::right() is one less than
        // left plus width, whereas a RECT's right edge is exclusive, so the edges are computed
        // from width and height.
        q.translate(headerOffset());
        *r = RECT { q.left(), q.top(), q.left() + q.width(), q.top() + q.height() };
        return TRUE;
    }
    case LVM_GETSUBITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        QTreeWidgetItem* it = lvItem(t, (int)wParam);
        if (!r || !it)
            return FALSE;
        // On input the top member carries the column number and is lost once the rectangle is
        // written.
        int col = r->top;
        if (col < 0 || col >= t->columnCount())
            return FALSE;
        QRect q = t->visualRect(t->indexFromItem(it, col));
        // Sub-item 0 stands for the whole row, so its rectangle spans all columns and not just the
        // first.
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
        // A point on the header or frame lies outside the viewport and counts as a miss, with item
        // -1 and sub-item 0.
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
        // The search begins after the given row, so -1 covers the whole list.
        for (int i = (int)(intptr_t)wParam + 1; i < n; ++i) {
            QTreeWidgetItem* it = t->topLevelItem(i);
            // A search by lParam takes precedence over one by text. Text is compared in column 0
            // without regard to case, either in full or, with LVFI_PARTIAL, as a prefix.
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
        // Taking rows out of the widget drops focus and selection, so both are noted here and
        // restored after the sort.
        QTreeWidgetItem* current = t->currentItem();
        QList<QTreeWidgetItem*> sel = t->selectedItems();
        std::vector<QTreeWidgetItem*> items;
        while (t->topLevelItemCount())
            items.push_back(t->takeTopLevelItem(0));
        // The caller's function receives the lParams of two rows, not their indexes, with wParam
        // as its third argument. The stable sort leaves rows that compare equal in their previous
        // order.
        std::stable_sort(items.begin(), items.end(), [&](QTreeWidgetItem* a, QTreeWidgetItem* c) {
            return compare((LPARAM)a->data(0, RoleParam).toLongLong(),
                       (LPARAM)c->data(0, RoleParam).toLongLong(), (LPARAM)wParam)
                < 0;
        });
        for (auto* it : items)
            t->addTopLevelItem(it);
        // Focus comes back without touching the selection; the selected rows follow. Signals are
        // still blocked, so the parent hears nothing of this.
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
        // A null or unknown list leaves the icon size as it was.
        if (ImageListObj* o = il(d->images[type]))
            t->setIconSize(QSize(o->cx, o->cy));
        if (type == LVSIL_SMALL || type == LVSIL_NORMAL)
            for (int i = 0; i < t->topLevelItemCount(); ++i)
                for (int c = 0; c < t->columnCount(); ++c) {
                    // Icons are rebuilt from the stored indexes, so a list may be attached after
                    // the rows were added. Cells that never had an index are skipped.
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
        // A mask of 0 means all bits. With a style of 0x21, mask 0x01 and value 0, the result is
        // 0x20; with mask 0 it would be 0.
        DWORD mask = wParam ? (DWORD)wParam : 0xFFFFFFFF;
        d->exStyle = (d->exStyle & ~mask) | ((DWORD)lParam & mask);
        // Grid lines and full-row focus depend on these bits, so the style is applied to the
        // widget again.
        applyCommonStyle(w);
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
        // A local copy gives the notification a writable buffer that lasts for the whole call.
        std::string text = us(it->text(0));
        nm.item.pszText = text.data();
        // A nonzero answer from the parent refuses the edit.
        if (sendNm(w, &nm.hdr, LVN_BEGINLABELEDIT))
            return 0;
        if (!find(hwnd))
            return 0;
        d->editing = true;
        d->editItem = it;
        d->editOld = it->text(0);
        // Qt opens an editor only on items with this flag, and rows inserted without
        // LVS_EDITLABELS do not have it.
        it->setFlags(it->flags() | Qt::ItemIsEditable);
        t->editItem(it, 0);
        return 0;
    }
    case LVM_GETEDITCONTROL:
        return 0;
    case LVM_REDRAWITEMS:
    case LVM_UPDATE:
        t->viewport()->update();
        return TRUE;
    // Accepted without effect: rows come into being only through LVM_INSERTITEM, so there is
    // nothing to reserve.
    case LVM_SETITEMCOUNT:
        return TRUE;
    // Both messages set the one base colour of the palette. CLR_NONE leaves the present colour in
    // place.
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
        // Set before the parent is notified, because w may no longer exist once the handler
        // returns.
        w->nativeInput = true;
        NMLVKEYDOWN nm {};
        nm.wVKey = (WORD)wParam;
        sendNm(w, &nm.hdr, LVN_KEYDOWN);
        return 0;
    }
    // Tells the caller that the background has been dealt with.
    case WM_ERASEBKGND:
        return 1;
    default:
        return nativeDefaultProc(w, hwnd, msg, wParam, lParam);
    }
}

// Builds the row widget and connects Qt's signals to Win32 notifications. The lambdas capture the
// handle and look the Window up on each call, because a signal may arrive when the Window has
// already gone.
QWidget* makeListView(Window* w)
{
    auto* t = new ListViewWidget(w);
    auto d = std::make_unique<ListData>();
    t->setRootIsDecorated(false);
    t->setItemsExpandable(false);
    t->setUniformRowHeights(true);
    // The widget cannot be without columns, so it starts with an unnamed placeholder. The zero
    // flag on the header tells LVM_INSERTCOLUMN to reuse it.
    t->setColumnCount(1);
    t->headerItem()->setText(0, QString());
    t->headerItem()->setData(0, RoleState, 0);
    t->header()->setStretchLastSection(false);
    t->header()->setSectionsMovable(false);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    w->data = std::move(d);
    HWND h = w->hwnd;
    t->viewport()->installEventFilter(new ViewportFilter(h));
    // Selection and focus change through two separate signals. Both lead to the same comparison,
    // and the second finds nothing left to report if the first has covered it.
    QObject::connect(t->selectionModel(), &QItemSelectionModel::selectionChanged, [h] { reportStates(h); });
    QObject::connect(t->selectionModel(), &QItemSelectionModel::currentChanged, [h] { reportStates(h); });
    QObject::connect(t->header(), &QHeaderView::sectionClicked, [h](int col) {
        Window* x = find(h);
        if (!x)
            return;
        // A click on a heading carries the column in iSubItem and no row, hence item -1.
        NMLISTVIEW nm {};
        nm.iItem = -1;
        nm.iSubItem = col;
        sendNm(x, &nm.hdr, LVN_COLUMNCLICK);
    });
    // Finishes a label edit. The old text is restored, the parent is asked with LVN_ENDLABELEDIT,
    // and the new text is written only if it agrees.
    QObject::connect(t, &QTreeWidget::itemChanged, [h](QTreeWidgetItem* it, int col) {
        Window* x = find(h);
        if (!x || col != 0)
            return;
        auto* ld = static_cast<ListData*>(x->data.get());
        auto* tree = qobject_cast<QTreeWidget*>(x->widget.data());
        // Any other change to an item also raises this signal and is ignored here.
        if (!ld->editing || ld->editItem != it || !tree)
            return;
        // Cleared before the parent is asked, so text set by its handler is not mistaken for
        // another finished edit.
        ld->editing = false;
        QString now = it->text(0);
        {
            // The parent sees the old label while deciding, and a refusal needs no further step.
            // The blocker keeps this write from raising the signal again.
            QSignalBlocker b(tree);
            it->setText(0, ld->editOld);
        }
        NMLVDISPINFO nm {};
        nm.item.iItem = indexOf(tree, it);
        nm.item.mask = LVIF_TEXT;
        std::string text = us(now);
        nm.item.pszText = text.data();
        nm.item.lParam = (LPARAM)it->data(0, RoleParam).toLongLong();
        LRESULT keep = sendNm(x, &nm.hdr, LVN_ENDLABELEDIT);
        // The answer is tested along with the handle, since the item exists only as long as the
        // control does.
        if (keep && find(h)) {
            QSignalBlocker b(tree);
            it->setText(0, now);
        }
    });
    return t;
}

// ---------------------------------------------------------------- tree view

struct TreeData : ControlData {
    HIMAGELIST images[3] = { nullptr, nullptr, nullptr };
    // Every node in the tree. Handles are node addresses, so a handle is valid exactly when it is
    // in this set. Inserts and deletes must keep it in step with the widget; TVM_GETCOUNT also
    // returns its size.
    std::set<QTreeWidgetItem*> live;
    // The node painted as drop target, or null. It is independent of the selection.
    QTreeWidgetItem* dropHilite = nullptr;
    // The selection the parent was last told of. reportSelection compares against it, and
    // forgetTree clears it before the node is freed.
    QTreeWidgetItem* lastSelected = nullptr;
    bool programmatic = false;
    bool editing = false;
    QTreeWidgetItem* editItem = nullptr;
    QString editOld;
};

// Checks the handle against the live set without following it, so a null handle, TVI_ROOT or a
// deleted node gives nullptr.
QTreeWidgetItem* tvItem(TreeData* d, HTREEITEM h)
{
    auto* it = reinterpret_cast<QTreeWidgetItem*>(h);
    return d->live.count(it) ? it : nullptr;
}

HTREEITEM tvHandle(QTreeWidgetItem* it)
{
    return reinterpret_cast<HTREEITEM>(it);
}

// Fills only the members named in the mask. Text goes into the caller's buffer and is cut to its
// size.
void fillTvItem(TreeData* d, QTreeWidget* t, QTreeWidgetItem* it, TVITEM* out)
{
    (void)d;
    out->hItem = tvHandle(it);
    if (out->mask & TVIF_TEXT)
        copyText(it->text(0), out->pszText, out->cchTextMax);
    if (out->mask & TVIF_IMAGE)
        out->iImage = it->data(0, RoleImage).toInt();
    if (out->mask & TVIF_SELECTEDIMAGE)
        out->iSelectedImage = it->data(0, RoleSelImage).toInt();
    if (out->mask & TVIF_PARAM)
        out->lParam = (LPARAM)it->data(0, RoleParam).toLongLong();
    // 1 if the node has real children or if the caller declared some with TVIF_CHILDREN.
    if (out->mask & TVIF_CHILDREN)
        out->cChildren = it->childCount() > 0 || it->data(0, RoleChildren).toInt() > 0 ? 1 : 0;
    if (out->mask & TVIF_STATE) {
        // Selected, expanded and drop highlight are taken from the live widget, because the stored
        // copies go stale when the user clicks or expands. The remaining bits, such as bold, come
        // from storage.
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

// Applies the fields named in the mask. Both callers block the tree's signals, so expanding or
// selecting a node through here sends no notification.
void applyTvItem(TreeData* d, QTreeWidget* t, QTreeWidgetItem* it, const TVITEM* in)
{
    if ((in->mask & TVIF_TEXT) && in->pszText != LPSTR_TEXTCALLBACK)
        it->setText(0, qs(in->pszText));
    if (in->mask & TVIF_IMAGE) {
        it->setData(0, RoleImage, in->iImage);
        it->setIcon(0, iconFrom(d->images[TVSIL_NORMAL], in->iImage));
    }
    if (in->mask & TVIF_SELECTEDIMAGE)
        it->setData(0, RoleSelImage, in->iSelectedImage);
    if (in->mask & TVIF_PARAM)
        it->setData(0, RoleParam, QVariant((qlonglong)in->lParam));
    if (in->mask & TVIF_CHILDREN) {
        it->setData(0, RoleChildren, in->cChildren);
        // Makes the expander visible on a node without children, so that a program can add them
        // when the node is first opened.
        it->setChildIndicatorPolicy(in->cChildren > 0 ? QTreeWidgetItem::ShowIndicator
                                                      : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    }
    if (in->mask & TVIF_STATE) {
        UINT m = in->stateMask, s = in->state;
        // Only bits in the state mask are acted on, so changing one attribute leaves the others
        // alone.
        if (m & TVIS_EXPANDED)
            it->setExpanded(s & TVIS_EXPANDED);
        if (m & TVIS_BOLD) {
            QFont f = it->font(0);
            f.setBold(s & TVIS_BOLD);
            it->setFont(0, f);
        }
        if ((m & TVIS_SELECTED) && (s & TVIS_SELECTED))
            t->setCurrentItem(it);
        UINT keep = it->data(0, RoleState).toUInt();
        it->setData(0, RoleState, (keep & ~m) | (s & m));
    }
}

// Drops a subtree from the bookkeeping, children first. It must run before the node is deleted,
// because it walks the children and compares their addresses.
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

// Announces a whole subtree, children before their parent, while the nodes still exist and their
// lParams can be read.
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

// Sends TVN_SELCHANGED if the current node differs from the one last reported. Signal handlers and
// message cases may both call it; the second call finds no difference and returns.
void reportSelection(HWND hwnd, UINT action)
{
    Window* w = find(hwnd);
    if (!w)
        return;
    auto* t = qobject_cast<QTreeWidget*>(w->widget.data());
    auto* d = static_cast<TreeData*>(w->data.get());
    QTreeWidgetItem* now = t->currentItem();
    if (now == d->lastSelected)
        return;
    QTreeWidgetItem* old = d->lastSelected;
    // Updated before the parent is told, so a handler that selects another node starts from the
    // right old value.
    d->lastSelected = now;
    NMTREEVIEW nm {};
    nm.action = action;
    nm.itemOld.mask = TVIF_HANDLE | TVIF_PARAM;
    // Either side may be empty: no old node for a first selection, no new one after the selection
    // was cleared.
    nm.itemOld.hItem = old ? tvHandle(old) : nullptr;
    nm.itemOld.lParam = old ? (LPARAM)old->data(0, RoleParam).toLongLong() : 0;
    nm.itemNew.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
    nm.itemNew.hItem = now ? tvHandle(now) : nullptr;
    nm.itemNew.lParam = now ? (LPARAM)now->data(0, RoleParam).toLongLong() : 0;
    nm.itemNew.state = TVIS_SELECTED;
    sendNm(w, &nm.hdr, TVN_SELCHANGED);
}

// Carries out tree view messages. Handles in a message are resolved through tvItem, so an unknown
// one ends in a failure value or a null node instead of being followed.
LRESULT treeViewProc(Window* w, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* t = qobject_cast<QTreeWidget*>(w->widget.data());
    auto* d = static_cast<TreeData*>(w->data.get());
    if (!t || !d)
        return nativeDefaultProc(w, hwnd, msg, wParam, lParam);
    auto headerOffset = [&] { return t->viewport()->mapTo(t, QPoint(0, 0)); };
    switch (msg) {
    case TVM_INSERTITEM: {
        auto* ins = reinterpret_cast<const TVINSERTSTRUCT*>(lParam);
        if (!ins)
            return 0;
        // Both a null parent and TVI_ROOT mean the top level, where Qt has no parent item, so each
        // later step has a variant for the tree itself.
        QTreeWidgetItem* parent
            = (ins->hParent == TVI_ROOT || !ins->hParent) ? nullptr : tvItem(d, ins->hParent);
        // A parent handle that is given but unknown fails, so the node does not end up silently at
        // the top level.
        if (ins->hParent && ins->hParent != TVI_ROOT && !parent)
            return 0;
        auto* it = new QTreeWidgetItem;
        it->setFlags(it->flags() | ((w->style & TVS_EDITLABELS) ? Qt::ItemIsEditable : Qt::NoItemFlags));
        it->setData(0, RoleParam, QVariant((qlonglong)0));
        // Unlike list cells, nodes start with image 0, so a node shows the list's first image
        // unless told otherwise.
        it->setData(0, RoleImage, 0);
        it->setData(0, RoleSelImage, 0);
        int count = parent ? parent->childCount() : t->topLevelItemCount();
        int index = count;
        if (ins->hInsertAfter == TVI_FIRST) {
            index = 0;
        } else if (ins->hInsertAfter == TVI_SORT) {
            // Sorted insertion goes before the first sibling whose text is greater. Siblings "Ant"
            // and "Cat" put "Bee" at index 1, and equal texts keep their order of insertion.
            QString s = (ins->item.mask & TVIF_TEXT) ? qs(ins->item.pszText) : QString();
            index = 0;
            while (index < count) {
                QTreeWidgetItem* sib = parent ? parent->child(index) : t->topLevelItem(index);
                if (QString::compare(sib->text(0), s, Qt::CaseInsensitive) > 0)
                    break;
                ++index;
            }
        } else if (ins->hInsertAfter != TVI_LAST && ins->hInsertAfter) {
            QTreeWidgetItem* after = tvItem(d, ins->hInsertAfter);
            // A handle that is unknown or belongs to another parent gives -1, and the node is then
            // appended. A sibling found at index 2 gives index 3.
            int at = after ? (parent ? parent->indexOfChild(after) : t->indexOfTopLevelItem(after)) : -1;
            index = at >= 0 ? at + 1 : count;
        }
        QSignalBlocker b(t);
        if (parent)
            parent->insertChild(index, it);
        else
            t->insertTopLevelItem(index, it);
        // From here on the handle is recognised by tvItem.
        d->live.insert(it);
        applyTvItem(d, t, it, &ins->item);
        return reinterpret_cast<LRESULT>(tvHandle(it));
    }
    case TVM_DELETEITEM: {
        HTREEITEM h = reinterpret_cast<HTREEITEM>(lParam);
        // No handle or TVI_ROOT removes all nodes.
        if (!h || h == TVI_ROOT) {
            // Every node is announced before any is freed, so handlers can still query the tree.
            for (int i = 0; i < t->topLevelItemCount(); ++i)
                notifyDelete(w, t->topLevelItem(i));
            if (!find(hwnd))
                return FALSE;
            QSignalBlocker b(t);
            t->clear();
            d->live.clear();
            // Both point at nodes that have just been freed and would otherwise be compared or
            // dereferenced later.
            d->dropHilite = d->lastSelected = nullptr;
            return TRUE;
        }
        QTreeWidgetItem* it = tvItem(d, h);
        if (!it)
            return FALSE;
        notifyDelete(w, it);
        if (!find(hwnd))
            return FALSE;
        // Order matters: the bookkeeping is cleared while the subtree can still be walked, the
        // current node is checked while it exists, and only then is it deleted together with its
        // children.
        forgetTree(d, it);
        bool wasCurrent = t->currentItem() == it;
        delete it;
        // Reports the node Qt has moved on to. The old side is empty, as forgetTree has cleared
        // it, and if Qt's own signal has already reported the change this call does nothing.
        if (wasCurrent)
            reportSelection(hwnd, TVC_UNKNOWN);
        return TRUE;
    }
    case TVM_EXPAND: {
        QTreeWidgetItem* it = tvItem(d, reinterpret_cast<HTREEITEM>(lParam));
        if (!it)
            return FALSE;
        // The action is in the two lowest bits; higher flag bits are dropped. Toggle expands only
        // a collapsed node. The notifications come from the widget's expanded and collapsed
        // signals, which fire only on a real change.
        UINT code = (UINT)wParam & 3;
        bool expand = code == TVE_EXPAND || (code == TVE_TOGGLE && !it->isExpanded());
        it->setExpanded(expand);
        return TRUE;
    }
    case TVM_GETCOUNT: {
        return (LRESULT)d->live.size();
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
                // Top-level nodes have no parent item, so their position and count come from the
                // tree.
                int i = p ? p->indexOfChild(it) : t->indexOfTopLevelItem(it);
                int n = p ? p->childCount() : t->topLevelItemCount();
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
            // Asking for the child of nothing or of TVI_ROOT gives the first top-level node, so a
            // walk can begin at the root.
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
            r = t->itemAt(2, 2);
            break;
        case TVGN_NEXTVISIBLE:
            // Visible order follows the rows on screen across levels, not just siblings.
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
        // A null handle is allowed and clears the selection or highlight; a non-null one must be
        // known.
        if (lParam && !it)
            return FALSE;
        switch ((UINT)wParam) {
        case TVGN_CARET: {
            {
                // Changing the current node and the selection would raise several signals. They
                // are blocked, and one report follows with an action that names neither mouse nor
                // keyboard.
                QSignalBlocker b(t);
                QSignalBlocker sb(t->selectionModel());
                t->setCurrentItem(it);
                t->clearSelection();
                if (it)
                    it->setSelected(true);
            }
            t->viewport()->update();
            reportSelection(hwnd, TVC_UNKNOWN);
            return TRUE;
        }
        case TVGN_DROPHILITE:
            // The previous target gets its normal background back first, so no more than one node
            // is highlighted.
            if (d->dropHilite)
                d->dropHilite->setBackground(0, QBrush());
            d->dropHilite = it;
            // Painted as a background colour, which leaves the real selection unchanged during a
            // drag.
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
    case TVM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        // On input the rectangle's memory holds the node handle, so it must be read before the
        // result is written over it.
        QTreeWidgetItem* it = r ? tvItem(d, *reinterpret_cast<HTREEITEM*>(r)) : nullptr;
        if (!it)
            return FALSE;
        // A nonzero wParam asks for the item's own rectangle; zero widens it to the full width of
        // the viewport.
        QRect q = wParam
            ? t->visualItemRect(it)
            : QRect(0, t->visualItemRect(it).top(), t->viewport()->width(), t->visualItemRect(it).height());
        q.translate(headerOffset());
        *r = RECT { q.left(), q.top(), q.left() + q.width(), q.top() + q.height() };
        // A node under a collapsed parent has an empty rectangle, and the result is then FALSE.
        return !t->visualItemRect(it).isEmpty();
    }
    case TVM_HITTEST: {
        auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
        if (!info)
            return 0;
        QPoint vp = QPoint(info->pt.x, info->pt.y) - headerOffset();
        QTreeWidgetItem* it = t->viewport()->rect().contains(vp) ? t->itemAt(vp) : nullptr;
        info->hItem = it ? tvHandle(it) : nullptr;
        if (!it) {
            info->flags = TVHT_NOWHERE;
        } else {
            QRect r = t->visualItemRect(it);
            // Anything left of the item's rectangle, including the expander, counts as indent.
            info->flags = vp.x() < r.left() ? TVHT_ONITEMINDENT : TVHT_ONITEMLABEL;
        }
        return reinterpret_cast<LRESULT>(info->hItem);
    }
    case TVM_EDITLABEL: {
        QTreeWidgetItem* it = tvItem(d, reinterpret_cast<HTREEITEM>(lParam));
        if (!it)
            return 0;
        NMTVDISPINFO nm {};
        nm.item.hItem = tvHandle(it);
        nm.item.lParam = (LPARAM)it->data(0, RoleParam).toLongLong();
        std::string text = us(it->text(0));
        nm.item.pszText = text.data();
        // The parent may refuse the edit or destroy the control; in both cases no editor opens.
        if (sendNm(w, &nm.hdr, TVN_BEGINLABELEDIT) || !find(hwnd))
            return 0;
        d->editing = true;
        d->editItem = it;
        d->editOld = it->text(0);
        it->setFlags(it->flags() | Qt::ItemIsEditable);
        t->editItem(it, 0);
        return 0;
    }
    case TVM_ENSUREVISIBLE: {
        QTreeWidgetItem* it = tvItem(d, reinterpret_cast<HTREEITEM>(lParam));
        if (!it)
            return FALSE;
        // All ancestors are opened so that the node has a row to scroll to. Signals are not
        // blocked here, so the parent is notified of each one that was closed.
        for (QTreeWidgetItem* p = it->parent(); p; p = p->parent())
            p->setExpanded(true);
        t->scrollToItem(it);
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
        // Removing the nodes changes the current one, so it is noted and set again once they are
        // back.
        QTreeWidgetItem* current = t->currentItem();
        std::vector<QTreeWidgetItem*> items;
        if (parent) {
            while (parent->childCount())
                items.push_back(parent->takeChild(0));
        } else {
            while (t->topLevelItemCount())
                items.push_back(t->takeTopLevelItem(0));
        }
        // As in the list view, the caller's function gets the two lParams and its own value, and
        // ties keep their order.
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
    case TVM_SETIMAGELIST: {
        int type = (int)wParam;
        if (type < 0 || type > 2)
            return 0;
        HIMAGELIST old = d->images[type];
        d->images[type] = reinterpret_cast<HIMAGELIST>(lParam);
        if (ImageListObj* o = il(d->images[type]))
            t->setIconSize(QSize(o->cx, o->cy));
        // All nodes are refreshed from their stored image index, so the list may be attached
        // before or after they are inserted.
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
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_ERASEBKGND:
        return 1;
    default:
        return nativeDefaultProc(w, hwnd, msg, wParam, lParam);
    }
}

// Builds the tree widget and connects its signals in the same way as makeListView, capturing the
// handle and looking the Window up on each call.
QWidget* makeTreeView(Window* w)
{
    auto* t = new TreeViewWidget(w);
    t->setColumnCount(1);
    t->setHeaderHidden(true);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    w->data = std::make_unique<TreeData>();
    HWND h = w->hwnd;
    t->viewport()->installEventFilter(new ViewportFilter(h));
    QObject::connect(t, &QTreeWidget::currentItemChanged, [h](QTreeWidgetItem*, QTreeWidgetItem*) {
        Window* x = find(h);
        if (!x)
            return;
        // Qt does not say what caused the change, so it is inferred: a mouse button held at this
        // moment means mouse, anything else counts as keyboard.
        UINT action = (QApplication::mouseButtons() != Qt::NoButton) ? TVC_BYMOUSE : TVC_BYKEYBOARD;
        reportSelection(h, action);
    });
    // Shared by both signals. TVN_ITEMEXPANDING goes out first, then TVN_ITEMEXPANDED if the
    // control survived the first handler. Qt has already changed the node by then.
    auto expansion = [h](QTreeWidgetItem* it, bool expanded) {
        Window* x = find(h);
        if (!x)
            return;
        NMTREEVIEW nm {};
        nm.action = expanded ? TVE_EXPAND : TVE_COLLAPSE;
        nm.itemNew.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
        nm.itemNew.hItem = tvHandle(it);
        nm.itemNew.lParam = (LPARAM)it->data(0, RoleParam).toLongLong();
        nm.itemNew.state = expanded ? TVIS_EXPANDED : 0;
        sendNm(x, &nm.hdr, TVN_ITEMEXPANDING);
        if (find(h))
            sendNm(x, &nm.hdr, TVN_ITEMEXPANDED);
    };
    QObject::connect(
        t, &QTreeWidget::itemExpanded, [expansion](QTreeWidgetItem* it) { expansion(it, true); });
    QObject::connect(
        t, &QTreeWidget::itemCollapsed, [expansion](QTreeWidgetItem* it) { expansion(it, false); });
    // Same course as in the list view: put back the old label, ask with TVN_ENDLABELEDIT, then
    // write the new text only on a nonzero answer.
    QObject::connect(t, &QTreeWidget::itemChanged, [h](QTreeWidgetItem* it, int) {
        Window* x = find(h);
        if (!x)
            return;
        auto* td = static_cast<TreeData*>(x->data.get());
        auto* tree = qobject_cast<QTreeWidget*>(x->widget.data());
        if (!td->editing || td->editItem != it || !tree)
            return;
        td->editing = false;
        QString now = it->text(0);
        {
            QSignalBlocker b(tree);
            it->setText(0, td->editOld);
        }
        NMTVDISPINFO nm {};
        nm.item.mask = TVIF_TEXT;
        nm.item.hItem = tvHandle(it);
        std::string text = us(now);
        nm.item.pszText = text.data();
        nm.item.lParam = (LPARAM)it->data(0, RoleParam).toLongLong();
        LRESULT keep = sendNm(x, &nm.hdr, TVN_ENDLABELEDIT);
        if (keep && find(h)) {
            QSignalBlocker b(tree);
            it->setText(0, now);
        }
    });
    return t;
}

// ---------------------------------------------------------------- tooltips

struct Tool {
    UINT flags;
    // Window and id together identify a tool; findTool matches on both.
    HWND hwnd;
    UINT_PTR id;
    // In the client coordinates of hwnd. Hit testing uses it only if TTF_IDISHWND is not set.
    RECT rect;
    std::string text;
    // The text is not stored but requested from the tool's window each time it is needed.
    bool callback;
    LPARAM lParam;
};

struct TipData : ControlData {
    // shown and pending are indexes into this vector.
    std::vector<Tool> tools;
    bool active = true;
    // Unlimited by default. A positive value makes showTip use wrapping text; the number itself is
    // not passed to Qt.
    int maxWidth = -1;
    // Milliseconds between the pointer reaching a tool and the tip appearing.
    int delay = 500;
    int shown = -1;
    // The tool waiting for the timer, or -1. It stays set once the tip is up, so showTip can
    // redraw the same tip at the same place.
    int pending = -1;
    QPoint pendingPos;
    QTimer* timer = nullptr;
    // The control's own handle, needed as sender when tipText asks for a text.
    HWND self = nullptr;
};

int findTool(TipData* d, HWND hwnd, UINT_PTR id)
{
    for (size_t i = 0; i < d->tools.size(); ++i)
        if (d->tools[i].hwnd == hwnd && d->tools[i].id == id)
            return (int)i;
    return -1;
}

// Cancels a waiting tip and removes a visible one. QToolTip is shared by the whole application, so
// its text is hidden only if this control put it there.
void hideTip(TipData* d)
{
    if (d->timer)
        d->timer->stop();
    d->pending = -1;
    if (d->shown >= 0)
        QToolTip::hideText();
    d->shown = -1;
}

// Returns the stored text, or for a callback tool asks its window with TTN_GETDISPINFO.
QString tipText(TipData* d, int index)
{
    Tool& t = d->tools[(size_t)index];
    if (!t.callback)
        return qs(t.text.c_str());
    NMTTDISPINFO nm {};
    nm.hdr.hwndFrom = d->self;
    nm.hdr.idFrom = t.id;
    nm.hdr.code = TTN_GETDISPINFO;
    nm.uFlags = t.flags;
    nm.lParam = t.lParam;
    HWND target = t.hwnd;
    Window* tw = find(target);
    if (tw && (tw->style & WS_CHILD) && !(t.flags & TTF_IDISHWND))
        target = target;
    // The request goes to the tool's own window, not to the parent of the tooltip control.
    dispatch(target, WM_NOTIFY, t.id, (LPARAM)&nm);
    // The answer can be a string resource id, a pointer to text, or text in the structure's own
    // buffer, which is used if the pointer is null.
    if (nm.lpszText && IS_INTRESOURCE(nm.lpszText)) {
        CString s;
        s.LoadString((UINT)(uintptr_t)nm.lpszText);
        return qs(s);
    }
    return qs(nm.lpszText ? nm.lpszText : nm.szText);
}

// Runs when the timer fires and again when the text of a visible tip changes. It shows the pending
// tool and does nothing if the control is gone or inactive or the index is no longer valid.
void showTip(HWND tipHwnd)
{
    Window* w = find(tipHwnd);
    if (!w)
        return;
    auto* d = static_cast<TipData*>(w->data.get());
    if (d->pending < 0 || d->pending >= (int)d->tools.size() || !d->active)
        return;
    int index = d->pending;
    QString text = tipText(d, index);
    Window* tw = find(d->tools[(size_t)index].hwnd);
    if (text.isEmpty() || !tw || !tw->widget)
        return;
    // Qt wraps tooltips only as rich text. The text is escaped so that characters such as < appear
    // literally, and pre-wrap keeps its line breaks.
    if (d->maxWidth > 0)
        text = "<p style=\"white-space:pre-wrap\">" + text.toHtmlEscaped() + "</p>";
    // The offset of 20 pixels places the tip below the pointer so that it is not covered.
    QToolTip::showText(d->pendingPos + QPoint(0, 20), text, tw->widget);
    d->shown = index;
}

LRESULT toolTipProc(Window* w, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* d = static_cast<TipData*>(w->data.get());
    switch (msg) {
    case TTM_ADDTOOL: {
        auto* ti = reinterpret_cast<const TOOLINFO*>(lParam);
        if (!ti)
            return FALSE;
        // The lParam member exists only in structures larger than the first version, so the size
        // is checked before it is read.
        Tool t { ti->uFlags, ti->hwnd, ti->uId, ti->rect, "", ti->lpszText == LPSTR_TEXTCALLBACK,
            ti->cbSize > TTTOOLINFO_V1_SIZE ? ti->lParam : 0 };
        if (!t.callback && ti->lpszText) {
            // A small value in the pointer is a resource id and is loaded now; otherwise the text
            // is copied. In either case the caller's buffer is not needed afterwards.
            if (IS_INTRESOURCE(ti->lpszText)) {
                CString s;
                s.LoadString((UINT)(uintptr_t)ti->lpszText);
                t.text = s.str();
            } else {
                t.text = ti->lpszText;
            }
        }
        // Adding a tool with a known window and id replaces the entry, so there are no duplicates.
        // TTM_SETTOOLINFO relies on this.
        int at = findTool(d, t.hwnd, t.id);
        if (at >= 0)
            d->tools[(size_t)at] = t;
        else
            d->tools.push_back(t);
        return TRUE;
    }
    case TTM_DELTOOL: {
        auto* ti = reinterpret_cast<const TOOLINFO*>(lParam);
        int at = ti ? findTool(d, ti->hwnd, ti->uId) : -1;
        if (at >= 0) {
            // A tip that is visible or waiting for this tool is taken down before the entry it
            // refers to goes.
            if (d->shown == at || d->pending == at)
                hideTip(d);
            d->tools.erase(d->tools.begin() + at);
        }
        return 0;
    }
    case TTM_UPDATETIPTEXT: {
        auto* ti = reinterpret_cast<const TOOLINFO*>(lParam);
        int at = ti ? findTool(d, ti->hwnd, ti->uId) : -1;
        if (at < 0)
            return 0;
        Tool& t = d->tools[(size_t)at];
        t.callback = ti->lpszText == LPSTR_TEXTCALLBACK;
        if (!t.callback)
            t.text = ti->lpszText
                ? (IS_INTRESOURCE(ti->lpszText) ? CString(ti->lpszText).str() : std::string(ti->lpszText))
                : "";
        // A tip already on screen is redrawn at once with the new text.
        if (d->shown == at)
            showTip(hwnd);
        return 0;
    }
    case TTM_NEWTOOLRECT: {
        auto* ti = reinterpret_cast<const TOOLINFO*>(lParam);
        int at = ti ? findTool(d, ti->hwnd, ti->uId) : -1;
        if (at >= 0)
            d->tools[(size_t)at].rect = ti->rect;
        return 0;
    }
    case TTM_GETTOOLINFO: {
        auto* ti = reinterpret_cast<TOOLINFO*>(lParam);
        int at = ti ? findTool(d, ti->hwnd, ti->uId) : -1;
        if (at < 0)
            return FALSE;
        const Tool& t = d->tools[(size_t)at];
        ti->uFlags = t.flags;
        ti->rect = t.rect;
        return TRUE;
    }
    case TTM_SETTOOLINFO:
        return toolTipProc(w, hwnd, TTM_ADDTOOL, 0, lParam);
    case TTM_GETTEXT: {
        auto* ti = reinterpret_cast<TOOLINFO*>(lParam);
        int at = ti ? findTool(d, ti->hwnd, ti->uId) : -1;
        if (at < 0 || !ti->lpszText)
            return 0;
        std::string s = us(tipText(d, at));
        // wParam is the size of the buffer, with 80 assumed if it is 0. A size of 10 copies at
        // most 9 bytes and the terminator.
        size_t max = wParam ? (size_t)wParam : 80;
        size_t n = std::min(s.size(), max - 1);
        memcpy(ti->lpszText, s.data(), n);
        ti->lpszText[n] = '\0';
        return (LRESULT)n;
    }
    case TTM_GETTOOLCOUNT:
        return (LRESULT)d->tools.size();
    case TTM_ACTIVATE:
        d->active = wParam != 0;
        if (!d->active)
            hideTip(d);
        return 0;
    case TTM_SETMAXTIPWIDTH: {
        int old = d->maxWidth;
        d->maxWidth = (int)lParam;
        return old;
    }
    case TTM_GETMAXTIPWIDTH:
        return d->maxWidth;
    case TTM_SETDELAYTIME:
        // A time of 0 leaves the present delay in force.
        if ((int)LOWORD(lParam) > 0)
            d->delay = (int)LOWORD(lParam);
        return 0;
    case TTM_POP:
        hideTip(d);
        return 0;
    case TTM_UPDATE:
        if (d->shown >= 0)
            showTip(hwnd);
        return 0;
    case TTM_SETTIPBKCOLOR:
    case TTM_SETTIPTEXTCOLOR:
        return 0;
    // The application passes on its mouse messages here; the control has no other source for the
    // pointer's position.
    case TTM_RELAYEVENT: {
        auto* m = reinterpret_cast<const MSG*>(lParam);
        if (!m)
            return 0;
        switch (m->message) {
        case WM_MOUSEMOVE: {
            POINT p { GET_X_LPARAM(m->lParam), GET_Y_LPARAM(m->lParam) };
            int hit = -1;
            // The loop runs to the end, so if tools overlap the one added last wins.
            for (size_t i = 0; i < d->tools.size(); ++i) {
                const Tool& t = d->tools[i];
                // Here the id is itself a window handle and the whole window is the tool;
                // otherwise the point must lie in the tool's rectangle.
                if (t.flags & TTF_IDISHWND) {
                    if (reinterpret_cast<HWND>(t.id) == m->hwnd)
                        hit = (int)i;
                } else if (t.hwnd == m->hwnd && PtInRect(&t.rect, p)) {
                    hit = (int)i;
                }
            }
            if (hit < 0) {
                hideTip(d);
                return 0;
            }
            // Movement within the same tool neither restarts the delay nor makes a visible tip
            // flicker.
            if (hit == d->shown || hit == d->pending)
                return 0;
            hideTip(d);
            if (!d->active)
                return 0;
            d->pending = hit;
            POINT g = p;
            // QToolTip expects global coordinates, while the message carries client ones.
            ClientToScreen(m->hwnd, &g);
            d->pendingPos = QPoint(g.x, g.y);
            // Created on first use and then reused. It captures the handle, and showTip checks
            // that the window still exists.
            if (!d->timer) {
                d->timer = new QTimer;
                d->timer->setSingleShot(true);
                QObject::connect(d->timer, &QTimer::timeout, [hwnd] { showTip(hwnd); });
            }
            d->timer->start(d->delay);
            return 0;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_MOUSELEAVE:
            // A click or the pointer leaving ends the tip. Since hideTip resets the index, the
            // next movement over the tool starts the delay again.
            hideTip(d);
            return 0;
        default:
            return 0;
        }
    }
    case WM_DESTROY:
        hideTip(d);
        // The timer has no Qt parent, so it must be freed here; hideTip has already stopped it.
        delete d->timer;
        d->timer = nullptr;
        return 0;
    default:
        return defWindowProc(hwnd, msg, wParam, lParam);
    }
}

// ---------------------------------------------------------------- up-down

struct UpDownData : ControlData {
    int lower = 100, upper = 0, pos = 0;
    HWND buddy = nullptr;
};

class UpDownWidget : public Host<QWidget>
{
public:
    using Host::Host;
};

// Writes the position into the buddy's text, but only if there is a buddy and UDS_SETBUDDYINT asks
// for it.
void updateBuddy(Window* w)
{
    auto* d = static_cast<UpDownData*>(w->data.get());
    if (d->buddy && (w->style & UDS_SETBUDDYINT)) {
        // Large enough for any 32-bit number: at most 11 characters including the sign, plus the
        // terminator.
        char buf[16];
        snprintf(buf, sizeof buf, "%d", d->pos);
        SetWindowText(d->buddy, buf);
    }
}

// The user may have typed into the buddy, so its text is read back before the position is used.
// Text that does not begin with a number leaves the position as it was; "12abc" gives 12. No range
// check is made here.
int readBuddy(Window* w)
{
    auto* d = static_cast<UpDownData*>(w->data.get());
    if (d->buddy && (w->style & UDS_SETBUDDYINT)) {
        BOOL ok = FALSE;
        char buf[32];
        GetWindowText(d->buddy, buf, sizeof buf);
        char* end;
        long v = strtol(buf, &end, 10);
        ok = end != buf;
        if (ok)
            d->pos = (int)v;
    }
    return d->pos;
}

// One click of an arrow: read the buddy, ask the parent, move within the range, update the buddy,
// then send the scroll message.
void step(HWND hwnd, int delta)
{
    Window* w = find(hwnd);
    if (!w)
        return;
    auto* d = static_cast<UpDownData*>(w->data.get());
    readBuddy(w);
    // "Up" moves toward the maximum; the default range runs 100..0.
    if (d->lower > d->upper)
        delta = -delta;
    NMUPDOWN nm {};
    nm.iPos = d->pos;
    nm.iDelta = delta;
    // A nonzero answer cancels the step. The handler may also change iDelta, which is why the new
    // value is computed from the structure and not from delta.
    if (sendNm(w, &nm.hdr, UDN_DELTAPOS))
        return;
    w = find(hwnd);
    if (!w)
        return;
    // The range may be given in either order, so the bounds are sorted before they are compared.
    int lo = std::min(d->lower, d->upper), hi = std::max(d->lower, d->upper);
    int v = d->pos + nm.iDelta;
    // With a range of 0 to 10 and position 10, a step of 1 gives 11. UDS_WRAP turns that into 0;
    // without it the position stays at 10.
    if (v < lo || v > hi) {
        if (w->style & UDS_WRAP)
            v = v < lo ? hi : lo;
        else
            v = std::clamp(v, lo, hi);
    }
    d->pos = v;
    // The buddy is updated before the parent is told, so a handler that reads the buddy finds the
    // new value.
    updateBuddy(w);
    // Only the low 16 bits of the position fit into the message.
    if (w->parent)
        dispatch(w->parent, (w->style & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL,
            MAKEWPARAM(SB_THUMBPOSITION, (WORD)v), (LPARAM)hwnd);
}

void attachBuddy(Window* w, HWND buddy)
{
    auto* d = static_cast<UpDownData*>(w->data.get());
    // The handle is recorded even if the buddy has no widget yet; only the placement is skipped
    // then.
    d->buddy = buddy;
    Window* b = find(buddy);
    if (!b || !b->widget || !w->widget)
        return;
    if (w->style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) {
        QRect br = b->widget->geometry();
        int width = w->widget->width();
        // The buddy gives up a strip as wide as the arrows. For a buddy at x = 10, 100 wide, and
        // arrows 16 wide, the buddy shrinks to 84 and the arrows go to 109 - 16 + 1 = 94.
        // QRect::right() is the last pixel inside, hence the + 1.
        if (w->style & UDS_ALIGNRIGHT) {
            b->widget->resize(br.width() - width, br.height());
            w->widget->setGeometry(br.right() - width + 1, br.top(), width, br.height());
        } else {
            // On the left the buddy moves as well: in the same example the arrows take x = 10 and
            // the buddy starts at 26 with a width of 84.
            b->widget->setGeometry(br.left() + width, br.top(), br.width() - width, br.height());
            w->widget->setGeometry(br.left(), br.top(), width, br.height());
        }
    }
    updateBuddy(w);
}

QWidget* makeUpDown(Window* w)
{
    auto* q = new UpDownWidget(w);
    auto* layout = new QVBoxLayout(q);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* up = new QToolButton(q);
    auto* down = new QToolButton(q);
    bool horz = w->style & UDS_HORZ;
    up->setArrowType(horz ? Qt::RightArrow : Qt::UpArrow);
    down->setArrowType(horz ? Qt::LeftArrow : Qt::DownArrow);
    // Holding a button down keeps raising clicked, so the value goes on changing.
    up->setAutoRepeat(true);
    down->setAutoRepeat(true);
    // Clicking an arrow leaves the keyboard focus where it is, for instance in the buddy.
    up->setFocusPolicy(Qt::NoFocus);
    down->setFocusPolicy(Qt::NoFocus);
    up->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    down->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(horz ? down : up);
    layout->addWidget(horz ? up : down);
    HWND h = w->hwnd;
    QObject::connect(up, &QToolButton::clicked, [h] { step(h, 1); });
    QObject::connect(down, &QToolButton::clicked, [h] { step(h, -1); });
    w->data = std::make_unique<UpDownData>();
    return q;
}

LRESULT upDownProc(Window* w, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* d = static_cast<UpDownData*>(w->data.get());
    switch (msg) {
    case UDM_SETRANGE:
        // The low word is the upper limit and the high word the lower one, both signed 16-bit
        // values. The 32-bit message takes them in the opposite order, lower first.
        d->upper = (short)LOWORD(lParam);
        d->lower = (short)HIWORD(lParam);
        return 0;
    case UDM_GETRANGE:
        return MAKELONG((WORD)d->upper, (WORD)d->lower);
    case UDM_SETRANGE32:
        d->lower = (int)wParam;
        d->upper = (int)lParam;
        return 0;
    case UDM_GETRANGE32:
        if (wParam)
            *reinterpret_cast<int*>(wParam) = d->lower;
        if (lParam)
            *reinterpret_cast<int*>(lParam) = d->upper;
        return 0;
    case UDM_SETPOS: {
        // The returned old position includes whatever the user has typed into the buddy.
        int old = readBuddy(w);
        int lo = std::min(d->lower, d->upper), hi = std::max(d->lower, d->upper);
        // The new position is the signed low word, forced into the range whichever way round the
        // limits are.
        d->pos = std::clamp((int)(short)LOWORD(lParam), lo, hi);
        updateBuddy(w);
        return old;
    }
    case UDM_GETPOS:
        return MAKELONG((WORD)readBuddy(w), 0);
    case UDM_SETBUDDY: {
        HWND old = d->buddy;
        attachBuddy(w, reinterpret_cast<HWND>(wParam));
        return reinterpret_cast<LRESULT>(old);
    }
    case UDM_GETBUDDY:
        return reinterpret_cast<LRESULT>(d->buddy);
    case WM_CREATE:
        // An auto-buddy takes the control created just before it.
        if (w->style & UDS_AUTOBUDDY) {
            std::vector<HWND> sibs = childrenOf(w->parent);
            auto it = std::find(sibs.begin(), sibs.end(), hwnd);
            // The first child has no predecessor and therefore stays without a buddy.
            if (it != sibs.end() && it != sibs.begin())
                attachBuddy(w, *(it - 1));
        }
        return 0;
    case WM_PAINT:
        w->nativePaint = true;
        return 0;
    case WM_ERASEBKGND:
        return 1;
    default:
        return nativeDefaultProc(w, hwnd, msg, wParam, lParam);
    }
}

// ---------------------------------------------------------------- trackbar

class Slider : public Host<QSlider>
{
public:
    using Host::Host;
};

LRESULT trackbarProc(Window* w, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* s = qobject_cast<QSlider*>(w->widget.data());
    if (!s)
        return nativeDefaultProc(w, hwnd, msg, wParam, lParam);
    // Values set by the program must not come back as scroll messages, so signals are blocked
    // while the trackbar messages are handled.
    QSignalBlocker b(s);
    switch (msg) {
    case TBM_SETRANGE:
        // Both limits are signed 16-bit values, minimum in the low word; the separate minimum and
        // maximum messages take a full int.
        s->setRange((short)LOWORD(lParam), (short)HIWORD(lParam));
        return 0;
    case TBM_SETRANGEMIN:
        s->setMinimum((int)lParam);
        return 0;
    case TBM_SETRANGEMAX:
        s->setMaximum((int)lParam);
        return 0;
    case TBM_GETRANGEMIN:
        return s->minimum();
    case TBM_GETRANGEMAX:
        return s->maximum();
    case TBM_SETPOS:
        s->setValue((int)lParam);
        return 0;
    case TBM_GETPOS:
        return s->value();
    default:
        // The default procedure may carry user input to the slider, whose changes do have to reach
        // the parent.
        b.unblock();
        return nativeDefaultProc(w, hwnd, msg, wParam, lParam);
    }
}

class PlainWidget : public Host<QWidget>
{
public:
    using Host::Host;
};

} // namespace

// Creates the widget and the per-control data for a window. The procedures cast Window::data to
// the type set here, so the kind must not change afterwards.
QWidget* makeCommonControl(Window* w)
{
    switch (w->kind) {
    case Kind::ListView:
        return makeListView(w);
    case Kind::TreeView:
        return makeTreeView(w);
    case Kind::ToolTip: {
        auto* q = new PlainWidget(w);
        auto d = std::make_unique<TipData>();
        d->self = w->hwnd;
        w->data = std::move(d);
        // The tip shows through QToolTip; this window is never visible.
        w->style &= ~WS_VISIBLE;
        return q;
    }
    case Kind::UpDown:
        return makeUpDown(w);
    case Kind::Trackbar: {
        auto* s = new Slider(w, (w->style & TBS_VERT) ? Qt::Vertical : Qt::Horizontal);
        // Set before the signals are connected, so the starting range causes no message.
        s->setRange(0, 100);
        HWND h = w->hwnd;
        // Each change of value reaches the parent as a scroll message with the position in the
        // high word, limited to 16 bits.
        QObject::connect(s, &QSlider::valueChanged, [h](int v) {
            Window* x = find(h);
            if (x && x->parent)
                dispatch(x->parent, (x->style & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(5, (WORD)v),
                    (LPARAM)h);
        });
        // The final message carries 0 in place of a position, so a handler that needs the value
        // has to ask with TBM_GETPOS.
        QObject::connect(s, &QSlider::sliderReleased, [h] {
            Window* x = find(h);
            if (x && x->parent)
                dispatch(
                    x->parent, (x->style & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(8, 0), (LPARAM)h);
        });
        return s;
    }
    default:
        return new PlainWidget(w);
    }
}

// Translates style bits into widget settings. It can run again after a change, as
// LVM_SETEXTENDEDLISTVIEWSTYLE does, and has no effect while there is no widget.
void applyCommonStyle(Window* w)
{
    QWidget* q = w->widget;
    if (!q)
        return;
    DWORD s = w->style;
    bool tabStop = s & WS_TABSTOP;
    switch (w->kind) {
    case Kind::ListView:
        if (auto* t = qobject_cast<QTreeWidget*>(q)) {
            auto* d = static_cast<ListData*>(w->data.get());
            // Without a tab stop the control is skipped by the Tab key but still takes focus on a
            // click.
            t->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
            t->setSelectionMode((s & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                    : QAbstractItemView::ExtendedSelection);
            UINT type = s & LVS_TYPEMASK;
            // Only report view has headings; the other view types hide them, as does
            // LVS_NOCOLUMNHEADER.
            t->setHeaderHidden(type != LVS_REPORT || (s & LVS_NOCOLUMNHEADER));
            t->header()->setSectionsClickable(!(s & LVS_NOSORTHEADER));
            if (d) {
                t->setAllColumnsShowFocus(d->exStyle & LVS_EX_FULLROWSELECT);
                // The view has no grid of its own, so a style sheet draws cell borders. Switching
                // the style off must clear the sheet again.
                if (d->exStyle & LVS_EX_GRIDLINES)
                    t->setStyleSheet("QTreeView::item { border-right: 1px solid #c0c0c0; border-bottom: 1px "
                                     "solid #c0c0c0; }");
                else
                    t->setStyleSheet(QString());
            }
            // Qt paints the selection of an unfocused view in the inactive colours. Copying the
            // active ones over them keeps it fully visible.
            if (s & LVS_SHOWSELALWAYS) {
                QPalette p = t->palette();
                p.setColor(
                    QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
                p.setColor(QPalette::Inactive, QPalette::HighlightedText,
                    p.color(QPalette::Active, QPalette::HighlightedText));
                t->setPalette(p);
            }
            t->setFrameStyle((s & WS_BORDER) || (w->exStyle & WS_EX_CLIENTEDGE)
                    ? (QFrame::StyledPanel | QFrame::Sunken)
                    : QFrame::NoFrame);
        }
        break;
    case Kind::TreeView:
        if (auto* t = qobject_cast<QTreeWidget*>(q)) {
            t->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
            t->setRootIsDecorated(s & (TVS_LINESATROOT | TVS_HASBUTTONS));
            t->setItemsExpandable(true);
            t->setSelectionMode(QAbstractItemView::SingleSelection);
            t->setFrameStyle((s & WS_BORDER) || (w->exStyle & WS_EX_CLIENTEDGE)
                    ? (QFrame::StyledPanel | QFrame::Sunken)
                    : QFrame::NoFrame);
        }
        break;
    case Kind::ToolTip:
        // Tips are drawn by QToolTip, so the control's own widget stays hidden.
        q->hide();
        break;
    default:
        q->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::NoFocus);
        break;
    }
}

// Picks the procedure by the same kind that chose the widget and its data in makeCommonControl;
// the casts inside those procedures depend on that match.
LRESULT commonControlProc(Window* w, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (w->kind) {
    case Kind::ListView:
        return listViewProc(w, hwnd, msg, wParam, lParam);
    case Kind::TreeView:
        return treeViewProc(w, hwnd, msg, wParam, lParam);
    case Kind::ToolTip:
        return toolTipProc(w, hwnd, msg, wParam, lParam);
    case Kind::UpDown:
        return upDownProc(w, hwnd, msg, wParam, lParam);
    case Kind::Trackbar:
        return trackbarProc(w, hwnd, msg, wParam, lParam);
    default:
        return nativeDefaultProc(w, hwnd, msg, wParam, lParam);
    }
}

// Image lists for the wrappers below.
ImageListObj* imageListObject(HIMAGELIST h)
{
    return il(h);
}

} // namespace mfc_internal

using namespace mfc_internal;

// ---------------------------------------------------------------- image-list functions

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int)
{
    // Refusing empty cells here keeps the slicing and scaling code from working with a zero size.
    if (cx <= 0 || cy <= 0)
        return nullptr;
    auto* o = new ImageListObj;
    o->cx = cx;
    o->cy = cy;
    o->flags = flags;
    // An unregistered list would be rejected by every function that takes the handle.
    imageLists().insert(o);
    return reinterpret_cast<HIMAGELIST>(o);
}

BOOL ImageList_Destroy(HIMAGELIST list)
{
    ImageListObj* o = il(list);
    if (!o)
        return FALSE;
    // Removed from the registry first, so the handle stops being recognised before its memory is
    // freed. Controls that still hold the handle then get empty icons for it.
    imageLists().erase(o);
    delete o;
    return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST list)
{
    ImageListObj* o = il(list);
    return o ? (int)o->images.size() : 0;
}

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask)
{
    ImageListObj* o = il(list);
    if (!o)
        return -1;
    // The mask image must outlive the call, since only its address is passed on. Without a mask
    // the address is null and the strip stays opaque where it has no alpha.
    QImage m = mask ? qtImage(mask) : QImage();
    return addImages(o, qtImage(image), mask ? &m : nullptr, nullptr);
}

// Pixels that match the given colour become transparent; CLR_NONE switches this off.
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF mask)
{
    ImageListObj* o = il(list);
    if (!o)
        return -1;
    return addImages(o, qtImage(image), nullptr, &mask);
}

int ImageList_AddIcon(HIMAGELIST list, HICON icon)
{
    ImageListObj* o = il(list);
    if (!o)
        return -1;
    QImage img = qtImage(icon);
    if (img.isNull())
        return -1;
    // An icon is scaled to one cell, unlike a bitmap, which is cut into as many cells as it holds.
    o->images.push_back(img.scaled(o->cx, o->cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_ARGB32));
    return (int)o->images.size() - 1;
}

BOOL ImageList_Remove(HIMAGELIST list, int index)
{
    ImageListObj* o = il(list);
    if (!o)
        return FALSE;
    // -1 empties the list but keeps the handle valid.
    if (index == -1) {
        o->images.clear();
        return TRUE;
    }
    if (index < 0 || index >= (int)o->images.size())
        return FALSE;
    // Later images move down by one. Indexes already stored in list rows or tree nodes are not
    // adjusted.
    o->images.erase(o->images.begin() + index);
    return TRUE;
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT)
{
    ImageListObj* o = il(list);
    if (!o || index < 0 || index >= (int)o->images.size())
        return FALSE;
    drawImage(dc, x, y, o->images[(size_t)index]);
    return TRUE;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy)
{
    ImageListObj* o = il(list);
    if (!o)
        return FALSE;
    if (cx)
        *cx = o->cx;
    if (cy)
        *cy = o->cy;
    return TRUE;
}

// ---------------------------------------------------------------- control classes

CWnd* mfc_internal::makeTemporaryFor(int kind)
{
    // Chooses the wrapper class that fits the kind of control, so a caller can cast the result to
    // that class. Kinds not listed get a plain CWnd.
    switch ((Kind)kind) {
    case Kind::Button:
        return new CButton;
    case Kind::Static:
        return new CStatic;
    case Kind::Edit:
        return new CEdit;
    case Kind::ComboBox:
        return new CComboBox;
    case Kind::ListBox:
        return new CListBox;
    case Kind::ScrollBar:
        return new CScrollBar;
    case Kind::Progress:
        return new CProgressCtrl;
    case Kind::ToolTip:
        return new CToolTipCtrl;
    case Kind::UpDown:
        return new CSpinButtonCtrl;
    case Kind::Trackbar:
        return new CSliderCtrl;
    case Kind::ListView:
        return new CListCtrl;
    case Kind::TreeView:
        return new CTreeCtrl;
    case Kind::Dialog:
        return new CDialog;
    default:
        return new CWnd;
    }
}

IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
IMPLEMENT_DYNCREATE(CImageList, CObject)
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

void CButton::DrawItem(LPDRAWITEMSTRUCT)
{
}
// Owner-draw messages that come back from the parent end in the virtual DrawItem, which derived
// classes override; the version above does nothing. TRUE marks the message as handled, and all
// others go to CWnd.
BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message != WM_DRAWITEM)
        return CWnd::OnChildNotify(message, wParam, lParam, result);
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    return TRUE;
}

void CStatic::DrawItem(LPDRAWITEMSTRUCT)
{
}
// Same forwarding as for buttons.
BOOL CStatic::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message != WM_DRAWITEM)
        return CWnd::OnChildNotify(message, wParam, lParam, result);
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    return TRUE;
}

void CComboBox::DrawItem(LPDRAWITEMSTRUCT)
{
}
void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT)
{
}
// Owner-drawn combo boxes also have to state their item height, so WM_MEASUREITEM goes to its own
// virtual function.
BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        return TRUE;
    }
    if (message == WM_MEASUREITEM) {
        MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, result);
}

void CListBox::DrawItem(LPDRAWITEMSTRUCT)
{
}
void CListBox::MeasureItem(LPMEASUREITEMSTRUCT)
{
}
// Same pair of messages as for combo boxes.
BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        return TRUE;
    }
    if (message == WM_MEASUREITEM) {
        MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, result);
}

// ---- tooltips ----

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style)
{
    // The window is created with zero size because the tip text never appears in it.
    return CWnd::CreateEx(0, TOOLTIPS_CLASS, nullptr, WS_POPUP | style, 0, 0, 0, 0,
        parent ? parent->GetSafeHwnd() : nullptr, nullptr);
}

// Builds the key by which a tool is found again, so adding, deleting and updating must pass the
// same window and id.
void CToolTipCtrl::fill(TOOLINFO& ti, CWnd* wnd, UINT_PTR toolId) const
{
    ti = TOOLINFO {};
    ti.cbSize = sizeof ti;
    ti.hwnd = wnd ? wnd->m_hWnd : nullptr;
    // An id of 0 means the whole window is the tool. Its own handle becomes the id, and its parent
    // receives the text requests, or the window itself if it has no parent.
    if (toolId == 0 && wnd) {
        ti.uFlags = TTF_IDISHWND;
        ti.uId = reinterpret_cast<UINT_PTR>(wnd->m_hWnd);
        ti.hwnd = ::GetParent(wnd->m_hWnd) ? ::GetParent(wnd->m_hWnd) : wnd->m_hWnd;
    } else {
        ti.uId = toolId;
    }
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, LPCTSTR text, LPCRECT toolRect, UINT_PTR toolId)
{
    TOOLINFO ti;
    fill(ti, wnd, toolId);
    if (toolRect) {
        ti.rect = *toolRect;
        // With a rectangle but no id, the whole-window form from fill is undone: the tool belongs
        // to wnd itself under id 0, and hit testing uses the rectangle. wnd must not be null here.
        if (!toolId) {
            ti.uFlags &= ~TTF_IDISHWND;
            ti.hwnd = wnd->m_hWnd;
            ti.uId = 0;
        }
    }
    // The cast only satisfies the structure's type. TTM_ADDTOOL copies the text, so it need not
    // outlive the call.
    ti.lpszText = const_cast<LPSTR>(text);
    return (BOOL)SendMessage(TTM_ADDTOOL, 0, (LPARAM)&ti);
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, UINT textId, LPCRECT toolRect, UINT_PTR toolId)
{
    // The id travels in the pointer argument; TTM_ADDTOOL recognises it and loads the string.
    return AddTool(wnd, MAKEINTRESOURCE(textId), toolRect, toolId);
}

void CToolTipCtrl::DelTool(CWnd* wnd, UINT_PTR toolId)
{
    TOOLINFO ti;
    fill(ti, wnd, toolId);
    SendMessage(TTM_DELTOOL, 0, (LPARAM)&ti);
}

void CToolTipCtrl::UpdateTipText(LPCTSTR text, CWnd* wnd, UINT_PTR toolId)
{
    TOOLINFO ti;
    fill(ti, wnd, toolId);
    ti.lpszText = const_cast<LPSTR>(text);
    SendMessage(TTM_UPDATETIPTEXT, 0, (LPARAM)&ti);
}

void CToolTipCtrl::UpdateTipText(UINT textId, CWnd* wnd, UINT_PTR toolId)
{
    UpdateTipText(MAKEINTRESOURCE(textId), wnd, toolId);
}

void CToolTipCtrl::GetText(CString& text, CWnd* wnd, UINT_PTR toolId) const
{
    TOOLINFO ti;
    fill(ti, wnd, toolId);
    // Starts out zeroed, so an unknown tool gives an empty string. Longer texts are cut to 1023
    // bytes.
    char buf[1024] = {};
    ti.lpszText = buf;
    SendMessage(TTM_GETTEXT, sizeof buf, (LPARAM)&ti);
    text = buf;
}

void CToolTipCtrl::SetToolRect(CWnd* wnd, UINT_PTR toolId, LPCRECT rect)
{
    TOOLINFO ti;
    fill(ti, wnd, toolId);
    // The rectangle is required; a null pointer is not accepted here.
    ti.rect = *rect;
    SendMessage(TTM_NEWTOOLRECT, 0, (LPARAM)&ti);
}

// ---- image lists ----

namespace
{
// Wrappers made by FromHandle, one per handle. An entry also marks its wrapper as one that does
// not own the list.
std::map<HIMAGELIST, CImageList*>& imageListTemporaries()
{
    static std::map<HIMAGELIST, CImageList*> m;
    return m;
}
} // namespace

CImageList::CImageList()
    : m_hImageList(nullptr)
{
}

CImageList::~CImageList()
{
    auto it = imageListTemporaries().find(m_hImageList);
    // A wrapper from FromHandle only removes its map entry and leaves the list alone; any other
    // object destroys the list it holds. The comparison with this matters because an owner and a
    // temporary can exist for the same handle.
    if (it != imageListTemporaries().end() && it->second == this)
        imageListTemporaries().erase(it);
    else
        DeleteImageList();
}

// Returns the same wrapper for the same handle each time, and nullptr for a null handle.
CImageList* CImageList::FromHandle(HIMAGELIST list)
{
    if (!list)
        return nullptr;
    // A reference into the map: a missing entry is created as null, and the assignment below
    // stores the new wrapper in it.
    CImageList*& t = imageListTemporaries()[list];
    if (!t) {
        t = new CImageList;
        t->m_hImageList = list;
    }
    return t;
}

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow)
{
    return Attach(ImageList_Create(cx, cy, flags, initial, grow));
}

BOOL CImageList::Create(UINT bitmapId, int cx, int grow, COLORREF mask)
{
    HBITMAP bmp = ::LoadBitmap(AfxGetInstanceHandle(), MAKEINTRESOURCE(bitmapId));
    QImage img = qtImage(bmp);
    if (img.isNull())
        return FALSE;
    // The bitmap's height becomes the cell height, so the bitmap must be a single row of images.
    // One of 64 by 16 with cx 16 gives 4 images.
    if (!Attach(ImageList_Create(cx, img.height(), ILC_COLOR24 | ILC_MASK, 0, grow)))
        return FALSE;
    ImageList_AddMasked(m_hImageList, bmp, mask);
    return TRUE;
}

// Fails for a null handle and also if the object already holds a list, which must be detached or
// deleted first.
BOOL CImageList::Attach(HIMAGELIST list)
{
    if (!list || m_hImageList)
        return FALSE;
    m_hImageList = list;
    return TRUE;
}

// Gives up ownership: the destructor no longer destroys the list, and the caller becomes
// responsible for it.
HIMAGELIST CImageList::Detach()
{
    HIMAGELIST h = m_hImageList;
    m_hImageList = nullptr;
    return h;
}

BOOL CImageList::DeleteImageList()
{
    if (!m_hImageList)
        return FALSE;
    // Detaching first empties the member, so the object does not keep a handle to a destroyed
    // list.
    return ImageList_Destroy(Detach());
}

int CImageList::GetImageCount() const
{
    return ImageList_GetImageCount(m_hImageList);
}
int CImageList::Add(CBitmap* bitmap, CBitmap* mask)
{
    return ImageList_Add(m_hImageList, bitmapHandleOf(bitmap), mask ? bitmapHandleOf(mask) : nullptr);
}
int CImageList::Add(CBitmap* bitmap, COLORREF mask)
{
    return ImageList_AddMasked(m_hImageList, bitmapHandleOf(bitmap), mask);
}
int CImageList::Add(HICON icon)
{
    return ImageList_AddIcon(m_hImageList, icon);
}
BOOL CImageList::Remove(int index)
{
    return ImageList_Remove(m_hImageList, index);
}
BOOL CImageList::Replace(int index, HICON icon)
{
    ImageListObj* o = imageListObject(m_hImageList);
    QImage img = qtImage(icon);
    if (!o || img.isNull() || index < 0 || index >= (int)o->images.size())
        return FALSE;
    // The new icon is scaled to the cell size, and the index stays the same, unlike removing and
    // adding.
    o->images[(size_t)index] = img.scaled(o->cx, o->cy).convertToFormat(QImage::Format_ARGB32);
    return TRUE;
}
HICON CImageList::ExtractIcon(int)
{
    return nullptr;
}
BOOL CImageList::Draw(CDC* dc, int index, POINT pt, UINT style)
{
    return ImageList_Draw(m_hImageList, index, dcHandle(dc), pt.x, pt.y, style);
}
COLORREF CImageList::SetBkColor(COLORREF c)
{
    ImageListObj* o = imageListObject(m_hImageList);
    if (!o)
        return CLR_NONE;
    COLORREF old = o->bk;
    o->bk = c;
    return old;
}
COLORREF CImageList::GetBkColor() const
{
    ImageListObj* o = imageListObject(m_hImageList);
    return o ? o->bk : CLR_NONE;
}
BOOL CImageList::SetImageCount(UINT count)
{
    ImageListObj* o = imageListObject(m_hImageList);
    if (!o)
        return FALSE;
    // A smaller count drops images from the end; the indexes of those that remain do not change.
    o->images.resize(count, QImage(o->cx, o->cy, QImage::Format_ARGB32));
    return TRUE;
}
BOOL CImageList::GetImageInfo(int index, IMAGEINFO* info) const
{
    ImageListObj* o = imageListObject(m_hImageList);
    if (!o || !info || index < 0 || index >= (int)o->images.size())
        return FALSE;
    *info = IMAGEINFO {};
    // Images are stored one by one and not in a shared strip, so the rectangle starts at 0, 0 for
    // every index.
    info->rcImage = RECT { 0, 0, o->cx, o->cy };
    return TRUE;
}

// ---- list view ----

int CListCtrl::InsertColumn(int col, LPCTSTR heading, int format, int width, int subItem)
{
    LVCOLUMN c {};
    c.mask = LVCF_TEXT | LVCF_FMT;
    c.pszText = const_cast<LPSTR>(heading);
    c.fmt = format;
    // -1 means the caller gave no width. The mask bit stays clear and the column keeps the
    // widget's default.
    if (width != -1) {
        c.mask |= LVCF_WIDTH;
        c.cx = width;
    }
    if (subItem != -1) {
        c.mask |= LVCF_SUBITEM;
        c.iSubItem = subItem;
    }
    return InsertColumn(col, &c);
}

int CListCtrl::InsertItem(int item, LPCTSTR text)
{
    return InsertItem(LVIF_TEXT, item, text, 0, 0, 0, 0);
}

int CListCtrl::InsertItem(int item, LPCTSTR text, int image)
{
    return InsertItem(LVIF_TEXT | LVIF_IMAGE, item, text, 0, 0, image, 0);
}

// The other overloads end up here. The sub-item stays 0, which LVM_INSERTITEM requires.
int CListCtrl::InsertItem(
    UINT mask, int item, LPCTSTR text, UINT state, UINT stateMask, int image, LPARAM lParam)
{
    LVITEM it {};
    it.mask = mask;
    it.iItem = item;
    it.pszText = const_cast<LPSTR>(text);
    it.state = state;
    it.stateMask = stateMask;
    it.iImage = image;
    it.lParam = lParam;
    return InsertItem(&it);
}

BOOL CListCtrl::SetItem(
    int item, int subItem, UINT mask, LPCTSTR text, int image, UINT state, UINT stateMask, LPARAM lParam)
{
    LVITEM it {};
    it.mask = mask;
    it.iItem = item;
    it.iSubItem = subItem;
    it.pszText = const_cast<LPSTR>(text);
    it.iImage = image;
    it.state = state;
    it.stateMask = stateMask;
    it.lParam = lParam;
    return SetItem(&it);
}

CString CListCtrl::GetItemText(int item, int subItem) const
{
    // Zeroed, so a missing row gives an empty string; texts longer than 4095 bytes are cut.
    char buf[4096] = {};
    GetItemText(item, subItem, buf, sizeof buf);
    return CString(buf);
}

int CListCtrl::GetItemText(int item, int subItem, LPTSTR buf, int max) const
{
    // No mask is needed, because the message itself says that text is wanted and the row travels
    // in wParam.
    LVITEM it {};
    it.iSubItem = subItem;
    it.pszText = buf;
    it.cchTextMax = max;
    return (int)SendMessage(LVM_GETITEMTEXT, (WPARAM)item, (LPARAM)&it);
}

BOOL CListCtrl::SetItemText(int item, int subItem, LPCTSTR text)
{
    LVITEM it {};
    it.iSubItem = subItem;
    it.pszText = const_cast<LPSTR>(text);
    return (BOOL)SendMessage(LVM_SETITEMTEXT, (WPARAM)item, (LPARAM)&it);
}

// The result of GetItem is not checked; since the structure starts zeroed, a missing row returns
// 0, the same as a row whose data is 0.
DWORD_PTR CListCtrl::GetItemData(int item) const
{
    LVITEM it {};
    it.mask = LVIF_PARAM;
    it.iItem = item;
    GetItem(&it);
    return (DWORD_PTR)it.lParam;
}

BOOL CListCtrl::SetItemData(int item, DWORD_PTR data)
{
    LVITEM it {};
    it.mask = LVIF_PARAM;
    it.iItem = item;
    it.lParam = (LPARAM)data;
    return SetItem(&it);
}

BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask)
{
    LVITEM it {};
    it.state = state;
    it.stateMask = mask;
    // The row travels in wParam, so an item of -1 changes every row.
    return (BOOL)SendMessage(LVM_SETITEMSTATE, (WPARAM)item, (LPARAM)&it);
}

// A POSITION holds the row index plus one, so row 0 differs from null, which means no selected
// row.
POSITION CListCtrl::GetFirstSelectedItemPosition() const
{
    int i = GetNextItem(-1, LVNI_SELECTED);
    return reinterpret_cast<POSITION>((intptr_t)(i + 1));
}

// Returns the row at pos and moves pos on to the next selected one. With rows 2 and 5 selected,
// pos starts at 3; the first call returns 2 and sets 6, the second returns 5 and sets null. Call
// it only while pos is not null.
int CListCtrl::GetNextSelectedItem(POSITION& pos) const
{
    int i = (int)reinterpret_cast<intptr_t>(pos) - 1;
    int next = GetNextItem(i, LVNI_SELECTED);
    pos = reinterpret_cast<POSITION>((intptr_t)(next + 1));
    return i;
}

int CListCtrl::HitTest(CPoint pt, UINT* flags) const
{
    LVHITTESTINFO info {};
    info.pt = pt;
    int r = HitTest(&info);
    if (flags)
        *flags = info.flags;
    return r;
}

CImageList* CListCtrl::SetImageList(CImageList* list, int type)
{
    // The previous list comes back as a wrapper from FromHandle, or nullptr if there was none.
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(
        SendMessage(LVM_SETIMAGELIST, (WPARAM)type, (LPARAM)list->GetSafeHandle())));
}

CImageList* CListCtrl::GetImageList(int type) const
{
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(LVM_GETIMAGELIST, (WPARAM)type)));
}

// ---- tree view ----

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR text, HTREEITEM parent, HTREEITEM after)
{
    return InsertItem(TVIF_TEXT, text, 0, 0, 0, 0, 0, parent, after);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR text, int image, int selectedImage, HTREEITEM parent, HTREEITEM after)
{
    return InsertItem(
        TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, text, image, selectedImage, 0, 0, 0, parent, after);
}

// The other overloads end up here. Members not named in the mask are carried along but ignored by
// applyTvItem.
HTREEITEM CTreeCtrl::InsertItem(UINT mask, LPCTSTR text, int image, int selectedImage, UINT state,
    UINT stateMask, LPARAM lParam, HTREEITEM parent, HTREEITEM after)
{
    TVINSERTSTRUCT ins {};
    ins.hParent = parent;
    ins.hInsertAfter = after;
    ins.item.mask = mask;
    ins.item.pszText = const_cast<LPSTR>(text);
    ins.item.iImage = image;
    ins.item.iSelectedImage = selectedImage;
    ins.item.state = state;
    ins.item.stateMask = stateMask;
    ins.item.lParam = lParam;
    return InsertItem(&ins);
}

// Also true for a node that only declares children through TVIF_CHILDREN. An unknown handle gives
// FALSE.
BOOL CTreeCtrl::ItemHasChildren(HTREEITEM item) const
{
    TVITEM it {};
    it.mask = TVIF_CHILDREN;
    it.hItem = item;
    return GetItem(&it) && it.cChildren > 0;
}

CString CTreeCtrl::GetItemText(HTREEITEM item) const
{
    // As in the list view, an unknown node gives an empty string and long texts are cut to the
    // buffer.
    char buf[4096] = {};
    TVITEM it {};
    it.mask = TVIF_TEXT;
    it.hItem = item;
    it.pszText = buf;
    it.cchTextMax = sizeof buf;
    GetItem(&it);
    return CString(buf);
}

BOOL CTreeCtrl::SetItemText(HTREEITEM item, LPCTSTR text)
{
    TVITEM it {};
    it.mask = TVIF_TEXT;
    it.hItem = item;
    it.pszText = const_cast<LPSTR>(text);
    return SetItem(&it);
}

// Returns 0 for an unknown handle, which cannot be told apart from a node whose data is 0.
DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const
{
    TVITEM it {};
    it.mask = TVIF_PARAM;
    it.hItem = item;
    GetItem(&it);
    return (DWORD_PTR)it.lParam;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data)
{
    TVITEM it {};
    it.mask = TVIF_PARAM;
    it.hItem = item;
    it.lParam = (LPARAM)data;
    return SetItem(&it);
}

// An unknown handle gives 0, because the structure starts zeroed.
UINT CTreeCtrl::GetItemState(HTREEITEM item, UINT mask) const
{
    TVITEM it {};
    it.mask = TVIF_STATE;
    it.hItem = item;
    it.stateMask = mask;
    GetItem(&it);
    return it.state & mask;
}

BOOL CTreeCtrl::SetItemState(HTREEITEM item, UINT state, UINT mask)
{
    TVITEM it {};
    it.mask = TVIF_STATE;
    it.hItem = item;
    it.state = state;
    // Only bits in the mask change; state bits outside it are ignored.
    it.stateMask = mask;
    return SetItem(&it);
}

// On failure the two output arguments are left as they were.
BOOL CTreeCtrl::GetItemImage(HTREEITEM item, int& image, int& selectedImage) const
{
    TVITEM it {};
    it.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    it.hItem = item;
    if (!GetItem(&it))
        return FALSE;
    image = it.iImage;
    selectedImage = it.iSelectedImage;
    return TRUE;
}

// Both indexes are always written, so a caller who wants to change one must pass the present value
// of the other.
BOOL CTreeCtrl::SetItemImage(HTREEITEM item, int image, int selectedImage)
{
    TVITEM it {};
    it.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    it.hItem = item;
    it.iImage = image;
    it.iSelectedImage = selectedImage;
    return SetItem(&it);
}

HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* flags) const
{
    TVHITTESTINFO info {};
    info.pt = pt;
    HTREEITEM r = HitTest(&info);
    if (flags)
        *flags = info.flags;
    return r;
}

CImageList* CTreeCtrl::SetImageList(CImageList* list, int type)
{
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(
        SendMessage(TVM_SETIMAGELIST, (WPARAM)type, (LPARAM)list->GetSafeHandle())));
}
