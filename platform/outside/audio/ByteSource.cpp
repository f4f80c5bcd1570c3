/*
 * Gives audio readers positioned access to bytes held by an open file or by the caller's memory.
 * openFileBytes checks the descriptor itself and then hands it to FileBytes, which closes it when
 * destroyed; memoryBytes wraps a pointer it does not own. Both sources fix their size when created
 * and keep their own position, which seek sets and read advances.
 */
#include "platform/outside/audio/ByteSource.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace audio
{

// Loops because read may deliver fewer bytes than asked. The end of the source and a read error
// both give false, and the bytes read until then stay consumed.
bool ByteSource::readExactly(void* buffer, size_t count)
{
    auto* out = static_cast<uint8_t*>(buffer);
    while (count > 0) {
        int64_t got = read(out, count);
        if (got <= 0)
            return false;
        out += got;
        count -= size_t(got);
    }
    return true;
}

namespace
{

FileStamp stampOf(const struct stat& st)
{
    return platform::FileVersionOf(st);
}

class FileBytes final : public ByteSource
{
public:
    FileBytes(int fd, const struct stat& st)
        : fd_(fd)
        , size_(int64_t(st.st_size))
        , stamp_(stampOf(st))
    {
    }
    ~FileBytes() override { ::close(fd_); }

    int64_t size() const override { return size_; }
    int64_t tell() const override { return position_; }

    int64_t read(void* buffer, size_t count) override
    {
        for (;;) {
            // pread takes the offset from position_, so the descriptor's own offset plays no part.
            // The request is not limited to size_: a file that has grown can deliver bytes beyond
            // it.
            ssize_t got = ::pread(fd_, buffer, count, position_);
            if (got >= 0) {
                position_ += got;
                return got;
            }
            // An interrupted call has transferred nothing, so it is repeated at the same position.
            // Other errors are kept for errorText.
            if (errno != EINTR) {
                error_ = errno;
                return -1;
            }
        }
    }

    bool seek(int64_t offset) override
    {
        // The end itself is a valid position.
        if (offset < 0 || offset > size_)
            return false;
        position_ = offset;
        return true;
    }

    std::string errorText() const override { return error_ ? std::strerror(error_) : std::string(); }

    bool openedStamp(FileStamp* stamp) const override
    {
        *stamp = stamp_;
        return true;
    }

    bool currentStamp(FileStamp* stamp) const override
    {
        struct stat st {
        };
        // Asks the descriptor, so another file put under the same path does not show here;
        // stampOfPath looks at the path.
        if (::fstat(fd_, &st) != 0)
            return false;
        *stamp = stampOf(st);
        return true;
    }

private:
    int fd_;
    int64_t size_;
    FileStamp stamp_;
    int64_t position_ = 0;
    int error_ = 0;
};

class MemoryBytes final : public ByteSource
{
public:
    MemoryBytes(const void* data, size_t size)
        : data_(static_cast<const uint8_t*>(data))
        , size_(int64_t(size))
    {
    }

    int64_t size() const override { return size_; }
    int64_t tell() const override { return position_; }

    int64_t read(void* buffer, size_t count) override
    {
        // With 10 bytes, position 8 and a count of 4, this gives 2; at the end it gives 0 and
        // nothing is copied.
        int64_t n = std::min<int64_t>(int64_t(count), size_ - position_);
        if (n > 0)
            std::memcpy(buffer, data_ + position_, size_t(n));
        position_ += n;
        return n;
    }

    bool seek(int64_t offset) override
    {
        if (offset < 0 || offset > size_)
            return false;
        position_ = offset;
        return true;
    }

private:
    const uint8_t* data_;
    int64_t size_;
    int64_t position_ = 0;
};

} // namespace

std::unique_ptr<ByteSource> openFileBytes(const std::string& path, AudioError* error)
{
    // Non-blocking, so that a FIFO or a device never holds the caller; the type is checked on
    // the open descriptor, so the answer is about the file actually read.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        failWith(error, AudioFailure::Open, path + ": " + std::strerror(errno));
        return nullptr;
    }
    struct stat st {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        failWith(error, AudioFailure::Open, path + ": not a regular file");
        return nullptr;
    }
    // Non-blocking mode was wanted for opening; reads go back to normal mode.
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // Size and stamp come from the same fstat result, so they describe one state of the file.
    return std::make_unique<FileBytes>(fd, st);
}

bool stampOfPath(const std::string& path, FileStamp* stamp)
{
    struct stat st {
    };
    if (::stat(path.c_str(), &st) != 0)
        return false;
    *stamp = stampOf(st);
    return true;
}

std::unique_ptr<ByteSource> memoryBytes(const void* data, size_t size)
{
    return std::make_unique<MemoryBytes>(data, size);
}

} // namespace audio
