#pragma once
// Simulated drives behind the ASPI layer for a test: each drive's disc lives in an image
// in a temporary folder, the drives share a manual clock (timed drives never really wait),
// and the layer is served in-process as the library "WNASPI32", so ScsiDevice and the
// device scan find the drives at bus 0, targets 0, 1, 2 ...
//
//     testing_support::SimAspi sim;
//     auto& drive = sim.addDrive("cdrw");            // a blank CD-RW at 0:0:0
//     ScsiDevice device;                             // loads the layer
//     device.selectDevice(sim.address(0));
//     drive.addFault({...});  drive.trace();  drive.disc();
#include "platform/aspi/InProcess.h"
#include "platform/aspi/sim/SimDrive.h"
#include "testing/TempDir.h"

#include <memory>
#include <string>
#include <vector>

namespace testing_support
{

class SimAspi
{
public:
    SimAspi();
    ~SimAspi();
    SimAspi(const SimAspi&) = delete;
    SimAspi& operator=(const SimAspi&) = delete;

    // A drive with a blank disc of `media` ("cdr", "cdr74", "cdrw").
    aspi::sim::SimDevice& addDrive(
        const std::string& media = "cdr", const aspi::sim::DriveOptions& options = {});
    // A drive over an image file (an existing one, or a blank CD-R made there).
    aspi::sim::SimDevice& addDriveWithImage(
        const std::string& path, const aspi::sim::DriveOptions& options = {});
    // Takes drive `index` out (its image file stays); later drives keep their addresses.
    void removeDrive(size_t index);

    aspi::sim::SimDevice& drive(size_t index) { return *drives_.at(index); }
    int address(size_t index) const { return static_cast<int>(index) << 8; } // bus 0, target index, LUN 0
    std::string imagePath(size_t index) const { return paths_.at(index); }
    aspi::sim::ManualClock& clock() { return *clock_; }
    TempDir& folder() { return folder_; }

private:
    void serve();

    TempDir folder_;
    std::shared_ptr<aspi::sim::ManualClock> clock_;
    std::vector<std::shared_ptr<aspi::sim::SimDevice>> drives_;
    std::vector<std::string> paths_;
    std::unique_ptr<aspi::InProcessLibrary> library_;
};

} // namespace testing_support
