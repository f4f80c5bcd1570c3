// Fuzz target: every driver's write side (disc information, speed, blank, toc check, write
// parameters, cue sheet or raw lead-in, the session's blocks, the end of the session) over a
// drive whose answers are outside bytes. Byte 0 picks the driver (an index into
// driverNames()), byte 1 the burn (drive_answers::writeSide); the rest is the drive's script
// of answers (platform/aspi/fuzz/ScriptedDrive.h). The platform's fake clock makes every wait
// of a driver pass at once; the drive takes 3000 blocks at most (ScriptedDrive.h). The seeds
// are answers of simulated drives burning a blank disc (MakeDriveAnswerSeeds.cpp).
#include "engine/core/fuzz/QuietLog.h"
#include "engine/drivers/fuzz/DriveAnswers.h"
#include "engine/drivers/fuzz/ScriptedBench.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static drive_answers::ScriptedBench bench { 3000 };
    if (size < 2)
        return 0;
    QuietLog quiet;
    if (auto driver = bench.driver(data[0], data + 2, size - 2))
        drive_answers::writeSide(*driver, data[1]);
    return 0;
}
