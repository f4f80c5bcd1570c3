#pragma once
// Inside the window layer: the entries of one local folder for the shell file list, read as the
// file system names them. Names are kept as their bytes (a name that is not UTF-8 is listed,
// shown with U+FFFD where its bytes cannot be read, and handed on as the bytes it is), folders
// first, dot files left out; the folder is watched and read again when it changes, so rows come
// and go with their selection kept.
#include <QAbstractTableModel>
#include <QDateTime>
#include <QFileSystemWatcher>
#include <string>
#include <vector>

namespace mfc_internal
{

class LocalFolderModel : public QAbstractTableModel
{
public:
    enum Column { Name, Size, Type, Modified, ColumnCount };

    explicit LocalFolderModel(QObject* parent = nullptr);

    // Lists `folder` (its bytes); false when it is no folder.
    bool setFolder(const std::string& folder);
    // The desktop: the file system's root as the one entry.
    void showRoot();
    const std::string& folder() const { return folder_; }

    // The entry's path as bytes, and whether it is a folder.
    std::string pathOf(const QModelIndex& index) const;
    bool isFolder(const QModelIndex& index) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    struct Entry {
        std::string name; // bytes
        std::string path; // bytes
        QString shown;
        bool folder = false;
        qint64 size = 0;
        QDateTime modified;
        QString type;
        bool operator==(const Entry& other) const = default;
    };
    // The folder's entries as they are now.
    std::vector<Entry> read() const;
    // Brings the rows to the folder's entries: gone ones removed, changed ones updated, new ones
    // added, then sorted again.
    void update();
    bool less(const Entry& a, const Entry& b) const;

    std::string folder_;
    std::vector<Entry> entries_;
    QFileSystemWatcher watcher_;
    int sortColumn_ = Name;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

} // namespace mfc_internal
