// Fuzz target: every driver's read side over a drive whose answers are outside bytes. Byte 0
// picks the driver (an index into driverNames()); the rest is the drive's script of answers
// (platform/aspi/fuzz/ScriptedDrive.h). The platform's fake clock makes every wait of
// a driver pass at once. The seeds are answers of simulated drives (MakeDriveAnswerSeeds.cpp).
#include "engine/core/fuzz/QuietLog.h"
#include "engine/drivers/DriverFactory.h"
#include "engine/drivers/DriverTable.h"
#include "engine/drivers/fuzz/DriveAnswers.h"
#include "engine/scsi/ScsiDevice.h"
#include "platform/aspi/InProcess.h"
#include "platform/aspi/fuzz/ScriptedDrive.h"
#include "platform/win/Clock.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace
{

struct Bench {
    platform::FakeClock clock;
    std::shared_ptr<aspi::ScriptedDrive> drive = std::make_shared<aspi::ScriptedDrive>();
    std::unique_ptr<aspi::InProcessLibrary> library;
    std::unique_ptr<ScsiDevice> device;

    Bench()
    {
        clock.setAutoAdvanceWaits(true);
        std::vector<aspi::Adapter> adapters(1);
        adapters[0].identifier = "fuzz";
        adapters[0].targets[{ 0, 0 }] = drive;
        library
            = std::make_unique<aspi::InProcessLibrary>(std::make_shared<aspi::Manager>(std::move(adapters)));
        device = std::make_unique<ScsiDevice>();
        device->selectDevice(0);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Bench bench;
    if (size < 1)
        return 0;
    QuietLog quiet;
    const char* const* names = driverNames();
    int count = 0;
    while (names[count])
        ++count;
    bench.drive->load(data + 1, size - 1);
    std::unique_ptr<CdrDriverCommon> driver(createDriver(names[data[0] % count], 0, bench.device.get()));
    if (driver)
        drive_answers::readSide(*driver);
    return 0;
}
