#pragma once
// The drive-answers fuzz targets' bench: one scripted drive on an in-process ASPI adapter, the
// platform's fake clock making every wait of a driver pass at once, and a driver picked by a
// byte of the input.
#include "engine/drivers/DriverFactory.h"
#include "engine/drivers/DriverTable.h"
#include "engine/scsi/ScsiDevice.h"
#include "platform/aspi/InProcess.h"
#include "platform/aspi/fuzz/ScriptedDrive.h"
#include "platform/win/Clock.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace drive_answers
{

struct ScriptedBench {
    platform::FakeClock clock;
    std::shared_ptr<aspi::ScriptedDrive> drive = std::make_shared<aspi::ScriptedDrive>();
    std::unique_ptr<aspi::InProcessLibrary> library;
    std::unique_ptr<ScsiDevice> device;

    // `writeBudget`: the blocks the drive takes at most (0: no limit set).
    explicit ScriptedBench(int writeBudget = 0)
    {
        clock.setAutoAdvanceWaits(true);
        if (writeBudget > 0)
            drive->setWriteBudget(writeBudget);
        std::vector<aspi::Adapter> adapters(1);
        adapters[0].identifier = "fuzz";
        adapters[0].targets[{ 0, 0 }] = drive;
        library
            = std::make_unique<aspi::InProcessLibrary>(std::make_shared<aspi::Manager>(std::move(adapters)));
        device = std::make_unique<ScsiDevice>();
        device->selectDevice(0);
    }

    // The driver `pick` names (an index into driverNames(), taken round), answered by `script`.
    std::unique_ptr<CdrDriverCommon> driver(uint8_t pick, const uint8_t* script, size_t size)
    {
        const char* const* names = driverNames();
        int count = 0;
        while (names[count])
            ++count;
        drive->load(script, size);
        return std::unique_ptr<CdrDriverCommon>(createDriver(names[pick % count], 0, device.get()));
    }
};

} // namespace drive_answers
