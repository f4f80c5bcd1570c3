#pragma once
// A local folder read once into a detached tree of layout entries: folders and regular files
// only (links are followed), names made valid for the disc, and folder loops (a folder that
// is its own ancestor, by device and inode) left out. Entries keep their size and time.
#include "writer/layout/LayoutNode.h"

#include <cstdint>
#include <memory>
#include <string>

namespace writer
{

struct LocalTreeReport {
    uint64_t entries = 0; // entries read
    uint64_t skipped = 0; // special files, loops, unreadable entries and clashing names left out
    std::string error; // why the whole tree was refused
};

// The tree of `folder` (its root node stands for the folder itself). Null when `folder` is no
// folder, or when the tree is deeper than `maxDepth` levels or larger than `maxEntries`.
std::unique_ptr<LayoutNode> readLocalTree(
    const std::string& folder, int maxDepth, uint64_t maxEntries, LocalTreeReport* report);

} // namespace writer
