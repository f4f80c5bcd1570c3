#include "engine/disc/DiscFile.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>

static_assert(sizeof(long) >= 8, "file positions above 2 GiB need a 64-bit long");

void DiscFile::fail()
{
    error_ = std::strerror(errno ? errno : EIO);
}

bool DiscFile::open(const char* path)
{
    close();
    errno = 0;
    file_ = path ? std::fopen(path, "rb") : nullptr;
    if (!file_) {
        if (!path)
            errno = ENOENT;
        fail();
        return false;
    }
    owned_ = true;
    return true;
}

void DiscFile::attach(std::FILE* stream)
{
    close();
    file_ = stream;
    owned_ = false;
}

int DiscFile::close()
{
    int rc = 0;
    if (file_ && owned_)
        rc = std::fclose(file_);
    file_ = nullptr;
    owned_ = false;
    return rc;
}

bool DiscFile::seek(uint64_t position)
{
    errno = 0;
    if (!file_ || position > uint64_t(LONG_MAX) || std::fseek(file_, long(position), SEEK_SET) != 0) {
        if (!errno)
            errno = EINVAL;
        fail();
        return false;
    }
    return true;
}

bool DiscFile::tell(uint64_t* position)
{
    errno = 0;
    long pos = file_ ? std::ftell(file_) : -1;
    if (pos < 0) {
        fail();
        return false;
    }
    *position = uint64_t(pos);
    return true;
}

bool DiscFile::size(uint64_t* bytes)
{
    errno = 0;
    if (!file_) {
        errno = EBADF;
        fail();
        return false;
    }
    long here = std::ftell(file_);
    if (here < 0 || std::fseek(file_, 0, SEEK_END) != 0) {
        fail();
        return false;
    }
    long end = std::ftell(file_);
    if (end < 0 || std::fseek(file_, here, SEEK_SET) != 0) {
        fail();
        return false;
    }
    *bytes = uint64_t(end);
    return true;
}

int64_t DiscFile::read(void* buffer, uint64_t count)
{
    if (!file_)
        return -1;
    auto* out = static_cast<unsigned char*>(buffer);
    uint64_t done = 0;
    while (done < count) {
        size_t n = std::fread(out + done, 1, size_t(count - done), file_);
        done += n;
        if (n == 0) {
            if (std::ferror(file_)) {
                fail();
                std::clearerr(file_);
                return -1;
            }
            break;
        }
    }
    if (std::feof(file_))
        std::clearerr(file_);
    return int64_t(done);
}

int discFileSize(const char* path, uint64_t* bytes)
{
    DiscFile file;
    if (!file.open(path))
        return 1;
    return file.size(bytes) ? 0 : 2;
}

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
