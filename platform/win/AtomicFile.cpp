#include "platform/win/AtomicFile.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The process's umask, read without changing it (umask(2) would race other threads).
mode_t currentUmask()
{
    static const mode_t mask = [] {
        mode_t m = 022;
        if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
            char line[256];
            while (std::fgets(line, sizeof line, f))
                if (std::strncmp(line, "Umask:", 6) == 0) {
                    m = mode_t(std::strtoul(line + 6, nullptr, 8));
                    break;
                }
            std::fclose(f);
        }
        return m;
    }();
    return mask;
}

bool writeAll(int fd, const char* data, size_t size, int64_t offset)
{
    while (size > 0) {
        const ssize_t n = offset < 0 ? ::write(fd, data, size) : ::pwrite(fd, data, size, off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        data += n;
        size -= size_t(n);
        if (offset >= 0)
            offset += n;
    }
    return true;
}

// The file a path names once its symbolic links are followed (the path itself when it is no
// link, or a link to a file not yet made): the staged file goes beside that file and takes its
// place, so a link stays a link.
std::string followLinks(const std::string& path)
{
    std::string at = path;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st;
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return at;
        std::string to(size_t(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(at.c_str(), to.data(), to.size());
        if (n <= 0 || size_t(n) >= to.size())
            return at;
        to.resize(size_t(n));
        at = to[0] == '/' ? to : folderOf(at) + "/" + to;
    }
    return at;
}

// Staged files of saves of `name` that ended without commit or discard (a crash, a kill): each
// is removed unless a writer still holds it (its lock) or it was made a moment ago.
void removeStaleStaged(const std::string& folder, const std::string& name)
{
    const std::string prefix = "." + name + ".";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    const time_t now = ::time(nullptr);
    while (const dirent* e = ::readdir(dir)) {
        const std::string entry = e->d_name;
        if (entry.size() != prefix.size() + 6 || entry.compare(0, prefix.size(), prefix) != 0)
            continue;
        bool madeByUs = true;
        for (size_t i = prefix.size(); i < entry.size(); ++i)
            madeByUs = madeByUs && std::isalnum((unsigned char)entry[i]);
        if (!madeByUs)
            continue;
        const std::string path = folder + "/" + entry;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st, again;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && now - st.st_mtime > 10
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &again) == 0
            && again.st_ino == st.st_ino && again.st_dev == st.st_dev)
            ::unlink(path.c_str());
        ::close(fd);
    }
    ::closedir(dir);
}

} // namespace

namespace platform
{

StagedFile::StagedFile(std::string target, unsigned mode)
    : target_(std::move(target))
    , mode_(mode)
{
}

StagedFile::~StagedFile()
{
    discard();
}

bool StagedFile::fail(int err)
{
    if (error_ == 0)
        error_ = err ? err : EIO;
    errno = error_;
    return false;
}

bool StagedFile::open()
{
    if (fd_ >= 0 || target_.empty())
        return fail(target_.empty() ? ENOENT : EBUSY);
    resolved_ = followLinks(target_);
    const size_t slash = resolved_.rfind('/');
    const std::string name = slash == std::string::npos ? resolved_ : resolved_.substr(slash + 1);
    const std::string folder = folderOf(resolved_);
    if (const int refused = WriteRefusal(resolved_))
        return fail(refused);
    removeStaleStaged(folder, name);
    std::string pattern = folder + "/." + name + ".XXXXXX";
    const int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(errno);
    // Held until the rename: a later save sees this file is no leftover.
    ::flock(fd, LOCK_EX | LOCK_NB);
    fd_ = fd;
    staged_ = pattern;
    return true;
}

bool StagedFile::write(const void* data, size_t size)
{
    if (fd_ < 0)
        return fail(EBADF);
    return writeAll(fd_, static_cast<const char*>(data), size, -1) || fail(errno);
}

bool StagedFile::writeUncached(const void* data, size_t size)
{
    if (fd_ < 0)
        return fail(EBADF);
    const char* at = static_cast<const char*>(data);
    const bool aligned = reinterpret_cast<uintptr_t>(at) % kUncachedAlignment == 0;
    if (uncached_ == Uncached::Untried && aligned) {
        const int flags = ::fcntl(fd_, F_GETFL);
        uncached_ = flags >= 0 && ::fcntl(fd_, F_SETFL, flags | O_DIRECT) == 0 ? Uncached::On : Uncached::Off;
    }
    if (uncached_ == Uncached::On && aligned) {
        // The aligned part straight to the disc; what the file system or the device refuses
        // (EINVAL: its size or place) goes through the page cache, as every later write does.
        for (size_t whole = size / kUncachedAlignment * kUncachedAlignment; whole > 0;) {
            const ssize_t n = ::write(fd_, at, whole);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno == EINVAL)
                break;
            if (n <= 0)
                return fail(n == 0 ? EIO : errno);
            at += n;
            whole -= size_t(n);
            size -= size_t(n);
        }
    }
    if (size > 0 && uncached_ == Uncached::On) {
        const int flags = ::fcntl(fd_, F_GETFL);
        if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_DIRECT) != 0)
            return fail(errno);
        uncached_ = Uncached::Off;
    }
    return size == 0 || write(at, size);
}

bool StagedFile::writeAt(uint64_t offset, const void* data, size_t size)
{
    if (fd_ < 0)
        return fail(EBADF);
    return writeAll(fd_, static_cast<const char*>(data), size, int64_t(offset)) || fail(errno);
}

bool StagedFile::commit(Commit how)
{
    if (fd_ < 0 || error_ != 0) {
        discard();
        return fail(EBADF);
    }
    struct stat st;
    const mode_t mode = ::stat(target_.c_str(), &st) == 0 ? (st.st_mode & 07777) : (mode_ & ~currentUmask());
    // Made read-only while it was written: still refused.
    int err = how == Replace ? WriteRefusal(resolved_) : 0;
    bool ok = err == 0 && ::fchmod(fd_, mode) == 0 && ::fsync(fd_) == 0;
    if (!ok && err == 0)
        err = errno;
    if (ok) {
        // Renamed while still open and locked; closed after.
        if (how == KeepExisting) {
            // Never replaces, also when the target appeared meanwhile; a link where the file
            // system cannot rename that way.
            ok = ::renameat2(AT_FDCWD, staged_.c_str(), AT_FDCWD, resolved_.c_str(), RENAME_NOREPLACE) == 0;
            err = errno;
            if (!ok && (err == EINVAL || err == ENOSYS)) {
                ok = ::link(staged_.c_str(), resolved_.c_str()) == 0;
                err = errno;
                ::unlink(staged_.c_str());
            }
        } else {
            ok = ::rename(staged_.c_str(), resolved_.c_str()) == 0;
            err = errno;
        }
        if (ok) {
            ::close(fd_);
            fd_ = -1;
            staged_.clear();
            return true;
        }
    }
    discard();
    return fail(err);
}

void StagedFile::discard()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!staged_.empty())
        ::unlink(staged_.c_str());
    staged_.clear();
}

int WriteRefusal(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return errno == ENOENT ? 0 : errno;
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        return errno ? errno : EACCES;
    // Permission bits that let nobody write, or not the owner, mean "read-only" here: the
    // file-permission override of root would let it write, Windows does not.
    if ((st.st_mode & 0222) == 0 || (st.st_uid == ::geteuid() && !(st.st_mode & S_IWUSR)))
        return EACCES;
    return 0;
}

std::string FollowLinks(const std::string& path)
{
    return followLinks(path);
}

bool ReplaceFileContents(const std::string& path, const std::string& bytes)
{
    int err;
    {
        StagedFile out(path);
        if (out.open() && out.write(bytes.data(), bytes.size()) && out.commit())
            return true;
        err = out.error();
    }
    errno = err; // after the staged file went, whose removal may have set it
    return false;
}

int ReadOpenFile(int fd, std::string& bytes, size_t limit)
{
    bytes.clear();
    int err = 0;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            err = errno ? errno : EIO;
            break;
        }
        if (n == 0)
            break;
        bytes.append(chunk, size_t(n));
        if (bytes.size() > limit) {
            err = EFBIG;
            break;
        }
    }
    if (err != 0)
        bytes.clear();
    return err;
}

int ReadWholeFile(const std::string& path, std::string& bytes)
{
    bytes.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno ? errno : EIO;
    const int err = ReadOpenFile(fd, bytes);
    ::close(fd);
    return err;
}

FolderLock::FolderLock(const std::string& path)
{
    const int fd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    int rc;
    do
        rc = ::flock(fd, LOCK_EX);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        ::close(fd);
        return;
    }
    fd_ = fd;
}

FolderLock::~FolderLock()
{
    if (fd_ >= 0)
        ::close(fd_); // releases the lock
}

} // namespace platform
