#include "platform/win/SmallFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{

int ReadSmallRegularFile(const std::string& path, size_t maxBytes, std::string& bytes)
{
    bytes.clear();
    // Non-blocking, so opening a FIFO without a writer returns at once.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return errno ? errno : EIO;
    struct stat st;
    int err = 0;
    if (::fstat(fd, &st) != 0)
        err = errno ? errno : EIO;
    else if (!S_ISREG(st.st_mode))
        err = EINVAL;
    else if (size_t(st.st_size) > maxBytes)
        err = EFBIG;
    char chunk[16384];
    while (err == 0) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            err = errno ? errno : EIO;
        else if (n == 0)
            break;
        else if (bytes.size() + size_t(n) > maxBytes)
            err = EFBIG; // grew while read
        else
            bytes.append(chunk, size_t(n));
    }
    ::close(fd);
    if (err != 0)
        bytes.clear();
    return err;
}

} // namespace platform
