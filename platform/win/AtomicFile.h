#pragma once
// Files replaced as a whole. New contents go to a private file beside the target (an
// unpredictable name made with O_EXCL, mode 0600 while it is written) and take the target's
// place by rename only when all of it was written and synced, so readers see the old file or
// the new one and a failure leaves the old one as it was. A target that is a symbolic link
// stays one: the file it leads to is replaced. A read-only target is refused (EACCES) and
// stays as it was. Staged files that earlier saves of the same
// file left behind (a crash) are removed by the next one.
//
//     platform::StagedFile out(path);
//     if (!out.open() || !out.write(bytes.data(), bytes.size()) || !out.commit())
//         report(out.error());            // errno of the first failure; the target is untouched
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform
{

class StagedFile
{
public:
    // What commit does with an existing target.
    enum Commit { Replace, KeepExisting };

    // `mode` is the new target's mode before the umask; an existing target keeps its own.
    explicit StagedFile(std::string target, unsigned mode = 0666);
    ~StagedFile(); // removes the staged file unless it was committed
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Creates the staged file; false with error() set.
    bool open();
    // The staged file's descriptor (-1 before open and after commit).
    int descriptor() const { return fd_; }
    // Writes all of it at the current position, or fails.
    bool write(const void* data, size_t size);
    // Writes all of it at `offset`, leaving the current position alone.
    bool writeAt(uint64_t offset, const void* data, size_t size);
    // Writes all of it at the current position straight to the disc, past the page cache, where
    // the file system takes such writes of it (`data` aligned to kUncachedAlignment, the size a
    // multiple of it but for the file's last piece); otherwise as write() does. For large files
    // written once: no copy into the page cache, and the cache keeps what it held.
    bool writeUncached(const void* data, size_t size);
    static constexpr size_t kUncachedAlignment = 4096;
    // Syncs and closes the staged file and puts it in the target's place. With KeepExisting
    // an existing target wins: false with EEXIST and the staged file removed.
    bool commit(Commit how = Replace);
    // Removes the staged file (also done by the destructor).
    void discard();

    // errno of the first failure, 0 while none.
    int error() const { return error_; }
    const std::string& target() const { return target_; }

private:
    std::string target_;
    std::string resolved_; // the target with its symbolic links followed
    std::string staged_;
    unsigned mode_;
    int fd_ = -1;
    int error_ = 0;
    // Uncached writes: not tried yet, in use, or refused by the file system.
    enum class Uncached { Untried, On, Off } uncached_ = Uncached::Untried;

    bool fail(int err);
};

// 0 when the existing file at `path` may be written or replaced (or there is none), else why
// not: the user has no write permission, or the file is read-only (no write permission for its
// owner, or for anybody) as the read-only attribute refuses writing also to an administrator.
int WriteRefusal(const std::string& path);

// The file `path` names once its symbolic links are followed, as StagedFile replaces it (the
// path itself when it is no link; a link to a file not yet made gives that file's path).
std::string FollowLinks(const std::string& path);

// Replaces the file with `bytes`; false with errno set when it could not (the old file stays).
bool ReplaceFileContents(const std::string& path, const std::string& bytes);

// Reads the whole file: 0, or the errno of the failure (ENOENT for a missing file). A read
// error is an error, never the end of the file; `bytes` is empty after a failure.
int ReadWholeFile(const std::string& path, std::string& bytes);
// Reads an open file to its end, at most `limit` bytes (EFBIG beyond them); 0 or an errno
// value, with `bytes` empty after an error. The caller closes the file.
int ReadOpenFile(int fd, std::string& bytes, size_t limit = SIZE_MAX);

// Serializes read-modify-replace of the files in one folder across processes and threads
// (an exclusive flock on the folder) while it lives. Best effort: where the folder cannot be
// locked, nothing is held and locked() says so.
class FolderLock
{
public:
    // The folder of `path` (a file in it).
    explicit FolderLock(const std::string& path);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool locked() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

} // namespace platform
