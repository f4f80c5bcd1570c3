/*
 * Puts simulated drives behind the ASPI layer for a test and rebuilds that layer whenever the
 * drives or their roads change. Adding, removing or rerouting a drive updates the per-drive
 * vectors and then calls serve(), which gathers the adapters of both roads and publishes them
 * through a new manager and library. The three vectors share one index, which is also the SCSI
 * target number, so a slot may be emptied but must not be erased. The drives and the kernel run on
 * one clock.
 */
#include "testing/drive/SimAspi.h"

#include "platform/aspi/sim/Mmc.h"
#include "platform/win/Clock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace testing_support
{

uint64_t PlatformTime::nowMs()
{
    return GetTickCount64();
}

void PlatformTime::sleepMs(uint64_t ms)
{
    Sleep(DWORD(ms));
}

SimAspi::SimAspi(DriveTime time, Road road)
    : road_(road)
{
    if (time == DriveTime::Platform)
        clock_ = std::make_shared<PlatformTime>();
    else
        clock_ = std::make_shared<aspi::sim::ManualClock>();
    kernel_ = std::make_shared<SgKernel>(clock_);
    serve();
}

// The library is built over the manager, so it goes first. folder_ is the first member and is
// therefore destroyed after drives_, whose images may lie in it.
SimAspi::~SimAspi()
{
    library_.reset();
    manager_.reset();
}

aspi::sim::ManualClock& SimAspi::clock()
{
    auto* manual = dynamic_cast<aspi::sim::ManualClock*>(clock_.get());
    if (!manual)
        throw std::logic_error("the drives run on the platform's clock");
    return *manual;
}

std::string SimAspi::newImage(const aspi::sim::Disc& disc)
{
    // paths_ keeps its size when a drive is removed, so a removed drive's image is not
    // overwritten: after two drives the next file is drive2.simcd, even if one was taken out.
    const std::string path = folder_.file("drive" + std::to_string(paths_.size()) + ".simcd");
    std::string error;
    if (!aspi::sim::ImageFile::create(path, disc, error))
        throw std::runtime_error(error);
    return path;
}

aspi::sim::SimDevice& SimAspi::addDrive(const std::string& media, const aspi::sim::DriveOptions& options)
{
    aspi::sim::Disc disc;
    if (!aspi::sim::blankDisc(media, disc))
        throw std::runtime_error("unknown media " + media);
    return addDrive(disc, options);
}

aspi::sim::SimDevice& SimAspi::addDrive(
    const aspi::sim::Disc& disc, const aspi::sim::DriveOptions& options, const CommandSetFactory& commands)
{
    return addDriveWithImage(newImage(disc), options, commands);
}

aspi::sim::SimDevice& SimAspi::addDriveWithImage(
    const std::string& path, const aspi::sim::DriveOptions& options, const CommandSetFactory& commands)
{
    // A drive that takes data at its speed leaves its busy states only as its clock moves: the
    // manual clock does not while the host waits on the platform's (a burn stalls until the
    // engine gives up).
    if (options.speed > 0 && dynamic_cast<aspi::sim::ManualClock*>(clock_.get()))
        throw std::logic_error("a drive with a write speed needs SimAspi(DriveTime::Platform)");
    std::string error;
    std::error_code ec;
    // With an error code exists() does not throw: a path it cannot check counts as missing, and
    // creating the image then decides.
    if (!std::filesystem::exists(path, ec) && !aspi::sim::createImage(path, "cdr", error))
        throw std::runtime_error(error);
    auto image = aspi::sim::ImageFile::open(path, error);
    if (!image)
        throw std::runtime_error(error);
    std::unique_ptr<aspi::sim::CommandSet> set;
    if (commands)
        set = commands(options);
    else
        set = std::make_unique<aspi::sim::Mmc>(options);
    auto drive = std::make_shared<aspi::sim::SimDevice>(std::move(image), std::move(set), options, clock_);
    // The three vectors grow together to keep one index per drive, and before serve(), which reads
    // them.
    paths_.push_back(path);
    drives_.push_back(drive);
    roads_.push_back(road_);
    serve();
    return *drive;
}

void SimAspi::removeDrive(size_t index)
{
    // Emptying the slot keeps the later indexes: drive 2 is still target 2 after drive 1 has gone.
    // An index out of range throws.
    drives_.at(index).reset();
    serve();
}

void SimAspi::serve()
{
    // A reference obtained from manager() ends here, so it must be fetched again after any change
    // of drives.
    library_.reset();
    manager_.reset();
    std::vector<aspi::Adapter> adapters;
    if (sgBus())
        adapters = sgAdapters();
    aspi::Adapter inProcess { "simulated", {} };
    for (size_t i = 0; i < drives_.size(); ++i)
        if (drives_[i] && roads_[i] == Road::InProcess)
            inProcess.targets[{ static_cast<int>(i), 0 }] = drives_[i];
    // Pushed after the SG_IO adapter, and only when it has targets: address() counts on this order
    // for the bus number.
    if (!inProcess.targets.empty())
        adapters.push_back(std::move(inProcess));
    manager_ = std::make_shared<aspi::Manager>(std::move(adapters));
    library_ = std::make_unique<aspi::InProcessLibrary>(manager_);
}

SgKernel& SimAspi::kernel()
{
    return *kernel_;
}

void SimAspi::setRoad(size_t index, Road road)
{
    roads_.at(index) = road;
    serve();
}

int SimAspi::address(size_t index) const
{
    // Also the address a drive not (or no longer) there would have.
    const Road road = index < roads_.size() ? roads_[index] : road_;
    const int bus = road == Road::InProcess && sgBus() ? 1 : 0;
    // In-process drives move from bus 0 to bus 1 once any drive is on the Sg road, so ask again
    // after setRoad() or removeDrive(). Drive 2 on bus 1 has 0x10000 | 0x200 = 0x10200; the low
    // byte, the LUN, is 0.
    return bus << 16 | static_cast<int>(index) << 8;
}

bool SimAspi::sgBus() const
{
    for (size_t i = 0; i < drives_.size(); ++i)
        if (drives_[i] && roads_[i] == Road::Sg)
            return true;
    return false;
}

aspi::sg::Roots SimAspi::roots() const
{
    return { folder_.file("sg/sys"), folder_.file("sg/dev") };
}

std::string SimAspi::node(size_t index) const
{
    return roots().dev + "/sg" + std::to_string(index);
}

// A SATA controller's sysfs as the kernel shows it, one CD/DVD device per drive.
std::vector<aspi::Adapter> SimAspi::sgAdapters()
{
    namespace fs = std::filesystem;
    const aspi::sg::Roots where = roots();
    const fs::path sys = where.sys, port = sys / "devices/pci0000:00/0000:00:17.0/ata1/host0";
    fs::create_directories(fs::path(where.dev));
    fs::create_directories(sys / "class/scsi_host/host0");
    folder_.write("sg/sys/class/scsi_host/host0/proc_name", "ahci\n");
    for (size_t i = 0; i < drives_.size(); ++i) {
        const std::string name = "sg" + std::to_string(i), address = "0:0:" + std::to_string(i) + ":0";
        const fs::path generic = sys / "class/scsi_generic" / name;
        std::error_code ec;
        // Cleared for every index before the check below: a removed or rerouted drive must vanish
        // from the scan, and create_symlink would throw on a link left by an earlier call.
        fs::remove_all(generic, ec);
        if (!drives_[i] || roads_[i] != Road::Sg)
            continue;
        const fs::path device = port / ("target0:0:" + std::to_string(i)) / address;
        fs::create_directories(device);
        // The temporary stream closes at the end of the statement, so the scan below finds the
        // content written.
        std::ofstream(device / "type") << "5\n";
        fs::create_directories(generic);
        fs::create_symlink(fs::relative(device, generic), generic / "device");
        // The node is just an empty file; the kernel finds the drive by this path, which must be
        // the one given to attach().
        std::ofstream(node(i));
        kernel_->attach(node(i), drives_[i]);
    }
    return aspi::sg::scanAdapters(kernel_, where);
}

std::vector<aspi::sim::TraceEntry> commandsOf(const aspi::sim::SimDevice& drive, int opcode)
{
    std::vector<aspi::sim::TraceEntry> found;
    for (const aspi::sim::TraceEntry& e : drive.trace())
        if (e.opcode() == opcode)
            found.push_back(e);
    return found;
}

std::vector<uint8_t> storedBlock(aspi::sim::SimDevice& drive, int lba)
{
    std::vector<uint8_t> b(aspi::sim::ImageFile::kBlock, 0);
    // The failure is not fatal: the test goes on with the buffer returned.
    if (!drive.image().read(lba, b.data()))
        ADD_FAILURE() << "block " << lba << " cannot be read";
    return b;
}

} // namespace testing_support
