/*
 * Collects the entries of a copy in order and later builds them into one detached tree. The add
 * methods only record, apart from addFolder's check of path and depth; read() does the file access
 * and leaves the object unchanged. It finds each entry's parent by its path text, so a folder must
 * be added before what lies in it, and paths must begin with the target exactly as it was given.
 */
#include "writer/layout/LayoutCopy.h"

#include "writer/layout/DiscPath.h"

#include <ctime>
#include <unordered_map>

namespace writer
{

namespace
{

// The folder part of a disc path ("\a\b" gives "\a", "\a" gives "\").
std::string parentOf(const std::string& discPath)
{
    const size_t cut = discPath.rfind('\\');
    return cut == 0 || cut == std::string::npos ? std::string("\\") : discPath.substr(0, cut);
}

} // namespace

LayoutCopy::LayoutCopy(std::string target)
    : target_(std::move(target))
{
}

bool LayoutCopy::addFolder(const std::string& discPath, const std::string& sourcePath)
{
    std::vector<std::string> names;
    if (!splitDiscPath(discPath, &names))
        return false;
    // Of the two refusals only this one is recorded as left out; a malformed path just returns
    // false.
    if (int(names.size()) > kMaxLayoutDepth) {
        leftOut_.add(LeftOutReason::DepthLimit, sourcePath);
        return false;
    }
    entries_.push_back({ Kind::Folder, discPath, {} });
    return true;
}

void LayoutCopy::addFile(const std::string& discPath, const std::string& localFile)
{
    entries_.push_back({ Kind::File, discPath, localFile });
}

void LayoutCopy::addLocalFolder(const std::string& discPath, const std::string& localFolder)
{
    entries_.push_back({ Kind::LocalFolder, discPath, localFolder });
}

LocalRead LayoutCopy::read() const
{
    // Taken once, so the folders made by one read all carry the same time.
    const int64_t now = int64_t(std::time(nullptr));
    LocalRead result;
    result.leftOut = leftOut_;
    auto root = std::make_unique<LayoutNode>();
    root->folder = true;
    root->modified = now;
    std::vector<std::string> targetNames;
    // A copy into "\" has no names, and its root stays unnamed.
    if (splitDiscPath(target_, &targetNames) && !targetNames.empty())
        root->name = targetNames.back();
    // The copy's folders by their disc paths.
    std::unordered_map<std::string, LayoutNode*> folders { { target_, root.get() } };
    for (const Entry& entry : entries_) {
        // An entry is skipped when its parent is not in the map or its name is already taken
        // there, so the first entry under a name wins. Folders read from a local folder do not
        // enter the map, so no entry can be placed below them.
        const auto parent = folders.find(parentOf(entry.discPath));
        std::vector<std::string> names;
        if (parent == folders.end() || !splitDiscPath(entry.discPath, &names) || names.empty()
            || parent->second->child(names.back()))
            continue;
        if (entry.kind == Kind::Folder) {
            auto folder = std::make_unique<LayoutNode>();
            folder->name = names.back();
            folder->folder = true;
            folder->modified = now;
            folders[entry.discPath] = parent->second->adopt(std::move(folder));
            continue;
        }
        LocalRead read = entry.kind == Kind::File ? readLocalFile(entry.localPath, entry.discPath)
                                                  : readLocalPath(entry.localPath, entry.discPath);
        // Merged before the node is tested, so a source that gave no node still has its reason
        // reported.
        result.leftOut.merge(read.leftOut);
        if (read.node)
            parent->second->adopt(std::move(read.node));
    }
    result.node = std::move(root);
    return result;
}

} // namespace writer
