#pragma once
// Simulated drives behind the ASPI layer for a test: each drive's disc lives in an image
// in a temporary folder, and the layer is served in-process as the library "WNASPI32", so
// ScsiDevice and the device scan find the drives at bus 0, targets 0, 1, 2 ...
//
//     testing_support::SimAspi sim;
//     auto& drive = sim.addDrive("cdrw");            // a blank CD-RW at 0:0:0
//     ScsiDevice device;                             // loads the layer
//     device.selectDevice(sim.address(0));
//     drive.addFault({...});  drive.trace();  drive.disc();
//
// The drives share one clock: a manual one (timed drives never really wait), or with
// DriveTime::Platform the platform's, so that a test's platform::FakeClock moves the drives'
// time as the engine sleeps. Drives with a write speed (options.speed) need the platform's:
// on the manual clock a full buffer or a lead-out would keep them busy for ever. A drive answers
// with the MMC command set, or with the command set a factory makes (vendor chains, vendor
// recorders; see testing/drive/SimRecorder.h).
//
// Road::Sg serves the drives as real drives are served: the layer's SG_IO backend finds them in
// a sysfs tree of the test's own (SATA drives sg0, sg1 ... at host 0, target = index, so the
// addresses stay the same) and sends every command through SgKernel, the kernel's part played
// over the drives. A command that never completes there times out on the drives' clock: with
// DriveTime::Platform and a platform::FakeClock that is the caller's clock too.
#include "platform/aspi/InProcess.h"
#include "platform/aspi/sim/SimDrive.h"
#include "testing/TempDir.h"
#include "testing/drive/SgKernel.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace testing_support
{

// The drive's time is the platform's (fake, when a test installed platform::FakeClock).
class PlatformTime : public aspi::sim::Clock
{
public:
    uint64_t nowMs() override;
    void sleepMs(uint64_t ms) override;
};

class SimAspi
{
public:
    enum class DriveTime { Manual, Platform };
    enum class Road { InProcess, Sg };

    explicit SimAspi(DriveTime time = DriveTime::Manual, Road road = Road::InProcess);
    ~SimAspi();
    SimAspi(const SimAspi&) = delete;
    SimAspi& operator=(const SimAspi&) = delete;

    // Makes a drive's command set from its options (none given: the MMC set).
    using CommandSetFactory
        = std::function<std::unique_ptr<aspi::sim::CommandSet>(const aspi::sim::DriveOptions& options)>;

    // A drive with a blank disc of `media` ("cdr", "cdr74", "cdrw").
    aspi::sim::SimDevice& addDrive(
        const std::string& media = "cdr", const aspi::sim::DriveOptions& options = {});
    // A drive with the disc as described.
    aspi::sim::SimDevice& addDrive(const aspi::sim::Disc& disc, const aspi::sim::DriveOptions& options,
        const CommandSetFactory& commands = {});
    // A drive over an image file (an existing one, or a blank CD-R made there).
    aspi::sim::SimDevice& addDriveWithImage(const std::string& path,
        const aspi::sim::DriveOptions& options = {}, const CommandSetFactory& commands = {});
    // Takes drive `index` out (its image file stays); later drives keep their addresses.
    void removeDrive(size_t index);

    aspi::sim::SimDevice& drive(size_t index) { return *drives_.at(index); }
    // Bus 0, target `index`, LUN 0; with drives on both roads the in-process ones are on bus 1.
    int address(size_t index) const;
    // Serves drive `index` through the other road from now on (the drive's road is the
    // SimAspi's until then): with both, the SG_IO drives' adapter comes first, as the real
    // drives' do beside simulated ones.
    void setRoad(size_t index, Road road);
    std::string imagePath(size_t index) const { return paths_.at(index); }
    // The manual clock (DriveTime::Manual only).
    aspi::sim::ManualClock& clock();
    TempDir& folder() { return folder_; }

    // The layer's manager, as the library serves it.
    aspi::Manager& manager() { return *manager_; }
    // The kernel of the SG_IO drives, the device node of drive `index` and the sysfs and /dev
    // folders the backend scans.
    SgKernel& kernel();
    std::string node(size_t index) const;
    aspi::sg::Roots roots() const;

private:
    std::string newImage(const aspi::sim::Disc& disc);
    void serve();
    bool sgBus() const;
    std::vector<aspi::Adapter> sgAdapters();

    TempDir folder_;
    std::shared_ptr<aspi::sim::Clock> clock_;
    Road road_;
    std::shared_ptr<SgKernel> kernel_;
    std::vector<std::shared_ptr<aspi::sim::SimDevice>> drives_;
    std::vector<Road> roads_;
    std::vector<std::string> paths_;
    std::shared_ptr<aspi::Manager> manager_;
    std::unique_ptr<aspi::InProcessLibrary> library_;
};

// The commands of a drive's trace with that operation code.
std::vector<aspi::sim::TraceEntry> commandsOf(const aspi::sim::SimDevice& drive, int opcode);
// One stored block of a drive's disc: 2352 bytes of main data and 96 bytes of P-W (a test
// failure when it cannot be read).
std::vector<uint8_t> storedBlock(aspi::sim::SimDevice& drive, int lba);

} // namespace testing_support
