#include "platform/aspi/sim/ImageFile.h"

#include "platform/aspi/sim/Codec.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace aspi::sim
{

namespace
{

const char kMagic[] = "CDSUITE SIMULATED DISC 1\n";

bool readAll(int fd, long long offset, void* data, size_t size)
{
    uint8_t* p = static_cast<uint8_t*>(data);
    while (size > 0) {
        ssize_t n = pread(fd, p, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0) { // past the end: never written
            std::memset(p, 0, size);
            return true;
        }
        p += n;
        size -= static_cast<size_t>(n);
        offset += n;
    }
    return true;
}

bool writeAll(int fd, long long offset, const void* data, size_t size)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        ssize_t n = pwrite(fd, p, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
        offset += n;
    }
    return true;
}

// Slot layout: magic, "sequence <n>", "length <bytes>", "crc <edc>", empty line, text.
bool parseSlot(const std::string& slot, unsigned long long& sequence, std::string& text)
{
    if (slot.compare(0, sizeof kMagic - 1, kMagic) != 0)
        return false;
    unsigned long long length = 0;
    unsigned long crc = 0;
    size_t pos = sizeof kMagic - 1;
    int consumed = 0;
    if (std::sscanf(slot.c_str() + pos, "sequence %llu\nlength %llu\ncrc %lx\n\n%n", &sequence, &length, &crc,
            &consumed)
            != 3
        || consumed == 0)
        return false;
    pos += consumed;
    if (length > slot.size() - pos)
        return false;
    text = slot.substr(pos, length);
    return edc(reinterpret_cast<const uint8_t*>(text.data()), text.size()) == crc;
}

} // namespace

ImageFile::ImageFile(std::string path, int fd)
    : path_(std::move(path))
    , fd_(fd)
{
}

ImageFile::~ImageFile()
{
    flock(fd_, LOCK_UN);
    close(fd_);
}

std::unique_ptr<ImageFile> ImageFile::open(const std::string& path, std::string& error)
{
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        error = path + " is in use by another program";
        close(fd);
        return nullptr;
    }
    std::unique_ptr<ImageFile> image(new ImageFile(path, fd));
    std::string best;
    bool found = false;
    for (int slot = 0; slot < 2; ++slot) {
        std::string bytes(kSlotSize, '\0');
        unsigned long long sequence;
        std::string text;
        if (!readAll(fd, slot * kSlotSize, bytes.data(), bytes.size()) || !parseSlot(bytes, sequence, text))
            continue;
        if (!found || sequence > image->sequence_) {
            found = true;
            image->sequence_ = sequence;
            image->nextSlot_ = 1 - slot;
            best = text;
        }
    }
    if (!found) {
        error = path + " is not a simulated disc image";
        return nullptr;
    }
    std::string why;
    if (!Disc::parse(best, image->disc_, why)) {
        error = path + ": damaged disc description (" + why + ")";
        return nullptr;
    }
    return image;
}

std::unique_ptr<ImageFile> ImageFile::create(const std::string& path, const Disc& disc, std::string& error)
{
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        error = path + " is in use by another program";
        close(fd);
        return nullptr;
    }
    std::unique_ptr<ImageFile> image(new ImageFile(path, fd));
    if (!image->save(disc, error)) {
        unlink(path.c_str());
        return nullptr;
    }
    return image;
}

bool ImageFile::writeSlot(int slot, const std::string& text, unsigned long long sequence, std::string& error)
{
    char header[160];
    int n = std::snprintf(header, sizeof header, "%ssequence %llu\nlength %zu\ncrc %lx\n\n", kMagic, sequence,
        text.size(), (unsigned long)edc(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    if (n + text.size() > size_t(kSlotSize)) {
        error = "disc description too large";
        return false;
    }
    std::string bytes(kSlotSize, '\0');
    std::memcpy(bytes.data(), header, n);
    std::memcpy(bytes.data() + n, text.data(), text.size());
    if (!writeAll(fd_, slot * kSlotSize, bytes.data(), bytes.size()) || fdatasync(fd_) != 0) {
        error = "cannot write " + path_ + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool ImageFile::save(const Disc& disc, std::string& error)
{
    if (!writeSlot(nextSlot_, disc.serialize(), sequence_ + 1, error))
        return false;
    ++sequence_;
    nextSlot_ = 1 - nextSlot_;
    disc_ = disc;
    return true;
}

bool ImageFile::inRange(int lba, int count) const
{
    return count >= 0 && lba >= disc_.atip.leadInStart
        && (long long)lba + count <= disc_.atip.lastLeadOut + 6750LL;
}

bool ImageFile::read(int lba, uint8_t* block) const
{
    if (!inRange(lba))
        return false;
    long long offset = kDataOffset + (long long)(lba - disc_.atip.leadInStart) * kBlock;
    return readAll(fd_, offset, block, kBlock);
}

bool ImageFile::write(int lba, int count, const uint8_t* blocks)
{
    if (!inRange(lba, count))
        return false;
    long long offset = kDataOffset + (long long)(lba - disc_.atip.leadInStart) * kBlock;
    return writeAll(fd_, offset, blocks, size_t(count) * kBlock);
}

bool ImageFile::eraseBlocks()
{
    return ftruncate(fd_, kDataOffset) == 0;
}

} // namespace aspi::sim
