#pragma once
// The Linux kernel as the SG_IO backend (platform/aspi/sg/) meets it, with simulated drives
// behind its device nodes: open and SG_IO answered as the sg driver (/dev/sg*) and the
// CD-ROM driver's block nodes (/dev/sr*) answer them, each command block and data buffer
// handed to the drive and the header filled as the kernel fills it (status, masked_status,
// host_status, driver_status with DRIVER_SENSE, sb_len_wr cut to mx_sb_len, resid, duration,
// info), and the kernel's failures played on request: a node the user may not open, one
// another program holds with O_EXCL (EBUSY), errors of SG_IO, a drive unplugged mid-job
// (ENODEV from then on), a slow bridge, and a command the drive never answers, which ends
// with DID_TIME_OUT after the header's time-out on the drives' clock, followed by the reset
// of the kernel's error handling (UNIT ATTENTION on the drive's next command).
//
// testing_support::SimAspi serves its drives through this kernel with SimAspi::Road::Sg.
#include "platform/aspi/sg/SgBackend.h"
#include "platform/aspi/sim/SimDevice.h"

#include <cerrno>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace testing_support
{

class SgKernel : public aspi::sg::SgSystem
{
public:
    explicit SgKernel(std::shared_ptr<aspi::sim::Clock> clock);

    // The drive behind the node at `path` (a /dev/sr* name takes the block layer's checks).
    void attach(const std::string& path, std::shared_ptr<aspi::sim::SimDevice> drive);

    // Opens of the node fail with `error` (EACCES, EPERM, ENOMEDIUM ...; 0: they succeed).
    void refuseOpen(const std::string& path, int error);
    // Another program holds the node open with O_EXCL: opens fail with EBUSY meanwhile.
    void holdExclusive(const std::string& path, bool held);
    // Commands of `opcode` (-1: every one) take `ms` of the clock before the drive sees them,
    // as behind a slow USB bridge.
    void delay(const std::string& path, int opcode, uint64_t ms);

    // SG_IO of the node fails: the command of `opcode` (-1: any) after `after` such commands
    // returns -1 with `error` without reaching the drive; `unplug`: the drive is gone from then
    // on (every SG_IO on its descriptors answers ENODEV, opens ENOENT).
    struct Failure {
        int opcode = -1;
        int after = 0;
        int error = ENODEV;
        bool unplug = true;
    };
    void fail(const std::string& path, const Failure& failure);

    // One SG_IO as the kernel saw and answered it (the header without its pointers).
    struct Call {
        std::string path;
        std::vector<uint8_t> cdb;
        sg_io_hdr_t header {}; // after the call
        int result = 0;
        int error = 0;
    };
    std::vector<Call> calls() const;
    // Descriptors open now.
    int openCount() const;

    int open(const std::string& path, int& error) override;
    int sgIo(int fd, sg_io_hdr_t* header, int& error) override;
    void close(int fd) override;

private:
    struct Node {
        std::shared_ptr<aspi::sim::SimDevice> drive;
        bool block = false; // /dev/sr*
        int openError = 0;
        bool exclusive = false;
        bool gone = false;
        std::map<int, uint64_t> delays; // opcode (-1: all) -> ms
        std::vector<Failure> failures;
    };

    int answer(const std::shared_ptr<aspi::sim::SimDevice>& drive, uint64_t delay, sg_io_hdr_t* h);
    void waitOut(uint64_t ms);

    std::shared_ptr<aspi::sim::Clock> clock_;
    mutable std::mutex mutex_;
    std::map<std::string, Node> nodes_;
    std::map<int, std::string> fds_;
    int nextFd_ = 100;
    std::vector<Call> calls_;
};

} // namespace testing_support
