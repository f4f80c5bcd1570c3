// Tab strips ("SysTabControl32"): tabs with a label, an image and item data, TCM_* messages,
// and TCN_SELCHANGING (which may refuse) then TCN_SELCHANGE when the user picks a tab.
#include "platform/mfc/controls/Tab.h"
#include "platform/mfc/internal/Controls_p.h"
#include "platform/mfc/internal/ImageLists_p.h"
#include "platform/mfc/internal/ItemViews_p.h"
#include "platform/mfc/internal/QtText_p.h"

#include <QTabBar>

IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)

namespace mfc_internal
{

namespace
{

// imageOf and paramOf run parallel to the tabs of the QTabBar: entry i belongs to tab i. An
// insertion or removal must therefore touch the bar and both vectors at the same index, or later
// lookups read another tab's data.
struct TabData : ControlData {
    HIMAGELIST images = nullptr;
    std::vector<int> imageOf;
    std::vector<LPARAM> paramOf;
    int current = -1; // the selection the program knows of
};

class TabWidget : public Host<QTabBar>
{
public:
    using Host::Host;
};

TabData* tabData(Window* w)
{
    return static_cast<TabData*>(w->data.get());
}

// Reads imageOf[i], so the entry must already be in place when this is called; TCM_INSERTITEM
// fills the vectors first for that reason.
void showImage(QTabBar* t, TabData* d, int i)
{
    t->setTabIcon(i, iconFrom(d->images, d->imageOf[i]));
}

// Blocks the bar's signals so that currentChanged does not lead back into userPicked. Selection
// changes made by the program thus send no TCN_* notifications.
void setQuietly(QTabBar* t, int i)
{
    QSignalBlocker b(t);
    t->setCurrentIndex(i);
}

// The user picked a tab: Qt shows it already; the parent may keep the old one.
void userPicked(HWND hwnd, int now)
{
    Window* w = find(hwnd);
    if (!w)
        return;
    auto* t = qobject_cast<QTabBar*>(w->widget.data());
    TabData* d = tabData(w);
    // Nothing to ask when the pick matches the known selection.
    if (now == d->current)
        return;
    // The old tab goes back before the parent is asked, so a handler of TCN_SELCHANGING still sees
    // the old selection both on screen and through TCM_GETCURSEL.
    setQuietly(t, d->current);
    NMHDR nm {};
    // A nonzero answer refuses the change and leaves the old tab in place. The handler may also
    // destroy the window, so the handle is looked up again before w, t or d is used further.
    if (sendNm(w, &nm, TCN_SELCHANGING) || !(w = find(hwnd)))
        return;
    // The handler may have deleted tabs, which can leave the picked index past the end.
    if (now >= t->count())
        return;
    d->current = now;
    setQuietly(t, now);
    sendNm(w, &nm, TCN_SELCHANGE);
}

void rectOf(QTabBar* t, int i, RECT* r)
{
    // QRect::right() and bottom() name the last pixel inside, while a RECT ends one past it. A tab
    // at x 0 that is 50 wide has right() 49 and gives right 50.
    QRect q = t->tabRect(i);
    *r = RECT { q.left(), q.top(), q.right() + 1, q.bottom() + 1 };
}

LRESULT tabProc(Window* w, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* t = qobject_cast<QTabBar*>(w->widget.data());
    TabData* d = tabData(w);
    if (!t || !d)
        return nativeDefault(w, hwnd, msg, wParam, lParam);
    int n = t->count();
    int i = (int)wParam;
    switch (msg) {
    case TCM_GETITEMCOUNT:
        return n;
    case TCM_INSERTITEM: {
        auto* tab = reinterpret_cast<const TCITEM*>(lParam);
        if (!tab || i < 0)
            return -1;
        // An index past the end appends: with 3 tabs, 99 becomes 3. This also keeps the vector
        // insertions below within range.
        i = std::min(i, n);
        QString text = (tab->mask & TCIF_TEXT) && tab->pszText ? qs(tab->pszText) : QString();
        {
            // QTabBar makes the first inserted tab current and would emit currentChanged before
            // the vectors hold its entry.
            QSignalBlocker b(t);
            t->insertTab(i, text);
        }
        // Fields not named in the mask get defaults: -1 for the image and 0 for the item data.
        d->imageOf.insert(d->imageOf.begin() + i, (tab->mask & TCIF_IMAGE) ? tab->iImage : -1);
        d->paramOf.insert(d->paramOf.begin() + i, (tab->mask & TCIF_PARAM) ? tab->lParam : 0);
        showImage(t, d, i);
        // The first tab is selected; a tab inserted before the selection moves it.
        if (d->current < 0)
            d->current = 0;
        else if (i <= d->current)
            ++d->current;
        // With tab 1 selected, inserting at 0 or 1 makes current 2, while inserting at 2 leaves it
        // at 1. The bar is then set to agree with that index.
        setQuietly(t, d->current);
        return i;
    }
    case TCM_DELETEITEM: {
        if (i < 0 || i >= n)
            return FALSE;
        {
            QSignalBlocker b(t);
            t->removeTab(i);
        }
        d->imageOf.erase(d->imageOf.begin() + i);
        d->paramOf.erase(d->paramOf.begin() + i);
        // Removing the selected tab leaves no known selection; removing one before it shifts the
        // index down, so 2 becomes 1 and the same tab stays selected.
        if (i == d->current)
            d->current = -1;
        else if (i < d->current)
            --d->current;
        setQuietly(t, d->current);
        return TRUE;
    }
    case TCM_DELETEALLITEMS: {
        // Qt picks a new current tab as each one goes; the blocker keeps those changes from
        // reaching the parent.
        QSignalBlocker b(t);
        while (t->count())
            t->removeTab(0);
        d->imageOf.clear();
        d->paramOf.clear();
        d->current = -1;
        return TRUE;
    }
    case TCM_GETITEM:
    case TCM_SETITEM: {
        auto* tab = reinterpret_cast<TCITEM*>(lParam);
        if (!tab || i < 0 || i >= n)
            return FALSE;
        if (msg == TCM_GETITEM) {
            // On reading, pszText is the caller's buffer and cchTextMax its size; on writing, it
            // is the source text and cchTextMax is not consulted.
            if (tab->mask & TCIF_TEXT)
                copyItemText(t->tabText(i), tab->pszText, tab->cchTextMax);
            if (tab->mask & TCIF_IMAGE)
                tab->iImage = d->imageOf[i];
            if (tab->mask & TCIF_PARAM)
                tab->lParam = d->paramOf[i];
            return TRUE;
        }
        if ((tab->mask & TCIF_TEXT) && tab->pszText)
            t->setTabText(i, qs(tab->pszText));
        if (tab->mask & TCIF_IMAGE) {
            d->imageOf[i] = tab->iImage;
            showImage(t, d, i);
        }
        if (tab->mask & TCIF_PARAM)
            d->paramOf[i] = tab->lParam;
        return TRUE;
    }
    case TCM_GETCURSEL:
        return d->current;
    case TCM_SETCURSEL: {
        // No notification, as on Windows.
        if (i < 0 || i >= n)
            return -1;
        // The old index is returned, which is -1 if nothing was selected.
        int old = d->current;
        d->current = i;
        setQuietly(t, i);
        return old;
    }
    case TCM_SETIMAGELIST: {
        HIMAGELIST old = d->images;
        d->images = reinterpret_cast<HIMAGELIST>(lParam);
        // The icon size follows the new list when its handle resolves; the icons of existing tabs
        // are then rebuilt from their stored indexes.
        if (ImageListObj* o = imageListObject(d->images))
            t->setIconSize(QSize(o->cx, o->cy));
        for (int k = 0; k < n; ++k)
            showImage(t, d, k);
        return reinterpret_cast<LRESULT>(old);
    }
    case TCM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(d->images);
    case TCM_GETITEMRECT:
        if (i < 0 || i >= n || !lParam)
            return FALSE;
        rectOf(t, i, reinterpret_cast<RECT*>(lParam));
        return TRUE;
    case TCM_HITTEST: {
        auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
        if (!info)
            return -1;
        int hit = t->tabAt(QPoint(info->pt.x, info->pt.y));
        info->flags = hit < 0 ? TCHT_NOWHERE : TCHT_ONITEMLABEL;
        if (hit >= 0 && d->imageOf[hit] >= 0 && d->images) {
            ImageListObj* o = imageListObject(d->images);
            // The icon zone ends at the tab's left edge plus 6 plus the image width: for a tab
            // starting at 100 with 16-pixel images, x below 122 counts as the icon.
            QRect r = t->tabRect(hit);
            // The image comes first in the tab.
            if (o && info->pt.x < r.left() + 6 + o->cx)
                info->flags = TCHT_ONITEMICON;
        }
        return hit;
    }
    case TCM_ADJUSTRECT: {
        // The display area lies below the row of tabs.
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r)
            return 0;
        // Only the top edge moves. With a row 24 high, a window rectangle with top 0 becomes a
        // display area with top 24, and a nonzero wParam reverses that.
        int h = t->sizeHint().height();
        if (wParam)
            r->top -= h;
        else
            r->top += h;
        return 0;
    }
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    default:
        return nativeDefault(w, hwnd, msg, wParam, lParam);
    }
}

QWidget* makeTab(Window* w)
{
    auto* t = new TabWidget(w);
    t->setDrawBase(true);
    t->setExpanding(false);
    w->data = std::make_unique<TabData>();
    // The handler keeps the handle instead of w, so userPicked can look the window up and stop if
    // it is gone.
    HWND h = w->hwnd;
    QObject::connect(t, &QTabBar::currentChanged, [h](int i) { userPicked(h, i); });
    return t;
}

const char* const tabNames[] = { "systabcontrol32", nullptr };

} // namespace

const ControlClass tabClass { Kind::Tab, tabNames, recordProc<tabProc>, CS_DBLCLKS, makeTab,
    applyTabStopStyle, newTemporary<CTabCtrl>, nullptr, nullptr };

} // namespace mfc_internal
