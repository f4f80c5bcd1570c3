#pragma once
// Local files for the CD-writer control: what a path is (after links), the names in a folder,
// a private temporary folder, and files written in one piece (new files, and replacements that
// appear under their name only once complete).
#include "platform/win/FileVersion.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace outside
{

enum class LocalKind { Missing, Regular, Folder, Other };

// Why a path is Missing: nothing there, a link to nothing, links that loop, no permission to
// look (a folder on the way cannot be searched), or another failure.
enum class LocalMissing { None, NotFound, BrokenLink, LinkLoop, Denied, Other };

struct LocalFileFacts {
    LocalKind kind = LocalKind::Missing;
    uint64_t size = 0;
    int64_t modified = 0; // seconds since 1970-01-01 UTC
    // The modification and change (inode) times in nanoseconds since 1970-01-01 UTC. The
    // change time moves with every write, rename or attribute change, and no user tool can
    // set it back.
    int64_t modifiedNs = 0;
    int64_t changedNs = 0;
    // The file's identity: two paths with equal (device, inode) are the same file.
    uint64_t device = 0;
    uint64_t inode = 0;
    uint32_t permissions = 0; // the mode's permission bits
    // All of the above and the attributes, for telling a change of content from one of
    // attributes alone.
    platform::FileVersion version;
    std::string error; // why the path could not be examined (Missing)
    LocalMissing missing = LocalMissing::None;
};

// Follows links; a dangling link, a missing file or an unreadable path is Missing.
LocalFileFacts ExamineLocalPath(const std::string& path);

// The names in a folder, without "." and ".."; false (with the reason) when it cannot be read.
bool ListLocalFolder(const std::string& path, std::vector<std::string>* names, std::string* error = nullptr);

// A folder only its owner can enter (0700) with an unpredictable name, under `parent` or the
// temporary folder ($TMPDIR or /tmp); it is removed with everything in it when the object goes.
class PrivateFolder
{
public:
    static std::unique_ptr<PrivateFolder> create(
        const std::string& prefix, std::string* error, const std::string& parent = {});
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    // With a trailing '/'.
    const std::string& path() const { return path_; }

private:
    explicit PrivateFolder(std::string path)
        : path_(std::move(path))
    {
    }
    std::string path_;
};

// A regular file opened for reading (links followed).
class LocalFileInput
{
public:
    static std::unique_ptr<LocalFileInput> open(const std::string& path, std::string* error);
    ~LocalFileInput();
    LocalFileInput(const LocalFileInput&) = delete;
    LocalFileInput& operator=(const LocalFileInput&) = delete;

    // Up to `size` bytes (fewer only at the end of the file); -1 on a read error.
    int64_t read(void* data, size_t size);
    // What the open file is now (not what its path names).
    LocalFileFacts facts() const;
    const std::string& path() const { return path_; }

private:
    LocalFileInput(int fd, std::string path)
        : fd_(fd)
        , path_(std::move(path))
    {
    }
    int fd_;
    std::string path_;
};

// A file being written. Write errors are kept: `noSpace()` tells a full disc (or a file size
// limit) from other failures.
class LocalFileOutput
{
public:
    // A new file with `mode` (the umask applies): never an existing file, never through a link.
    static std::unique_ptr<LocalFileOutput> createNew(const std::string& path, int mode, std::string* error);
    ~LocalFileOutput();
    LocalFileOutput(const LocalFileOutput&) = delete;
    LocalFileOutput& operator=(const LocalFileOutput&) = delete;

    bool write(const void* data, size_t size);
    // Closes; false when writing or closing failed.
    bool finish();
    const std::string& path() const { return path_; }
    const std::string& error() const { return error_; }
    bool noSpace() const { return noSpace_; }

private:
    LocalFileOutput(int fd, std::string path)
        : fd_(fd)
        , path_(std::move(path))
    {
    }
    bool failed(const char* what);
    int fd_;
    std::string path_;
    std::string error_;
    bool noSpace_ = false;
};

} // namespace outside
