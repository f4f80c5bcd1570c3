#pragma once
// One version of a file as the system describes it: which file it is, its size and times to
// the nanosecond, and the attributes whose change moves its change time without touching its
// content (mode, link count, owner). Two looks at a file tell whether its content may have
// changed between them or only its attributes.
#include <cstdint>

struct stat;

namespace platform
{

struct FileVersion {
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t modifiedNs = 0; // nanoseconds since 1970-01-01 UTC
    int64_t changedNs = 0; // the inode's change time, which no user tool can set back
    uint32_t mode = 0; // type and permission bits
    uint64_t links = 0;
    uint32_t owner = 0;
    uint32_t group = 0;

    bool operator==(const FileVersion&) const = default;
};

// What a later look at a file says of it against an earlier one.
enum class FileChange {
    None,
    // The same file (device, inode) of the same size and modification time, whose change time
    // moved with its mode, link count or owner: chmod, chown, a new or removed hard link.
    Attributes,
    // Another file, another size or modification time, or a change time that moved with none of
    // those attributes: written to, even with its old modification time put back.
    Content,
};

FileChange CompareFileVersions(const FileVersion& earlier, const FileVersion& now);

// The version a stat() or fstat() gave.
FileVersion FileVersionOf(const struct stat& st);

} // namespace platform
