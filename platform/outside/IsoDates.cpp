/*
 * Walks the directory tree of a raw CD image and replaces one known date stamp with another.
 * RestampIsoDates checks the volume descriptor, takes the root directory's extent from it and
 * works through a list of pending directories, which restampDirectory extends as it finds more.
 * Image keeps the sectors read so far in memory; edits go into those copies and must be reported
 * through changed(), or they never reach the file. Only after the whole walk has succeeded does
 * writeChanged put the edited sectors back.
 */
#include "platform/outside/IsoDates.h"

#include "platform/cdcodec/Codec.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <set>
#include <unistd.h>
#include <vector>

namespace outside
{

namespace
{

constexpr int kSector = 2352;
constexpr int kUser = 24; // Mode 2 form 1: sync, header and sub-header before the user data
constexpr int kPvdLba = 16;
constexpr size_t kMaxDirectories = 4096;

const uint8_t kFixedShort[7] = { 78, 7, 14, 0, 0, 0, 0 }; // directory record date
// Sixteen digits; the string's terminating null is the seventeenth byte and is compared as the
// zero offset.
const char kFixedLong[17] = "1978071400000000"; // volume descriptor date, and offset byte 0

uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Byte 15 is the sector's mode, and bit 0x20 of the sub-mode byte 18 marks form 2, whose user data
// is laid out differently.
bool isForm1(const uint8_t* s)
{
    static const uint8_t sync[12]
        = { 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00 };
    return std::memcmp(s, sync, 12) == 0 && s[15] == 2 && !(s[18] & 0x20);
}

class Image
{
public:
    explicit Image(int fd)
        : fd_(fd)
    {
    }
    // The sector at `lba`, read once and kept; null when it is not a form 1 sector.
    uint8_t* sector(uint32_t lba)
    {
        auto it = sectors_.find(lba);
        if (it == sectors_.end()) {
            std::vector<uint8_t> s(kSector);
            ssize_t n = pread(fd_, s.data(), kSector, off_t(lba) * kSector);
            if (n != kSector || !isForm1(s.data()))
                return nullptr;
            // The returned pointer stays valid while further sectors are loaded: a map does not
            // move its elements, and the buffers are never resized.
            it = sectors_.emplace(lba, std::move(s)).first;
        }
        return it->second.data();
    }
    void changed(uint32_t lba) { changed_.insert(lba); }
    bool writeChanged(std::string* error)
    {
        for (uint32_t lba : changed_) {
            uint8_t* s = sectors_[lba].data();
            using cdcodec::fromBcd;
            // The address comes from the sector's own header (minute, second and frame in BCD),
            // not from its position in the file. The checksums must be computed after the last
            // edit, hence here and not in changed().
            cdcodec::completeMode2Xa(s, cdcodec::msfToLba(fromBcd(s[12]), fromBcd(s[13]), fromBcd(s[14])));
            const ssize_t n = pwrite(fd_, s, kSector, off_t(lba) * kSector);
            if (n != kSector) {
                *error = std::strerror(n < 0 ? errno : ENOSPC); // a short write: the disk is full
                return false;
            }
        }
        return true;
    }

private:
    int fd_;
    std::map<uint32_t, std::vector<uint8_t>> sectors_;
    std::set<uint32_t> changed_;
};

struct Stamps {
    uint8_t shortForm[7];
    char longForm[17];
};

// Both forms of the same local time. The short one stores the year as a count from 1900, so 2024
// becomes 124; the long one spells it out and ends in "00" for the hundredths of a second.
Stamps stampsOf(std::time_t when)
{
    std::tm t {};
    localtime_r(&when, &t);
    Stamps s;
    // The offset from UTC in quarter hours: two hours ahead is 7200 / 900 = 8, five hours behind
    // is -20, stored as the byte 236.
    const signed char offset = static_cast<signed char>(t.tm_gmtoff / (15 * 60));
    const uint8_t shortForm[7] = { uint8_t(t.tm_year), uint8_t(t.tm_mon + 1), uint8_t(t.tm_mday),
        uint8_t(t.tm_hour), uint8_t(t.tm_min), uint8_t(t.tm_sec), uint8_t(offset) };
    std::memcpy(s.shortForm, shortForm, 7);
    char text[80]; // room for any int, so the compiler sees no truncation
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d00", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
        t.tm_hour, t.tm_min, t.tm_sec);
    std::memcpy(s.longForm, text, 16);
    s.longForm[16] = static_cast<char>(offset);
    return s;
}

// Directory records of one directory extent: restamps them and notes the subdirectories.
bool restampDirectory(Image& image, uint32_t extent, uint32_t size, const Stamps& stamps,
    std::vector<std::pair<uint32_t, uint32_t>>& pending)
{
    for (uint32_t block = 0; block < (size + 2047) / 2048; ++block) {
        uint8_t* s = image.sector(extent + block);
        if (!s)
            return false;
        uint8_t* data = s + kUser;
        // Records do not cross a sector boundary; a zero length byte means the rest of this sector
        // is padding, and the next block goes on.
        for (int at = 0; at < 2048 && data[at] != 0;) {
            const int length = data[at];
            // The order matters: the first two tests prove that the name length at byte 32 lies
            // inside the sector before it is read. 34 is the 33 fixed bytes plus a name of at
            // least one, and it also guarantees that the loop advances.
            if (length < 34 || at + length > 2048 || 33 + data[at + 32] > length)
                return false;
            uint8_t* record = data + at;
            if (std::memcmp(record + 18, kFixedShort, 7) == 0) {
                std::memcpy(record + 18, stamps.shortForm, 7);
                image.changed(extent + block);
            }
            // The one-byte names 0 and 1 stand for the directory itself and its parent. Their
            // dates are replaced like the others, but following them would lead back up the tree.
            const bool self = record[32] == 1 && (record[33] == 0 || record[33] == 1);
            if ((record[25] & 0x02) && !self)
                pending.emplace_back(le32(record + 2), le32(record + 10));
            at += length;
        }
    }
    return true;
}

} // namespace

bool RestampIsoDates(const std::string& binPath, std::time_t when, std::string* error)
{
    int fd = ::open(binPath.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        *error = "cannot open " + binPath + ": " + std::strerror(errno);
        return false;
    }
    Image image(fd);
    const Stamps stamps = stampsOf(when);
    auto fail = [&](const std::string& why) {
        *error = binPath + ": " + why;
        ::close(fd);
        return false;
    };

    uint8_t* pvd = image.sector(kPvdLba);
    if (!pvd || pvd[kUser] != 1 || std::memcmp(pvd + kUser + 1, "CD001", 5) != 0)
        return fail("no ISO 9660 volume descriptor in sector 16");
    uint8_t* descriptor = pvd + kUser;
    for (int at : { 813, 830, 847, 864 }) { // creation, modification, expiration, effective
        if (std::memcmp(descriptor + at, kFixedLong, 17) == 0) {
            std::memcpy(descriptor + at, stamps.longForm, 17);
            image.changed(kPvdLba);
        }
    }
    uint8_t* root = descriptor + 156;
    if (std::memcmp(root + 18, kFixedShort, 7) == 0) {
        std::memcpy(root + 18, stamps.shortForm, 7);
        image.changed(kPvdLba);
    }

    std::vector<std::pair<uint32_t, uint32_t>> pending { { le32(root + 2), le32(root + 10) } };
    std::set<uint32_t> seen;
    while (!pending.empty()) {
        auto [extent, size] = pending.back();
        pending.pop_back();
        // An extent is visited once, so directories that refer to each other cannot keep the walk
        // going.
        if (!seen.insert(extent).second)
            continue;
        if (seen.size() > kMaxDirectories || !restampDirectory(image, extent, size, stamps, pending))
            return fail("a directory of its file system cannot be read");
    }
    if (!image.writeChanged(error))
        return fail("cannot write: " + *error);
    // A delayed write error may only show up on closing, so the result counts. `fail` is not used
    // here because it would close the descriptor a second time.
    if (::close(fd) != 0) {
        *error = "cannot write " + binPath + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace outside
