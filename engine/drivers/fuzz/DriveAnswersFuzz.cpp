// Fuzz target: every driver's read side over a drive whose answers are outside bytes. The
// drive answers INQUIRY itself; every other command takes the next answer of the input:
//
//   byte 0            the driver (an index into driverNames())
//   then per answer   kind (bit 0-1: 0 GOOD with data, 1 CHECK CONDITION with the data as
//                     sense, 2 the command does not complete), length (2 bytes), data
//
// An exhausted input answers ILLEGAL REQUEST. The platform's fake clock makes every wait of
// a driver pass at once. The seeds are answers of simulated drives (MakeDriveAnswerSeeds.cpp).
#include "engine/core/fuzz/QuietLog.h"
#include "engine/drivers/DriverFactory.h"
#include "engine/drivers/DriverTable.h"
#include "engine/drivers/fuzz/DriveAnswers.h"
#include "engine/scsi/ScsiDevice.h"
#include "platform/aspi/InProcess.h"
#include "platform/win/Clock.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

class ScriptedDrive : public aspi::Target
{
public:
    void load(const uint8_t* data, size_t size)
    {
        at_ = data;
        end_ = data + size;
    }

    bool execute(aspi::ScsiCommand& c) override
    {
        c.srbStatus = 0x01;
        c.targetStatus = 0;
        c.residual = 0;
        if (c.cdb[0] == 0x12) { // INQUIRY: a CD recorder
            static const uint8_t identity[36]
                = { 5, 0x80, 2, 2, 31, 0, 0, 0, 'F', 'U', 'Z', 'Z', ' ', ' ', ' ', ' ', 'D', 'R', 'I', 'V',
                      'E', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', '1', '.', '0', '0' };
            fill(c, identity, sizeof identity);
            return true;
        }
        if (end_ - at_ < 3) {
            c.setCheckCondition(5, 0x20, 0);
            fill(c, nullptr, 0);
            return true;
        }
        const int kind = at_[0] & 3;
        size_t length = size_t(at_[1]) << 8 | at_[2];
        at_ += 3;
        length = std::min<size_t>(length, size_t(end_ - at_));
        const uint8_t* bytes = at_;
        at_ += length;
        if (kind == 2) {
            c.srbStatus = 0x04; // SS_ERR: no completion
            return true;
        }
        if (kind == 1) {
            c.targetStatus = 0x02;
            std::memset(c.sense, 0, sizeof c.sense);
            std::memcpy(c.sense, bytes, std::min(length, sizeof c.sense));
            c.senseLength = int(std::min(length, sizeof c.sense));
            fill(c, nullptr, 0);
            return true;
        }
        fill(c, bytes, length);
        return true;
    }

private:
    const uint8_t* at_ = nullptr;
    const uint8_t* end_ = nullptr;

    static void fill(aspi::ScsiCommand& c, const uint8_t* bytes, size_t length)
    {
        if (c.direction != aspi::ScsiCommand::In || !c.data)
            return;
        const size_t n = std::min<size_t>(length, c.dataLength);
        if (n)
            std::memcpy(c.data, bytes, n);
        c.residual = c.dataLength - uint32_t(n);
    }
};

struct Bench {
    platform::FakeClock clock;
    std::shared_ptr<ScriptedDrive> drive = std::make_shared<ScriptedDrive>();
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
