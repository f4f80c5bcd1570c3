#pragma once
// The ASPI layer as a program loads it: its drives are made from the text of the environment
// setting (CDSUITE_ASPI) at its first call, which happens in the program's drive scan; what it
// says about drives it leaves out goes where the layer says it (standard error).
#include "platform/aspi/Config.h"
#include "platform/aspi/InProcess.h"
#include "platform/aspi/sim/SimDrive.h"

#include <memory>
#include <string>
#include <vector>

namespace testing_support
{

class LayerFromSetting
{
public:
    explicit LayerFromSetting(std::string setting)
        : setting_(std::move(setting))
    {
        aspi::EntryPoints entries;
        entries.supportInfo = [this] { return manager().supportInfo(); };
        entries.send = [this](LPSRB srb) { return manager().send(srb); };
        library_ = std::make_unique<aspi::InProcessLibrary>(entries);
    }

private:
    aspi::Manager& manager()
    {
        if (!manager_)
            manager_ = aspi::createManager(aspi::parseConfig(setting_));
        return *manager_;
    }
    std::string setting_;
    std::unique_ptr<aspi::Manager> manager_;
    std::unique_ptr<aspi::InProcessLibrary> library_;
};

// Settings whose only drive the layer leaves out, with the reason it gives: an image another
// program holds (kept open by `held`), and one in a folder that does not exist.
struct LeftOutDrive {
    std::string setting;
    std::string reason;
};
struct LeftOutDrives {
    explicit LeftOutDrives(const std::string& folder)
    {
        const std::string image = folder + "/held.simcd", missing = folder + "/no/such/folder/x.simcd";
        std::string error;
        held = aspi::sim::openDrive(image, {}, error);
        cases = {
            { "sim:" + image,
                "Simulated drive " + image + " left out: " + image + " is in use by another program" },
            { "sim:" + missing,
                "Simulated drive " + missing + " left out: cannot create " + missing
                    + ": No such file or directory" },
        };
    }
    std::shared_ptr<aspi::Target> held;
    std::vector<LeftOutDrive> cases;
};

} // namespace testing_support
