#pragma once
// The ASPI layer as a program loads it: its drives are made from the text of the environment
// setting (CDSUITE_ASPI) at its first call, which happens in the program's drive scan; what it
// says about drives it leaves out goes where the layer says it (standard error).
#include "platform/aspi/Config.h"
#include "platform/aspi/InProcess.h"

#include <memory>
#include <string>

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

} // namespace testing_support
