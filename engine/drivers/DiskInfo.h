#pragma once
// What a recorder driver knows about the disc in the drive. A driver owns one record and
// its diskInfo() returns a pointer to it; readers use only facts whose validity bit is set.
#include "engine/core/MsfTime.h"

#include <cstdint>

struct DiskInfo {
    int capacity = 0; // blocks: last possible lead-out start - 150
    int blankCapacity = 0; // blocks the disc holds once blank: the ATIP's lead-out start - 150
    MsfTime manufacturerId; // lead-in start time from the ATIP (see mediaManufacturer)
    int recSpeedLow = 0; // lowest recording speed factor, 0 unknown
    int recSpeedHigh = 0; // highest recording speed factor, 0 unknown
    int sessionCount = 0; // complete sessions
    int lastTrackNr = 0;
    int lastSessionLba = 0; // first track of the last complete session
    int thisSessionLba = 0; // where the session to be written starts (its first track's index 1)
    int diskTocType = 0; // 0x00 CD-DA or CD-ROM, 0x10 CD-I, 0x20 CD-ROM XA, 0xFF undefined

    struct State {
        uint32_t empty : 1;
        uint32_t appendable : 1;
        uint32_t rewritable : 1;
        uint32_t incomplete : 1; // the last session was left unfinished (a write that failed)
    } state = {};
    struct Valid {
        uint32_t empty : 1;
        uint32_t appendable : 1;
        uint32_t rewritable : 1;
        uint32_t capacity : 1;
        uint32_t manufacturerId : 1;
        uint32_t speeds : 1; // recSpeedLow and recSpeedHigh
        uint32_t blankCapacity : 1;
    } valid = {};

    void clear() { *this = DiskInfo(); }
};
