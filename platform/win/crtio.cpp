/*
 * Provides the C runtime's underscore-named file calls on top of POSIX descriptors, plus helpers
 * that open and poll files and pipes without blocking on a silent writer. Opening, reading,
 * writing and polling are repeated when a signal interrupts them, so callers do not see EINTR from
 * those.
 */
#include "platform/win/crtio.h"

#include "platform/win/AtomicFile.h"
#include "platform/win/Clock.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

int _open(const char* path, int oflag, int pmode)
{
    int flags = O_CLOEXEC;
    switch (oflag & 3) {
    case _O_WRONLY:
        flags |= O_WRONLY;
        break;
    case _O_RDWR:
        flags |= O_RDWR;
        break;
    default:
        flags |= O_RDONLY;
        break;
    }
    if (oflag & _O_APPEND)
        flags |= O_APPEND;
    if (oflag & _O_CREAT)
        flags |= O_CREAT;
    if (oflag & _O_TRUNC)
        flags |= O_TRUNC;
    if (oflag & _O_EXCL)
        flags |= O_EXCL;
    // A read-only file is not opened for writing, by root either.
    if ((flags & (O_WRONLY | O_RDWR)) != 0) {
        if (const int refused = platform::WriteRefusal(path)) {
            errno = refused;
            return -1;
        }
    }
    // Each flag sets its bit for user, group and others alike: both together give 0666, which a
    // umask of 022 turns into 0644.
    mode_t mode = 0;
    if (pmode & _S_IREAD)
        mode |= 0444;
    if (pmode & _S_IWRITE)
        mode |= 0222;
    // The umask narrows the mode as usual.
    int fd;
    do
        fd = ::open(path, flags, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

int _read(int fd, void* buffer, unsigned int count)
{
    // The result is an int, so a larger request is cut down and the caller sees a short count.
    if (count > INT_MAX)
        count = INT_MAX;
    ssize_t n;
    do
        n = ::read(fd, buffer, count);
    while (n < 0 && errno == EINTR);
    return static_cast<int>(n);
}

int _write(int fd, const void* buffer, unsigned int count)
{
    if (count > INT_MAX)
        count = INT_MAX;
    ssize_t n;
    do
        n = ::write(fd, buffer, count);
    while (n < 0 && errno == EINTR);
    return static_cast<int>(n);
}

int64_t _lseeki64(int fd, int64_t offset, int origin)
{
    return ::lseek(fd, static_cast<off_t>(offset), origin);
}

int _close(int fd)
{
    return ::close(fd);
}

int _fileno(std::FILE* stream)
{
    return ::fileno(stream);
}

namespace platform
{

int OpenForReading(const char* path)
{
    int fd;
    // O_NONBLOCK lets the open of a FIFO without a writer return at once. Only a regular file goes
    // back to blocking mode below; on a pipe, a read with no data may fail with EAGAIN.
    do
        fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool IsStream(int fd)
{
    struct stat st;
    return ::fstat(fd, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISSOCK(st.st_mode));
}

int WaitReadable(int fd, unsigned ms)
{
    pollfd p { fd, POLLIN, 0 };
    int n;
    // Polls without waiting. When nothing is ready the full time is spent in Sleep, and data that
    // arrives meanwhile is reported by the next call.
    do
        n = ::poll(&p, 1, 0);
    while (n < 0 && errno == EINTR);
    if (n < 0)
        return -1;
    if (n > 0) {
        if (p.revents & POLLNVAL) {
            errno = EBADF;
            return -1;
        }
        return 1; // data, an error to read, or the writer hung up
    }
    Sleep(ms);
    return 0;
}

} // namespace platform
