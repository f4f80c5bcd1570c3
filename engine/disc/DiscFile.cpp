/*
 * Reads disc image input through a C-runtime descriptor, with separate paths for seekable files
 * and for pipes. attach notes whether the descriptor is a stream, and read then picks readFile,
 * which keeps a read-ahead buffer, or readStream, which polls so that an abort request or a silent
 * pipe can end the wait. While the buffer holds unread bytes the system's file offset is ahead of
 * the caller's position, so seek drops them and tell subtracts them. fail keeps the errno value
 * and text of a failure for the caller.
 */
#include "engine/disc/DiscFile.h"

#include "engine/core/CdrJob.h"
#include "platform/win/Clock.h"
#include "platform/win/crtio.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>

void DiscFile::fail(int err)
{
    // Callers pass 0 to take errno. When that is 0 too, as after a seek position beyond INT64_MAX,
    // EIO stands in so that a failure never carries the value 0.
    if (err == 0)
        err = errno ? errno : EIO;
    errorNumber_ = err;
    error_ = std::strerror(err);
}

bool DiscFile::open(const char* path)
{
    close();
    errno = 0;
    const int fd = path ? platform::OpenForReading(path) : -1;
    if (fd < 0) {
        fail(path ? 0 : ENOENT);
        return false;
    }
    attach(fd);
    // Must follow attach, which clears the flag; without it close would leave the descriptor open.
    owned_ = true;
    return true;
}

void DiscFile::attach(int fd)
{
    close();
    fd_ = fd;
    owned_ = false;
    stream_ = fd >= 0 && platform::IsStream(fd);
}

int DiscFile::close()
{
    int rc = 0;
    if (fd_ >= 0 && owned_)
        rc = _close(fd_);
    fd_ = -1;
    owned_ = false;
    stream_ = false;
    bufferPos_ = bufferEnd_ = 0;
    return rc;
}

bool DiscFile::seek(uint64_t position)
{
    errno = 0;
    if (fd_ < 0 || stream_ || position > uint64_t(INT64_MAX)
        || _lseeki64(fd_, int64_t(position), SEEK_SET) < 0) {
        fail(fd_ < 0 ? EBADF : stream_ ? ESPIPE : 0);
        return false;
    }
    bufferPos_ = bufferEnd_ = 0;
    return true;
}

// Takes the unread buffered bytes off the system offset: after a first 10-byte read that filled
// the buffer with 65536, the offset is 65536 and the position 65536 - 65526 = 10.
bool DiscFile::tell(uint64_t* position)
{
    errno = 0;
    const int64_t pos = fd_ >= 0 && !stream_ ? _lseeki64(fd_, 0, SEEK_CUR) : -1;
    if (pos < 0) {
        fail(fd_ < 0 ? EBADF : stream_ ? ESPIPE : 0);
        return false;
    }
    *position = uint64_t(pos) - (bufferEnd_ - bufferPos_);
    return true;
}

bool DiscFile::size(uint64_t* bytes)
{
    errno = 0;
    if (fd_ < 0 || stream_) {
        fail(fd_ < 0 ? EBADF : ESPIPE);
        return false;
    }
    // The old offset is put back afterwards, so the read-ahead still matches it and reading goes
    // on undisturbed.
    const int64_t here = _lseeki64(fd_, 0, SEEK_CUR);
    const int64_t end = here < 0 ? -1 : _lseeki64(fd_, 0, SEEK_END);
    if (end < 0 || _lseeki64(fd_, here, SEEK_SET) < 0) {
        fail();
        return false;
    }
    *bytes = uint64_t(end);
    return true;
}

int64_t DiscFile::read(void* buffer, uint64_t count)
{
    if (fd_ < 0)
        return -1;
    auto* out = static_cast<unsigned char*>(buffer);
    return stream_ ? readStream(out, count) : readFile(out, count);
}

int64_t DiscFile::readFile(unsigned char* out, uint64_t count)
{
    uint64_t done = 0;
    while (done < count) {
        if (bufferPos_ < bufferEnd_) {
            const size_t n = size_t(std::min<uint64_t>(count - done, bufferEnd_ - bufferPos_));
            std::memcpy(out + done, buffer_.get() + bufferPos_, n);
            bufferPos_ += n;
            done += n;
            continue;
        }
        const uint64_t wanted = count - done;
        // Reached only with the buffer used up, so a large request can go straight to the caller's
        // memory without skipping bytes.
        const bool direct = wanted >= kBufferBytes;
        if (!direct && !buffer_)
            buffer_ = std::make_unique<unsigned char[]>(kBufferBytes);
        unsigned char* into = direct ? out + done : buffer_.get();
        // _read returns an int, so a direct step is capped at 1 GiB and the loop fetches the rest.
        const int n
            = _read(fd_, into, unsigned(direct ? std::min<uint64_t>(wanted, 1u << 30) : kBufferBytes));
        if (n < 0) {
            fail();
            return -1;
        }
        if (n == 0)
            break;
        if (direct) {
            done += uint64_t(n);
        } else {
            bufferPos_ = 0;
            bufferEnd_ = size_t(n);
        }
    }
    return int64_t(done);
}

int64_t DiscFile::readStream(unsigned char* out, uint64_t count)
{
    constexpr unsigned kStepMs = 20;
    uint64_t done = 0;
    // Restarted whenever data arrives: the limit applies to one silence, not to the whole
    // transfer.
    uint64_t idleSince = GetTickCount64();
    while (done < count) {
        if (threadAbortRequested()) {
            fail(ECANCELED);
            return -1;
        }
        const int ready = platform::WaitReadable(fd_, kStepMs);
        if (ready < 0) {
            fail();
            return -1;
        }
        if (ready == 0) {
            if (GetTickCount64() - idleSince >= kStreamIdleLimitMs) {
                fail(ETIMEDOUT);
                return -1;
            }
            continue;
        }
        const int n = _read(fd_, out + done, unsigned(std::min<uint64_t>(count - done, 1u << 30)));
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (n < 0) {
            fail();
            return -1;
        }
        if (n == 0)
            break; // the writer is gone
        done += uint64_t(n);
        idleSince = GetTickCount64();
    }
    return int64_t(done);
}

int discFileSize(const char* path, uint64_t* bytes, int* error)
{
    DiscFile file;
    const int rc = !file.open(path) ? 1 : file.size(bytes) ? 0 : 2;
    if (error)
        *error = rc != 0 ? file.errorNumber() : 0;
    return rc;
}

// Judges by the permission bits without opening the file. Null counts as an empty path, and a
// failed status query is reported as a missing file.
bool discPathReadable(const char* path, std::string* reason)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::file_status st = fs::status(path ? path : "", ec);
    if (ec || !fs::exists(st)) {
        *reason = std::strerror(ENOENT);
        return false;
    }
    if ((st.permissions() & (fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read))
        == fs::perms::none) {
        *reason = std::strerror(EACCES);
        return false;
    }
    return true;
}

std::string escapeTocString(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    char buf[8];
    // The unsigned type keeps bytes from 0x80 up out of the control-byte case. Escapes have
    // exactly three octal digits, so a newline followed by 5 gives \0125 and the 5 stays separate.
    for (unsigned char c : text) {
        if (c == '"') {
            out += "\\\"";
        } else if (c == '\\' || c < 0x20 || c == 0x7F) {
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out;
}
