// The system image lists over the desktop's icon theme (freedesktop icon names from the
// MIME database), with the style's standard icons where the theme has none.
#include "platform/mfc/ShellApi.h"
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/gdi/GdiBridge.h"
#include "platform/mfc/internal/ImageLists_p.h"
#include "platform/mfc/internal/QtText_p.h"
#include "platform/mfc/internal/ShellNamespace_p.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMimeDatabase>
#include <QStyle>
#include <cstring>
#include <map>
#include <string>

using mfc_internal::copyText;

namespace
{

// Answers shell file-info queries from image lists that fill on demand. SHGetFileInfo turns a path
// or an item identifier list into a local path and then into an ordered list of theme icon names;
// the joined names key the index cache kept here, and a miss renders the icon and adds it. The two
// lists, one per size, are shared by all callers, so an index means something only together with
// the list it came from. shellIcon and locationIcon query the same function and turn list and
// index back into a QIcon.
struct SystemList {
    HIMAGELIST list = nullptr;
    int size = 16;
    std::map<std::string, int> indexes; // icon key -> position in the list
};

// Slot 0 holds 16-pixel images and slot 1 holds 32-pixel ones. Each list is created at its first
// request, and a null list is tried again at the next one.
SystemList& systemList(bool small)
{
    static SystemList lists[2];
    SystemList& s = lists[small ? 0 : 1];
    if (!s.list) {
        s.size = small ? 16 : 32;
        s.list = ImageList_Create(s.size, s.size, ILC_COLOR32 | ILC_MASK, 32, 32);
    }
    return s;
}

// The first name the theme has wins, so callers put the most specific first. Without a
// QApplication there is no style to ask and the icon is null.
QIcon themeIcon(const QStringList& names, QStyle::StandardPixmap fallback)
{
    for (const QString& n : names)
        if (!n.isEmpty() && QIcon::hasThemeIcon(n))
            return QIcon::fromTheme(n);
    if (QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return app->style()->standardIcon(fallback);
    return QIcon();
}

} // namespace

DWORD_PTR SHGetFileInfo(LPCSTR path, DWORD attributes, SHFILEINFO* info, UINT infoSize, UINT flags)
{
    if (!path || !info || infoSize < sizeof(SHFILEINFO))
        return 0;
    std::string local, shownName, shownIcon;
    // With SHGFI_PIDL the path argument is an item list in disguise, not text.
    if (flags & SHGFI_PIDL) {
        mfc_internal::IdListTarget t;
        if (!mfc_internal::resolveIdList(reinterpret_cast<LPCITEMIDLIST>(path), t))
            return 0;
        if (t.path.empty()) // the desktop
            t.location = { "Desktop", QDir::homePath().toStdString(), "user-desktop" };
        local = t.path.empty() ? t.location.path : t.path;
        // A location brings its own name and icon, so the desktop shows as "Desktop" and not under
        // the home folder's name.
        if (t.path.empty() || t.isLocation) {
            shownName = t.location.name;
            shownIcon = t.location.icon;
        }
        // From here an item list must name something that exists: its kind is read from the disk,
        // not from the caller's attributes.
        flags &= ~SHGFI_USEFILEATTRIBUTES;
    } else {
        // The test below needs the converted path with forward slashes: "C:" and "C:/" become "/",
        // while "C:/a" has four characters and stays.
        local = platform::LocalPath(path);
        // A drive root ("C:\") names the file system's root.
        if (local.size() <= 3 && local.size() >= 2 && isalpha((unsigned char)local[0]) && local[1] == ':'
            && (local.size() == 2 || local[2] == '/'))
            local = "/";
    }
    QString qpath = QString::fromUtf8(local.c_str());
    bool folder;
    // The caller's attributes decide here without a look at the disk, so a name with no file
    // behind it still gets an icon.
    if (flags & SHGFI_USEFILEATTRIBUTES) {
        folder = attributes & FILE_ATTRIBUTE_DIRECTORY;
    } else {
        QFileInfo fi(qpath);
        if (!fi.exists())
            return 0;
        folder = fi.isDir();
    }
    bool open = folder && (flags & SHGFI_OPENICON);

    QStringList names;
    QString typeName;
    QStyle::StandardPixmap fallback;
    if (!shownIcon.empty())
        names << QString::fromStdString(shownIcon);
    if (folder) {
        names << (open ? "folder-open" : "folder");
        if (open)
            names << "folder";
        typeName = "Folder";
        fallback = open ? QStyle::SP_DirOpenIcon : QStyle::SP_DirIcon;
    } else {
        QMimeDatabase db;
        // MatchExtension goes by the name alone, which suits a file that may not exist.
        QMimeType type = (flags & SHGFI_USEFILEATTRIBUTES)
            ? db.mimeTypeForFile(qpath, QMimeDatabase::MatchExtension)
            : db.mimeTypeForFile(qpath);
        names << type.iconName() << type.genericIconName() << "text-x-generic"
              << "unknown";
        typeName = type.comment();
        fallback = QStyle::SP_FileIcon;
    }

    DWORD_PTR result = 1;
    if (flags & (SHGFI_SYSICONINDEX | SHGFI_ICON)) {
        SystemList& s = systemList(flags & SHGFI_SMALLICON);
        // Files with the same icon names share one image; an open folder's key is
        // "folder-open|folder".
        std::string key = names.join('|').toStdString();
        auto it = s.indexes.find(key);
        int index;
        if (it != s.indexes.end()) {
            index = it->second;
        } else {
            QIcon icon = themeIcon(names, fallback);
            QImage img = icon.pixmap(s.size, s.size).toImage().convertToFormat(QImage::Format_ARGB32);
            // A transparent image stands in for an empty one, so there is still an index to hand
            // out.
            if (img.isNull()) {
                img = QImage(s.size, s.size, QImage::Format_ARGB32);
                img.fill(Qt::transparent);
            }
            HICON h = mfc_internal::iconFromImage(img);
            index = h ? ImageList_AddIcon(s.list, h) : -1;
            if (h)
                DestroyIcon(h);
            // A failed add is not cached, so a later call tries again.
            if (index < 0)
                return 0;
            s.indexes[key] = index;
        }
        info->iIcon = index;
        if (flags & SHGFI_SYSICONINDEX)
            result = reinterpret_cast<DWORD_PTR>(s.list);
        if (flags & SHGFI_ICON) {
            // hIcon is a fresh icon for each call, which the caller destroys. An empty image gives
            // a null handle here, yet the call still succeeds.
            QImage img = themeIcon(names, fallback).pixmap(s.size, s.size).toImage();
            info->hIcon = img.isNull()
                ? nullptr
                : mfc_internal::iconFromImage(img.convertToFormat(QImage::Format_ARGB32));
        }
    }
    if (flags & SHGFI_DISPLAYNAME) {
        // fileName() is empty for the root, hence the explicit "/".
        QString name = !shownName.empty() ? QString::fromStdString(shownName)
            : local == "/"                ? QString("/")
                                          : QFileInfo(qpath).fileName();
        copyText(name, info->szDisplayName, sizeof info->szDisplayName);
    }
    if (flags & SHGFI_TYPENAME)
        copyText(typeName, info->szTypeName, sizeof info->szTypeName);
    if (flags & SHGFI_ATTRIBUTES)
        info->dwAttributes = folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    return result;
}

namespace mfc_internal
{

QIcon shellIcon(const std::string& path, bool small)
{
    SHFILEINFO info {};
    // The result can be cast to a list only because SHGFI_SYSICONINDEX is set; a missing file
    // gives 0 and so a null icon.
    auto list = reinterpret_cast<HIMAGELIST>(SHGetFileInfo(
        path.c_str(), 0, &info, sizeof info, SHGFI_SYSICONINDEX | (small ? SHGFI_SMALLICON : 0)));
    return list ? iconFrom(list, info.iIcon) : QIcon();
}

QIcon locationIcon(const DesktopLocation& location, bool small)
{
    LPITEMIDLIST item = makeLocationItem(location);
    SHFILEINFO info {};
    auto list = item ? reinterpret_cast<HIMAGELIST>(SHGetFileInfo(reinterpret_cast<LPCSTR>(item), 0, &info,
                    sizeof info, SHGFI_PIDL | SHGFI_SYSICONINDEX | (small ? SHGFI_SMALLICON : 0)))
                     : nullptr;
    // Freed only after the query, which reads the item through its path argument.
    ILFree(item);
    return list ? iconFrom(list, info.iIcon) : QIcon();
}

} // namespace mfc_internal
