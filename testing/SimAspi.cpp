/*
 * Keeps a list of simulated drives and rebuilds the in-process library from it whenever the list
 * changes. A drive's place in the list is also its target number.
 */
#include "testing/SimAspi.h"

#include <stdexcept>

namespace testing_support
{

SimAspi::SimAspi()
    : clock_(std::make_shared<aspi::sim::ManualClock>())
{
    serve();
}

SimAspi::~SimAspi()
{
    // The library goes first, while the drives and their image folder still exist.
    library_.reset();
}

aspi::sim::SimDevice& SimAspi::addDrive(const std::string& media, const aspi::sim::DriveOptions& options)
{
    // Slots are never erased, so a number is not used twice.
    std::string path = folder_.file("drive" + std::to_string(drives_.size()) + ".simcd");
    std::string error;
    if (!aspi::sim::createImage(path, media, error))
        throw std::runtime_error(error);
    return addDriveWithImage(path, options);
}

aspi::sim::SimDevice& SimAspi::addDriveWithImage(
    const std::string& path, const aspi::sim::DriveOptions& options)
{
    std::string error;
    auto drive = aspi::sim::makeDrive(path, options, "cdr", clock_, error);
    if (!drive)
        throw std::runtime_error(error);
    drives_.push_back(drive);
    paths_.push_back(path);
    serve();
    return *drive;
}

void SimAspi::removeDrive(size_t index)
{
    // Leaves a null slot, since erasing it would shift the later addresses.
    drives_.at(index).reset();
    serve();
}

void SimAspi::serve()
{
    library_.reset();
    std::vector<aspi::Adapter> adapters;
    if (!drives_.empty()) {
        adapters.push_back({ "simulated", {} });
        // With drive 1 removed, drives 0 and 2 still answer at targets 0 and 2.
        for (size_t i = 0; i < drives_.size(); ++i)
            if (drives_[i])
                adapters[0].targets[{ static_cast<int>(i), 0 }] = drives_[i];
    }
    library_ = std::make_unique<aspi::InProcessLibrary>(std::make_shared<aspi::Manager>(std::move(adapters)));
}

} // namespace testing_support
