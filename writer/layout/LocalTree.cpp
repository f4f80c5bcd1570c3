/*
 * Reads a local file or folder into a detached tree of layout nodes, without touching the layout
 * itself. Both entry points go through readLocal, which examines the path, checks its depth on the
 * disc and, for a folder, starts a recursive walk that fills the root node. The walk shares one
 * entry count, one list of left-out paths and one stack of open folders across its levels. A
 * single bad entry is noted and skipped, while too many entries or an unsearchable root give up
 * the whole read, leaving one reason and no node.
 */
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

// Why a path that could not be examined is left out.
LeftOutReason missingReason(const outside::LocalFileFacts& facts)
{
    // None is grouped with NotFound, so each listed value ends in a reason.
    switch (facts.missing) {
    case outside::LocalMissing::BrokenLink:
        return LeftOutReason::BrokenLink;
    case outside::LocalMissing::LinkLoop:
        return LeftOutReason::LoopingLink;
    case outside::LocalMissing::Denied:
    case outside::LocalMissing::Other:
        return LeftOutReason::Unreadable;
    case outside::LocalMissing::None:
    case outside::LocalMissing::NotFound:
        break;
    }
    return LeftOutReason::NotFound;
}

// The names of `folder`, sorted; false when it cannot be listed.
bool listFolder(const std::string& folder, std::vector<std::string>* names)
{
    if (!outside::ListLocalFolder(folder, names))
        return false;
    // Sorting makes the result independent of the listing order, including which of two names that
    // clean up alike gets renamed.
    std::sort(names->begin(), names->end());
    return true;
}

std::string childPath(const std::string& folder, const std::string& name)
{
    // A root of "/" gives "/etc" rather than "//etc". `folder` must not be empty, since back()
    // reads its last character.
    return folder + (folder.back() == '/' ? "" : "/") + name;
}

// Unreadable costs only the folder concerned when it lies below the root; TooMany is passed up
// through every level and ends the walk.
enum class WalkResult { Read, Unreadable, TooMany };

struct Walk {
    int levels; // folder levels below the root that may be filled
    uint64_t maxEntries;
    LeftOutList* leftOut;
    uint64_t entries = 0;
    // Device and inode of the folders now open, from the root down to the one being read.
    std::vector<Identity> ancestors;

    // Fills `node` with the entries `names` of `folder` at `depth` levels below the root.
    // Unreadable: the folder lists its names but cannot be searched, so nothing in it can be
    // examined.
    WalkResult read(
        const std::string& folder, const std::vector<std::string>& names, LayoutNode* node, int depth)
    {
        for (const std::string& local : names) {
            const std::string path = childPath(folder, local);
            const outside::LocalFileFacts facts = outside::ExamineLocalPath(path);
            std::string name = sanitizedName(local);
            if (name.empty())
                continue; // "." and "..", which no listing gives
            // Gives up the folder at once; the caller one level up then takes out whatever was
            // already adopted from it.
            if (facts.missing == outside::LocalMissing::Denied)
                return WalkResult::Unreadable;
            const bool folderEntry = facts.kind == outside::LocalKind::Folder;
            const Identity id { facts.device, facts.inode };
            std::vector<std::string> inner;
            if (facts.kind == outside::LocalKind::Missing) {
                leftOut->add(missingReason(facts), path);
                continue;
            }
            if (facts.kind == outside::LocalKind::Other) {
                leftOut->add(LeftOutReason::SpecialFile, path);
                continue;
            }
            // Compared by identity because a link back to an open folder has a different path.
            // Without this the walk would descend into the same folder again until a limit stopped
            // it.
            if (folderEntry && std::find(ancestors.begin(), ancestors.end(), id) != ancestors.end()) {
                leftOut->add(LeftOutReason::LoopingLink, path);
                continue;
            }
            // With `levels` 1, a folder directly in the root is read (0 + 1 is not above 1), but a
            // folder inside that one is left out. Files are not held to this test.
            if (folderEntry && depth + 1 > levels) {
                leftOut->add(LeftOutReason::DepthLimit, path);
                continue;
            }
            if (folderEntry && !listFolder(path, &inner)) {
                leftOut->add(LeftOutReason::UnreadableFolder, path);
                continue;
            }
            // Files and folders both count, but entries skipped above do not. With a limit of 3,
            // three entries pass and the fourth ends the walk.
            if (++entries > maxEntries)
                return WalkResult::TooMany;
            // Names that clean up alike ("caf\xe9" and "caf\xe8") both stay, the later renamed.
            name = uniqueName(name, [node](const std::string& n) { return node->child(n) != nullptr; });
            auto child = std::make_unique<LayoutNode>();
            child->name = name;
            child->folder = folderEntry;
            child->localPath = path;
            recordSource(*child, facts);
            LayoutNode* added = node->adopt(std::move(child));
            if (!folderEntry)
                continue;
            // The identity stays on the stack only while the folder is being read, so two links
            // side by side to one folder are both followed; only a folder met inside itself is
            // refused.
            ancestors.push_back(id);
            const WalkResult inside = read(path, inner, added, depth + 1);
            ancestors.pop_back();
            if (inside == WalkResult::TooMany)
                return inside;
            if (inside == WalkResult::Unreadable) {
                // Gives back what the folder used of the limit: with two files adopted, 3 is
                // subtracted, the folder included. This has to come before the release, whose
                // dropped result destroys `added`.
                entries -= countEntries(*added);
                node->release(added);
                leftOut->add(LeftOutReason::UnreadableFolder, path);
            }
        }
        return WalkResult::Read;
    }

    static uint64_t countEntries(const LayoutNode& folder)
    {
        // Starts at 1 for the node itself, matching the walk, which counts a folder before going
        // into it.
        uint64_t n = 1;
        for (const auto& c : folder.children)
            n += countEntries(*c);
        return n;
    }
};

} // namespace

namespace
{

// readLocalPath; with `fileOnly` a folder is left out as a file gone.
LocalRead readLocal(
    const std::string& localPath, std::string_view discPath, const TreeLimits& limits, bool fileOnly)
{
    LocalRead result;
    result.localPath = localPath;
    std::vector<std::string> discNames;
    splitDiscPath(discPath, &discNames);
    const int depth = int(discNames.size());
    const outside::LocalFileFacts facts = outside::ExamineLocalPath(localPath);
    if (facts.kind == outside::LocalKind::Missing) {
        result.leftOut.add(missingReason(facts), localPath);
        return result;
    }
    if (facts.kind == outside::LocalKind::Other) {
        result.leftOut.add(LeftOutReason::SpecialFile, localPath);
        return result;
    }
    // Missing and Other have already returned, so this turns away folders.
    if (fileOnly && facts.kind != outside::LocalKind::Regular) {
        result.leftOut.add(LeftOutReason::NotFound, localPath);
        return result;
    }
    auto node = std::make_unique<LayoutNode>();
    // With no names in the disc path the target is the disc's root, and the node stays unnamed.
    node->name = discNames.empty() ? std::string() : discNames.back();
    node->localPath = localPath;
    if (facts.kind == outside::LocalKind::Regular) {
        // A file may lie one level below the deepest folder.
        if (depth > kMaxLayoutDepth + 1) {
            result.leftOut.add(LeftOutReason::DepthLimit, localPath);
            return result;
        }
        recordSource(*node, facts);
        result.node = std::move(node);
        return result;
    }
    node->folder = true;
    node->modified = facts.modified;
    std::vector<std::string> names;
    if (depth > kMaxLayoutDepth) {
        result.leftOut.add(LeftOutReason::DepthLimit, localPath);
        return result;
    }
    if (!listFolder(localPath, &names)) {
        result.leftOut.add(LeftOutReason::UnreadableFolder, localPath);
        return result;
    }
    // Kept apart from the result until the walk succeeds, so that a folder given up whole is
    // reported once and not along with details from inside it.
    LeftOutList leftOut;
    // The folder's own depth on the disc uses up part of the allowed levels, and the caller's
    // limit can only lower what remains. The root's identity opens the stack, so a link inside
    // that leads back to it is caught.
    Walk walk { std::min(limits.maxDepth, kMaxLayoutDepth - depth), limits.maxEntries, &leftOut, 0,
        { { facts.device, facts.inode } } };
    const WalkResult read = walk.read(localPath, names, node.get(), 0);
    // The partly filled tree is dropped here with `node`, so the caller never receives half a
    // folder.
    if (read != WalkResult::Read) {
        result.leftOut.add(
            read == WalkResult::TooMany ? LeftOutReason::TooManyEntries : LeftOutReason::UnreadableFolder,
            localPath);
        return result;
    }
    result.leftOut = std::move(leftOut);
    result.node = std::move(node);
    return result;
}

} // namespace

LocalRead readLocalPath(const std::string& localPath, std::string_view discPath, const TreeLimits& limits)
{
    return readLocal(localPath, discPath, limits, false);
}

LocalRead readLocalFile(const std::string& localPath, std::string_view discPath)
{
    // The default limits have no effect, because a folder is turned away before the walk would use
    // them.
    return readLocal(localPath, discPath, {}, true);
}

} // namespace writer
