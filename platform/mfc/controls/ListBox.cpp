// List boxes ("ListBox"): single and multiple selection lists, with LB_* messages and LBN_*
// notifications, and the class library's CListBox.
#include "platform/mfc/controls/ListBox.h"
#include "platform/mfc/internal/Controls_p.h"
#include "platform/mfc/internal/Dispatch_p.h"
#include "platform/mfc/internal/QtText_p.h"

#include <QListWidget>
#include <cstring>

namespace mfc_internal
{

namespace
{

// Host supplies the link to the Window; the inherited constructors let makeListBox pass it
// straight in.
class ListBox : public Host<QListWidget>
{
public:
    using Host::Host;
};

QWidget* makeListBox(Window* w)
{
    auto* l = new ListBox(w);
    // The handlers capture the handle instead of the Window pointer and look it up at each signal,
    // so a signal that arrives after the window is gone finds null and is dropped. LBS_NOTIFY is
    // also read at that moment, so a later style change takes effect.
    HWND h = w->hwnd;
    QObject::connect(l, &QListWidget::itemSelectionChanged, [h] {
        Window* x = find(h);
        if (x && (x->style & LBS_NOTIFY))
            notifyParent(x, LBN_SELCHANGE);
    });
    QObject::connect(l, &QListWidget::itemDoubleClicked, [h](QListWidgetItem*) {
        Window* x = find(h);
        if (x && (x->style & LBS_NOTIFY))
            notifyParent(x, LBN_DBLCLK);
    });
    return l;
}

void applyListBoxStyle(Window* w)
{
    QWidget* q = w->widget;
    DWORD s = w->style;
    bool tabStop = s & WS_TABSTOP;
    if (auto* l = qobject_cast<QListWidget*>(q)) {
        q->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
        // The first matching style wins: LBS_NOSEL over LBS_EXTENDEDSEL over LBS_MULTIPLESEL, with
        // single selection if none is set.
        l->setSelectionMode((s & LBS_NOSEL) ? QAbstractItemView::NoSelection
                : (s & LBS_EXTENDEDSEL)     ? QAbstractItemView::ExtendedSelection
                : (s & LBS_MULTIPLESEL)     ? QAbstractItemView::MultiSelection
                                            : QAbstractItemView::SingleSelection);
        l->setFrameStyle(borderFrameStyle(w));
        l->setVerticalScrollBarPolicy((s & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    }
}

// Focus notifications depend on LBS_NOTIFY just as the selection ones do.
void listBoxFocusChanged(Window* w, bool gained)
{
    if (w->style & LBS_NOTIFY)
        notifyParent(w, gained ? LBN_SETFOCUS : LBN_KILLFOCUS);
}

UINT listBoxCtlColor(const Window*)
{
    return WM_CTLCOLORLISTBOX;
}

// Answers LB_* messages from the QListWidget, which holds the items, selection and item data.
// Indexes are zero-based rows, and most cases check them first because QListWidget::item returns
// null outside the range.
LRESULT listBoxProc(Window* w, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* l = qobject_cast<QListWidget*>(w->widget.data());
    if (!l)
        return nativeDefault(w, hwnd, msg, wParam, lParam);
    // Copies all texts in row order for the sort and search helpers, so each such message costs
    // time in proportion to the item count.
    auto items = [l] {
        QStringList s;
        for (int i = 0; i < l->count(); ++i)
            s << l->item(i)->text();
        return s;
    };
    // Changes made by messages must not raise itemSelectionChanged, or the parent would get
    // LBN_SELCHANGE for its own calls.
    QSignalBlocker block(l);
    switch (msg) {
    case LB_ADDSTRING: {
        QString s = qs(reinterpret_cast<const char*>(lParam));
        // A sorted list picks the row by text, so the returned index, not the old count, tells the
        // caller where the item went.
        int i = (w->style & LBS_SORT) ? sortedIndex(items(), s) : l->count();
        l->insertItem(i, s);
        return i;
    }
    case LB_INSERTSTRING: {
        int i = (int)(intptr_t)wParam;
        // An index outside the range, -1 included, appends: with 3 items, 7 becomes 3.
        if (i < 0 || i > l->count())
            i = l->count();
        l->insertItem(i, qs(reinterpret_cast<const char*>(lParam)));
        return i;
    }
    case LB_DELETESTRING:
        if ((int)wParam < 0 || (int)wParam >= l->count())
            return LB_ERR;
        // takeItem hands the item over to the caller, so it has to be deleted here. The result is
        // the number of items left.
        delete l->takeItem((int)wParam);
        return l->count();
    case LB_RESETCONTENT:
        l->clear();
        return 0;
    case LB_GETCOUNT:
        return l->count();
    case LB_GETCURSEL:
        // Qt can keep a current row that is not selected, so both are checked before the row is
        // reported.
        return l->currentRow() >= 0 && l->currentItem() && l->currentItem()->isSelected() ? l->currentRow()
                                                                                          : LB_ERR;
    case LB_SETCURSEL: {
        int i = (int)(intptr_t)wParam;
        // Cleared first so that just the requested row ends up selected, also in the
        // multiple-selection modes.
        l->clearSelection();
        if (i < 0 || i >= l->count()) {
            l->setCurrentRow(-1);
            return i == -1 ? LB_ERR : LB_ERR;
        }
        l->setCurrentRow(i);
        l->item(i)->setSelected(true);
        return i;
    }
    case LB_SETSEL: {
        // The row is in lParam and the on/off flag in wParam, the reverse of most messages here;
        // row -1 applies the flag to every item.
        int i = (int)lParam;
        if (i == -1) {
            for (int k = 0; k < l->count(); ++k)
                l->item(k)->setSelected(wParam != 0);
            return 0;
        }
        if (i < 0 || i >= l->count())
            return LB_ERR;
        l->item(i)->setSelected(wParam != 0);
        return 0;
    }
    case LB_GETSEL: {
        int i = (int)wParam;
        if (i < 0 || i >= l->count())
            return LB_ERR;
        return l->item(i)->isSelected() ? 1 : 0;
    }
    case LB_GETSELCOUNT:
        return (LRESULT)l->selectedItems().size();
    case LB_GETSELITEMS: {
        int* out = reinterpret_cast<int*>(lParam);
        int n = 0;
        // Writes rows in ascending order and stops at the capacity in wParam: with rows 1, 4 and 6
        // selected and room for 2, it stores 1 and 4 and returns 2.
        for (int i = 0; i < l->count() && n < (int)wParam; ++i)
            if (l->item(i)->isSelected())
                out[n++] = i;
        return n;
    }
    case LB_GETTEXT: {
        int i = (int)wParam;
        if (i < 0 || i >= l->count())
            return LB_ERR;
        std::string s = us(l->item(i)->text());
        if (lParam)
            memcpy(reinterpret_cast<char*>(lParam), s.c_str(), s.size() + 1);
        return (LRESULT)s.size();
    }
    case LB_GETTEXTLEN: {
        int i = (int)wParam;
        if (i < 0 || i >= l->count())
            return LB_ERR;
        // Measures the same converted string that LB_GETTEXT copies, so the two lengths agree even
        // where a character takes several bytes.
        return (LRESULT)us(l->item(i)->text()).size();
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
        return findItem(items(), qs(reinterpret_cast<const char*>(lParam)), (int)(intptr_t)wParam,
            msg == LB_FINDSTRINGEXACT);
    case LB_SELECTSTRING: {
        // A negative result means no match and leaves the selection as it was.
        int i = findItem(items(), qs(reinterpret_cast<const char*>(lParam)), (int)(intptr_t)wParam, false);
        if (i >= 0) {
            l->setCurrentRow(i);
            l->item(i)->setSelected(true);
        }
        return i;
    }
    case LB_GETITEMDATA: {
        int i = (int)wParam;
        if (i < 0 || i >= l->count())
            return LB_ERR;
        // An item whose data was not set reads as 0.
        return (LRESULT)l->item(i)->data(Qt::UserRole).toLongLong();
    }
    case LB_SETITEMDATA: {
        int i = (int)wParam;
        if (i < 0 || i >= l->count())
            return LB_ERR;
        l->item(i)->setData(Qt::UserRole, QVariant((qlonglong)lParam));
        return TRUE;
    }
    case LB_GETTOPINDEX: {
        // Hit-tests a point just inside the top left corner; an empty list reports row 0.
        QListWidgetItem* top = l->itemAt(2, 2);
        return top ? l->row(top) : 0;
    }
    case LB_SETTOPINDEX:
        if ((int)wParam >= 0 && (int)wParam < l->count())
            l->scrollToItem(l->item((int)wParam), QAbstractItemView::PositionAtTop);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_ERASEBKGND:
        return 1;
    default:
        // Signals must flow again before default handling, so that selection changes raised there
        // reach the handlers from makeListBox.
        block.unblock();
        return nativeDefault(w, hwnd, msg, wParam, lParam);
    }
}

// The null entry ends the list of class names.
const char* const listBoxNames[] = { "listbox", nullptr };

} // namespace

const ControlClass listBoxClass { Kind::ListBox, listBoxNames, recordProc<listBoxProc>, CS_DBLCLKS,
    makeListBox, applyListBoxStyle, newTemporary<CListBox>, listBoxFocusChanged, listBoxCtlColor };

} // namespace mfc_internal

IMPLEMENT_DYNAMIC(CListBox, CWnd)

void CListBox::DrawItem(LPDRAWITEMSTRUCT)
{
}
void CListBox::MeasureItem(LPMEASUREITEMSTRUCT)
{
}
// Goes through the shared owner-draw helper; derived classes override DrawItem and MeasureItem,
// whose versions here do nothing.
BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    return mfc_internal::reflectOwnerDraw(this, message, wParam, lParam, result);
}
