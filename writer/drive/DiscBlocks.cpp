/*
 * Reads one raw 2352-byte sector and lets its own mode byte decide where the 2048 user bytes
 * start.
 */
#include "writer/drive/DiscBlocks.h"

#include "engine/drivers/CdrDriver.h"

#include <cstring>

namespace writer
{

bool readUserBlock(CdrDriverCommon* recorder, uint32_t lba, uint8_t* block)
{
    static const unsigned char kSync[12]
        = { 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00 };
    unsigned char raw[2352];
    if (!recorder
        || recorder->readTrackData(TrackData::MODE1_RAW, TrackData::SUBCHAN_NONE, long(lba), 1, raw) != 1)
        return false;
    // Without the sync pattern byte 15 is no mode byte, so nothing is copied.
    if (std::memcmp(raw, kSync, sizeof kSync) != 0)
        return false;
    const unsigned char mode = raw[15];
    if (mode == 1) {
        // Data follows 12 sync and 4 header bytes; mode 2 adds an 8-byte sub-header, hence 24.
        std::memcpy(block, raw + 16, 2048);
        return true;
    }
    // Mode 2: the sub-header's form bit (byte 2 of it) must say form 1.
    if (mode == 2 && !(raw[18] & 0x20)) {
        std::memcpy(block, raw + 24, 2048);
        return true;
    }
    return false;
}

} // namespace writer
