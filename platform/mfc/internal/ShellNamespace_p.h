#pragma once
// Inside the window layer: the desktop's locations and what the shell namespace and the
// Explorer-style controls share about folders.
#include "platform/mfc/shell/ShellNamespace.h"

#include <QIcon>
#include <string>
#include <vector>

namespace mfc_internal
{

// An item of the desktop: its name, its path and the theme icon that shows it.
struct DesktopLocation {
    std::string name;
    std::string path;
    std::string icon;
};

// Home, Desktop (when it exists), "/" and the mounted volumes, in that order.
std::vector<DesktopLocation> desktopLocations();

// The location a path lies under (the longest matching path; null for none), and the names
// from the location down to the path.
const DesktopLocation* locationOf(const std::vector<DesktopLocation>& locations, const std::string& path);
std::vector<std::string> namesBelow(const DesktopLocation& location, const std::string& path);

// One item: a desktop location, or a name inside a folder.
LPITEMIDLIST makeLocationItem(const DesktopLocation& location);
LPITEMIDLIST makeNameItem(const std::string& name);

// What an absolute list names: the desktop (an empty path), or a path with, for a desktop
// location's own list, the location. False for a list that is not one of ours.
struct IdListTarget {
    std::string path;
    bool isLocation = false;
    DesktopLocation location;
};
bool resolveIdList(LPCITEMIDLIST idList, IdListTarget& target);

// The entries of a folder (SHCONTF_FOLDERS, SHCONTF_NONFOLDERS, SHCONTF_INCLUDEHIDDEN: dot
// files), folders first, then by name regardless of case. False when it cannot be read.
struct FolderEntry {
    std::string name;
    bool folder;
};
bool listFolder(const std::string& path, DWORD flags, std::vector<FolderEntry>& entries);
// A path's folder and name joined ("/" + name at the root).
std::string joinPath(const std::string& folder, const std::string& name);

// A folder shows sub-folders: slow or virtual file systems (proc, network, FUSE) answer yes
// without listing; a folder that is one of its own ancestors (a link loop) answers no.
bool folderHasSubFolders(const std::string& path);
bool isLinkLoop(const std::string& path);

// The small or large icon of a path, and of a desktop location (shell icons, GUI thread).
QIcon shellIcon(const std::string& path, bool small);
QIcon locationIcon(const DesktopLocation& location, bool small);

} // namespace mfc_internal
