/*
 * Stores a simulated disc in one file: two slots for the description, then blocks at fixed places
 * counted from the lead-in start. A save goes to the slot that does not hold the newest
 * description, so an interrupted save leaves the previous one to load. The descriptor carries the
 * locks until the object is destroyed or detached. After changing the file the object notes its
 * state with remember, so that replaced can notice changes made by others.
 */
#include "platform/aspi/sim/ImageFile.h"

#include "platform/aspi/sim/Codec.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace aspi::sim
{

namespace
{

const char kMagic[] = "CDSUITE SIMULATED DISC 1\n";

// `pastEnd` tells what the bytes past the end of the file are: zeros (true) or missing.
bool readAll(int fd, long long offset, void* data, size_t size, bool zerosPastEnd = true)
{
    uint8_t* p = static_cast<uint8_t*>(data);
    while (size > 0) {
        ssize_t n = pread(fd, p, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0) { // past the end: never written, or lost when the file was cut short
            if (!zerosPastEnd) {
                errno = EIO;
                return false;
            }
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
        if (n <= 0) {
            // A pwrite that returns 0 sets no errno, and the callers build their message from it.
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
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
    // %n is not counted among the 3 conversions. The line breaks before it skip white space of any
    // length, so the text must not begin with any; serialize begins with "media". The checksum
    // below then refuses a slot that was only partly written.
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

// Byte 0 of the file is the writer lock, byte 1 the reader lock (see ImageFile.h).
bool lockByte(int fd, short type, off_t byte)
{
    // The empty braces zero the whole struct; locks of the F_OFD kind require l_pid to be 0.
    struct flock lock {
    };
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// A writer holds byte 0 exclusively, so a second writer is refused at once. Byte 1 is locked
// shared by readers and writers alike, so they can have the file open together. On failure the
// caller closes fd, which drops a lock already taken.
bool takeLocks(int fd, bool readOnly)
{
    return (readOnly || lockByte(fd, F_WRLCK, 0)) && lockByte(fd, F_RDLCK, 1);
}

bool sameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The path as it names the file wherever the program's working folder moves later.
std::string absolutePath(const std::string& path)
{
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return ec ? path : absolute.string();
}

} // namespace

ImageFile::ImageFile(std::string path, int fd, bool readOnly)
    : path_(std::move(path))
    , where_(absolutePath(path_))
    , fd_(fd)
    , readOnly_(readOnly)
{
}

ImageFile::~ImageFile()
{
    if (fd_ >= 0)
        close(fd_); // and with it the locks
}

std::unique_ptr<ImageFile> ImageFile::open(const std::string& path, std::string& error)
{
    return openWith(path, false, error);
}

std::unique_ptr<ImageFile> ImageFile::openForReading(const std::string& path, std::string& error)
{
    return openWith(path, true, error);
}

std::unique_ptr<ImageFile> ImageFile::openWith(const std::string& path, bool readOnly, std::string& error)
{
    int fd = ::open(path.c_str(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    if (!takeLocks(fd, readOnly)) {
        error = path + " is in use by another program";
        close(fd);
        return nullptr;
    }
    // From here the object owns fd, so a failure below closes it and releases the locks.
    std::unique_ptr<ImageFile> image(new ImageFile(path, fd, readOnly));
    if (!image->loadDescription(error))
        return nullptr;
    image->remember();
    return image;
}

bool ImageFile::loadDescription(std::string& error)
{
    std::string best;
    bool found = false;
    for (int slot = 0; slot < 2; ++slot) {
        std::string bytes(kSlotSize, '\0');
        unsigned long long sequence;
        std::string text;
        if (!readAll(fd_, slot * kSlotSize, bytes.data(), bytes.size()) || !parseSlot(bytes, sequence, text))
            continue;
        // The newer valid slot wins and the other becomes the next to be written. With sequences 4
        // and 5 in slots 0 and 1, slot 1 is loaded and nextSlot_ is 0; if slot 1 is damaged, slot
        // 0 is loaded and nextSlot_ is 1.
        if (!found || sequence > sequence_) {
            found = true;
            sequence_ = sequence;
            nextSlot_ = 1 - slot;
            best = text;
        }
    }
    if (!found) {
        error = path_ + " is not a simulated disc image";
        return false;
    }
    std::string why;
    if (!Disc::parse(best, disc_, why)) {
        error = path_ + ": damaged disc description (" + why + ")";
        return false;
    }
    return true;
}

std::unique_ptr<ImageFile> ImageFile::create(const std::string& path, const Disc& disc, std::string& error)
{
    // O_EXCL makes an existing file an error, so the unlink below can only remove a file created
    // here.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    if (!takeLocks(fd, false)) {
        error = path + " is in use by another program";
        close(fd);
        return nullptr;
    }
    std::unique_ptr<ImageFile> image(new ImageFile(path, fd, false));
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
    // Writing the full slot leaves no remains of a longer earlier text. fdatasync also flushes
    // blocks written before through this descriptor, so they reach the disk no later than this
    // call's success.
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
    if (detached_) {
        disc_ = disc;
        return true;
    }
    if (readOnly_) {
        error = path_ + " is open for reading only";
        return false;
    }
    // The sequence and slot move on only after a successful write. After a failure the next save
    // uses the same slot again, and the other still holds the last good description.
    if (!writeSlot(nextSlot_, disc.serialize(), sequence_ + 1, error))
        return false;
    ++sequence_;
    nextSlot_ = 1 - nextSlot_;
    disc_ = disc;
    remember();
    return true;
}

// The sum is made in long long so that a large count cannot overflow. With the default ATIP the
// range runs from -11634 up to, but not including, 366599.
bool ImageFile::inRange(int lba, int count) const
{
    return count >= 0 && lba >= disc_.atip.leadInStart
        && (long long)lba + count <= disc_.atip.lastLeadOut + 6750LL;
}

bool ImageFile::recorded(int lba) const
{
    for (const Track& t : disc_.tracks)
        if (lba >= std::min(t.pregap, t.start) && lba < t.end)
            return true;
    return false;
}

bool ImageFile::read(int lba, uint8_t* block) const
{
    if (!inRange(lba))
        return false;
    // With a lead-in start of -11634, LBA 0 is the block at index 11634. After detach the
    // descriptor is -1, so the read fails.
    long long offset = kDataOffset + (long long)(lba - disc_.atip.leadInStart) * kBlock;
    // A recorded block the file does not hold was lost, not left blank.
    return readAll(fd_, offset, block, kBlock, !recorded(lba));
}

// Finds what a shortened file has lost. With a lead-in start of -11634 and 12634 whole blocks
// held, the first missing one is 1000, so a track from 0 to 2000 gives 1000 to 2000. The range may
// span gaps between tracks, and it means nothing when the result is false.
bool ImageFile::missingBlocks(int& first, int& end) const
{
    struct stat st;
    if (fstat(fd_, &st) != 0)
        return false;
    const long long whole = st.st_size > kDataOffset ? (st.st_size - kDataOffset) / kBlock : 0;
    const long long held = disc_.atip.leadInStart + whole; // the first block not wholly in the file
    first = INT32_MAX;
    end = INT32_MIN;
    for (const Track& t : disc_.tracks) {
        if (t.end <= held)
            continue;
        first = int(std::min<long long>(first, std::max<long long>(held, std::min(t.pregap, t.start))));
        end = std::max(end, t.end);
    }
    return first < end;
}

bool ImageFile::write(int lba, int count, const uint8_t* blocks)
{
    if (readOnly_ || !inRange(lba, count))
        return false;
    if (detached_)
        return true;
    long long offset = kDataOffset + (long long)(lba - disc_.atip.leadInStart) * kBlock;
    bool written = writeAll(fd_, offset, blocks, size_t(count) * kBlock);
    // Also needed after a failed write, which may have changed the file in part; replaced would
    // otherwise report that as a change by others.
    remember();
    return written;
}

bool ImageFile::eraseBlocks()
{
    if (readOnly_)
        return false;
    if (detached_)
        return true;
    // The slots stay, and so does the description: blocks of tracks still listed in it fail to
    // read until a save without those tracks.
    bool erased = ftruncate(fd_, kDataOffset) == 0;
    remember();
    return erased;
}

void ImageFile::remember()
{
    if (fstat(fd_, &known_) != 0)
        known_ = {};
}

// Looks at the path, not the descriptor, which would still show the old file after another took
// its name. Device and inode reveal such a swap, size and times a change in place.
bool ImageFile::replaced() const
{
    if (detached_)
        return true;
    struct stat now;
    if (::stat(where_.c_str(), &now) != 0)
        return true;
    return now.st_dev != known_.st_dev || now.st_ino != known_.st_ino || now.st_size != known_.st_size
        || !sameTime(now.st_mtim, known_.st_mtim) || !sameTime(now.st_ctim, known_.st_ctim);
}

// Closing the descriptor releases the locks. Later saves change only the description in memory,
// and writes to a writable image succeed without storing anything.
void ImageFile::detach()
{
    if (detached_)
        return;
    detached_ = true;
    close(fd_);
    fd_ = -1;
}

} // namespace aspi::sim
