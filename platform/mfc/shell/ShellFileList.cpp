// The Explorer-style file list ("ShellFileList"): the entries of one folder (LocalFolderModel:
// names kept as their bytes, watched for changes) in report, large-icon, small-icon or list
// view, with multiple selection. Opening a folder selects it in the related tree.
#include "platform/mfc/internal/Controls_p.h"
#include "platform/mfc/internal/Input_p.h"
#include "platform/mfc/internal/ItemViews_p.h"
#include "platform/mfc/internal/LocalFolderModel_p.h"
#include "platform/mfc/internal/ShellNamespace_p.h"
#include "platform/mfc/shell/ShellControls.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <algorithm>

// Two Qt views, a QTreeView for report and a QListView for the other three styles, sit on one
// model and one selection model, and setView() decides which of them is shown. makeShellList()
// builds the widget and its ShellListData, and shellListProc() then answers the SHVM_ and SHLM_
// messages from both. A double-clicked folder goes to the related tree first, whose selection
// change sends SHVM_SETFOLDER to its own related list. Callbacks keep the HWND and look the Window
// up again, because a notification handler may destroy it.
IMPLEMENT_DYNAMIC(CShellFolderView, CWnd)
IMPLEMENT_DYNAMIC(CShellFileList, CShellFolderView)

namespace mfc_internal
{

namespace
{

struct ShellListData : ControlData {
    HWND tree = nullptr;
    // Empty while the desktop is shown; set only after the model has accepted the folder.
    std::string folder;
    UINT view = LVS_REPORT;
};

// Names show the shell's icons (the system image lists, drawn on the window thread).
class ShellIconDelegate : public QStyledItemDelegate
{
public:
    ShellIconDelegate(LocalFolderModel* model, QObject* parent)
        : QStyledItemDelegate(parent)
        , model_(model)
    {
    }
    bool large = false;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base fills in text and state first, then the shell icon replaces whatever decoration
        // it chose. A null icon leaves the base's choice in place.
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.column() != 0)
            return;
        QIcon icon = shellIcon(model_->pathOf(index), !large);
        if (!icon.isNull()) {
            option->icon = icon;
            option->features |= QStyleOptionViewItem::HasDecoration;
            option->decorationSize = large ? QSize(32, 32) : QSize(16, 16);
        }
    }

private:
    LocalFolderModel* model_;
};

class ShellListWidget : public Host<QWidget>
{
public:
    explicit ShellListWidget(Window* w)
        : Host(w)
    {
        model = new LocalFolderModel(this);
        report = new QTreeView(this);
        report->setModel(model);
        report->setRootIsDecorated(false);
        report->setItemsExpandable(false);
        report->setSortingEnabled(true);
        report->sortByColumn(0, Qt::AscendingOrder);
        // Header sections exist only once a model is set, so this has to follow setModel().
        report->header()->resizeSection(0, 200);
        icons = new QListView(this);
        icons->setModel(model);
        // Sharing the selection keeps it when the view changes, and lets the code below ask only
        // the report's selection model. Both views must already have the same model, or Qt refuses
        // the selection model.
        icons->setSelectionModel(report->selectionModel());
        report->setItemDelegate(new ShellIconDelegate(model, report));
        iconDelegate = new ShellIconDelegate(model, icons);
        icons->setItemDelegate(iconDelegate);
        for (QAbstractItemView* v : { (QAbstractItemView*)report, (QAbstractItemView*)icons }) {
            v->setSelectionMode(QAbstractItemView::ExtendedSelection);
            v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        }
        stack = new QStackedLayout(this);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->addWidget(report);
        stack->addWidget(icons);
    }
    LocalFolderModel* model;
    QTreeView* report;
    QListView* icons;
    ShellIconDelegate* iconDelegate;
    QStackedLayout* stack;
};

ShellListWidget* listWidget(Window* w)
{
    // ShellListWidget declares no Q_OBJECT, so qobject_cast is no use here. The result is null
    // when the widget is gone or of another class.
    return dynamic_cast<ShellListWidget*>(w->widget.data());
}

// One QListView serves three styles, so each case sets view mode, icon size, grid and flow anew
// instead of relying on what the last style left. Any other value, LVS_REPORT included, shows the
// tree view and returns early. The focus proxy follows the visible view, so that focus given to
// the host lands where keys are handled.
void setView(ShellListWidget* l, UINT view)
{
    QListView* v = l->icons;
    l->iconDelegate->large = view == LVS_ICON;
    switch (view) {
    case LVS_ICON:
        v->setViewMode(QListView::IconMode);
        v->setIconSize(QSize(32, 32));
        v->setGridSize(QSize(96, 72));
        v->setFlow(QListView::LeftToRight);
        v->setWordWrap(true);
        break;
    case LVS_SMALLICON:
        v->setViewMode(QListView::ListMode);
        v->setIconSize(QSize(16, 16));
        v->setGridSize(QSize(160, 20));
        v->setFlow(QListView::LeftToRight);
        break;
    case LVS_LIST:
        v->setViewMode(QListView::ListMode);
        v->setIconSize(QSize(16, 16));
        // An empty size turns the grid off, which drops the fixed cells that an icon style may
        // have set before.
        v->setGridSize(QSize());
        v->setFlow(QListView::TopToBottom);
        break;
    default:
        l->stack->setCurrentWidget(l->report);
        l->setFocusProxy(l->report);
        return;
    }
    v->setWrapping(true);
    v->setResizeMode(QListView::Adjust);
    v->setMovement(QListView::Static);
    v->setUniformItemSizes(view != LVS_ICON);
    l->stack->setCurrentWidget(v);
    l->setFocusProxy(v);
}

// The selected rows in list order.
std::vector<QModelIndex> selectedRows(ShellListWidget* l)
{
    // Qt promises no order for selectedRows(), and it lists a row only if all its columns are
    // selected.
    QModelIndexList rows = l->report->selectionModel()->selectedRows(0);
    std::vector<QModelIndex> out(rows.begin(), rows.end());
    std::sort(
        out.begin(), out.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    return out;
}

void opened(HWND hwnd, const QModelIndex& index)
{
    Window* w = find(hwnd);
    if (!w)
        return;
    auto* d = static_cast<ShellListData*>(w->data.get());
    ShellListWidget* l = listWidget(w);
    NMITEMACTIVATE nm {};
    nm.iItem = index.row();
    // A nonzero answer means the parent has dealt with the double click itself. Its handler may
    // also have destroyed the window, so the handle is looked up again before d and l are used.
    if (sendNm(w, &nm.hdr, NM_DBLCLK) || !(w = find(hwnd)))
        return;
    if (!l->model->isFolder(index))
        return;
    // Taken before any message goes out, since a change of folder can invalidate the index.
    std::string path = l->model->pathOf(index);
    // The tree answers nonzero if it has an item for the path, and its selection change then
    // passes the folder on. Without a tree, or without such an item, the list opens the folder
    // itself.
    if (d->tree && ::SendMessage(d->tree, SHTM_SELECTPATH, 0, (LPARAM)path.c_str()))
        return;
    if (find(hwnd))
        ::SendMessage(hwnd, SHVM_SETFOLDER, 0, (LPARAM)path.c_str());
}

// Keys pressed in the views reach the parent as LVN_KEYDOWN.
class KeyReport : public QObject
{
public:
    explicit KeyReport(HWND h)
        : hwnd_(h)
    {
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        Window* w = find(hwnd_);
        if (!w)
            return false;
        NMLVKEYDOWN nm {};
        nm.wVKey = (WORD)virtualKey(static_cast<QKeyEvent*>(e));
        sendNm(w, &nm.hdr, LVN_KEYDOWN);
        // False lets the view still handle the key, so the arrows go on moving the selection.
        return false;
    }

private:
    HWND hwnd_;
};

LRESULT shellListProc(Window* w, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    ShellListWidget* l = listWidget(w);
    auto* d = static_cast<ShellListData*>(w->data.get());
    if (!l || !d)
        return nativeDefault(w, hwnd, msg, wParam, lParam);
    switch (msg) {
    case SHVM_SETRELATED:
        d->tree = reinterpret_cast<HWND>(wParam);
        return 0;
    case SHVM_SETFOLDER: {
        std::string folder = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
        if (folder.empty()) { // the desktop: the file system's root entry, as at the start
            d->folder.clear();
            l->report->selectionModel()->clearSelection();
            l->model->showRoot();
            return TRUE;
        }
        // On failure the old folder name and the selection stay as they were.
        if (!l->model->setFolder(folder))
            return FALSE;
        d->folder = folder;
        l->report->selectionModel()->clearSelection();
        return TRUE;
    }
    case SHVM_GETFOLDER:
        if (lParam)
            *reinterpret_cast<CString*>(lParam) = d->folder.c_str();
        return !d->folder.empty();
    case SHLM_SETVIEW: {
        UINT view = (UINT)wParam & LVS_TYPEMASK;
        d->view = view;
        // The view type is a number in the masked bits, not a set of flags, so the old one is
        // cleared first. Going from LVS_REPORT (1) to LVS_SMALLICON (2), a plain OR would give 3,
        // which is LVS_LIST.
        w->style = (w->style & ~LVS_TYPEMASK) | view;
        storeStyle(w);
        setView(l, view);
        return 0;
    }
    case SHLM_GETVIEW:
        return d->view;
    case SHLM_GETSELECTED: {
        std::vector<QModelIndex> rows = selectedRows(l);
        if (auto* out = reinterpret_cast<CStringArray*>(lParam)) {
            out->RemoveAll();
            for (const QModelIndex& i : rows)
                out->Add(l->model->pathOf(i).c_str());
        }
        // The count comes back with a null lParam too, so a caller can ask for it alone.
        return (LRESULT)rows.size();
    }
    case SHLM_GETCOUNT:
        return l->model->rowCount(l->report->rootIndex());
    case SHLM_SELECT: {
        QModelIndex i = l->model->index((int)wParam, 0, l->report->rootIndex());
        if (!i.isValid())
            return FALSE;
        // Whole rows are selected because selectedRows() passes over partly selected ones. A
        // nonzero lParam adds the row to the selection, zero replaces the selection with it.
        auto flags = QItemSelectionModel::Rows
            | (lParam ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect);
        l->report->selectionModel()->setCurrentIndex(i, flags);
        return TRUE;
    }
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default:
        return nativeDefault(w, hwnd, msg, wParam, lParam);
    }
}

QWidget* makeShellList(Window* w)
{
    auto* l = new ShellListWidget(w);
    auto data = std::make_unique<ShellListData>();
    data->view = w->style & LVS_TYPEMASK;
    w->data = std::move(data);
    setView(l, w->style & LVS_TYPEMASK);
    HWND h = w->hwnd;
    for (QAbstractItemView* v : { (QAbstractItemView*)l->report, (QAbstractItemView*)l->icons }) {
        QObject::connect(v, &QAbstractItemView::doubleClicked, [h](const QModelIndex& i) { opened(h, i); });
        v->installEventFilter(new KeyReport(h));
    }
    return l;
}

void applyShellListStyle(Window* w)
{
    if (ShellListWidget* l = listWidget(w)) {
        l->setFocusPolicy((w->style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
        // The host is a plain QWidget without a frame, so the border goes on the inner views.
        for (QAbstractItemView* v : { (QAbstractItemView*)l->report, (QAbstractItemView*)l->icons })
            if (auto* f = qobject_cast<QFrame*>(v))
                f->setFrameStyle(borderFrameStyle(w));
    }
}

const char* const shellListNames[] = { "shellfilelist", nullptr };

} // namespace

const ControlClass shellListClass { Kind::ShellList, shellListNames, recordProc<shellListProc>, CS_DBLCLKS,
    makeShellList, applyShellListStyle, newTemporary<CShellFileList>, nullptr, nullptr };

} // namespace mfc_internal
