/*
 * Writes a session in one pass, with the calls in the order initDao(), startDao(), writeData() and
 * finishDao(). The first stores the toc pointer, block sizes, lead-in and lead-out lengths and a
 * buffer of zeros that the later steps rely on, so the toc must outlive finishDao(). The drive's
 * cache is flushed at the end and also when the lead-in, gap or lead-out fails.
 */
#include "engine/drivers/RicohMP6200.h"

#include "engine/core/Log.h"
#include "engine/disc/Toc.h"
#include "engine/drivers/CDD2600.h"

#include <cstring>

RicohMP6200::RicohMP6200(ScsiDevice* device, int options)
    : GenericMMC(device, options)
    , CDD2600Base(this)
{
    driverName_ = "Ricoh MP6200 - Version 0.1(alpha)";
    // Test writing is on until a caller clears this; setWriteParameters() passes it to the drive.
    simulate_ = true;
    encodingMode_ = 0;
}

RicohMP6200::~RicohMP6200() = default;

int RicohMP6200::loadUnload(int unload)
{
    return loadUnloadWriteSession(*this, "RicohMP6200::loadUnload", unload);
}

int RicohMP6200::setWriteParameters()
{
    static const char* const where = "RicohMP6200::setWriteParameters";
    unsigned char page[56] = {};
    if (getModePage(0x05, page, sizeof page, nullptr, nullptr, 1) != 0) {
        logMessage(logERR, where, "Cannot retrieve write parameters mode page.");
        return 1;
    }
    // The drive sets this bit when it reports the page, but it must be clear when the page is sent
    // back.
    page[0] &= 0x7F; // PS
    page[2] = static_cast<unsigned char>((page[2] & ~0x10) | (simulate_ ? 0x10 : 0));
    page[3] = static_cast<unsigned char>((page[3] & 0x3F) | (multiSession_ ? 0xC0 : 0));
    if (toc_ && toc_->catalogValid()) {
        const std::string catalog = toc_->catalogText();
        // Byte 16 marks the catalog number as valid, and its 13 digits fill bytes 17 to 29.
        // Without a number, clearing that byte is enough.
        page[16] = 0x80;
        std::memcpy(page + 17, catalog.data(), std::min<size_t>(13, catalog.size()));
        page[30] = page[31] = 0;
    } else {
        page[16] = 0;
    }
    if (setModePage(page, sizeof page, nullptr, nullptr, 1) != 0) {
        logMessage(logERR, where, "Cannot set write parameters mode page.");
        return 1;
    }
    return 0;
}

int RicohMP6200::initDao(const Toc* toc)
{
    static const char* const where = "RicohMP6200::initDao";
    blockLength_ = 2352;
    // Only whole blocks go into a write: a 65536-byte limit gives 27.
    blocksPerWrite_ = maxTransferLength_ / 2352;
    toc_ = toc;
    // A finalised disc would pass the drive's own checks only to fail half-way.
    const DiskInfo* di = diskInfo();
    // The refusal applies only if the drive reported this state; an unknown state lets the write
    // go on.
    if (di && di->valid.appendable && !di->state.appendable) {
        logMessage(logERR, where, "Inserted medium is not appendable.");
        return 1;
    }
    modeSelectBlockSize(2352, 0);
    // setWriteParameters() reads the catalog number from toc_, so toc_ has to be set before this
    // point.
    if (readSessionInfo(&leadInLength_, &leadOutLength_, 1) != 0 || setWriteParameters() != 0)
        return 1;
    zeroBuffer_.assign(size_t(blocksPerWrite_) * 2352, 0);
    return 0;
}

int RicohMP6200::startDao()
{
    static const char* const where = "RicohMP6200::startDao";
    if (writeSession(toc_, multiSession_, 0) != 0)
        return 1;
    logMessage(logDEBUG, where, "Writing lead-in and gap...");
    const TrackData::Mode leadInMode = toc_->firstDataMode();
    long lba = 0;
    // The lead-in goes first, then the 150 blocks, two seconds, that precede block 0. A failed
    // lead-in skips the gap.
    if (writeZeros(leadInMode, TrackData::SUBCHAN_NONE, lba, 0, leadInLength_) == 0
        && writeZeros(leadInMode, TrackData::SUBCHAN_NONE, lba, 0, 150) == 0)
        return 0;
    flushCache();
    return 1;
}

int RicohMP6200::finishDao()
{
    static const char* const where = "RicohMP6200::finishDao";
    // The lead-out starts right after the last block. Its second address is 150 higher, as in disc
    // time: a length of 1000 gives 1150.
    long lba = toc_->length().blocks();
    logMessage(logINFO, where, "Writing lead-out...");
    if (writeZeros(toc_->lastDataMode(), TrackData::SUBCHAN_NONE, lba, lba + 150, leadOutLength_) != 0) {
        flushCache();
        return 1;
    }
    logMessage(logDEBUG, where, "Flushing cache...");
    if (flushCache() != 0)
        return 1;
    zeroBuffer_.clear();
    return 0;
}

void RicohMP6200::abortDao()
{
    flushCache();
}

int RicohMP6200::writeData(
    TrackData::Mode mode, TrackData::SubChannelMode kind, long& lba, const unsigned char* buffer, long count)
{
    // Address-less: the drive writes the blocks after the last ones.
    return writeBufferedBlocks(
        "RicohMP6200::writeData", lba, buffer, count, blockSize(mode, kind), nullptr, false);
}
