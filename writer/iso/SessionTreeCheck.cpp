#include "writer/iso/SessionTreeCheck.h"

#include "writer/iso/IsoImage.h"

#include <cstring>
#include <set>
#include <vector>

namespace writer
{

namespace
{

// Volume descriptors looked at before giving up on a terminator.
constexpr uint32_t kMaxDescriptors = 64;
// Continuation areas followed from one record.
constexpr int kMaxContinuations = 16;
// Blocks of directory records read for one session.
constexpr uint64_t kMaxDirectoryBlocks = 1u << 20;
// The largest folder's records (one folder of a million short entries fits).
constexpr uint32_t kMaxDirectoryBytes = 64u << 20;

uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

struct Folder {
    uint32_t extent;
    uint32_t size;
    int depth;
};

class TreeWalk
{
public:
    TreeWalk(const BlockReader& reader, const ImportLimits& limits, bool rockRidge)
        : reader_(reader)
        , limits_(limits)
        , rockRidge_(rockRidge)
    {
    }

    // The tree whose root record is `root` (34 bytes or more).
    bool walk(const uint8_t* root, std::string* error)
    {
        std::vector<Folder> pending { { le32(root + 2), le32(root + 10), 1 } };
        if (!visit(pending.back().extent, error))
            return false;
        while (!pending.empty()) {
            const Folder folder = pending.back();
            pending.pop_back();
            if (!readFolder(folder, &pending, error))
                return false;
        }
        return true;
    }

private:
    const BlockReader& reader_;
    const ImportLimits& limits_;
    bool rockRidge_;
    std::set<uint32_t> visited_;
    uint64_t entries_ = 0;
    uint64_t blocksRead_ = 0;
    int skip_ = 0; // SUSP bytes skipped at the start of each system use area (SP)

    bool read(uint32_t lba, uint8_t* block, std::string* error)
    {
        if (++blocksRead_ > kMaxDirectoryBlocks) {
            *error = "the session's folders are too large";
            return false;
        }
        if (!reader_(lba, block)) {
            *error = "the session's folders cannot be read";
            return false;
        }
        return true;
    }

    bool visit(uint32_t extent, std::string* error)
    {
        if (!visited_.insert(extent).second) {
            *error = "the session's folders loop (a folder is reached twice)";
            return false;
        }
        return true;
    }

    struct Links {
        bool relocated = false; // RE: the folder's own place is elsewhere (a CL names it)
        bool childLink = false; // CL: this file record stands for a relocated folder
        uint32_t child = 0;
    };

    // The Rock Ridge entries of one record that move folders, following continuations.
    bool links(const uint8_t* area, size_t length, Links* found, std::string* error)
    {
        std::vector<uint8_t> continued;
        for (int hops = 0;; ++hops) {
            uint32_t nextBlock = 0, nextOffset = 0, nextLength = 0;
            size_t at = 0;
            while (at + 4 <= length) {
                const uint8_t* e = area + at;
                const size_t len = e[2];
                if (len < 4 || at + len > length)
                    break;
                if (e[0] == 'S' && e[1] == 'T')
                    break;
                if (e[0] == 'R' && e[1] == 'E')
                    found->relocated = true;
                if (e[0] == 'C' && e[1] == 'L' && len >= 12) {
                    found->childLink = true;
                    found->child = le32(e + 4);
                }
                if (e[0] == 'C' && e[1] == 'E' && len >= 28) {
                    nextBlock = le32(e + 4);
                    nextOffset = le32(e + 12);
                    nextLength = le32(e + 20);
                }
                at += len;
            }
            if (!nextLength)
                return true;
            if (hops >= kMaxContinuations || nextOffset >= kIsoBlockSize
                || nextLength > kIsoBlockSize - nextOffset) {
                *error = "the session's Rock Ridge entries are damaged";
                return false;
            }
            continued.assign(kIsoBlockSize, 0);
            if (!read(nextBlock, continued.data(), error))
                return false;
            area = continued.data() + nextOffset;
            length = nextLength;
        }
    }

    // The data length of the folder at `extent`, from its "." record.
    bool folderSize(uint32_t extent, uint32_t* size, std::string* error)
    {
        uint8_t block[kIsoBlockSize];
        if (!read(extent, block, error))
            return false;
        if (block[0] < 34) {
            *error = "the session's relocated folder is damaged";
            return false;
        }
        *size = le32(block + 10);
        return true;
    }

    bool readFolder(const Folder& folder, std::vector<Folder>* pending, std::string* error)
    {
        if (folder.depth > limits_.maxDepth) {
            *error = "the session's folders nest too deep";
            return false;
        }
        if (folder.size > kMaxDirectoryBytes) {
            *error = "a folder of the session is too large";
            return false;
        }
        const uint32_t blocks = (folder.size + kIsoBlockSize - 1) / kIsoBlockSize;
        uint8_t block[kIsoBlockSize];
        bool first = true;
        size_t records = 0;
        for (uint32_t b = 0; b < blocks; ++b) {
            if (!read(folder.extent + b, block, error))
                return false;
            size_t at = 0;
            while (at < kIsoBlockSize) {
                const uint8_t* r = block + at;
                const size_t len = r[0];
                if (len == 0)
                    break; // the rest of the block is padding
                // A record must fit in its block (libisofs reads one that starts in the last
                // 33 bytes, and its name past the block).
                if (at + 34 > kIsoBlockSize) {
                    *error = "a folder record of the session is damaged";
                    return false;
                }
                const size_t nameLength = r[32];
                if (len < 34 || at + len > kIsoBlockSize || 33 + nameLength > len) {
                    *error = "a folder record of the session is damaged";
                    return false;
                }
                at += len;
                const size_t useStart = 33 + nameLength + (nameLength % 2 == 0 ? 1 : 0);
                const uint8_t* use = r + useStart;
                const size_t useLength = useStart < len ? len - useStart : 0;
                // A folder opens with "." and ".." (libisofs, building paths, never ended on
                // some folders without them).
                const bool dot = nameLength == 1 && (r[33] == 0 || r[33] == 1);
                if (records < 2 && !(dot && size_t(r[33]) == records)) {
                    *error = "a folder record of the session is damaged";
                    return false;
                }
                // "." tells where the folder is and how long it is as the record that led here
                // did (libisofs takes the length from "." and looped on a folder inside itself).
                if (records == 0 && (le32(r + 2) != folder.extent || le32(r + 10) != folder.size)) {
                    *error = "a folder record of the session is damaged";
                    return false;
                }
                ++records;
                if (dot) {
                    // "." and "..": the root's "." tells how many SUSP bytes to skip.
                    if (first && r[33] == 0 && rockRidge_ && folder.depth == 1 && useLength >= 7
                        && use[0] == 'S' && use[1] == 'P')
                        skip_ = use[6];
                    first = false;
                    continue;
                }
                first = false;
                if (++entries_ > limits_.maxEntries) {
                    *error = "the session holds too many entries";
                    return false;
                }
                const bool isFolder = (r[25] & 0x02) != 0;
                Links found;
                if (rockRidge_ && useLength > size_t(skip_)
                    && !links(use + skip_, useLength - size_t(skip_), &found, error))
                    return false;
                if (found.relocated)
                    continue; // reached through the CL record that names it
                if (found.childLink) {
                    uint32_t size = 0;
                    if (!visit(found.child, error) || !folderSize(found.child, &size, error))
                        return false;
                    pending->push_back({ found.child, size, folder.depth + 1 });
                    continue;
                }
                if (!isFolder)
                    continue;
                if (!visit(le32(r + 2), error))
                    return false;
                pending->push_back({ le32(r + 2), le32(r + 10), folder.depth + 1 });
            }
        }
        if (records < 2) {
            *error = "a folder record of the session is damaged";
            return false;
        }
        return true;
    }
};

// A Joliet supplementary descriptor: type 2 with a UCS-2 escape sequence.
bool isJoliet(const uint8_t* d)
{
    return d[0] == 2 && d[88] == 0x25 && d[89] == 0x2F && (d[90] == 0x40 || d[90] == 0x43 || d[90] == 0x45);
}

} // namespace

bool checkSessionTrees(
    const BlockReader& reader, uint32_t start, const ImportLimits& limits, std::string* error)
{
    uint8_t d[kIsoBlockSize];
    bool primarySeen = false;
    for (uint32_t i = 0; i < kMaxDescriptors; ++i) {
        if (!reader(start + 16 + i, d)) {
            *error = "the session's volume descriptors cannot be read";
            return false;
        }
        // libisofs reads on to the terminator whatever a descriptor's standard identifier.
        if (d[0] == 255 || (i == 0 && std::memcmp(d + 1, "CD001", 5) != 0))
            break;
        if (d[0] == 1 && !primarySeen) {
            primarySeen = true;
            // The tree with Rock Ridge's relocations, and again as plain ISO 9660 records, as
            // libisofs reads it when it takes no Rock Ridge.
            if (!TreeWalk(reader, limits, true).walk(d + 156, error)
                || !TreeWalk(reader, limits, false).walk(d + 156, error))
                return false;
        } else if (isJoliet(d)) {
            if (!TreeWalk(reader, limits, false).walk(d + 156, error))
                return false;
        }
    }
    if (!primarySeen) {
        *error = "the session holds no ISO 9660 file system";
        return false;
    }
    return true;
}

} // namespace writer
