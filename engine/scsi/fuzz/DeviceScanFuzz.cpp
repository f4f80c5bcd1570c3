// Fuzz target: the device scan over four drives (bus 0 targets 0, 3 and 4, bus 1 target 2)
// whose INQUIRY answers are the input's script (platform/aspi/fuzz/ScriptedDrive.h), taken in
// the scan's order. Byte 0 gives the four drives' device types as the layer reports them
// (two bits each: CD-ROM, write-once, direct access, none). Every device listed is a CD
// device with terminated names and drivers for both sides.
#include "engine/core/fuzz/QuietLog.h"
#include "engine/drivers/DeviceDrivers.h"
#include "platform/aspi/InProcess.h"
#include "platform/aspi/fuzz/ScriptedDrive.h"
#include "testing/FuzzSupport.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

// One of the four addresses: its own device type, the answers from the one shared script.
class Address : public aspi::Target
{
public:
    explicit Address(std::shared_ptr<aspi::ScriptedDrive> script)
        : script_(std::move(script))
    {
    }
    bool execute(aspi::ScsiCommand& command) override { return script_->execute(command); }
    int deviceType() const override { return type; }
    int type = 5;

private:
    std::shared_ptr<aspi::ScriptedDrive> script_;
};

struct Bench {
    std::shared_ptr<aspi::ScriptedDrive> script = std::make_shared<aspi::ScriptedDrive>();
    std::array<std::shared_ptr<Address>, 4> drives;
    std::unique_ptr<aspi::InProcessLibrary> library;

    Bench()
    {
        for (auto& d : drives)
            d = std::make_shared<Address>(script);
        std::vector<aspi::Adapter> adapters(2);
        adapters[0].identifier = "fuzz0";
        adapters[0].targets[{ 0, 0 }] = drives[0];
        adapters[0].targets[{ 3, 0 }] = drives[1];
        adapters[0].targets[{ 4, 0 }] = drives[2];
        adapters[1].identifier = "fuzz1";
        adapters[1].targets[{ 2, 0 }] = drives[3];
        library
            = std::make_unique<aspi::InProcessLibrary>(std::make_shared<aspi::Manager>(std::move(adapters)));
    }
};

bool terminated(const char* text, size_t size)
{
    return std::memchr(text, '\0', size) != nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Bench bench;
    static const int kTypes[] = { 5, 4, 0, 31 };
    if (size < 1)
        return 0;
    QuietLog quiet;
    for (size_t i = 0; i < bench.drives.size(); ++i)
        bench.drives[i]->type = kTypes[(data[0] >> (2 * i)) & 3];
    bench.script->load(data + 1, size - 1, true);
    CdrDeviceInfo* list = scanDevices(nullptr);
    for (CdrDeviceInfo* d = list; d; d = d->next) {
        fuzzCheck(d->deviceType == 4 || d->deviceType == 5);
        fuzzCheck(terminated(d->vendor, sizeof d->vendor) && terminated(d->product, sizeof d->product)
            && terminated(d->revision, sizeof d->revision));
        fuzzCheck(d->readDriver && d->writeDriver);
    }
    freeDeviceList(list);
    return 0;
}
