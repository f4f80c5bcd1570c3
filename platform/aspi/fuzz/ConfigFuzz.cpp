// Fuzz target: the drive setting CDSUITE_ASPI and the simulated drives' options it names.
#include "platform/aspi/Config.h"
#include "platform/aspi/sim/SimDevice.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const aspi::Config config = aspi::parseConfig(std::string(reinterpret_cast<const char*>(data), size));
    for (const aspi::SimulatedDriveSpec& drive : config.simulated) {
        aspi::sim::DriveOptions options;
        std::string error;
        for (const auto& [key, value] : drive.options)
            options.set(key, value, error);
    }
    return 0;
}
