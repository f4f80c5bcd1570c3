#pragma once
// One simulated recorder at address 0:0:0 behind the in-process ASPI layer, opened by the
// engine's ScsiDevice, with the platform's fake clock installed and shared by the drive (a
// driver's polling sleeps move the drive's time too). The command set is the MMC set or the
// one a factory makes: engine/drivers/tests/{GenericMMCSim,VendorSim,YamahaTeacSonySim}.h.
#include "engine/scsi/ScsiDevice.h"
#include "platform/aspi/sim/SimDrive.h"
#include "platform/win/Clock.h"
#include "testing/drive/SimAspi.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace testing_support
{

class SimRecorder
{
public:
    using CommandSetFactory = SimAspi::CommandSetFactory;

    // A blank disc of `media` ("cdr", "cdr74", "cdrw").
    explicit SimRecorder(const std::string& media = "cdr", const aspi::sim::DriveOptions& options = {})
    {
        sim_.addDrive(media, options);
        open();
    }
    // A disc as described.
    SimRecorder(const aspi::sim::Disc& disc, const aspi::sim::DriveOptions& options,
        const CommandSetFactory& commands = {})
    {
        sim_.addDrive(disc, options, commands);
        open();
    }
    SimRecorder(const SimRecorder&) = delete;
    SimRecorder& operator=(const SimRecorder&) = delete;

    aspi::sim::SimDevice& drive() { return sim_.drive(0); }
    ScsiDevice& device() { return *device_; }
    platform::FakeClock& clock() { return clock_; }
    TempDir& folder() { return sim_.folder(); }

    // Operation codes of the commands since the last clearTrace.
    std::vector<int> opcodes()
    {
        std::vector<int> ops;
        for (const aspi::sim::TraceEntry& e : drive().trace())
            ops.push_back(e.opcode());
        return ops;
    }
    std::vector<aspi::sim::TraceEntry> commands(int opcode) { return commandsOf(drive(), opcode); }
    // One stored block of the disc: 2352 bytes of main data and 96 bytes of P-W.
    std::vector<uint8_t> block(int lba) { return storedBlock(drive(), lba); }

protected:
    // For recorders of other command sets: the drive is added by start().
    struct Later {
    };
    explicit SimRecorder(Later) { }
    void start(const aspi::sim::Disc& disc, const aspi::sim::DriveOptions& options,
        const CommandSetFactory& commands)
    {
        sim_.addDrive(disc, options, commands);
        open();
    }
    // Over an image file (an existing one, or a blank CD-R made there).
    void start(
        const std::string& image, const aspi::sim::DriveOptions& options, const CommandSetFactory& commands)
    {
        sim_.addDriveWithImage(image, options, commands);
        open();
    }

private:
    void open()
    {
        device_ = std::make_unique<ScsiDevice>();
        if (device_->selectDevice(0) != 1)
            throw std::runtime_error("the simulated recorder does not answer");
        drive().clearTrace();
    }

    platform::FakeClock clock_;
    SimAspi sim_ { SimAspi::DriveTime::Platform };
    std::unique_ptr<ScsiDevice> device_;
};

} // namespace testing_support
