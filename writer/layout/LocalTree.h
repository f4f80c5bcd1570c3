#pragma once
// A local file or folder read for the layout, before it is placed there. A folder becomes a
// detached tree of folders and regular files (links followed, names made valid for the disc);
// entries keep their size, time and identity. Everything else is left out, never put on the
// disc in another form, and said: folders that cannot be listed (never made empty folders),
// special files, broken and looping links (a folder that is its own ancestor, by device and
// inode), folders past the layout's deepest level. Reading touches no layout, so it may run on
// any thread while the layout is in use.
#include "writer/layout/LayoutNode.h"
#include "writer/layout/LeftOut.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace writer
{

// Deepest folder nesting a layout may have.
constexpr int kMaxLayoutDepth = 100;

// Bounds of one added local folder: levels of folders below it, and entries in all (past them
// the folder is left out whole).
struct TreeLimits {
    int maxDepth = kMaxLayoutDepth;
    uint64_t maxEntries = 1000000;
};

struct LocalRead {
    std::string localPath;
    // A folder's tree (its root stands for the folder itself) or the file; null when nothing of
    // it can be added (`leftOut` says why).
    std::unique_ptr<LayoutNode> node;
    LeftOutList leftOut;
};

// Reads `localPath` to go to `discPath` of a layout, whose depth bounds the folders below it.
LocalRead readLocalPath(
    const std::string& localPath, std::string_view discPath, const TreeLimits& limits = {});
// The same for a path that must name a file: a folder there is left out as a file gone.
LocalRead readLocalFile(const std::string& localPath, std::string_view discPath);

} // namespace writer
