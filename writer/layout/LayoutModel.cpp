/*
 * Keeps the tree of a data layout and changes it by disc path. Local sources are first read into a
 * detached LocalRead; place() then sends a file to placeFile and a folder to placeTree, whose
 * merge() moves the entries in and settles names that meet. Nodes added to the tree get a rising
 * sequence number and are counted in files_ or folders_, the root excepted, so code that adds or
 * removes nodes must keep the counts in step. Operations that alter the layout end in changed().
 */
#include "writer/layout/LayoutModel.h"

#include "writer/layout/DiscPath.h"
#include "writer/layout/LocalSource.h"
#include "writer/layout/LocalTree.h"

#include <algorithm>
#include <ctime>

namespace writer
{

namespace
{

// The local folder of an AddLayoutTree pattern: a trailing "\*.*" or "/*.*" means every entry.
std::string patternFolder(std::string_view pattern)
{
    std::string folder(pattern);
    for (const char* every : { "\\*.*", "/*.*" }) {
        std::string_view suffix(every);
        if (folder.size() >= suffix.size()
            && folder.compare(folder.size() - suffix.size(), suffix.size(), suffix) == 0) {
            folder.resize(folder.size() - suffix.size());
            return folder.empty() ? "/" : folder;
        }
    }
    if (folder == "*.*")
        return ".";
    return folder;
}

// `existing` is the file `added` came from again (the same path, or the same file through
// another one): adding it once more refreshes the entry instead of making a second one.
bool sameLocalSource(const LayoutNode& existing, const LayoutNode& added)
{
    // An imported file never counts as the same source; what happens to it is left to the
    // ImportedClash value.
    if (existing.folder || added.folder || existing.imported() || existing.localPath.empty())
        return false;
    if (existing.localPath == added.localPath)
        return true;
    // Inode 0 means that no identity is known; without this test, two files lacking one could pass
    // for the same file.
    return existing.stamp.inode != 0 && existing.stamp.device == added.stamp.device
        && existing.stamp.inode == added.stamp.inode;
}

// A name in `folder` for an entry whose own name is taken.
std::string freeName(const LayoutNode& folder, const std::string& name)
{
    return uniqueName(name, [&folder](const std::string& n) { return folder.child(n) != nullptr; });
}

// `file` comes from the local file `read` from now on (refreshed, or no longer the disc's).
void takeSource(LayoutNode& file, const LayoutNode& read)
{
    // The node stays in place with its name and sequence number; only where its data comes from
    // changes.
    file.localPath = read.localPath;
    file.size = read.size;
    file.modified = read.modified;
    file.stamp = read.stamp;
    file.importedFrom.clear();
}

// Imported files of the folder `into` that the entries of `tree` meet under their own names.
uint64_t importedMet(const LayoutNode& into, const LayoutNode& tree)
{
    // Follows the same pairs as merge(): folders that meet are entered, and an imported file
    // counts only when a file meets it. A folder that meets an imported file adds nothing, since
    // it would get another name.
    uint64_t met = 0;
    for (const auto& entry : tree.children) {
        const LayoutNode* existing = into.child(entry->name);
        if (!existing)
            continue;
        if (existing->folder && entry->folder)
            met += importedMet(*existing, *entry);
        else if (!existing->folder && !entry->folder && existing->imported())
            ++met;
    }
    return met;
}

} // namespace

LayoutModel::LayoutModel()
    : root_(std::make_unique<LayoutNode>())
    , now_([] { return int64_t(std::time(nullptr)); })
{
    root_->folder = true;
}

LayoutModel::~LayoutModel() = default;

LayoutNode* LayoutModel::findNode(const std::vector<std::string>& names) const
{
    LayoutNode* node = root_.get();
    for (const std::string& name : names) {
        // A path that goes on below a file leads nowhere. An empty list of names gives the root.
        if (!node->folder)
            return nullptr;
        node = node->child(name);
        if (!node)
            return nullptr;
    }
    return node;
}

const LayoutNode* LayoutModel::find(std::string_view discPath) const
{
    std::vector<std::string> names;
    return splitDiscPath(discPath, &names) ? findNode(names) : nullptr;
}

// Changes nothing, which lets makeFolders refuse a path before it has made any part of it.
bool LayoutModel::canMakeFolders(const std::vector<std::string>& names) const
{
    if (int(names.size()) > kMaxLayoutDepth)
        return false;
    const LayoutNode* node = root_.get();
    for (const std::string& name : names) {
        node = node->child(name);
        // From the first missing name on, everything would be new, so nothing further can be in
        // the way.
        if (!node)
            return true;
        if (!node->folder)
            return false;
    }
    return true;
}

// The name must be free in `parent`; callers look it up or take one from freeName first. Calling
// changed() is left to them as well.
LayoutNode* LayoutModel::newChild(LayoutNode* parent, const std::string& name, bool folder)
{
    auto node = std::make_unique<LayoutNode>();
    node->name = name;
    node->folder = folder;
    node->sequence = nextSequence_++;
    node->modified = now_();
    (folder ? folders_ : files_) += 1;
    return parent->adopt(std::move(node));
}

LayoutNode* LayoutModel::makeFolders(const std::vector<std::string>& names)
{
    if (!canMakeFolders(names))
        return nullptr;
    LayoutNode* node = root_.get();
    for (const std::string& name : names) {
        LayoutNode* next = node->child(name);
        node = next ? next : newChild(node, name, true);
    }
    return node;
}

bool LayoutModel::addFile(std::string_view discPath, std::string_view localFile, LeftOutList* leftOut)
{
    std::vector<std::string> names;
    if (!splitDiscPath(discPath, &names))
        return false;
    // No local file means that `discPath` names a folder to make. One that exists already, the
    // root included, also gives true.
    if (localFile.empty()) {
        if (!makeFolders(names))
            return false;
        changed();
        return true;
    }
    if (names.empty())
        return false;
    return place(discPath, readLocalFile(std::string(localFile), discPath), ImportedClash::KeepBoth, leftOut);
}

bool LayoutModel::placeFile(
    const std::vector<std::string>& names, const LayoutNode& read, ImportedClash clash)
{
    // `names` must not be empty; place() refuses a file at the root before calling this.
    std::vector<std::string> parentNames(names.begin(), names.end() - 1);
    LayoutNode* parent = makeFolders(parentNames);
    if (!parent)
        return false;
    LayoutNode* file = parent->child(names.back());
    const bool imported = file && !file->folder && file->imported();
    // Returning without changed() is right here: the file exists, so its parent folders did too
    // and nothing was made.
    if (imported && clash == ImportedClash::KeepImported)
        return true;
    // Another entry under the name (a folder, an imported file, another local file) stays: the
    // new file gets a name of its own, as names that meet inside an added folder do.
    if (file && !sameLocalSource(*file, read) && !(imported && clash == ImportedClash::Replace))
        file = newChild(parent, freeName(*parent, names.back()), false);
    else if (!file)
        file = newChild(parent, names.back(), false);
    // Reached with either a new node or an existing one that is refreshed or replaced; both take
    // the source in the same way.
    takeSource(*file, read);
    changed();
    return true;
}

// Counts `node` and everything below it. A sign of -1 becomes 2^64 - 1, and adding that wraps
// around to take one off.
void LayoutModel::count(const LayoutNode& node, int sign)
{
    (node.folder ? folders_ : files_) += uint64_t(int64_t(sign));
    for (const auto& c : node.children)
        count(*c, sign);
}

// Moves the entries of `tree` into the folder `into`: new names are appended with fresh
// creation numbers, folders that exist are merged, a file that is already there from the same
// source is refreshed, an imported file is handled as `clash` says, and any other entry whose
// name is taken gets a name of its own.
void LayoutModel::merge(LayoutNode* into, std::unique_ptr<LayoutNode> tree, ImportedClash clash)
{
    // All at once: a folder of many entries taken one by one from the front costs their square.
    for (std::unique_ptr<LayoutNode>& entry : tree->releaseAll()) {
        LayoutNode* existing = into->child(entry->name);
        // The existing folder keeps its own time and local path, and only the contents of the
        // added one move in. The folder is not counted again; its new entries are counted in the
        // nested call.
        if (existing && existing->folder && entry->folder) {
            merge(existing, std::move(entry), clash);
            continue;
        }
        const bool imported = existing && !existing->folder && !entry->folder && existing->imported();
        if (imported && clash == ImportedClash::KeepImported)
            continue;
        if ((imported && clash == ImportedClash::Replace)
            || (existing && sameLocalSource(*existing, *entry))) {
            takeSource(*existing, *entry);
            continue;
        }
        // Must come before adopt, so that the parent never holds two entries under one name.
        if (existing)
            entry->name = freeName(*into, entry->name);
        // Numbers the new subtree parent first, then children in their order, which is why they
        // are pushed in reverse. A folder with files b and c gets n, b gets n + 1 and c gets n +
        // 2.
        std::vector<LayoutNode*> stack { entry.get() };
        while (!stack.empty()) {
            LayoutNode* n = stack.back();
            stack.pop_back();
            n->sequence = nextSequence_++;
            for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
                stack.push_back(it->get());
        }
        count(*entry, +1);
        into->adopt(std::move(entry));
    }
}

bool LayoutModel::addTree(
    std::string_view discPath, std::string_view pattern, const TreeLimits& limits, LeftOutList* leftOut)
{
    std::vector<std::string> names;
    if (!splitDiscPath(discPath, &names))
        return false;
    // The whole local tree is read before the layout is touched, so a refused read leaves it as it
    // was.
    LocalRead read = readLocalPath(patternFolder(pattern), discPath, limits);
    // A pattern that names a single file is refused; files go in through addFile.
    if (read.node && !read.node->folder)
        return false;
    return place(discPath, std::move(read), ImportedClash::KeepBoth, leftOut);
}

bool LayoutModel::placeTree(
    std::vector<std::string> names, std::unique_ptr<LayoutNode> tree, ImportedClash clash)
{
    // A file already under the new folder's name stays; the folder gets a name of its own.
    if (!names.empty()) {
        // Only the last name can be replaced by a free one. A file in place of a folder further up
        // makes canMakeFolders refuse the path.
        const LayoutNode* parent = findNode(std::vector<std::string>(names.begin(), names.end() - 1));
        const LayoutNode* there = parent && parent->folder ? parent->child(names.back()) : nullptr;
        if (there && !there->folder)
            names.back() = freeName(*parent, names.back());
    }
    if (!canMakeFolders(names))
        return false;
    // Must be asked before makeFolders, after which the folder exists in either case.
    const bool made = !findNode(names);
    LayoutNode* target = makeFolders(names);
    // Only a folder made here takes over the local folder's path and time; one that was there
    // already, or the root, keeps its own.
    if (made && !names.empty()) {
        target->localPath = tree->localPath;
        target->modified = tree->modified;
    }
    merge(target, std::move(tree), clash);
    changed();
    return true;
}

bool LayoutModel::place(std::string_view discPath, LocalRead read, ImportedClash clash, LeftOutList* leftOut)
{
    // Done before any refusal, so the caller learns what was left out even when nothing could be
    // placed.
    if (leftOut)
        leftOut->merge(read.leftOut);
    std::vector<std::string> names;
    if (!read.node || !splitDiscPath(discPath, &names))
        return false;
    if (!read.node->folder)
        return !names.empty() && placeFile(names, *read.node, clash);
    return placeTree(std::move(names), std::move(read.node), clash);
}

uint64_t LayoutModel::importedMetBy(std::string_view discPath, const LocalRead& read) const
{
    std::vector<std::string> names;
    if (!read.node || !splitDiscPath(discPath, &names))
        return 0;
    const LayoutNode* there = findNode(names);
    // When a file meets a folder, the new entry gets a name of its own, so no imported file is
    // met.
    if (!there || there->folder != read.node->folder)
        return 0;
    return read.node->folder ? importedMet(*there, *read.node) : there->imported() ? 1 : 0;
}

void LayoutModel::replace(std::unique_ptr<LayoutNode> root)
{
    // The old tree is destroyed here, so node pointers from find() are no longer valid.
    root_ = std::make_unique<LayoutNode>();
    root_->folder = true;
    // Zeroed before merge(), which counts the entries as it adopts them. Sequence numbers go on
    // from where they were.
    files_ = folders_ = 0;
    merge(root_.get(), std::move(root), ImportedClash::KeepBoth);
    changed();
}

bool LayoutModel::remove(std::string_view discPath)
{
    std::vector<std::string> names;
    if (!splitDiscPath(discPath, &names) || names.empty())
        return false;
    LayoutNode* node = findNode(names);
    if (!node)
        return false;
    // Counted while the subtree is still whole; after the release `node` must not be used.
    count(*node, -1);
    node->parent->release(node);
    changed();
    return true;
}

bool LayoutModel::rename(std::string_view discPath, std::string_view newName, bool folder)
{
    std::vector<std::string> names;
    if (!splitDiscPath(discPath, &names) || names.empty() || !isValidName(newName))
        return false;
    LayoutNode* node = findNode(names);
    if (!node || node->folder != folder)
        return false;
    std::string name(newName);
    // Tested before the lookup of the new name, which would otherwise find the node itself and
    // refuse. Nothing changes, so changed() is not called.
    if (name == node->name)
        return true;
    if (node->parent->child(name))
        return false;
    node->parent->renameChild(node, name);
    changed();
    return true;
}

bool LayoutModel::renameFile(std::string_view discPath, std::string_view newName)
{
    return rename(discPath, newName, false);
}

bool LayoutModel::renameFolder(std::string_view discPath, std::string_view newName)
{
    return rename(discPath, newName, true);
}

bool LayoutModel::list(std::string_view folderPath, std::vector<LayoutEntry>* entries) const
{
    // Cleared first, so a refused path leaves an empty list rather than an old one.
    entries->clear();
    const LayoutNode* folder = find(folderPath);
    if (!folder || !folder->folder)
        return false;
    // Two passes put the folders before the files, each group in the order of the folder's
    // children.
    for (bool folders : { true, false }) {
        for (const auto& c : folder->children) {
            if (c->folder != folders)
                continue;
            LayoutEntry e;
            e.path = childDiscPath(folderPath, c->name);
            e.name = c->name;
            // Only a file that comes from the local disc shows a local path; folders and imported
            // files give an empty one.
            e.localPath = c->folder || c->imported() ? std::string() : c->localPath;
            e.folder = c->folder;
            e.modified = c->modified;
            e.size = c->size;
            entries->push_back(std::move(e));
        }
    }
    return true;
}

bool LayoutModel::hasImported() const
{
    // Walks the tree with its own stack and stops at the first imported node.
    std::vector<const LayoutNode*> stack { root_.get() };
    while (!stack.empty()) {
        const LayoutNode* n = stack.back();
        stack.pop_back();
        if (n->imported())
            return true;
        for (const auto& c : n->children)
            stack.push_back(c.get());
    }
    return false;
}

} // namespace writer
