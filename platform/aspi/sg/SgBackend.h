#pragma once
// Real drives through Linux SG_IO: the CD and DVD devices of the SCSI generic driver
// (/dev/sg*), or of the CD-ROM driver (/dev/sr*) when the sg module is absent. The ASPI
// bus number is the Linux SCSI host number; target and LUN are the kernel's. Other device
// types (disks, scanners) are not offered.
#include "platform/aspi/AspiManager.h"

#include <atomic>
#include <memory>
#include <scsi/sg.h>
#include <string>
#include <vector>

namespace aspi::sg
{

// The system calls of the backend, so that a test can script them.
class SgSystem
{
public:
    virtual ~SgSystem() = default;
    // File descriptor, or -1 with errno in `error`.
    virtual int open(const std::string& path, int& error);
    // 0, or -1 with errno in `error`.
    virtual int sgIo(int fd, sg_io_hdr_t* header, int& error);
    virtual void close(int fd);
};

// Where the backend looks: the sysfs and /dev folders (a test points them elsewhere).
struct Roots {
    std::string sys = "/sys";
    std::string dev = "/dev";
};

// One CD device found in sysfs.
struct FoundDevice {
    std::string node; // /dev/sg1 or /dev/sr0
    int host = 0, channel = 0, target = 0, lun = 0;
    int type = 5; // peripheral device type
};

std::vector<FoundDevice> findDevices(const Roots& roots);

// Opens every device found and builds the adapters (index = host number). A node that
// cannot be opened is reported through aspi::diagnostic with the reason and the group
// that owns it, and left out.
std::vector<Adapter> scanAdapters(const std::shared_ptr<SgSystem>& system, const Roots& roots = Roots());

class SgTarget : public Target
{
public:
    SgTarget(std::shared_ptr<SgSystem> system, int fd, int type);
    ~SgTarget() override;

    bool execute(ScsiCommand& command) override;
    bool runsOnWorker() const override { return true; }
    // Set by the thread that drives the device while its worker may be sending a command.
    void setTimeoutMs(uint32_t ms) override { timeoutMs_.store(ms, std::memory_order_relaxed); }
    int deviceType() const override { return type_; }

private:
    std::shared_ptr<SgSystem> system_;
    int fd_;
    int type_;
    std::atomic<uint32_t> timeoutMs_ { 30000 };
};

} // namespace aspi::sg
