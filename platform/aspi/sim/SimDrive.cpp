#include "platform/aspi/sim/SimDrive.h"

namespace aspi::sim {

std::shared_ptr<Target> openDrive(const std::string&, const std::vector<std::pair<std::string, std::string>>&,
    std::string& error)
{
    error = "simulated drives are not built yet";
    return nullptr;
}

} // namespace aspi::sim
