/*
 * Wraps the POSIX file calls so that callers get plain facts, owning objects and an error text
 * instead of errno. Both ways of examining a file, by path and through an open descriptor, end in
 * factsOf and so report alike. The input, output and private folder objects come from factory
 * functions that return null on failure, and each gives up its descriptor or folder in its
 * destructor. LocalFileOutput remembers its first failure: later writes are refused, and finish()
 * reports it.
 */
#include "platform/outside/LocalFiles.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace outside
{

namespace
{

// Reads errno, so it has to run before another call can change it.
std::string errnoText(const std::string& path)
{
    return path + ": " + std::strerror(errno);
}

LocalFileFacts factsOf(const struct stat& st)
{
    LocalFileFacts facts;
    facts.kind = S_ISREG(st.st_mode) ? LocalKind::Regular
        : S_ISDIR(st.st_mode)        ? LocalKind::Folder
                                     : LocalKind::Other;
    // What stat reports as the size of a folder or device is not a content length, so those get 0.
    facts.size = S_ISREG(st.st_mode) ? uint64_t(st.st_size) : 0;
    facts.modified = int64_t(st.st_mtim.tv_sec);
    facts.modifiedNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + int64_t(st.st_mtim.tv_nsec);
    facts.changedNs = int64_t(st.st_ctim.tv_sec) * 1000000000 + int64_t(st.st_ctim.tv_nsec);
    facts.device = uint64_t(st.st_dev);
    facts.inode = uint64_t(st.st_ino);
    // Keeps the set-user-ID, set-group-ID and sticky bits along with the nine access bits.
    facts.permissions = uint32_t(st.st_mode & 07777);
    facts.version = platform::FileVersionOf(st);
    return facts;
}

// Why `stat` of `path` failed with `number`.
LocalMissing missingWhy(const std::string& path, int number)
{
    if (number == ELOOP)
        return LocalMissing::LinkLoop;
    if (number == EACCES || number == EPERM)
        return LocalMissing::Denied;
    if (number != ENOENT && number != ENOTDIR)
        return LocalMissing::Other;
    struct stat link {
    };
    // lstat looks at the link itself. If stat found nothing but a link exists at this path, its
    // target is what is missing.
    const bool isLink = !path.empty() && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
    return isLink ? LocalMissing::BrokenLink : LocalMissing::NotFound;
}

} // namespace

LocalFileFacts ExamineLocalPath(const std::string& path)
{
    struct stat st {
    };
    if (path.empty() || ::stat(path.c_str(), &st) != 0) {
        LocalFileFacts facts;
        const int number = path.empty() ? ENOENT : errno;
        // The text is made first, because the lstat in missingWhy may overwrite errno.
        facts.error = errnoText(path);
        facts.missing = missingWhy(path, number);
        return facts;
    }
    return factsOf(st);
}

std::unique_ptr<LocalFileInput> LocalFileInput::open(const std::string& path, std::string* error)
{
    const int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = errnoText(path);
        return nullptr;
    }
    return std::unique_ptr<LocalFileInput>(new LocalFileInput(fd, path));
}

LocalFileInput::~LocalFileInput()
{
    ::close(fd_);
}

// Reads on until `size` bytes are there or the file ends, so a short count means the end: asking
// for 10000 with 6000 left returns 6000, and the next call 0. An error gives -1 even if some bytes
// had already arrived.
int64_t LocalFileInput::read(void* data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd_, static_cast<char*>(data) + done, size - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += size_t(got);
    }
    return int64_t(done);
}

LocalFileFacts LocalFileInput::facts() const
{
    struct stat st {
    };
    // Asks the descriptor, so the facts are those of the opened file even if its path has since
    // been renamed or replaced.
    if (::fstat(fd_, &st) != 0) {
        LocalFileFacts facts;
        facts.error = errnoText(path_);
        return facts;
    }
    return factsOf(st);
}

// Names come in the order the system gives them, unsorted. If the folder cannot be opened `names`
// is left untouched; if reading fails midway it holds the entries found so far.
bool ListLocalFolder(const std::string& path, std::vector<std::string>* names, std::string* error)
{
    DIR* dir = ::opendir(path.c_str());
    if (!dir) {
        if (error)
            *error = errnoText(path);
        return false;
    }
    names->clear();
    errno = 0;
    while (dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names->emplace_back(entry->d_name);
        // readdir returns null both at the end and on failure, and only errno tells them apart. It
        // is cleared again before each call because the loop body may have set it.
        errno = 0;
    }
    bool ok = errno == 0;
    if (!ok && error)
        *error = errnoText(path);
    ::closedir(dir);
    return ok;
}

std::unique_ptr<PrivateFolder> PrivateFolder::create(
    const std::string& prefix, std::string* error, const std::string& parent)
{
    std::string base = parent;
    if (base.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        base = tmp && *tmp ? tmp : "/tmp";
    }
    if (base.back() != '/')
        base += '/';
    std::string pattern = base + prefix + "XXXXXX";
    // mkdtemp writes the chosen name over the six X's, so it needs a writable, null-terminated
    // copy. With TMPDIR unset, the prefix "job-" might give "/tmp/job-a1B2c3/".
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data())) {
        if (error)
            *error = errnoText(pattern);
        return nullptr;
    }
    return std::unique_ptr<PrivateFolder>(new PrivateFolder(std::string(buffer.data()) + "/"));
}

PrivateFolder::~PrivateFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::unique_ptr<LocalFileOutput> LocalFileOutput::createNew(
    const std::string& path, int mode, std::string* error)
{
    // O_EXCL makes the call fail if anything, even a dangling link, already has this name, so no
    // existing file is overwritten.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0) {
        int reason = errno;
        if (error)
            *error = errnoText(path);
        // Building the message may change errno; it is put back so the caller can still test the
        // reason.
        errno = reason;
        return nullptr;
    }
    return std::unique_ptr<LocalFileOutput>(new LocalFileOutput(fd, path));
}

LocalFileOutput::~LocalFileOutput()
{
    if (fd_ >= 0)
        ::close(fd_);
}

// Must be called straight after the failing call, while errno is still its own. Returns false so
// that callers can pass the result on.
bool LocalFileOutput::failed(const char* what)
{
    noSpace_ = errno == ENOSPC || errno == EFBIG || errno == EDQUOT;
    error_ = path_ + ": " + what + ": " + std::strerror(errno);
    return false;
}

bool LocalFileOutput::write(const void* data, size_t size)
{
    if (fd_ < 0 || !error_.empty())
        return false;
    const auto* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd_, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return failed("write");
        }
        // A write may take only part of the data; the loop goes on with the rest.
        p += n;
        size -= size_t(n);
    }
    return true;
}

bool LocalFileOutput::finish()
{
    if (fd_ < 0)
        return error_.empty();
    bool ok = error_.empty();
    // The descriptor is closed even after a failed write, but a close error does not replace that
    // earlier reason.
    if (::close(fd_) != 0 && ok)
        ok = failed("close");
    // Keeps the destructor from closing again, and lets a repeated finish() return the same result
    // from `error_`.
    fd_ = -1;
    return ok;
}

} // namespace outside
