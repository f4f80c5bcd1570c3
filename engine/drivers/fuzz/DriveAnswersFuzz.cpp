// Fuzz target: every driver's read side over a drive whose answers are outside bytes. Byte 0
// picks the driver (an index into driverNames()); the rest is the drive's script of answers
// (platform/aspi/fuzz/ScriptedDrive.h). The platform's fake clock makes every wait of
// a driver pass at once. The seeds are answers of simulated drives (MakeDriveAnswerSeeds.cpp).
#include "engine/core/fuzz/QuietLog.h"
#include "engine/drivers/fuzz/DriveAnswers.h"
#include "engine/drivers/fuzz/ScriptedBench.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static drive_answers::ScriptedBench bench {};
    if (size < 1)
        return 0;
    QuietLog quiet;
    if (auto driver = bench.driver(data[0], data + 1, size - 1))
        drive_answers::readSide(*driver);
    return 0;
}
