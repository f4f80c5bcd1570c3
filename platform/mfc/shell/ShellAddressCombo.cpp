// The Explorer-style address combo ("ShellAddressCombo"): the desktop's locations, with the
// shown folder and its ancestors indented under its location, each with its icon. Choosing an
// item selects that folder in the related tree.
#include "platform/mfc/internal/Controls_p.h"
#include "platform/mfc/internal/ShellNamespace_p.h"
#include "platform/mfc/shell/ShellControls.h"

#include <QComboBox>
#include <QStyledItemDelegate>

// Runs the address combo as a window class over a QComboBox. Messages reach shellComboProc, which
// keeps the related tree and shown folder in the window's data and has showFolder rebuild the
// items. A user's choice goes through chosen: with a tree set, only the tree is told, and the
// combo changes when SHVM_SETFOLDER comes back; without one, the combo shows the folder itself.
IMPLEMENT_DYNAMIC(CShellAddressCombo, CShellFolderView)

namespace mfc_internal
{

namespace
{

// The same role QComboBox::addItem uses for its user data, so addItem below stores the path here
// without naming it.
const int RolePath = Qt::UserRole;
const int RoleIndent = Qt::UserRole + 1;
const int kIndent = 12;

struct ShellComboData : ControlData {
    HWND tree = nullptr;
    std::string folder;
};

class ShellComboWidget : public Host<QComboBox>
{
public:
    using Host::Host;
};

// Items of the drop-down list indented by their depth.
class IndentDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem o(option);
        // Only the drop-down rows shift, by 12 pixels a level; a depth of 2 starts 24 pixels in.
        o.rect.adjust(index.data(RoleIndent).toInt() * kIndent, 0, 0, 0);
        QStyledItemDelegate::paint(p, o, index);
    }
};

void addItem(QComboBox* c, const QIcon& icon, const std::string& text, const std::string& path, int indent)
{
    c->addItem(icon, QString::fromStdString(text), QString::fromStdString(path));
    c->setItemData(c->count() - 1, indent, RoleIndent);
}

// Rebuilds the items around one folder and selects it. For "/home/u/docs/new" under location
// "/home/u", "docs" follows the location at indent 1 and "new" at indent 2, and "new" is selected.
// A folder under no location returns false and leaves the items alone.
bool showFolder(QComboBox* c, ShellComboData* d, std::string folder)
{
    // Stops at one character, so "/" survives.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.empty()) { // the desktop: no folder shown, as at the start
        QSignalBlocker b(c);
        c->clear();
        d->folder.clear();
        return true;
    }
    std::vector<DesktopLocation> locations = desktopLocations();
    const DesktopLocation* location = locationOf(locations, folder);
    if (!location)
        return false;
    // Clearing, filling and selecting would otherwise emit index changes as if the choice had
    // moved.
    QSignalBlocker b(c);
    c->clear();
    int selected = 0;
    for (const DesktopLocation& l : locations) {
        addItem(c, locationIcon(l, true), l.name, l.path, 0);
        // Compares addresses, as location points into this same vector; the loop must therefore
        // take its elements by reference.
        if (&l != location)
            continue;
        selected = c->count() - 1;
        std::string path = l.path;
        int indent = 1;
        for (const std::string& name : namesBelow(l, folder)) {
            path = joinPath(path, name);
            addItem(c, shellIcon(path, true), name, path, indent++);
            selected = c->count() - 1;
        }
    }
    c->setCurrentIndex(selected);
    d->folder = folder;
    return true;
}

void chosen(HWND hwnd, int index)
{
    Window* w = find(hwnd);
    if (!w)
        return;
    auto* c = qobject_cast<QComboBox*>(w->widget.data());
    auto* d = static_cast<ShellComboData*>(w->data.get());
    // Copied out of the item before sending, since the tree's answer may clear the combo's items
    // while the message is still running.
    std::string path = c->itemData(index, RolePath).toString().toStdString();
    if (d->tree)
        ::SendMessage(d->tree, SHTM_SELECTPATH, 0, (LPARAM)path.c_str());
    else
        showFolder(c, d, path);
}

LRESULT shellComboProc(Window* w, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* c = qobject_cast<QComboBox*>(w->widget.data());
    auto* d = static_cast<ShellComboData*>(w->data.get());
    if (!c || !d)
        return nativeDefault(w, hwnd, msg, wParam, lParam);
    switch (msg) {
    case SHVM_SETRELATED:
        d->tree = reinterpret_cast<HWND>(wParam);
        return 0;
    case SHVM_SETFOLDER:
        // A null pointer fails, while an empty string clears the combo and succeeds.
        return lParam && showFolder(c, d, reinterpret_cast<LPCSTR>(lParam));
    case SHVM_GETFOLDER:
        if (lParam)
            *reinterpret_cast<CString*>(lParam) = d->folder.c_str();
        // The result tells whether a folder is shown; the string is written only when one was
        // passed.
        return !d->folder.empty();
    default:
        return nativeDefault(w, hwnd, msg, wParam, lParam);
    }
}

QWidget* makeShellCombo(Window* w)
{
    auto* c = new ShellComboWidget(w);
    c->setItemDelegate(new IndentDelegate(c));
    w->data = std::make_unique<ShellComboData>();
    // The handler keeps the handle and not the Window pointer, so chosen can look it up again and
    // do nothing if the window has gone.
    HWND h = w->hwnd;
    // Qt emits activated for a user's choice only, even of the item already current, so
    // setCurrentIndex in showFolder does not come back here.
    QObject::connect(c, QOverload<int>::of(&QComboBox::activated), [h](int i) { chosen(h, i); });
    return c;
}

// The lower-case spelling of SHELLCOMBO_CLASS; nullptr ends the list.
const char* const shellComboNames[] = { "shelladdresscombo", nullptr };

} // namespace

const ControlClass shellComboClass { Kind::ShellCombo, shellComboNames, recordProc<shellComboProc>, 0,
    makeShellCombo, applyTabStopStyle, newTemporary<CShellAddressCombo>, nullptr, nullptr };

} // namespace mfc_internal
