// The desktop's locations: the user's Home and Desktop folders, the file system root and the
// mounted volumes a user would open (removable media, other disks), from the mount table.
#include "platform/mfc/internal/ShellNamespace_p.h"

#include <QDir>
#include <QStandardPaths>
#include <QStorageInfo>
#include <sys/stat.h>

namespace mfc_internal
{

namespace
{

bool isFolder(const std::string& path)
{
    // stat follows symbolic links, so a link to a folder counts as a folder.
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Mounts of the system itself are not volumes of the user.
bool userVolume(const QString& root)
{
    static const char* const systemRoots[]
        = { "/proc", "/sys", "/dev", "/run", "/boot", "/snap", "/var", "/tmp", "/usr", "/etc", "/home" };
    if (root == "/")
        return false;
    // Tested before the system roots, because /run/media/ lies below /run and would be refused
    // there.
    if (root.startsWith("/media/") || root.startsWith("/mnt/") || root.startsWith("/run/media/"))
        return true;
    // The added slash keeps whole names apart: /var/lib is refused, /variety is not.
    for (const char* s : systemRoots)
        if (root == s || root.startsWith(QString(s) + "/"))
            return false;
    return true;
}

} // namespace

std::vector<DesktopLocation> desktopLocations()
{
    std::vector<DesktopLocation> out;
    std::string home = QDir::homePath().toStdString();
    if (isFolder(home))
        out.push_back({ "Home", home, "user-home" });
    std::string desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation).toStdString();
    // When both paths are the same folder, it is listed once, as Home.
    if (desktop != home && isFolder(desktop))
        out.push_back({ "Desktop", desktop, "user-desktop" });
    // Added without a check, so locationOf finds a location for whatever path it gets from this
    // list.
    out.push_back({ "/", "/", "drive-harddisk" });
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        QString root = v.rootPath();
        if (!v.isValid() || !userVolume(root))
            continue;
        std::string path = root.toStdString();
        if (!isFolder(path))
            continue;
        QString label = v.displayName();
        out.push_back({ (label.isEmpty() ? root : label).toStdString(), path, "drive-removable-media" });
    }
    return out;
}

const DesktopLocation* locationOf(const std::vector<DesktopLocation>& locations, const std::string& path)
{
    const DesktopLocation* best = nullptr;
    for (const DesktopLocation& l : locations) {
        // The character after the prefix must be a slash, so /mnt/usb2 is not under /mnt/usb.
        bool under = path == l.path || l.path == "/"
            || (path.compare(0, l.path.size(), l.path) == 0 && path.size() > l.path.size()
                && path[l.path.size()] == '/');
        // The longest match wins, so a file on a volume belongs to the volume and not to the root.
        // The result points into the caller's vector and is valid only while that stays unchanged.
        if (under && (!best || l.path.size() > best->path.size()))
            best = &l;
    }
    return best;
}

std::vector<std::string> namesBelow(const DesktopLocation& location, const std::string& path)
{
    std::vector<std::string> names;
    // The path must lie under the location. For /mnt/usb and /mnt/usb/a//b reading starts at index
    // 9 and gives a and b, the empty name being skipped. The root's path is its own slash, so
    // there reading starts at 1.
    size_t at = location.path == "/" ? 1 : location.path.size() + 1;
    while (at < path.size()) {
        size_t end = path.find('/', at);
        if (end == std::string::npos)
            end = path.size();
        std::string name = path.substr(at, end - at);
        if (!name.empty() && name != ".")
            names.push_back(name);
        at = end + 1;
    }
    return names;
}

} // namespace mfc_internal
