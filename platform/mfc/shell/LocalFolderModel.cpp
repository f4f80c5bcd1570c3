// The shell file list's model: one local folder's entries read with their names' bytes.
#include "platform/mfc/internal/LocalFolderModel_p.h"

#include <QCollator>
#include <QFile>
#include <QLocale>
#include <algorithm>
#include <dirent.h>
#include <map>
#include <sys/stat.h>

namespace mfc_internal
{

namespace
{

// Reads one folder into rows and serves them to Qt views as a sortable four-column table.
// setFolder and showRoot replace all rows in a model reset, while a watcher signal runs update,
// which changes only the rows that differ. The order comes from less, driven by the stored sort
// column and direction, so a refresh keeps the user's choice. Each entry holds its name and path
// as raw bytes beside the decoded text, and file access uses the bytes.
QString shownName(const std::string& bytes)
{
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

// Goes by the last dot: "a.tar.gz" gives "gz File". Names with no dot, only a leading one or a
// trailing one give plain "File".
QString typeOf(const std::string& name, bool folder)
{
    if (folder)
        return QStringLiteral("Folder");
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size())
        return QStringLiteral("File");
    return shownName(name.substr(dot + 1)) + QStringLiteral(" File");
}

std::string joined(const std::string& folder, const std::string& name)
{
    // Avoids a doubled slash at the root: "/" and "etc" give "/etc".
    return folder + (folder.empty() || folder.back() != '/' ? "/" : "") + name;
}

} // namespace

LocalFolderModel::LocalFolderModel(QObject* parent)
    : QAbstractTableModel(parent)
{
    QObject::connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { update(); });
    showRoot();
}

// Returns entries in directory order, unsorted. An empty folder_ stands for the level above the
// root and yields the single row "/"; a folder that cannot be opened yields no rows.
std::vector<LocalFolderModel::Entry> LocalFolderModel::read() const
{
    std::vector<Entry> out;
    if (folder_.empty()) {
        Entry root;
        root.name = root.path = "/";
        root.shown = QStringLiteral("/");
        root.folder = true;
        root.type = typeOf(root.name, true);
        out.push_back(root);
        return out;
    }
    DIR* dir = ::opendir(folder_.c_str());
    if (!dir)
        return out;
    while (dirent* d = ::readdir(dir)) {
        const std::string name = d->d_name;
        // Skips "." and ".." along with the hidden names.
        if (name.empty() || name[0] == '.')
            continue;
        Entry e;
        e.name = name;
        e.path = joined(folder_, name);
        // Folders and files (through links), as the shell shows them: no devices, pipes or
        // dangling links.
        struct stat st {
        };
        if (::stat(e.path.c_str(), &st) != 0 || !(S_ISDIR(st.st_mode) || S_ISREG(st.st_mode)))
            continue;
        e.shown = shownName(name);
        e.folder = S_ISDIR(st.st_mode);
        // Folders count as size 0, so sorting by size leaves them tied and their names decide.
        e.size = e.folder ? 0 : qint64(st.st_size);
        e.modified = QDateTime::fromSecsSinceEpoch(qint64(st.st_mtim.tv_sec));
        e.type = typeOf(name, e.folder);
        out.push_back(std::move(e));
    }
    ::closedir(dir);
    return out;
}

bool LocalFolderModel::setFolder(const std::string& folder)
{
    struct stat st {
    };
    // Checked before anything changes, so a refused folder leaves the current rows and watch in
    // place.
    if (folder.empty() || ::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    // Qt prints a warning when removePaths is given an empty list.
    if (!watcher_.directories().isEmpty())
        watcher_.removePaths(watcher_.directories());
    beginResetModel();
    folder_ = folder;
    entries_ = read();
    // Sorting inside the reset needs no index mapping, since views drop their indexes anyway.
    std::stable_sort(
        entries_.begin(), entries_.end(), [this](const Entry& a, const Entry& b) { return less(a, b); });
    endResetModel();
    // The watcher takes a text path: only a folder whose path is UTF-8 can be watched.
    const QString watched = shownName(folder_);
    // Bytes that are not UTF-8 are replaced when decoded, so encoding the text again gives a
    // different path and the watch is skipped.
    if (QFile::encodeName(watched) == QByteArray(folder_.data(), qsizetype(folder_.size())))
        watcher_.addPath(watched);
    return true;
}

void LocalFolderModel::showRoot()
{
    if (!watcher_.directories().isEmpty())
        watcher_.removePaths(watcher_.directories());
    beginResetModel();
    folder_.clear();
    entries_ = read();
    endResetModel();
}

// Merges a fresh read into the rows instead of resetting, so selections on surviving entries last.
// With rows a, b, c and a, c, d on disk, c and a are matched, b is removed and d is appended; the
// sort at the end puts d in its place. If the folder has gone, the read is empty and all rows go.
void LocalFolderModel::update()
{
    std::vector<Entry> now = read();
    std::map<std::string, Entry> byName;
    for (Entry& e : now)
        byName[e.name] = std::move(e);
    // Runs from the bottom up, so erasing a row does not shift those still to be visited.
    for (int row = int(entries_.size()) - 1; row >= 0; --row) {
        auto it = byName.find(entries_[size_t(row)].name);
        if (it == byName.end()) {
            beginRemoveRows(QModelIndex(), row, row);
            entries_.erase(entries_.begin() + row);
            endRemoveRows();
            continue;
        }
        if (!(it->second == entries_[size_t(row)])) {
            entries_[size_t(row)] = std::move(it->second);
            emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
        }
        // Matched names leave the map, so what remains after the loop is new on disk.
        byName.erase(it);
    }
    if (!byName.empty()) {
        const int first = int(entries_.size());
        // The last row is inclusive, which is why an empty map must not get here.
        beginInsertRows(QModelIndex(), first, first + int(byName.size()) - 1);
        for (auto& [name, e] : byName)
            entries_.push_back(std::move(e));
        endInsertRows();
    }
    sort(sortColumn_, sortOrder_);
}

std::string LocalFolderModel::pathOf(const QModelIndex& index) const
{
    return index.isValid() && size_t(index.row()) < entries_.size() ? entries_[size_t(index.row())].path
                                                                    : std::string();
}

bool LocalFolderModel::isFolder(const QModelIndex& index) const
{
    return index.isValid() && size_t(index.row()) < entries_.size() && entries_[size_t(index.row())].folder;
}

int LocalFolderModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : int(entries_.size());
}

int LocalFolderModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant LocalFolderModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || size_t(index.row()) >= entries_.size())
        return QVariant();
    const Entry& e = entries_[size_t(index.row())];
    if (role == Qt::TextAlignmentRole && index.column() == Size)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    switch (index.column()) {
    case Name:
        return e.shown;
    case Size:
        return e.folder ? QString() : QLocale().formattedDataSize(e.size);
    case Type:
        return e.type;
    case Modified:
        // The root row has no time set, so its cell stays blank.
        return e.modified.isValid() ? QLocale().toString(e.modified, QLocale::ShortFormat) : QString();
    default:
        return QVariant();
    }
}

QVariant LocalFolderModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case Name:
        return QStringLiteral("Name");
    case Size:
        return QStringLiteral("Size");
    case Type:
        return QStringLiteral("Type");
    case Modified:
        return QStringLiteral("Date Modified");
    default:
        return QVariant();
    }
}

// Compares by the sort column, then by shown name, then by raw bytes. The last step separates
// names the collator finds equal, such as "A" and "a", so the order does not depend on how the
// directory was read.
bool LocalFolderModel::less(const Entry& a, const Entry& b) const
{
    // Folders come first in either order.
    if (a.folder != b.folder)
        return a.folder;
    static const QCollator collator = [] {
        QCollator c;
        // Digit runs compare as numbers: "file2" comes before "file10".
        c.setNumericMode(true);
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    int c = 0;
    switch (sortColumn_) {
    case Size:
        c = a.size < b.size ? -1 : a.size > b.size ? 1 : 0;
        break;
    case Type:
        c = collator.compare(a.type, b.type);
        break;
    case Modified:
        c = a.modified < b.modified ? -1 : b.modified < a.modified ? 1 : 0;
        break;
    // The name column lands here with c at 0 and is settled by the name comparison below.
    default:
        break;
    }
    if (c == 0)
        c = collator.compare(a.shown, b.shown);
    if (c == 0)
        c = a.name < b.name ? -1 : a.name > b.name ? 1 : 0;
    return sortOrder_ == Qt::AscendingOrder ? c < 0 : c > 0;
}

// Sorts row numbers first, then moves the entries, so the old-to-new mapping is known. Rows c, a,
// b give order_ 1, 2, 0 and newRow 2, 0, 1: the row that was 0 is now 2.
void LocalFolderModel::sort(int column, Qt::SortOrder order)
{
    sortColumn_ = column;
    sortOrder_ = order;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<size_t> order_(entries_.size());
    for (size_t i = 0; i < order_.size(); ++i)
        order_[i] = i;
    std::stable_sort(
        order_.begin(), order_.end(), [this](size_t a, size_t b) { return less(entries_[a], entries_[b]); });
    std::vector<Entry> sorted;
    sorted.reserve(entries_.size());
    std::vector<int> newRow(entries_.size());
    for (size_t i = 0; i < order_.size(); ++i) {
        newRow[order_[i]] = int(i);
        sorted.push_back(std::move(entries_[order_[i]]));
    }
    entries_ = std::move(sorted);
    // Fetched after layoutAboutToBeChanged, because views may create persistent indexes in answer
    // to that signal. Without the remapping, a selection would stay on the row number and not
    // follow its file.
    QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    for (const QModelIndex& i : from)
        to.append(i.isValid() && size_t(i.row()) < newRow.size() ? index(newRow[size_t(i.row())], i.column())
                                                                 : QModelIndex());
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace mfc_internal
