#include "writer/iso/SessionTreeCheck.h"

#include "writer/iso/IsoImage.h"

#include <cstring>
#include <set>
#include <vector>

namespace writer
{

namespace
{

// Volume descriptors read before giving up on a terminator.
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

// The block a record's data starts at: its extent past the extended attribute record.
uint32_t dataBlock(const uint8_t* record)
{
    return le32(record + 2) + record[1];
}

struct Folder {
    uint32_t block;
    int depth;
};

// The walk reads folders as libisofs does, so that it meets every folder the import will: a
// folder's size is its own "." record's, the first two records of a folder are "." and ".."
// whatever their names, any later record may be a folder (also one named as "." or ".."), and
// with Rock Ridge a record's PX mode tells a folder.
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
        // The root is the "." record at the start of the root record's block.
        uint8_t block[kIsoBlockSize];
        if (!read(dataBlock(root), block, error))
            return false;
        if (rockRidge_) {
            // Rock Ridge is read only when the root's first entry is SP, which tells how many
            // bytes to skip in every system use area.
            const Area whole = area(block, 0);
            if (whole.length < 7 || whole.at[0] != 'S' || whole.at[1] != 'P' || whole.at[2] < 7)
                return true;
            skip_ = whole.at[6];
            Entries unused;
            if (!entries(whole, &unused, error))
                return false;
        }
        uint32_t rootFolder = 0;
        if (!folderOf(block, 0, true, &rootFolder, error))
            return false;
        if (!rootFolder) {
            *error = "the session's root folder is damaged";
            return false;
        }
        std::vector<Folder> pending { { rootFolder, 1 } };
        visited_.insert(rootFolder);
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

    bool visit(uint32_t block, std::string* error)
    {
        if (!visited_.insert(block).second) {
            *error = "the session's folders loop (a folder is reached twice)";
            return false;
        }
        return true;
    }

    struct Area {
        const uint8_t* at = nullptr;
        size_t length = 0;
    };

    // The system use area of a whole record, past `skip` bytes.
    static Area area(const uint8_t* record, size_t skip)
    {
        const size_t nameLength = record[32];
        const size_t start = 33 + nameLength + (nameLength % 2 == 0 ? 1 : 0) + skip;
        if (start >= record[0])
            return {};
        return { record + start, record[0] - start };
    }

    struct Entries {
        bool relocated = false; // RE: the folder's own place is elsewhere (a CL names it)
        uint32_t child = 0; // CL: this record stands for the relocated folder there
        bool hasMode = false;
        uint32_t mode = 0; // PX
    };

    // The Rock Ridge entries of one record that tell its type or move folders, following
    // continuations (the first CE of an area, as libisofs does).
    bool entries(Area a, Entries* found, std::string* error)
    {
        std::vector<uint8_t> continued;
        for (int hops = 0;; ++hops) {
            uint32_t nextBlock = 0, nextOffset = 0, nextLength = 0;
            size_t at = 0;
            while (at + 4 <= a.length) {
                const uint8_t* e = a.at + at;
                const size_t len = e[2];
                if (e[0] == 'S' && e[1] == 'T')
                    break;
                if (len == 0 || at + len > a.length) {
                    *error = "the session's Rock Ridge entries are damaged";
                    return false;
                }
                at += len;
                const bool ce = e[0] == 'C' && e[1] == 'E';
                if (ce && !nextLength && len >= 28) {
                    nextBlock = le32(e + 4);
                    nextOffset = le32(e + 12);
                    nextLength = le32(e + 20);
                }
                if (ce || e[3] != 1)
                    continue;
                if (e[0] == 'R' && e[1] == 'E')
                    found->relocated = true;
                if (e[0] == 'C' && e[1] == 'L' && len >= 12 && le32(e + 4) != 0)
                    found->child = le32(e + 4);
                if (e[0] == 'P' && e[1] == 'X' && (len == 36 || len == 44)) {
                    found->hasMode = true;
                    found->mode = le32(e + 4);
                }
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
            a = { continued.data() + nextOffset, nextLength };
        }
    }

    // Whether the import takes `record` for a folder.
    bool isFolder(const uint8_t* record, const Entries& found) const
    {
        if (rockRidge_ && found.hasMode)
            return (found.mode & 0170000) == 0040000;
        return (record[25] & 0x02) != 0;
    }

    // The folder a record makes: its first block in `block`, 0 if the record is no folder.
    // `followLink`: a CL entry leads to the relocated folder (not again from there).
    bool folderOf(
        const uint8_t* record, uint32_t chainBlock, bool followLink, uint32_t* block, std::string* error)
    {
        *block = 0;
        Entries found;
        if (rockRidge_ && !entries(area(record, skip_), &found, error))
            return false;
        if (found.relocated)
            return true; // reached through the CL record that names it
        if (found.child && followLink) {
            // The relocated folder's "." record stands in for this one.
            uint8_t target[kIsoBlockSize];
            if (!read(found.child, target, error))
                return false;
            if (target[0] < 34 || 33 + size_t(target[32]) > target[0]) {
                *error = "the session's relocated folder is damaged";
                return false;
            }
            return folderOf(target, 0, false, block, error);
        }
        if (isFolder(record, found))
            *block = chainBlock ? chainBlock : dataBlock(record);
        return true;
    }

    bool readFolder(const Folder& folder, std::vector<Folder>* pending, std::string* error)
    {
        if (folder.depth > limits_.maxDepth) {
            *error = "the session's folders nest too deep";
            return false;
        }
        uint8_t block[kIsoBlockSize];
        uint32_t lba = folder.block;
        if (!read(lba, block, error))
            return false;
        const uint32_t size = le32(block + 10);
        if (size > kMaxDirectoryBytes) {
            *error = "a folder of the session is too large";
            return false;
        }
        // "." and ".." by their place.
        size_t at = block[0];
        at += block[at];
        uint64_t done = at;
        uint32_t chainBlock = 0; // the first extent of a file recorded in several
        while (done < size) {
            if (at == kIsoBlockSize || block[at] == 0) {
                done += kIsoBlockSize - at;
                if (!read(++lba, block, error))
                    return false;
                at = 0;
                continue;
            }
            const uint8_t* r = block + at;
            const size_t len = r[0];
            if (len < 34 || at + len > kIsoBlockSize || 33 + size_t(r[32]) > len) {
                *error = "a folder record of the session is damaged";
                return false;
            }
            at += len;
            done += len;
            if (++entries_ > limits_.maxEntries) {
                *error = "the session holds too many entries";
                return false;
            }
            if (r[25] & 0x80) {
                if (r[25] & 0x02) {
                    *error = "a folder record of the session is damaged";
                    return false;
                }
                if (!chainBlock)
                    chainBlock = dataBlock(r);
                continue;
            }
            uint32_t child = 0;
            if (!folderOf(r, chainBlock, true, &child, error))
                return false;
            chainBlock = 0;
            if (!child)
                continue;
            if (!visit(child, error))
                return false;
            pending->push_back({ child, folder.depth + 1 });
        }
        return true;
    }
};

// A supplementary descriptor whose tree libisofs may read: Joliet (a UCS-2 escape sequence)
// or ISO 9660:1999 (version 2).
bool isReadTree(const uint8_t* d)
{
    const bool joliet = d[88] == 0x25 && d[89] == 0x2F && (d[90] == 0x40 || d[90] == 0x43 || d[90] == 0x45);
    return d[0] == 2 && (joliet || d[6] == 2);
}

} // namespace

bool checkSessionTrees(
    const BlockReader& reader, uint32_t start, const ImportLimits& limits, std::string* error)
{
    uint8_t d[kIsoBlockSize];
    if (!reader(start + 16, d)) {
        *error = "the session's volume descriptors cannot be read";
        return false;
    }
    if (d[0] != 1 || std::memcmp(d + 1, "CD001", 5) != 0) {
        *error = "the session holds no ISO 9660 file system";
        return false;
    }
    // The tree with Rock Ridge's relocations, and again as plain ISO 9660 records, as libisofs
    // reads it when it takes no Rock Ridge.
    if (!TreeWalk(reader, limits, true).walk(d + 156, error)
        || !TreeWalk(reader, limits, false).walk(d + 156, error))
        return false;
    // libisofs reads the descriptors after the primary one up to a terminator, whatever they hold.
    for (uint32_t i = 1;; ++i) {
        if (i > kMaxDescriptors || !reader(start + 16 + i, d)) {
            *error = "the session's volume descriptors are damaged";
            return false;
        }
        if (d[0] == 255)
            return true;
        if (isReadTree(d) && !TreeWalk(reader, limits, false).walk(d + 156, error))
            return false;
    }
}

} // namespace writer
