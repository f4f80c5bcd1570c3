/*
 * Checks a toc before recording, sends blocks to the drive and derives the control and session
 * format codes. writeZeros encodes empty blocks into zeroBuffer_ and passes them to writeData,
 * which splits the work into commands of at most blocksPerWrite_ blocks and advances the caller's
 * address. That block count, and for writeZeros the buffer too, must be set before writing. The
 * disc-at-once steps do no work at this level: initDao, startDao and finishDao return failure.
 */
#include "engine/core/EngineUtil.h"
#include "engine/core/Log.h"
#include "engine/disc/Toc.h"
#include "engine/disc/TocSampleReader.h"
#include "engine/disc/Track.h"
#include "engine/drivers/CdrDriver.h"
#include "engine/drivers/ScsiBytes.h"

#include <algorithm>
#include <climits>

CdrDriverWrite::CdrDriverWrite(ScsiDevice* device, int options)
    : CdrDriverRead(device, options)
{
}

CdrDriverWrite::~CdrDriverWrite() = default;

DiskInfo* CdrDriverWrite::diskInfo()
{
    return nullptr;
}

int CdrDriverWrite::initDao(const Toc*)
{
    return 1;
}

int CdrDriverWrite::startDao()
{
    return 1;
}

int CdrDriverWrite::finishDao()
{
    return 1;
}

void CdrDriverWrite::abortDao()
{
}

// A result of -1 means unsupported, and checkToc relies on that value to reject a track.
int CdrDriverWrite::subChannelEncodingMode(TrackData::SubChannelMode kind) const
{
    return kind == TrackData::SUBCHAN_NONE ? 0 : -1;
}

// Returns 0 for a usable toc, 1 for a warning and 2 for an error. The loop goes on after a bad
// track so that each one is reported, and an error replaces an earlier warning.
int CdrDriverWrite::checkToc(const Toc* toc)
{
    if (!toc) {
        logMessage(logIntErr, "CdrDriverWrite::checkToc", "No toc.");
        return 2;
    }
    int result = 0;
    if (multiSession_ && toc->discType() != Toc::CD_ROM_XA) {
        logMessage(logWARN, "CdrDriverWrite::checkToc",
            "The toc type should be set to CD_ROM_XA if a multi session CD is recorded.");
        result = 1;
    }
    TrackCursor cursor(toc);
    int number = 1;
    for (const Track* track = cursor.first(); track; track = cursor.next(), ++number) {
        const TrackData::SubChannelMode kind = track->subChannelType();
        if (kind != TrackData::SUBCHAN_NONE && subChannelEncodingMode(kind) == -1) {
            logMessage(logERR, "CdrDriverWrite::checkToc",
                "Track %d: sub-channel writing mode is not supported by driver.", number);
            result = 2;
        }
    }
    return result;
}

// With blocksPerWrite_ at 26, 60 blocks go out as 26, 26 and 8. lba moves only after a successful
// command, so on failure it names the first block of the chunk that failed. A count of zero or
// less succeeds before any other check.
int CdrDriverWrite::writeData(
    TrackData::Mode mode, TrackData::SubChannelMode kind, long& lba, const unsigned char* buffer, long count)
{
    const long length = blockSize(mode, kind);
    if (count <= 0)
        return 0;
    // sendCmd takes its length as an int, so a full chunk has to stay within INT_MAX bytes.
    if (blocksPerWrite_ <= 0 || length <= 0 || !buffer || blocksPerWrite_ * length > INT_MAX) {
        logMessage(logIntErr, "CdrDriverWrite::writeData", "No write block count set for the driver.");
        logMessage(logERR, "CdrDriverWrite::writeData", "Write data failed.");
        return 1;
    }
    while (count > 0) {
        const long n = std::min(blocksPerWrite_, count);
        unsigned char cdb[10] = { 0x2A };
        putBigEndian32(cdb + 2, lba);
        putBigEndian16(cdb + 7, n);
        if (sendCmd(cdb, 10, buffer, int(n * length), nullptr, 0, 1) != 0) {
            logMessage(logERR, "CdrDriverWrite::writeData", "Write data failed.");
            return 1;
        }
        lba += n;
        count -= n;
        buffer += n * length;
    }
    return 0;
}

// Two addresses are tracked: lba is where the drive writes, while encoderLba is the one given to
// the sector encoder. Only lba is handed back to the caller.
int CdrDriverWrite::writeZeros(
    TrackData::Mode mode, TrackData::SubChannelMode kind, long& lba, long encoderLba, long count)
{
    const long length = blockSize(mode, kind);
    if (count <= 0)
        return 0;
    const long fitting = length > 0 ? long(zeroBuffer_.size()) / length : 0;
    if (blocksPerWrite_ <= 0 || fitting <= 0) {
        logMessage(logIntErr, "CdrDriverWrite::writeZeros",
            "No write block count or zero buffer set for the driver.");
        return 1;
    }
    // Swapping covers 588 samples of four bytes, the 2352 main bytes; sub-channel bytes behind
    // them keep their order.
    const bool swap = encodingMode_ == 0 && !bigEndianSamples();
    // In encoding mode 0 blockSize gives the same length for each track mode, so writing as AUDIO
    // keeps writeData in step with the blocks built here.
    const TrackData::Mode writeMode = encodingMode_ == 0 ? TrackData::AUDIO : mode;
    const long totalMb = (count * length) >> 20;
    long bytes = 0;
    long reportedMb = 0;
    while (count > 0) {
        const long n = std::min({ blocksPerWrite_, count, fitting });
        for (long i = 0; i < n; ++i) {
            unsigned char* block = zeroBuffer_.data() + i * length;
            Track::encodeZeroData(encodingMode_, mode, kind, int32_t(encoderLba + i), block);
            if (swap)
                swapSampleBytes(block, 588);
        }
        if (writeData(writeMode, kind, lba, zeroBuffer_.data(), n) != 0)
            return 1;
        encoderLba += n;
        count -= n;
        bytes += n * length;
        // Reports only when another full 2^20 bytes is reached: 300 blocks of 2352 bytes are
        // 705600 bytes and produce no message.
        if ((bytes >> 20) > reportedMb) {
            reportedMb = bytes >> 20;
            logMessage(
                logPROGRESS_TEXT, "CdrDriverWrite::writeData", "Wrote %ld of %ld MB.", reportedMb, totalMb);
        }
    }
    return 0;
}

// The flags sit in the upper four bits: a data track with copying permitted gives 0x40 + 0x20 =
// 0x60. Pre-emphasis and four-channel flags are considered only for audio, and a null track gives
// 0.
unsigned char CdrDriverWrite::trackCtl(const Track* track)
{
    unsigned char ctl = 0;
    if (!track)
        return ctl;
    if (track->copyPermitted())
        ctl |= 0x20;
    if (track->mode() != TrackData::AUDIO) {
        ctl |= 0x40;
    } else {
        if (track->preEmphasis())
            ctl |= 0x10;
        if (track->fourChannelAudio())
            ctl |= 0x80;
    }
    return ctl;
}

unsigned char CdrDriverWrite::sessionFormat()
{
    if (!toc_)
        return 0;
    unsigned char format = 0;
    switch (toc_->discType()) {
    case Toc::CD_DA:
    case Toc::CD_ROM:
        format = 0x00;
        break;
    case Toc::CD_I:
        format = 0x10;
        break;
    case Toc::CD_ROM_XA: {
        int mode1 = 0, mode2 = 0;
        toc_->countTracksByMode(nullptr, &mode1, &mode2);
        // An XA toc without a track in either count is reported as 0x00.
        format = mode1 + mode2 > 0 ? 0x20 : 0x00;
        break;
    }
    }
    logMessage(logDEBUG, "CdrDriverWrite::sessionFormat", "Session format: %x", format);
    return format;
}

CdrDriverCommon::CdrDriverCommon(ScsiDevice* device, int options)
    : CdrDriverWrite(device, options)
{
}

CdrDriverCommon::~CdrDriverCommon() = default;

const char* CdrDriverCommon::driverName() const
{
    return driverName_;
}
