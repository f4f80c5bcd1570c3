// The "cdaudio" device's disc on Linux: the CD-ROM driver's table-of-contents calls.
#include "platform/win/Mci.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace
{

// sr0, sr1, ... (digits only after "sr").
bool isSrNode(const char* name, long* number)
{
    // Tested left to right, so a name shorter than three characters stops at its terminator and
    // name + 2 below never starts past it.
    if (name[0] != 's' || name[1] != 'r' || !name[2])
        return false;
    char* end = nullptr;
    errno = 0;
    long n = std::strtol(name + 2, &end, 10);
    // strtol alone would take blanks or a sign, so the digit test refuses "sr+1"; *end refuses
    // "sr0x", and errno a number too large for a long.
    if (*end || errno || n < 0 || name[2] < '0' || name[2] > '9')
        return false;
    *number = n;
    return true;
}

// A missing node, or one with no device behind it, counts as a wrong name; what isn't listed, such
// as EACCES, is reported as a hardware error.
MCIERROR openError(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENXIO:
    case ENODEV:
        return MCIERR_INVALID_DEVICE_NAME;
    case ENOMEDIUM:
        return MCIERR_DEVICE_NOT_READY;
    default:
        return MCIERR_HARDWARE;
    }
}

// Owns the descriptor, so each early return in ReadToc closes it; copying is deleted because two
// owners would close it twice.
class Descriptor
{
public:
    explicit Descriptor(int fd)
        : fd_(fd)
    {
    }
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

class LinuxCdrom : public platform::CdAudioProvider
{
public:
    explicit LinuxCdrom(std::string devFolder)
        : folder_(std::move(devFolder))
    {
        if (!folder_.empty() && folder_.back() != '/')
            folder_ += '/';
    }

    std::vector<std::string> Devices() override
    {
        std::vector<std::pair<long, std::string>> found;
        if (DIR* dir = ::opendir(folder_.c_str())) {
            while (dirent* entry = ::readdir(dir)) {
                long number = 0;
                if (isSrNode(entry->d_name, &number))
                    found.emplace_back(number, folder_ + entry->d_name);
            }
            ::closedir(dir);
        }
        // The number is compared first, so sr2 comes before sr10, which sorting by text would
        // reverse.
        std::sort(found.begin(), found.end());
        std::vector<std::string> devices;
        for (auto& f : found)
            devices.push_back(std::move(f.second));
        return devices;
    }

    MCIERROR ReadToc(const std::string& device, platform::CdAudioToc* toc) override
    {
        std::string path = device;
        if (path.empty()) {
            // With no device named, the folder's "cdrom" entry is preferred, then the
            // lowest-numbered drive.
            if (::access((folder_ + "cdrom").c_str(), F_OK) == 0) {
                path = folder_ + "cdrom";
            } else {
                std::vector<std::string> all = Devices();
                if (all.empty())
                    return MCIERR_DEVICE_NOT_INSTALLED;
                path = all.front();
            }
        }
        // Non-blocking, so that an open tray or an empty drive answers instead of waiting.
        Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        if (fd.get() < 0)
            return openError(errno);
        int driveStatus = ::ioctl(fd.get(), CDROM_DRIVE_STATUS, CDSL_CURRENT);
        if (driveStatus < 0)
            return errno == ENOTTY || errno == EINVAL ? MCIERR_INVALID_DEVICE_NAME : MCIERR_HARDWARE;
        // CDS_NO_INFO goes on, since a drive that can't tell its state may still hold a disc; the
        // header read below decides.
        if (driveStatus != CDS_DISC_OK && driveStatus != CDS_NO_INFO)
            return MCIERR_DEVICE_NOT_READY;
        cdrom_tochdr header {};
        if (::ioctl(fd.get(), CDROMREADTOCHDR, &header) < 0)
            return errno == ENOMEDIUM ? MCIERR_DEVICE_NOT_READY : MCIERR_HARDWARE;
        // Failures up to here leave the caller's toc as it was; one inside the loop leaves it
        // partly filled, so it counts only when 0 is returned.
        toc->tracks.clear();
        // Runs once past the last track for the lead-out: with tracks 1 to 12, pass 13 asks for
        // CDROM_LEADOUT, which shows where track 12 ends.
        for (int track = header.cdth_trk0; track <= header.cdth_trk1 + 1; ++track) {
            const bool leadOut = track > header.cdth_trk1;
            cdrom_tocentry entry {};
            entry.cdte_track = leadOut ? CDROM_LEADOUT : track;
            entry.cdte_format = CDROM_LBA;
            // A negative address is refused because the cast to DWORD would turn it into a huge
            // one.
            if (::ioctl(fd.get(), CDROMREADTOCENTRY, &entry) < 0 || entry.cdte_addr.lba < 0)
                return MCIERR_HARDWARE;
            if (leadOut) {
                toc->leadOutLba = DWORD(entry.cdte_addr.lba);
            } else {
                platform::CdAudioToc::Track t;
                t.lba = DWORD(entry.cdte_addr.lba);
                t.audio = !(entry.cdte_ctrl & CDROM_DATA_TRACK);
                toc->tracks.push_back(t);
            }
        }
        return 0;
    }

private:
    std::string folder_;
};

} // namespace

namespace platform
{

std::shared_ptr<CdAudioProvider> LinuxCdromProvider(const std::string& devFolder)
{
    return std::make_shared<LinuxCdrom>(devFolder);
}

} // namespace platform
