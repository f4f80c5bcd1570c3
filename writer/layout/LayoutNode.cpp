/*
 * Keeps a folder's children in two views at once: the owning list, which holds their order, and a
 * name index of plain pointers into it. Adopting, releasing and renaming update both, so the name
 * of a node that has a parent has to change through renameChild.
 */
#include "writer/layout/LayoutNode.h"

#include <algorithm>

namespace writer
{

LayoutNode* LayoutNode::child(const std::string& childName) const
{
    auto it = byName_.find(childName);
    return it == byName_.end() ? nullptr : it->second;
}

LayoutNode* LayoutNode::adopt(std::unique_ptr<LayoutNode> node)
{
    node->parent = this;
    LayoutNode* raw = node.get();
    byName_[raw->name] = raw;
    children.push_back(std::move(node));
    return raw;
}

std::unique_ptr<LayoutNode> LayoutNode::release(LayoutNode* node)
{
    auto it = std::find_if(children.begin(), children.end(), [&](const auto& c) { return c.get() == node; });
    if (it == children.end())
        return nullptr;
    // Ownership moves out before the erase destroys the slot, which keeps the name readable for
    // the index.
    std::unique_ptr<LayoutNode> taken = std::move(*it);
    children.erase(it);
    byName_.erase(taken->name);
    taken->parent = nullptr;
    return taken;
}

std::vector<std::unique_ptr<LayoutNode>> LayoutNode::releaseAll()
{
    std::vector<std::unique_ptr<LayoutNode>> taken = std::move(children);
    children.clear();
    byName_.clear();
    for (auto& c : taken)
        c->parent = nullptr;
    return taken;
}

void LayoutNode::renameChild(LayoutNode* node, const std::string& newName)
{
    // The index still holds the old name, so its key goes before the name is overwritten; the
    // child keeps its place in the list.
    byName_.erase(node->name);
    node->name = newName;
    byName_[newName] = node;
}

std::unique_ptr<LayoutNode> LayoutNode::clone() const
{
    auto copy = std::make_unique<LayoutNode>();
    copy->name = name;
    copy->folder = folder;
    copy->sequence = sequence;
    copy->localPath = localPath;
    copy->size = size;
    copy->modified = modified;
    copy->stamp = stamp;
    copy->importedFrom = importedFrom;
    // adopt sets each copy's parent and indexes it in the new folder.
    for (const auto& c : children)
        copy->adopt(c->clone());
    return copy;
}

} // namespace writer
