#pragma once
// Which drives the ASPI layer offers, from the environment setting CDSUITE_ASPI:
//
//   unset or empty         the real drives (SG_IO)
//   sg                     the real drives
//   sim:<image>            a simulated drive whose disc lives in the image file; created
//                          as a blank disc when the file does not exist
//   <key>=<value>          an option of the simulated drive named before it
//
// Entries are separated by commas, for example
//
//   CDSUITE_ASPI=sim:/tmp/a.simcd,media=cdrw,speed=8,sim:/tmp/b.simcd
//
// gives two simulated drives; "sg,sim:/tmp/a.simcd" gives the real drives and one
// simulated drive. The real drives' adapters come first (bus = host number), then one
// adapter per 16 simulated drives, which sit on targets 0-15, LUN 0. Drive options are
// listed with aspi::sim::DriveOptions.
#include "platform/aspi/AspiManager.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace aspi
{

constexpr const char* kEnvironmentSetting = "CDSUITE_ASPI";

struct SimulatedDriveSpec {
    std::string image;
    std::vector<std::pair<std::string, std::string>> options;
};

struct Config {
    bool realDrives = true;
    std::vector<SimulatedDriveSpec> simulated;
    std::vector<std::string> errors; // entries that were not understood
};

Config parseConfig(const std::string& text);

// The manager for a configuration; problems (an unreadable image) are reported through
// aspi::diagnostic and leave that drive out.
std::unique_ptr<Manager> createManager(const Config& config);
std::unique_ptr<Manager> createManagerFromEnvironment();

} // namespace aspi
