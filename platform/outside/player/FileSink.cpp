// The file sink: what was played, as a WAVE file, paced like the null sink so that a stop
// cuts it where a listener would have heard it end.
#include "platform/outside/player/ClockPacer.h"
#include "platform/outside/player/Sinks_p.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace player
{

namespace
{

void put16(uint8_t* p, uint32_t v)
{
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}

void put32(uint8_t* p, uint32_t v)
{
    put16(p, v & 0xFFFF);
    put16(p + 2, v >> 16);
}

bool writeAll(int fd, const void* data, size_t size, off_t at)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::pwrite(fd, p, size, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= (size_t)n;
        at += n;
    }
    return true;
}

class FileSink : public AudioSink
{
public:
    explicit FileSink(int fd)
        : fd_(fd)
    {
        writeHeader();
    }
    ~FileSink() override { ::close(fd_); }

    int rate() const override { return kSinkRate; }
    bool begin() override
    {
        pacer_.start();
        return true;
    }
    bool write(const int16_t* frames, size_t count) override
    {
        // Little-endian samples, as the machine keeps them.
        size_t bytes = count * 4;
        // A WAVE file holds at most 4 GiB of data; later frames are only paced.
        if (ok_ && dataBytes_ + bytes <= 0xFFFFFFFFu - 36) {
            ok_ = writeAll(fd_, frames, bytes, (off_t)(44 + dataBytes_));
            if (ok_)
                dataBytes_ += bytes;
        }
        return pacer_.pace(count);
    }
    bool drain() override
    {
        writeHeader();
        return pacer_.drain();
    }
    void cancel() override { pacer_.cancel(); }
    void end() override { writeHeader(); }

private:
    void writeHeader()
    {
        uint8_t h[44];
        memcpy(h, "RIFF", 4);
        put32(h + 4, (uint32_t)(36 + dataBytes_));
        memcpy(h + 8, "WAVEfmt ", 8);
        put32(h + 16, 16);
        put16(h + 20, 1); // PCM
        put16(h + 22, 2);
        put32(h + 24, kSinkRate);
        put32(h + 28, kSinkRate * 4);
        put16(h + 32, 4);
        put16(h + 34, 16);
        memcpy(h + 36, "data", 4);
        put32(h + 40, (uint32_t)dataBytes_);
        if (ok_)
            ok_ = writeAll(fd_, h, sizeof h, 0);
    }

    int fd_;
    bool ok_ = true;
    uint64_t dataBytes_ = 0;
    ClockPacer pacer_ { kSinkRate };
};

} // namespace

std::unique_ptr<AudioSink> makeFileSink(const std::string& path, std::string* why)
{
    // A new file each run; a link in its place is not followed.
    // Opened without waiting, so that a FIFO in its place is refused instead of blocking.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
    if (fd < 0) {
        *why = std::strerror(errno);
        return nullptr;
    }
    struct stat st;
    const bool opened = ::fstat(fd, &st) == 0;
    if (!opened || !S_ISREG(st.st_mode) || ::ftruncate(fd, 0) != 0) {
        *why = opened && !S_ISREG(st.st_mode) ? "not a regular file" : std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<FileSink>(fd);
}

} // namespace player
