#pragma once
// The data layout: the folder tree of the disc being prepared, edited by disc path.
//
// Adding at an existing path never replaces what is there: a folder stays as it is (a folder
// added there is merged into it), the same local file added again refreshes its entry, and
// any other entry keeps its name while the new file or folder gets the first free
// "stem~N.ext" beside it, as names that meet inside an added folder do; only a file imported
// from the disc may, when asked, give its place to the local file of its name (a new session
// that updates the disc). Missing parent folders are made. Every change moves generation() on,
// so that work done on one state of the layout (its image size) can be kept until the next
// change.
#include "writer/layout/LayoutNode.h"
#include "writer/layout/LeftOut.h"
#include "writer/layout/LocalTree.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace writer
{

// What a local file does to a file imported from the disc under its name.
enum class ImportedClash {
    KeepBoth, // the local file gets a name of its own beside it
    Replace, // the local file takes its place: the new session holds the local file
    KeepImported, // the imported file stays and the local one is not added
};

// One listed entry, by value.
struct LayoutEntry {
    std::string path;
    std::string name;
    std::string localPath; // empty for folders and imported entries
    bool folder = false;
    int64_t modified = 0;
    uint64_t size = 0;
};

class LayoutModel
{
public:
    LayoutModel();
    ~LayoutModel();

    // `localFile` empty: a folder. Otherwise a regular local file (links are followed).
    // `leftOut` gets the local file when it cannot be added, with the reason.
    bool addFile(std::string_view discPath, std::string_view localFile, LeftOutList* leftOut = nullptr);
    // The contents of a local folder ("folder", "folder\*.*" or "folder/*.*") into the folder at
    // `discPath`, made if missing and merged with what is there; `leftOut` gets what was left out.
    bool addTree(std::string_view discPath, std::string_view pattern, const TreeLimits& limits = {},
        LeftOutList* leftOut = nullptr);
    // Puts a local file or folder read beforehand (readLocalPath) at `discPath`: a file as
    // addFile does, a folder's contents as addTree does, files imported from the disc met on
    // the way handled by `clash`. `leftOut` gets what the read left out. False when nothing
    // could be placed.
    bool place(std::string_view discPath, LocalRead read, ImportedClash clash = ImportedClash::KeepBoth,
        LeftOutList* leftOut = nullptr);
    // The files imported from the disc that placing `read` at `discPath` meets under their own
    // names (what ImportedClash::Replace would replace).
    uint64_t importedMetBy(std::string_view discPath, const LocalRead& read) const;
    bool remove(std::string_view discPath);
    // Puts the tree of a folder (an imported session's) in place of the whole layout.
    void replace(std::unique_ptr<LayoutNode> root);
    bool renameFile(std::string_view discPath, std::string_view newName);
    bool renameFolder(std::string_view discPath, std::string_view newName);

    bool exists(std::string_view discPath) const { return find(discPath) != nullptr; }
    const LayoutNode* find(std::string_view discPath) const;
    // The entries of a folder, folders first (in order of creation), then files (in order of
    // adding); false for a missing folder or a file.
    bool list(std::string_view folderPath, std::vector<LayoutEntry>* entries) const;
    uint64_t fileCount() const { return files_; }
    uint64_t folderCount() const { return folders_; }
    bool empty() const { return root_->children.empty(); }
    bool hasImported() const;
    uint64_t generation() const { return generation_; }
    const LayoutNode& root() const { return *root_; }

    // The clock for folders made in the layout (seconds since 1970 UTC).
    void setClock(std::function<int64_t()> now) { now_ = std::move(now); }

private:
    std::unique_ptr<LayoutNode> root_;
    uint64_t nextSequence_ = 1;
    uint64_t generation_ = 0;
    uint64_t files_ = 0;
    uint64_t folders_ = 0;
    std::function<int64_t()> now_;

    LayoutNode* findNode(const std::vector<std::string>& names) const;
    // The folder at `names`, made with its missing parents; null where a file is in the way.
    LayoutNode* makeFolders(const std::vector<std::string>& names);
    bool canMakeFolders(const std::vector<std::string>& names) const;
    LayoutNode* newChild(LayoutNode* parent, const std::string& name, bool folder);
    void merge(LayoutNode* into, std::unique_ptr<LayoutNode> tree, ImportedClash clash);
    bool placeFile(const std::vector<std::string>& names, const LayoutNode& read, ImportedClash clash);
    bool placeTree(std::vector<std::string> names, std::unique_ptr<LayoutNode> tree, ImportedClash clash);
    void count(const LayoutNode& node, int sign);
    bool rename(std::string_view discPath, std::string_view newName, bool folder);
    void changed() { ++generation_; }
};

} // namespace writer
