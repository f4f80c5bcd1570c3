/*
 * Reads audio as 2352-byte blocks with plain READ(10) commands by overriding readSubChannels,
 * which here ignores the sub-channel mode and hands back no records.
 */
#include "engine/drivers/ToshibaReader.h"

#include "engine/core/Log.h"
#include "engine/drivers/ScsiBytes.h"

ToshibaReader::ToshibaReader(ScsiDevice* device, int options)
    : PlextorReader(device, options | OPT_DRV_GET_TOC_GENERIC)
{
    model_ = 0;
    driverName_ = "Toshiba CD-ROM Reader - Version 0.1";
}

ToshibaReader::~ToshibaReader() = default;

int ToshibaReader::readSubChannels(
    TrackData::SubChannelMode, long block, long count, SubChannel*** records, unsigned char* audio)
{
    if (setBlockSize(2352, kCddaDensity) != 0)
        return 1;
    if (records)
        *records = nullptr;
    // Without a caller's buffer the blocks land in transferBuffer_, so count is cut to the whole
    // blocks that fit. A caller's own buffer must hold count * 2352 bytes.
    if (!audio && count * 2352 > long(transferBuffer_.size()))
        count = long(transferBuffer_.size()) / 2352;
    unsigned char* into = audio ? audio : transferBuffer_.data();
    unsigned char cdb[10] = { 0x28, 0x08 };
    putBigEndian32(cdb + 2, block);
    putBigEndian16(cdb + 7, count);
    // Only the fifth failure in a row is logged and returned.
    for (int attempt = 0; attempt < 5; ++attempt)
        if (sendCmd(cdb, 10, nullptr, 0, into, int(count * 2352), 1) == 0)
            return 0;
    logMessage(
        logERR, "ToshibaReader::readSubChannels", "Reading of audio data failed at sector %ld.", block);
    return 1;
}
