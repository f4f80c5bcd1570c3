#include "platform/win/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    const size_t slash = target_.rfind('/');
    const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    std::string pattern = folderOf(target_) + "/." + name + ".XXXXXX";
    const int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(errno);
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
    bool ok = ::fchmod(fd_, mode) == 0 && ::fsync(fd_) == 0;
    int err = ok ? 0 : errno;
    if (::close(fd_) != 0 && ok) {
        ok = false;
        err = errno;
    }
    fd_ = -1;
    if (ok) {
        if (how == KeepExisting) {
            // Never replaces, also when the target appeared meanwhile; a link where the file
            // system cannot rename that way.
            ok = ::renameat2(AT_FDCWD, staged_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE) == 0;
            err = errno;
            if (!ok && (err == EINVAL || err == ENOSYS)) {
                ok = ::link(staged_.c_str(), target_.c_str()) == 0;
                err = errno;
                ::unlink(staged_.c_str());
            }
        } else {
            ok = ::rename(staged_.c_str(), target_.c_str()) == 0;
            err = errno;
        }
        if (ok) {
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

bool ReplaceFileContents(const std::string& path, const std::string& bytes)
{
    StagedFile out(path);
    return out.open() && out.write(bytes.data(), bytes.size()) && out.commit();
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
