/*
 * Records a disc in one write session whose blocks follow one another without addresses. initDao
 * must come first: it selects block size, speed and catalog and sets toc_ and the lead-in and
 * lead-out lengths that the later steps read. startDao then opens the session and writes lead-in
 * and gap as zeros, writeData appends the track blocks, and finishDao adds the lead-out and
 * flushes. diskInfo supplies the disc state by which initDao turns a closed disc away.
 */
#include "engine/drivers/TaiyoYuden.h"

#include "engine/core/Log.h"
#include "engine/disc/Toc.h"
#include "engine/disc/TocSampleReader.h"
#include "engine/drivers/CDD2600.h"

#include <algorithm>

TaiyoYuden::TaiyoYuden(ScsiDevice* device, int options)
    : PlextorReader(device, options)
    , CDD2600Base(this)
{
    driverName_ = "Taiyo-Yuden - Version 0.1(alpha)";
    speed_ = 2;
    simulate_ = true;
    encodingMode_ = 0;
    diskInfo_.clear();
}

TaiyoYuden::~TaiyoYuden() = default;

int TaiyoYuden::bigEndianSamples() const
{
    return 0;
}

int TaiyoYuden::speed(int factor)
{
    if (factor < 0)
        return 1;
    speed_ = std::min(factor, 2);
    return 0;
}

int TaiyoYuden::loadUnload(int unload)
{
    return loadUnloadWriteSession(*this, "TaiyoYuden::loadUnload", unload);
}

DiskInfo* TaiyoYuden::diskInfo()
{
    DiskInfo& di = diskInfo_;
    di.clear();
    // READ CAPACITY gives the last recorded block: nothing to go by on an empty disc.
    long last = 0;
    if (readCapacity(&last, 0) == 0 && last > 0) {
        di.capacity = int(last);
        di.valid.capacity = 1;
    }
    // A first guess only: session info that can be read counts as an empty disc. valid.empty stays
    // 0 until the disc status below replaces the guess.
    if (readSessionInfo(&leadInLength_, &leadOutLength_, 0) == 0) {
        di.valid.manufacturerId = 1;
        // Counts the lead-in length back from 100:00:00, which is 100 * 60 * 75 = 450000 blocks. A
        // length of 11635 gives 438365, that is 97:24:65.
        di.manufacturerId = MsfTime(int32_t(450000 - leadInLength_));
        di.state.empty = 1;
    } else {
        di.state.empty = 0;
    }
    di.valid.empty = 0;

    unsigned char d[34] = {};
    unsigned char cdb[10] = { 0x51 };
    cdb[8] = sizeof d;
    if (sendCmd(cdb, 10, nullptr, 0, d, sizeof d, 0) == 0) {
        // The low two bits are the disc status: 0 is empty, 2 is complete. With d[2] = 0x12 the
        // status is 2 and bit 4 is set, so the disc is rewritable, not empty and not appendable.
        const int status = d[2] & 0x03;
        di.state.empty = status == 0;
        di.state.rewritable = (d[2] >> 4) & 1;
        di.valid.rewritable = 1;
        // The disc status is known: a closed disc must not pass as recordable.
        di.valid.empty = 1;
        di.state.appendable = status != 2;
        di.valid.appendable = 1;
    }
    return &di;
}

int TaiyoYuden::checkToc(const Toc* toc)
{
    static const char* const where = "TaiyoYuden::checkToc";
    int result = CdrDriverCommon::checkToc(toc);
    if (!toc)
        return result;
    TrackCursor cursor(toc);
    int number = 1;
    bool reported = false;
    for (const Track* t = cursor.first(); t; t = cursor.next(), ++number) {
        // Track 1 is exempt. A start of 0 blocks means that the track has no pre-gap.
        if (number < 2 || t->start().blocks() != 0)
            continue;
        if (!reported)
            logMessage(logWARN, where,
                "Each track must have a minimal pre-gap to create a useful disc. This is not fulfilled for "
                "following track(s): Track %d",
                number);
        else
            logMessage(logWARN, where, "Track %d", number);
        reported = true;
    }
    // Raises a clean result to 1, a warning, but keeps a worse one from the common check.
    if (reported)
        result = std::max(result, 1);
    return result;
}

int TaiyoYuden::initDao(const Toc* toc)
{
    static const char* const where = "TaiyoYuden::initDao";
    toc_ = toc;
    blockLength_ = 2352;
    // Whole blocks only: a limit of 65536 bytes gives 27 blocks, 63504 bytes.
    blocksPerWrite_ = maxTransferLength_ / 2352;
    const DiskInfo* di = diskInfo();
    // Refuses only on a known status; if the drive did not answer the disc information command,
    // recording goes ahead.
    if (di->valid.appendable && !di->state.appendable) {
        logMessage(logERR, where, "Inserted medium is not appendable.");
        return 1;
    }
    if (modeSelectBlockSize(2352, 1) != 0 || modeSelectSpeed(-1, speed_, simulate_, 1) != 0
        || modeSelectCatalog(toc_) != 0 || readSessionInfo(&leadInLength_, &leadOutLength_, 1) != 0)
        return 1;
    zeroBuffer_.assign(size_t(blocksPerWrite_) * 2352, 0);
    return 0;
}

int TaiyoYuden::startDao()
{
    static const char* const where = "TaiyoYuden::startDao";
    if (writeSession(toc_, multiSession_, 0) != 0)
        return 1;
    logMessage(logDEBUG, where, "Writing lead-in and gap...");
    const TrackData::Mode leadInMode = toc_->firstDataMode();
    // The lead-in and the 150 gap blocks lie before block 0. With a lead-in of 11635 blocks the
    // start is -11785, the gap starts at -150 and the program at 0.
    long lba = -leadInLength_ - 150;
    if (writeZeros(leadInMode, TrackData::SUBCHAN_NONE, lba, 0, leadInLength_) == 0
        && writeZeros(leadInMode, TrackData::SUBCHAN_NONE, lba, 0, 150) == 0)
        return 0;
    flushCache();
    return 1;
}

int TaiyoYuden::finishDao()
{
    static const char* const where = "TaiyoYuden::finishDao";
    long lba = toc_->length().blocks();
    logMessage(logINFO, where, "Writing lead-out...");
    // The lead-out starts right behind the last program block, at the toc's length.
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

void TaiyoYuden::abortDao()
{
    flushCache();
}

int TaiyoYuden::writeData(
    TrackData::Mode mode, TrackData::SubChannelMode kind, long& lba, const unsigned char* buffer, long count)
{
    // Address-less: the drive writes the blocks after the last ones.
    return writeBufferedBlocks(
        "TaiyoYuden::writeData", lba, buffer, count, blockSize(mode, kind), nullptr, false);
}
