#include "platform/win/FileVersion.h"

#include <sys/stat.h>

namespace platform
{

FileChange CompareFileVersions(const FileVersion& earlier, const FileVersion& now)
{
    if (now.device != earlier.device || now.inode != earlier.inode || now.size != earlier.size
        || now.modifiedNs != earlier.modifiedNs)
        return FileChange::Content;
    if (now.changedNs == earlier.changedNs)
        return FileChange::None;
    // The change time moved: an attribute that moved with it accounts for it; without one, a
    // write whose modification time was put back (`touch -r`) cannot be told from nothing.
    const bool attributes = now.mode != earlier.mode || now.links != earlier.links
        || now.owner != earlier.owner || now.group != earlier.group;
    return attributes ? FileChange::Attributes : FileChange::Content;
}

FileVersion FileVersionOf(const struct stat& st)
{
    FileVersion v;
    v.device = uint64_t(st.st_dev);
    v.inode = uint64_t(st.st_ino);
    v.size = uint64_t(st.st_size);
    v.modifiedNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + int64_t(st.st_mtim.tv_nsec);
    v.changedNs = int64_t(st.st_ctim.tv_sec) * 1000000000 + int64_t(st.st_ctim.tv_nsec);
    v.mode = uint32_t(st.st_mode);
    v.links = uint64_t(st.st_nlink);
    v.owner = uint32_t(st.st_uid);
    v.group = uint32_t(st.st_gid);
    return v;
}

} // namespace platform
