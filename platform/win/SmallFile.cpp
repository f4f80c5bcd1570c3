#include "platform/win/SmallFile.h"

#include "platform/win/AtomicFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{

int ReadSmallRegularFile(const std::string& path, size_t maxBytes, std::string& bytes, struct stat* facts)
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
    if (err == 0) {
        if (facts)
            *facts = st;
        err = ReadOpenFile(fd, bytes, maxBytes); // EFBIG also when it grew while read
    }
    ::close(fd);
    return err;
}

} // namespace platform
