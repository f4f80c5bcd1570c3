// List views ("SysListView32"): report lists with columns and icon grids, item states, images,
// sorting and label editing, with LVM_* messages and LVN_* notifications. The class library's
// CListCtrl is in ListCtrl.cpp; the icon grid's geometry and painting in ListViewIcons.cpp; the
// messages by group in ListViewColumns.cpp, ListViewItems.cpp and ListViewGeometry.cpp.
#include "platform/mfc/controls/ListView.h"
#include "platform/mfc/controls/ListViewIcons_p.h"
#include "platform/mfc/controls/ListView_p.h"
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

namespace mfc_internal::list_view
{

// A null item gives -1, so callers can pass the result of a failed lookup straight in.
int indexOf(QTreeWidget* t, QTreeWidgetItem* it)
{
    return it ? t->indexOfTopLevelItem(it) : -1;
}

// Reads the live selection and focus from the view, not the bits stored under RoleState.
// reportStates compares the two to find out what changed.
UINT stateOf(QTreeWidget* t, QTreeWidgetItem* it)
{
    UINT s = 0;
    if (it->isSelected())
        s |= LVIS_SELECTED;
    if (t->currentItem() == it)
        s |= LVIS_FOCUSED;
    return s;
}

// Sends LVN_ITEMCHANGED for the rows whose live selection or focus differs from what RoleState
// last recorded. Both the selectionChanged and currentChanged signals lead here. Because of the
// comparison, a change already reported for one signal is not sent again for the other.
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
        // Only these two bits are compared. Other state bits, such as the state image index, share
        // the same role and must not count as a selection change.
        UINT old = it->data(0, RoleState).toUInt() & (LVIS_SELECTED | LVIS_FOCUSED);
        UINT now = stateOf(t, it);
        if (old == now)
            continue;
        {
            // Bookkeeping of the control, no change of the item for its watchers.
            QSignalBlocker quiet(t);
            // The new bits are stored before the notification goes out. A handler that changes the
            // selection re-enters this function, and with the old bits still in place it would
            // report the same change again.
            it->setData(
                0, RoleState, (it->data(0, RoleState).toUInt() & ~(LVIS_SELECTED | LVIS_FOCUSED)) | now);
        }
        NMLISTVIEW nm {};
        nm.iItem = i;
        nm.uNewState = now;
        nm.uOldState = old;
        nm.uChanged = LVIF_STATE;
        nm.lParam = (LPARAM)it->data(0, RoleParam).toLongLong();
        sendNm(w, &nm.hdr, LVN_ITEMCHANGED);
        // The handler may destroy the window, so it is looked up again by handle before the next
        // row is touched.
        w = find(hwnd);
        if (!w)
            return;
    }
}

// Bounds-checked row lookup: an index taken from a message may be -1 or past the end, and then
// gives null.
QTreeWidgetItem* lvItem(QTreeWidget* t, int i)
{
    return i >= 0 && i < t->topLevelItemCount() ? t->topLevelItem(i) : nullptr;
}

// Without a small image list this gives an invalid QSize, which makes Qt fall back to the style's
// default icon size.
QSize smallIconSize(const ListData* d)
{
    if (ImageListObj* o = imageListObject(d->images[LVSIL_SMALL]))
        return QSize(o->cx, o->cy);
    return QSize();
}

// Brings the widget in line with the window style and the stored extended style. It also runs
// again when LVM_SETEXTENDEDLISTVIEWSTYLE changes the latter, so each step must bear being
// repeated.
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
            // Must be read before setIconMode, since leaving icon mode is what calls for the icon
            // size to be restored.
            const bool wasIcons = grid->iconMode();
            grid->setIconMode(type == LVS_ICON);
            // Back in rows, the rows' images have the small list's size again.
            if (wasIcons && !grid->iconMode() && d)
                t->setIconSize(smallIconSize(d));
        }
        // Headings belong to the report type alone. Icon, small-icon and list types hide them
        // whatever LVS_NOCOLUMNHEADER says.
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
            // Qt paints the selection of an unfocused view with the Inactive colours. Copying the
            // Active ones over them keeps the selection equally visible when the focus is
            // elsewhere.
            p.setColor(
                QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
            p.setColor(QPalette::Inactive, QPalette::HighlightedText,
                p.color(QPalette::Active, QPalette::HighlightedText));
            t->setPalette(p);
        }
        t->setFrameStyle(borderFrameStyle(w));
    }
}

// Qt aligns each cell separately, so the heading's alignment is copied to the cell whenever its
// text is set.
void setCellText(QTreeWidget* t, QTreeWidgetItem* it, int col, const char* text)
{
    it->setText(col, qs(text));
    it->setTextAlignment(col, Qt::Alignment(t->headerItem()->textAlignment(col)));
}

// Applies only the fields named in item->mask to one cell. The lParam and the state belong to the
// whole row, so they are taken only when iSubItem is 0.
void setLvItemFields(Window* w, QTreeWidget* t, QTreeWidgetItem* it, const LVITEM* item)
{
    auto* d = static_cast<ListData*>(w->data.get());
    int col = item->iSubItem;
    if (col < 0 || col >= std::max(1, t->columnCount()))
        return;
    // LPSTR_TEXTCALLBACK is a marker value, not a pointer to text, and converting it as a string
    // would read invalid memory.
    if ((item->mask & LVIF_TEXT) && item->pszText != LPSTR_TEXTCALLBACK)
        setCellText(t, it, col, item->pszText);
    if (item->mask & LVIF_IMAGE) {
        // The index is kept even if no icon is shown, so that a small image list set later can
        // build the icon from it.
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
            // NoUpdate moves the focus without touching the selection, as the two are separate
            // bits in the message.
            if (st & LVIS_FOCUSED)
                t->setCurrentItem(it, 0, QItemSelectionModel::NoUpdate);
            else if (t->currentItem() == it)
                t->setCurrentItem(nullptr, 0, QItemSelectionModel::NoUpdate);
        }
        // Read only now, because setSelected and setCurrentItem above can run reportStates through
        // the selection signals, and that rewrites RoleState. A value read earlier would put stale
        // bits back.
        UINT keep = it->data(0, RoleState).toUInt();
        // Replaces the masked bits except selection and focus, which stay as reportStates recorded
        // them. For example, a stored 0x1003 with mask 0xF000 and state 0x2000 becomes 0x2003.
        it->setData(0, RoleState,
            (keep & ~(mask & ~(LVIS_SELECTED | LVIS_FOCUSED))) | (st & mask & ~(LVIS_SELECTED | LVIS_FOCUSED))
                | (keep & (LVIS_SELECTED | LVIS_FOCUSED)));
        // Bits 12 to 15 hold the state image index, where 1 is the unchecked box and 2 the checked
        // one: 0x2000 >> 12 is 2, so the box gets checked.
        if (mask & LVIS_STATEIMAGEMASK && (d->exStyle & LVS_EX_CHECKBOXES))
            it->setCheckState(0, ((st & LVIS_STATEIMAGEMASK) >> 12) == 2 ? Qt::Checked : Qt::Unchecked);
    }
}

std::optional<LRESULT> ListMessage::editing()
{
    switch (msg) {
    case LVM_EDITLABEL: {
        QTreeWidgetItem* it = lvItem(t, (int)wParam);
        if (!it)
            return 0;
        NMLVDISPINFO nm {};
        nm.item.iItem = (int)wParam;
        nm.item.lParam = (LPARAM)it->data(0, RoleParam).toLongLong();
        // This local string owns the buffer that pszText points to, so the text is valid for the
        // handler only while the notification is being sent.
        std::string text = us(it->text(0));
        nm.item.pszText = text.data();
        // A nonzero answer from the parent forbids the edit.
        if (sendNm(w, &nm.hdr, LVN_BEGINLABELEDIT))
            return 0;
        if (!find(hwnd))
            return 0;
        d->edit.start(t, it);
        return 0;
    }
    case LVM_GETEDITCONTROL:
        return 0;
    case WM_GETDLGCODE:
        // Asks the dialog manager to leave arrow keys and characters to the list instead of using
        // them for moving between controls.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN: {
        w->nativeInput = true;
        NMLVKEYDOWN nm {};
        nm.wVKey = (WORD)wParam;
        sendNm(w, &nm.hdr, LVN_KEYDOWN);
        return 0;
    }
    case WM_ERASEBKGND:
        // Nonzero means the background is dealt with, so no further erasing is asked for.
        return 1;
    default:
        return std::nullopt;
    }
}

// Offers the message to each group in turn. A group returns nullopt for a message it does not
// handle, and the first real result ends the search, even if that result is 0. What no group
// answers goes to nativeDefault.
LRESULT listViewProc(Window* w, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* t = qobject_cast<QTreeWidget*>(w->widget.data());
    auto* d = static_cast<ListData*>(w->data.get());
    if (!t || !d)
        return nativeDefault(w, hwnd, msg, wParam, lParam);
    ListMessage m { w, hwnd, t, d, msg, wParam, lParam };
    for (auto group : { &ListMessage::columns, &ListMessage::items, &ListMessage::selection,
             &ListMessage::geometry, &ListMessage::looks, &ListMessage::editing })
        if (const std::optional<LRESULT> result = (m.*group)())
            return *result;
    return nativeDefault(w, hwnd, msg, wParam, lParam);
}

namespace
{

class ListViewWidget : public Host<IconGridTree>
{
public:
    using Host::Host;
};

LabelEdit* listEdit(Window* w)
{
    return &static_cast<ListData*>(w->data.get())->edit;
}

// Reports the end of a label edit and hands back the parent's answer. The text is passed as a
// writable buffer; a null pszText tells the parent that the edit was cancelled.
LRESULT labelEdited(Window* w, QTreeWidget* view, QTreeWidgetItem* it, std::string* text)
{
    NMLVDISPINFO nm {};
    nm.item.iItem = indexOf(view, it);
    nm.item.mask = LVIF_TEXT;
    nm.item.pszText = text ? text->data() : nullptr; // none: cancelled
    nm.item.lParam = (LPARAM)it->data(0, RoleParam).toLongLong();
    return sendNm(w, &nm.hdr, LVN_ENDLABELEDIT);
}

// NM_CLICK and its kin carry the item and column clicked.
void reportClick(Window* w, QTreeWidget* view, UINT code, QTreeWidgetItem* it, QPoint client, int col)
{
    NMITEMACTIVATE nm {};
    // A click on empty space is reported too, with item -1 and lParam 0.
    nm.iItem = it ? indexOf(view, it) : -1;
    nm.iSubItem = col < 0 ? 0 : col;
    nm.ptAction = POINT { client.x(), client.y() };
    nm.lParam = it ? (LPARAM)it->data(0, RoleParam).toLongLong() : 0;
    HWND h = w->hwnd;
    sendNm(w, &nm.hdr, code);
    // Activation: a click with one-click activation, otherwise a double click.
    auto* d = static_cast<ListData*>(w->data.get());
    // Exactly one click code activates: NM_CLICK with LVS_EX_ONECLICKACTIVATE, else NM_DBLCLK.
    // Testing for one code keeps a double click from activating the item twice.
    bool oneClick = d && (d->exStyle & LVS_EX_ONECLICKACTIVATE);
    if (!it || (code != (oneClick ? NM_CLICK : NM_DBLCLK)))
        return;
    w = find(h);
    // The first notification's handler may have closed the window or deleted the item. The lookup
    // compares the pointer with the rows still present, and the index is taken afresh below
    // because rows may have moved.
    if (!w || indexOf(view, it) < 0)
        return;
    nm.iItem = indexOf(view, it);
    sendNm(w, &nm.hdr, LVN_ITEMACTIVATE);
}

// Builds the tree widget as a flat list and wires its signals to notifications. The callbacks hold
// the window handle rather than the Window pointer and look it up on each call, so one that fires
// after the window is gone does nothing.
QWidget* makeListView(Window* w)
{
    auto* t = new ListViewWidget(w);
    auto d = std::make_unique<ListData>();
    t->setRootIsDecorated(false);
    t->setItemsExpandable(false);
    t->setUniformRowHeights(true);
    t->setColumnCount(1);
    t->headerItem()->setText(0, QString());
    // RoleState 0 on the heading marks the view's single column as a placeholder that no
    // LVM_INSERTCOLUMN has claimed yet.
    t->headerItem()->setData(0, RoleState, 0);
    t->header()->setStretchLastSection(false);
    t->header()->setSectionsMovable(false);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    w->data = std::move(d);
    HWND h = w->hwnd;
    t->viewport()->installEventFilter(new ViewportFilter(h, reportClick, t->viewport()));
    // Selection and current item change through separate signals, and either can alter the bits
    // that reportStates compares, so both are connected.
    QObject::connect(t->selectionModel(), &QItemSelectionModel::selectionChanged, [h] { reportStates(h); });
    QObject::connect(t->selectionModel(), &QItemSelectionModel::currentChanged, [h] { reportStates(h); });
    QObject::connect(t->header(), &QHeaderView::sectionClicked, [h](int col) {
        Window* x = find(h);
        if (!x)
            return;
        NMLISTVIEW nm {};
        // A heading click concerns no row, hence item -1; the column goes in iSubItem.
        nm.iItem = -1;
        nm.iSubItem = col;
        sendNm(x, &nm.hdr, LVN_COLUMNCLICK);
    });
    LabelEdit::watch(t, h, listEdit, labelEdited);
    t->setBeginDragHandler([h](int item, QPoint client) {
        Window* x = find(h);
        auto* view = x ? qobject_cast<QTreeWidget*>(x->widget.data()) : nullptr;
        // The drag arrives as a row number, which is checked against the present rows before its
        // lParam is read.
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
        // One table serves both bars, since the horizontal codes have the same values as the
        // vertical ones: SB_LINERIGHT equals SB_LINEDOWN, and SB_LEFT equals SB_TOP.
        static const std::pair<int, UINT> codes[] = { { QAbstractSlider::SliderSingleStepAdd, SB_LINEDOWN },
            { QAbstractSlider::SliderSingleStepSub, SB_LINEUP },
            { QAbstractSlider::SliderPageStepAdd, SB_PAGEDOWN },
            { QAbstractSlider::SliderPageStepSub, SB_PAGEUP }, { QAbstractSlider::SliderToMinimum, SB_TOP },
            { QAbstractSlider::SliderToMaximum, SB_BOTTOM }, { QAbstractSlider::SliderMove, SB_THUMBTRACK } };
        // actionTriggered fires when sliderPosition has already moved but value() has not, so
        // sliderPosition gives the new place. Actions missing from the table send nothing.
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

} // namespace mfc_internal::list_view

namespace mfc_internal
{

// Ties the window class name to its message procedure, widget factory and style function, with
// CS_DBLCLKS as the class style.
const ControlClass listViewClass { Kind::ListView, list_view::listViewNames,
    recordProc<list_view::listViewProc>, CS_DBLCLKS, list_view::makeListView, list_view::applyListViewStyle,
    newTemporary<CListCtrl>, itemViewFocusChanged, nullptr };

} // namespace mfc_internal
