/*
 * Flushes a file through a read-only descriptor, which is enough for fsync on Linux.
 */
#include "testing/bench/SyncFile.h"

#include <fcntl.h>
#include <unistd.h>

namespace bench_support
{

void syncFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace bench_support
