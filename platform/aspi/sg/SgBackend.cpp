/*
 * Finds CD drives in sysfs, opens their device nodes and carries each ScsiCommand to the kernel as
 * one SG_IO request. scanAdapters takes the sorted list from findDevices, drops what ASPI cannot
 * address or what does not open, and hands each descriptor to an SgTarget, which closes it when
 * destroyed. SgTarget::execute builds the request header and leaves the reading of the result to
 * mapSgOutcome and toFixedSense. Opening, commands and closing go through SgSystem, while sysfs is
 * read directly below the given roots.
 */
#include "platform/aspi/sg/SgBackend.h"

#include "platform/aspi/sg/SgMapping.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace aspi::sg
{

namespace fs = std::filesystem;

namespace
{

// The kernel's own time-out stays behind the caller's, so that the caller's wait (and its
// abort) decides; the kernel's ends a command that the drive never finishes.
constexpr uint32_t kKernelGraceMs = 5000;

// Needs all four numbers: "2:0:1:0" gives host 2, channel 0, target 1, LUN 0. A shorter text fails
// but may leave some fields of d changed, so callers discard d then.
bool parseAddress(const std::string& text, FoundDevice& d)
{
    return std::sscanf(text.c_str(), "%d:%d:%d:%d", &d.host, &d.channel, &d.target, &d.lun) == 4;
}

std::string readLine(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// The address is the last path component of what the device link points to. Where the entry is not
// a link, its canonical path is tried instead, and that call also resets ec on success.
bool addressOf(const fs::path& deviceLink, FoundDevice& d)
{
    std::error_code ec;
    fs::path target = fs::read_symlink(deviceLink, ec);
    if (ec)
        target = fs::canonical(deviceLink, ec);
    return !ec && parseAddress(target.filename().string(), d);
}

// Gives an empty string when the node cannot be examined, and the numeric id when the group has no
// name that can be looked up.
std::string groupOf(const std::string& node)
{
    struct stat st;
    if (::stat(node.c_str(), &st) != 0)
        return {};
    std::vector<char> buffer(16384);
    struct group g, *result = nullptr;
    if (getgrgid_r(st.st_gid, &g, buffer.data(), buffer.size(), &result) == 0 && result)
        return result->gr_name;
    return std::to_string(st.st_gid);
}

} // namespace

int SgSystem::open(const std::string& path, int& error)
{
    // O_NONBLOCK lets the CD-ROM driver open a drive that has no disc in it; O_CLOEXEC keeps the
    // descriptor out of programs started later.
    int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    error = fd < 0 ? errno : 0;
    return fd;
}

int SgSystem::sgIo(int fd, sg_io_hdr_t* header, int& error)
{
    int r;
    do
        r = ::ioctl(fd, SG_IO, header);
    while (r < 0 && errno == EINTR);
    error = r < 0 ? errno : 0;
    return r;
}

void SgSystem::close(int fd)
{
    ::close(fd);
}

std::vector<FoundDevice> findDevices(const Roots& roots)
{
    std::vector<FoundDevice> found;
    std::error_code ec;
    fs::path generic = fs::path(roots.sys) / "class/scsi_generic";
    // A missing folder is not an error here; it leaves the list empty and leads to the block nodes
    // below.
    if (fs::is_directory(generic, ec)) {
        for (const auto& entry : fs::directory_iterator(generic, ec)) {
            FoundDevice d;
            if (!addressOf(entry.path() / "device", d))
                continue;
            std::string type = readLine(entry.path() / "device/type");
            // An unreadable type becomes -1 and is dropped by the next test, which passes only
            // write-once (4) and CD/DVD (5) devices.
            d.type = type.empty() ? -1 : std::atoi(type.c_str());
            if (d.type != 4 && d.type != 5)
                continue;
            d.node = (fs::path(roots.dev) / entry.path().filename()).string();
            found.push_back(d);
        }
    }
    // Runs only when the first search found nothing, so a drive is not listed under both its sg
    // and its sr node.
    if (found.empty()) {
        // No sg module: the CD-ROM driver's block nodes take SG_IO as well.
        fs::path block = fs::path(roots.sys) / "block";
        for (const auto& entry : fs::directory_iterator(block, ec)) {
            std::string name = entry.path().filename().string();
            FoundDevice d;
            if (name.rfind("sr", 0) != 0 || !addressOf(entry.path() / "device", d))
                continue;
            d.type = 5;
            d.node = (fs::path(roots.dev) / name).string();
            found.push_back(d);
        }
    }
    // Directory order is unspecified; sorting by address makes the order of opening and of the
    // diagnostics repeatable.
    std::sort(found.begin(), found.end(), [](const FoundDevice& a, const FoundDevice& b) {
        return std::tie(a.host, a.channel, a.target, a.lun) < std::tie(b.host, b.channel, b.target, b.lun);
    });
    return found;
}

std::vector<Adapter> scanAdapters(const std::shared_ptr<SgSystem>& system, const Roots& roots)
{
    std::vector<Adapter> adapters;
    for (const FoundDevice& d : findDevices(roots)) {
        std::string where = d.node + " (" + std::to_string(d.host) + ":" + std::to_string(d.channel) + ":"
            + std::to_string(d.target) + ":" + std::to_string(d.lun) + ")";
        // ASPI addresses have no channel, so only channel 0 can be represented. Host 254 is the
        // last one accepted: it makes 255 adapters, the largest count that fits in a byte.
        if (d.host > 254 || d.channel != 0 || d.target > 15 || d.lun > 7) {
            diagnostic("cannot offer " + where + ": its address lies outside the ASPI range");
            continue;
        }
        int error = 0;
        int fd = system->open(d.node, error);
        if (fd < 0) {
            std::string text = "cannot open " + where + ": " + std::strerror(error);
            // Only a refused permission gets the advice about the group; other errors, such as a
            // vanished node, are reported with their reason alone.
            if (error == EACCES || error == EPERM) {
                std::string group = groupOf(d.node);
                if (!group.empty())
                    text += "; the device belongs to group '" + group
                        + "': add your user to it (sudo usermod -aG " + group + " $USER) and log in again";
            }
            diagnostic(text);
            continue;
        }
        // The index must equal the host number, so the list grows with gaps: hosts 0 and 3 give
        // four adapters, of which 1 and 2 have no targets. The reference below is taken after the
        // resize, which may move the elements.
        if (static_cast<int>(adapters.size()) <= d.host)
            adapters.resize(d.host + 1);
        Adapter& a = adapters[d.host];
        if (a.identifier.empty()) {
            a.identifier = readLine(
                fs::path(roots.sys) / ("class/scsi_host/host" + std::to_string(d.host)) / "proc_name");
            if (a.identifier.empty())
                a.identifier = "host" + std::to_string(d.host);
        }
        // From here the SgTarget owns the descriptor, and the shared system object stays alive for
        // as long as a target needs it to close.
        a.targets[{ d.target, d.lun }] = std::make_shared<SgTarget>(system, fd, d.type);
    }
    // Adapters that only fill a gap between host numbers were never named above.
    for (size_t i = 0; i < adapters.size(); ++i)
        if (adapters[i].identifier.empty())
            adapters[i].identifier = "host" + std::to_string(i);
    return adapters;
}

SgTarget::SgTarget(std::shared_ptr<SgSystem> system, int fd, int type)
    : system_(std::move(system))
    , fd_(fd)
    , type_(type)
{
}

SgTarget::~SgTarget()
{
    system_->close(fd_);
}

// Returns true even when the command fails; the outcome is told by the status fields, the sense
// length and the residual.
bool SgTarget::execute(ScsiCommand& c)
{
    // Larger than the 18 bytes handed back, because a drive may answer in descriptor format, which
    // has to be read whole before it is converted.
    uint8_t sense[64] = {};
    sg_io_hdr_t h;
    std::memset(&h, 0, sizeof h);
    h.interface_id = 'S';
    h.cmd_len = static_cast<unsigned char>(c.cdbLength);
    h.cmdp = c.cdb;
    h.mx_sb_len = sizeof sense;
    h.sbp = sense;
    h.dxfer_direction = c.direction == ScsiCommand::In ? SG_DXFER_FROM_DEV
        : c.direction == ScsiCommand::Out              ? SG_DXFER_TO_DEV
                                                       : SG_DXFER_NONE;
    h.dxfer_len = c.direction == ScsiCommand::None ? 0 : c.dataLength;
    h.dxferp = c.direction == ScsiCommand::None ? nullptr : c.data;
    // A command without its own time-out uses the target's: with the initial 30000 ms the kernel
    // gets 35000 ms.
    h.timeout = (c.timeoutMs ? c.timeoutMs : timeoutMs_.load(std::memory_order_relaxed)) + kKernelGraceMs;

    SgOutcome o;
    // The header was zeroed, so if the call fails before the kernel fills it in, the fields copied
    // below read as 0 and the ioctl result decides.
    o.ioctlResult = system_->sgIo(fd_, &h, o.error);
    o.status = h.status;
    o.hostStatus = h.host_status;
    o.driverStatus = h.driver_status;
    o.senseWritten = h.sb_len_wr;
    SrbOutcome r = mapSgOutcome(o);
    c.srbStatus = r.srbStatus;
    c.hostStatus = r.hostStatus;
    c.targetStatus = r.targetStatus;
    // Sense is converted only when the mapping says it is there, and the length is capped at the
    // local buffer.
    c.senseLength = r.sense ? toFixedSense(sense, std::min<int>(h.sb_len_wr, sizeof sense), c.sense) : 0;
    // The residual is the part not transferred: 2048 bytes asked with a resid of 512 means 1536
    // arrived. A failed call or a negative resid is reported as 0, since the field is unsigned.
    c.residual = o.ioctlResult < 0 || h.resid < 0 ? 0 : static_cast<uint32_t>(h.resid);
    return true;
}

} // namespace aspi::sg
