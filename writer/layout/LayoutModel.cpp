#include "writer/layout/LayoutModel.h"

#include "platform/outside/LocalFiles.h"
#include "writer/layout/DiscPath.h"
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

bool LayoutModel::canMakeFolders(const std::vector<std::string>& names) const
{
    if (int(names.size()) > kMaxLayoutDepth)
        return false;
    const LayoutNode* node = root_.get();
    for (const std::string& name : names) {
        node = node->child(name);
        if (!node)
            return true;
        if (!node->folder)
            return false;
    }
    return true;
}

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

bool LayoutModel::addFile(std::string_view discPath, std::string_view localFile)
{
    std::vector<std::string> names;
    if (!splitDiscPath(discPath, &names))
        return false;
    if (localFile.empty()) {
        if (!makeFolders(names))
            return false;
        changed();
        return true;
    }
    if (names.empty())
        return false;
    outside::LocalFileFacts facts = outside::ExamineLocalPath(std::string(localFile));
    if (facts.kind != outside::LocalKind::Regular)
        return false;
    std::vector<std::string> parentNames(names.begin(), names.end() - 1);
    if (!canMakeFolders(parentNames))
        return false;
    const LayoutNode* existing = findNode(names);
    if (existing && existing->folder)
        return false;
    LayoutNode* parent = makeFolders(parentNames);
    LayoutNode* file = parent->child(names.back());
    if (!file)
        file = newChild(parent, names.back(), false);
    file->localPath = std::string(localFile);
    file->size = facts.size;
    file->modified = facts.modified;
    file->importedFrom.clear();
    changed();
    return true;
}

void LayoutModel::count(const LayoutNode& node, int sign)
{
    (node.folder ? folders_ : files_) += uint64_t(int64_t(sign));
    for (const auto& c : node.children)
        count(*c, sign);
}

// Moves the entries of `tree` into the folder `into`: new names are appended with fresh
// creation numbers, folders that exist are merged, files that exist take the new source, and
// an entry whose kind differs from the one in place is left out.
void LayoutModel::merge(LayoutNode* into, std::unique_ptr<LayoutNode> tree)
{
    while (!tree->children.empty()) {
        std::unique_ptr<LayoutNode> entry = tree->release(tree->children.front().get());
        LayoutNode* existing = into->child(entry->name);
        if (!existing) {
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
        } else if (existing->folder && entry->folder) {
            merge(existing, std::move(entry));
        } else if (!existing->folder && !entry->folder) {
            existing->localPath = entry->localPath;
            existing->size = entry->size;
            existing->modified = entry->modified;
            existing->importedFrom.clear();
        }
    }
}

bool LayoutModel::addTree(std::string_view discPath, std::string_view pattern, const TreeLimits& limits)
{
    std::vector<std::string> names;
    if (!splitDiscPath(discPath, &names) || !canMakeFolders(names))
        return false;
    LocalTreeReport report;
    int depth = std::min(limits.maxDepth, kMaxLayoutDepth - int(names.size()));
    std::unique_ptr<LayoutNode> tree
        = readLocalTree(patternFolder(pattern), depth, limits.maxEntries, &report);
    if (!tree)
        return false;
    bool made = !findNode(names);
    LayoutNode* target = makeFolders(names);
    if (made && !names.empty()) {
        target->localPath = tree->localPath;
        target->modified = tree->modified;
    }
    merge(target, std::move(tree));
    changed();
    return true;
}

void LayoutModel::replace(std::unique_ptr<LayoutNode> root)
{
    root_ = std::make_unique<LayoutNode>();
    root_->folder = true;
    files_ = folders_ = 0;
    merge(root_.get(), std::move(root));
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
    entries->clear();
    const LayoutNode* folder = find(folderPath);
    if (!folder || !folder->folder)
        return false;
    for (bool folders : { true, false }) {
        for (const auto& c : folder->children) {
            if (c->folder != folders)
                continue;
            LayoutEntry e;
            e.path = childDiscPath(folderPath, c->name);
            e.name = c->name;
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
