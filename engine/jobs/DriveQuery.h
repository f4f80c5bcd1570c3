#pragma once
// What a quick look at the recorder found (QUERY_DRIVE jobs, and what RUN_CALLBACK jobs hand
// their callback): one TEST UNIT READY without waiting for the drive, the disc information
// when a disc is ready, and the drive's capabilities page.
#include "engine/drivers/DiskInfo.h"

struct CdrDriveQuery {
    // The TEST UNIT READY: 0 ready, 1 the drive failed it, 2 not ready (no disc, or the drive
    // is busy or still loading); -1 when no driver could be made for the drive.
    int unitReady = -1;
    bool noDisc = false; // not ready because no disc is in the drive (2/3A/xx)
    // The disc information, read only when the unit was ready (its validity bits still count).
    bool discKnown = false;
    DiskInfo disc;
    // The capabilities page (MMC drives); all false and 0 when it could not be read.
    bool capabilitiesKnown = false;
    int maxWriteSpeed = 0; // kB/s, 0 unknown
    int currentWriteSpeed = 0; // kB/s
    bool writesCdR = false;
    bool writesCdRw = false;
    bool burnProof = false;

    // The highest write speed as a speed factor (176 kB/s each), 0 unknown.
    int maxWriteSpeedFactor() const { return maxWriteSpeed / 176; }
};
