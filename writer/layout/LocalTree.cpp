#include "writer/layout/LocalTree.h"

#include "platform/outside/LocalFiles.h"
#include "writer/layout/DiscPath.h"
#include "writer/layout/LocalSource.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace writer
{

namespace
{

using Identity = std::pair<uint64_t, uint64_t>;

struct Walk {
    int maxDepth;
    uint64_t maxEntries;
    LocalTreeReport* report;
    std::vector<Identity> ancestors;

    // Fills `node` with the contents of `folder`; false when a limit is passed.
    bool read(const std::string& folder, LayoutNode* node, int depth)
    {
        std::vector<std::string> names;
        if (!outside::ListLocalFolder(folder, &names)) {
            ++report->skipped;
            return true;
        }
        std::sort(names.begin(), names.end());
        for (const std::string& local : names) {
            std::string path = folder + (folder.back() == '/' ? "" : "/") + local;
            outside::LocalFileFacts facts = outside::ExamineLocalPath(path);
            std::string name = sanitizedName(local);
            bool wanted
                = facts.kind == outside::LocalKind::Regular || facts.kind == outside::LocalKind::Folder;
            if (!wanted || name.empty()) {
                ++report->skipped;
                continue;
            }
            // Names that clean up alike ("caf\xe9" and "caf\xe8") both stay, the later renamed.
            name = uniqueName(name, [node](const std::string& n) { return node->child(n) != nullptr; });
            Identity id { facts.device, facts.inode };
            bool folderEntry = facts.kind == outside::LocalKind::Folder;
            if (folderEntry && std::find(ancestors.begin(), ancestors.end(), id) != ancestors.end()) {
                ++report->skipped;
                continue;
            }
            if (++report->entries > maxEntries) {
                report->error = "more than " + std::to_string(maxEntries) + " entries";
                return false;
            }
            if (folderEntry && depth + 1 > maxDepth) {
                report->error = "folders nested deeper than " + std::to_string(maxDepth) + " levels";
                return false;
            }
            auto child = std::make_unique<LayoutNode>();
            child->name = name;
            child->folder = folderEntry;
            child->localPath = path;
            recordSource(*child, facts);
            LayoutNode* added = node->adopt(std::move(child));
            if (folderEntry) {
                ancestors.push_back(id);
                bool ok = read(path, added, depth + 1);
                ancestors.pop_back();
                if (!ok)
                    return false;
            }
        }
        return true;
    }
};

} // namespace

std::unique_ptr<LayoutNode> readLocalTree(
    const std::string& folder, int maxDepth, uint64_t maxEntries, LocalTreeReport* report)
{
    outside::LocalFileFacts facts = outside::ExamineLocalPath(folder);
    if (facts.kind != outside::LocalKind::Folder) {
        report->error = folder + ": not a folder";
        return nullptr;
    }
    auto root = std::make_unique<LayoutNode>();
    root->folder = true;
    root->localPath = folder;
    root->modified = facts.modified;
    Walk walk { maxDepth, maxEntries, report, { { facts.device, facts.inode } } };
    if (!walk.read(folder, root.get(), 0))
        return nullptr;
    return root;
}

} // namespace writer
