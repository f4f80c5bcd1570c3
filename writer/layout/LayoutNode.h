#pragma once
// One entry of the data layout: a folder or a file, with where it came from.
#include "platform/win/FileVersion.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace writer
{

// A local file as it was when it was added: the same path later naming another file, or this
// file written to (even with its old modification time put back), no longer matches; a change
// of its attributes alone (chmod, a new hard link) does.
using SourceStamp = platform::FileVersion;

struct LayoutNode {
    std::string name;
    bool folder = false;
    // Order of creation in the layout; children are kept in this order.
    uint64_t sequence = 0;
    // Files: the local file read when the disc is written. Folders: the local folder a tree was
    // added from, empty for folders made in the layout or imported.
    std::string localPath;
    // Size in bytes and modification time (seconds since 1970 UTC) when the entry was added.
    uint64_t size = 0;
    int64_t modified = 0;
    // Files with a local source: that file's identity and times when it was added.
    SourceStamp stamp;
    // The entry's path in the imported session, for entries that came from the disc.
    std::string importedFrom;

    LayoutNode* parent = nullptr;
    std::vector<std::unique_ptr<LayoutNode>> children;

    bool imported() const { return !importedFrom.empty(); }
    LayoutNode* child(const std::string& childName) const;
    // Appends `node` (whose name is not taken yet) and returns it.
    LayoutNode* adopt(std::unique_ptr<LayoutNode> node);
    // Takes the child out of this folder.
    std::unique_ptr<LayoutNode> release(LayoutNode* node);
    // Takes every child out of this folder, in order.
    std::vector<std::unique_ptr<LayoutNode>> releaseAll();
    void renameChild(LayoutNode* node, const std::string& newName);
    // A deep copy without parent.
    std::unique_ptr<LayoutNode> clone() const;

private:
    std::unordered_map<std::string, LayoutNode*> byName_;
};

} // namespace writer
