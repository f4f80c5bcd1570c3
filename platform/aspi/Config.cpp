/*
 * Turns the text of an environment setting into a manager with real drives, simulated drives or
 * both. parseConfig() only sorts the comma-separated entries and collects those it cannot use;
 * createManager() reports these, opens the drives and builds the adapters. A bad entry or an image
 * that does not open costs only itself, and the rest is still set up.
 */
#include "platform/aspi/Config.h"

#include "platform/aspi/sg/SgBackend.h"
#include "platform/aspi/sim/SimDrive.h"

#include <cstdlib>

namespace aspi
{

Config parseConfig(const std::string& text)
{
    Config config;
    bool any = false, sg = false;
    size_t pos = 0;
    // The end position is text.size() + 1, so an empty text still gets one pass, with an empty
    // entry that is skipped.
    while (pos <= text.size()) {
        size_t end = text.find(',', pos);
        std::string entry = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? text.size() + 1 : end + 1;
        while (!entry.empty() && entry.front() == ' ')
            entry.erase(entry.begin());
        while (!entry.empty() && entry.back() == ' ')
            entry.pop_back();
        if (entry.empty())
            continue;
        any = true;
        if (entry == "sg") {
            sg = true;
        } else if (entry.rfind("sim:", 0) == 0 && entry.size() > 4) {
            // Options that follow belong to this drive: "sim:a.iso, x=1" gives the image a.iso
            // with the option x set to 1.
            config.simulated.push_back({ entry.substr(4), {} });
        } else if (size_t eq = entry.find('=');
                   eq != std::string::npos && eq > 0 && !config.simulated.empty()) {
            // Split at the first equals sign, so a value may contain more of them. An option
            // before the first simulated drive is an error.
            config.simulated.back().options.emplace_back(entry.substr(0, eq), entry.substr(eq + 1));
        } else {
            config.errors.push_back(entry);
        }
    }
    // Real drives are the default for an empty setting; once there is any entry, even a bad one,
    // they need "sg".
    config.realDrives = !any || sg;
    return config;
}

std::unique_ptr<Manager> createManager(const Config& config)
{
    for (const std::string& e : config.errors)
        diagnostic(std::string(kEnvironmentSetting) + ": entry '" + e + "' not understood");
    std::vector<Adapter> adapters;
    if (config.realDrives)
        adapters = sg::scanAdapters(std::make_shared<sg::SgSystem>());
    // Starts as if an adapter were full, so the first drive that opens creates one. Failed drives
    // take no slot, and a seventeenth drive goes to target 0 of a second adapter.
    int slot = 16;
    for (const SimulatedDriveSpec& spec : config.simulated) {
        std::string error;
        auto drive = sim::openDrive(spec.image, spec.options, error);
        if (!drive) {
            diagnostic("simulated drive " + spec.image + " left out: " + error);
            continue;
        }
        if (slot == 16) {
            adapters.push_back(Adapter { "simulated", {} });
            slot = 0;
        }
        adapters.back().targets[{ slot++, 0 }] = std::move(drive);
    }
    return std::make_unique<Manager>(std::move(adapters));
}

std::unique_ptr<Manager> createManagerFromEnvironment()
{
    const char* text = std::getenv(kEnvironmentSetting);
    return createManager(parseConfig(text ? text : ""));
}

} // namespace aspi
