#pragma once
// Simulated drives (placeholder until the simulator lands).
#include "platform/aspi/AspiTarget.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace aspi::sim {

std::shared_ptr<Target> openDrive(const std::string& image,
    const std::vector<std::pair<std::string, std::string>>& options, std::string& error);

} // namespace aspi::sim
