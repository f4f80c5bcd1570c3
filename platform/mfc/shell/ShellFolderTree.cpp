// The Explorer-style folder tree ("ShellFolderTree"): the desktop, its locations and their
// folders, filled when first expanded; the selected folder is shown by the related file list
// and address combo.
#include "platform/mfc/internal/Controls_p.h"
#include "platform/mfc/internal/ItemViews_p.h"
#include "platform/mfc/internal/ShellNamespace_p.h"
#include "platform/mfc/shell/ShellControls.h"

#include <QTreeWidget>

// Each item below the desktop carries its path, and its sub-folders are read only when it is
// expanded or when itemOf() walks through it. Selection changes, whether made by the user or by a
// message, run through selectionMoved(), which tells the related list, then the combo, then the
// parent. makeShellTree() fills the desktop level before it connects the signals, so that this
// first filling notifies nobody.
IMPLEMENT_DYNAMIC(CShellFolderTree, CWnd)

namespace mfc_internal
{

namespace
{

const int RolePath = Qt::UserRole;
// True once the children have been asked for, even if reading failed or found none.
const int RoleFilled = Qt::UserRole + 1;

struct ShellTreeData : ControlData {
    HWND list = nullptr;
    HWND combo = nullptr;
};

class ShellTreeWidget : public Host<QTreeWidget>
{
public:
    using Host::Host;
};

std::string pathOf(QTreeWidgetItem* it)
{
    // The Desktop item has no RolePath, so it yields the same empty string as a null item.
    return it ? it->data(0, RolePath).toString().toStdString() : std::string();
}

QTreeWidgetItem* addFolder(
    QTreeWidgetItem* parent, const QString& name, const std::string& path, const QIcon& icon)
{
    auto* it = new QTreeWidgetItem(parent, QStringList(name));
    it->setData(0, RolePath, QString::fromStdString(path));
    it->setIcon(0, icon);
    // The children do not exist yet, so the expander is decided by a look at the disk. That answer
    // can be too generous: it counts hidden folders and is true without a look on slow file
    // systems. fill() takes the expander away again if nothing turns up.
    it->setChildIndicatorPolicy(folderHasSubFolders(path) ? QTreeWidgetItem::ShowIndicator
                                                          : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    return it;
}

// The sub-folders of an item, once.
void fill(QTreeWidgetItem* it)
{
    if (it->data(0, RoleFilled).toBool())
        return;
    // Marked before reading, so a folder that cannot be read is not tried again at each expansion.
    it->setData(0, RoleFilled, true);
    std::string path = pathOf(it);
    std::vector<FolderEntry> entries;
    // SHCONTF_FOLDERS alone leaves out names that begin with a dot, so itemOf() finds no item for
    // such a sub-folder.
    if (path.empty() || !listFolder(path, SHCONTF_FOLDERS, entries))
        return;
    // One icon, looked up for the folder itself, serves all its children.
    QIcon folderIcon = shellIcon(path, true);
    for (const FolderEntry& e : entries)
        addFolder(it, QString::fromStdString(e.name), joinPath(path, e.name), folderIcon);
    if (!it->childCount())
        it->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

QTreeWidgetItem* fillRoot(QTreeWidget* t)
{
    if (t->topLevelItemCount())
        return t->topLevelItem(0);
    auto* root = new QTreeWidgetItem(t, QStringList("Desktop"));
    root->setIcon(0, locationIcon({ "Desktop", "", "user-desktop" }, true));
    root->setData(0, RoleFilled, true);
    for (const DesktopLocation& l : desktopLocations())
        addFolder(root, QString::fromStdString(l.name), l.path, locationIcon(l, true));
    root->setExpanded(true);
    return root;
}

// The item of a folder, filling and expanding the levels above it.
QTreeWidgetItem* itemOf(QTreeWidget* t, const std::string& folder)
{
    QTreeWidgetItem* root = fillRoot(t);
    if (folder.empty())
        return root;
    std::vector<DesktopLocation> locations = desktopLocations();
    const DesktopLocation* location = locationOf(locations, folder);
    if (!location)
        return nullptr;
    QTreeWidgetItem* it = nullptr;
    for (int i = 0; i < root->childCount() && !it; ++i)
        if (pathOf(root->child(i)) == location->path)
            it = root->child(i);
    // With the location /srv and the names a and b, /srv is filled and expanded, then a, and b is
    // returned unexpanded. A name without an item ends in nullptr, but the levels already passed
    // stay expanded.
    for (const std::string& name : namesBelow(*location, folder)) {
        if (!it)
            return nullptr;
        // Must come before the search, as the children may not exist until now. The itemExpanded
        // signal from setExpanded() calls fill() again, which then returns at once.
        fill(it);
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < it->childCount() && !next; ++i)
            if (it->child(i)->text(0) == QString::fromStdString(name))
                next = it->child(i);
        it->setExpanded(true);
        it = next;
    }
    return it;
}

// The related controls show the selected folder, then the parent hears of it.
void selectionMoved(HWND hwnd)
{
    Window* w = find(hwnd);
    if (!w)
        return;
    auto* t = qobject_cast<QTreeWidget*>(w->widget.data());
    auto* d = static_cast<ShellTreeData*>(w->data.get());
    // The desktop has no path: the related controls go back to the desktop's own view.
    std::string path = pathOf(t->currentItem());
    if (t->currentItem()) {
        if (d->list)
            ::SendMessage(d->list, SHVM_SETFOLDER, 0, (LPARAM)path.c_str());
        if (d->combo)
            ::SendMessage(d->combo, SHVM_SETFOLDER, 0, (LPARAM)path.c_str());
    }
    // The messages above can run code that destroys this window, so the notification needs a fresh
    // lookup.
    if (!(w = find(hwnd)))
        return;
    NMTREEVIEW nm {};
    nm.action = TVC_UNKNOWN;
    nm.itemNew.mask = TVIF_HANDLE | TVIF_PARAM;
    // The handle is the QTreeWidgetItem pointer itself, valid only as long as the item exists.
    nm.itemNew.hItem = reinterpret_cast<HTREEITEM>(t->currentItem());
    sendNm(w, &nm.hdr, TVN_SELCHANGED);
}

LRESULT shellTreeProc(Window* w, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* t = qobject_cast<QTreeWidget*>(w->widget.data());
    auto* d = static_cast<ShellTreeData*>(w->data.get());
    if (!t || !d)
        return nativeDefault(w, hwnd, msg, wParam, lParam);
    switch (msg) {
    case SHTM_SETRELATED:
        d->list = reinterpret_cast<HWND>(wParam);
        d->combo = reinterpret_cast<HWND>(lParam);
        // Brings newly attached controls to the current folder at once instead of at the next
        // change.
        if (t->currentItem())
            selectionMoved(hwnd);
        return 0;
    case SHTM_SELECTPATH: {
        std::string folder = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
        // Item paths are compared as plain strings, so "/srv/a//" has to become "/srv/a". The size
        // test keeps "/" itself.
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        QTreeWidgetItem* it = itemOf(t, folder);
        if (!it)
            return FALSE;
        // Qt emits currentItemChanged only for a real change. Without the direct call, a related
        // list that has moved elsewhere would not come back when the same folder is selected
        // again.
        if (t->currentItem() == it)
            selectionMoved(hwnd); // shown again
        else
            t->setCurrentItem(it);
        t->scrollToItem(it);
        return TRUE;
    }
    case SHTM_GETPATH: {
        std::string path = pathOf(t->currentItem());
        if (lParam)
            *reinterpret_cast<CString*>(lParam) = path.c_str();
        return !path.empty();
    }
    case SHTM_SELECTPARENT: {
        QTreeWidgetItem* it = t->currentItem();
        if (!it)
            return FALSE;
        t->setCurrentItem(it->parent());
        // The Desktop item has no parent, so no item is made current and the highlight is cleared
        // as well.
        if (!it->parent())
            t->clearSelection();
        return t->currentItem() != nullptr;
    }
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default:
        return nativeDefault(w, hwnd, msg, wParam, lParam);
    }
}

QWidget* makeShellTree(Window* w)
{
    auto* t = new ShellTreeWidget(w);
    t->setColumnCount(1);
    t->setHeaderHidden(true);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    w->data = std::make_unique<ShellTreeData>();
    HWND h = w->hwnd;
    fillRoot(t);
    QObject::connect(t, &QTreeWidget::itemExpanded, [](QTreeWidgetItem* it) { fill(it); });
    QObject::connect(
        t, &QTreeWidget::currentItemChanged, [h](QTreeWidgetItem*, QTreeWidgetItem*) { selectionMoved(h); });
    return t;
}

void applyShellTreeStyle(Window* w)
{
    if (auto* t = qobject_cast<QTreeWidget*>(w->widget.data())) {
        // StrongFocus accepts both Tab and a click; without WS_TABSTOP only a click gives focus.
        t->setFocusPolicy((w->style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
        t->setRootIsDecorated(true);
        t->setFrameStyle(borderFrameStyle(w));
    }
}

const char* const shellTreeNames[] = { "shellfoldertree", nullptr };

} // namespace

const ControlClass shellTreeClass { Kind::ShellTree, shellTreeNames, recordProc<shellTreeProc>, CS_DBLCLKS,
    makeShellTree, applyShellTreeStyle, newTemporary<CShellFolderTree>, itemViewFocusChanged, nullptr };

} // namespace mfc_internal
