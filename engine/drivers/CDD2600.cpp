#include "engine/drivers/CDD2600.h"

#include "engine/core/Log.h"
#include "engine/disc/Toc.h"
#include "engine/drivers/ScsiBytes.h"

#include <algorithm>
#include <cstring>

namespace
{

const unsigned char kIllegalModeAsc[] = { 0x64 };

} // namespace

int loadUnloadWriteSession(CdrDriverCommon& driver, const char* where, int unload)
{
    unsigned char cdb[10] = { 0xE7 };
    cdb[8] = unload ? 1 : 0;
    if (driver.sendCmd(cdb, 10, nullptr, 0, nullptr, 0, 1) != 0) {
        logMessage(logERR, where, "Cannot %sload medium.", unload ? "un" : "");
        return 1;
    }
    return 0;
}

CDD2600::CDD2600(ScsiDevice* device, int options)
    : CdrDriverCommon(device, options | OPT_DRV_NO_PREGAP_READ)
    , CDD2600Base(this)
{
    driverName_ = "CDD2600 - Version 1.1";
    speed_ = 2;
    simulate_ = true;
    encodingMode_ = 0;
    readBigEndianSamples_ = 1;
    diskInfo_.clear();
}

CDD2600::~CDD2600() = default;

int CDD2600::bigEndianSamples() const
{
    return 1;
}

int CDD2600::speed(int factor)
{
    if (factor < 0)
        return 1;
    speed_ = std::min(factor, 2);
    return 0;
}

int CDD2600::loadUnload(int unload)
{
    return loadUnloadWriteSession(*this, "CDD2600::loadUnload", unload);
}

int CDD2600::nextWritableAddress(long* lba, int reportErrors)
{
    unsigned char cdb[10] = { 0xE2 };
    cdb[3] = 1;
    cdb[8] = 6;
    unsigned char data[6] = {};
    if (sendCmd(cdb, 10, nullptr, 0, data, 6, reportErrors) != 0) {
        if (reportErrors)
            logMessage(logERR, "CDD2600::nextWritableAddress", "Cannot retrieve next writable address.");
        return 1;
    }
    *lba = getBigEndian32(data + 1);
    return 0;
}

DiskInfo* CDD2600::diskInfo()
{
    static const char* const where = "CDD2600::diskInfo";
    DiskInfo& di = diskInfo_;
    di.clear();

    // READ CAPACITY gives the last recorded block: nothing to go by on an empty disc.
    long last = 0;
    if (readCapacity(&last, 0) == 0 && last > 0) {
        di.capacity = int(last);
        di.valid.capacity = 1;
    }
    if (readSessionInfo(&leadInLength_, &leadOutLength_, 0) == 0) {
        di.valid.manufacturerId = 1;
        di.manufacturerId = MsfTime(int32_t(450000 - leadInLength_));
        di.state.appendable = 1;
    } else {
        di.state.appendable = 0;
    }
    di.valid.empty = 1;
    di.valid.appendable = 1;

    unsigned char cdb[10] = { 0x43 };
    unsigned char head[12] = {};
    cdb[8] = 4;
    if (sendCmd(cdb, 10, nullptr, 0, head, 4, 0) != 0) {
        logMessage(logDEBUG, where, "READ TOC (format 0) failed.");
    } else {
        logMessage(logDEBUG, where, "First track %u, last track %u", head[2], head[3]);
        di.lastTrackNr = head[3];
    }

    if (di.lastTrackNr <= 0) {
        di.state.empty = 1;
    } else {
        di.valid.manufacturerId = 0;
        di.state.empty = 0;
        di.diskTocType = 255;
        long nwa = 0;
        if (di.lastTrackNr > 98 || nextWritableAddress(&nwa, 0) != 0) {
            di.state.appendable = 0;
        } else {
            logMessage(logDEBUG, where, "NWA: %ld", nwa);
            di.thisSessionLba = int(nwa);
            di.state.appendable = 1;
        }
        unsigned char sessions[12] = {};
        unsigned char cdb1[10] = { 0x43 };
        cdb1[8] = 12;
        cdb1[9] = 0x40;
        if (sendCmd(cdb1, 10, nullptr, 0, sessions, 12, 1) != 0) {
            logMessage(logDEBUG, where, "READ TOC (format 1) failed.");
        } else {
            di.sessionCount = sessions[3];
            di.lastSessionLba = int(getBigEndian32(sessions + 8));
            logMessage(logDEBUG, where, "First session %u, last session %u, last session start %d",
                sessions[2], sessions[3], di.lastSessionLba);
            if (di.sessionCount > 0) {
                int count = 0;
                CdRawTocEntry* raw = getRawToc(di.sessionCount, &count);
                if (!raw) {
                    logMessage(logDEBUG, where, "getRawToc failed.");
                } else {
                    for (int i = 0; i < count; ++i) {
                        const CdRawTocEntry& e = raw[i];
                        if (e.session == di.sessionCount && e.point == 0xA0)
                            di.diskTocType = e.psec;
                        if (e.point == 0xC0 && e.pmin < 100 && e.psec < 60 && e.pframe < 75) {
                            di.manufacturerId = MsfTime(e.pmin, e.psec, e.pframe);
                            di.valid.manufacturerId = 1;
                        }
                    }
                    delete[] raw;
                }
            }
        }
    }
    if (!di.state.appendable)
        di.state.empty = 0;
    return &di;
}

int CDD2600::initDao(const Toc* toc)
{
    static const char* const where = "CDD2600::initDao";
    blockLength_ = 2352;
    blocksPerWrite_ = maxTransferLength_ / 2352;
    toc_ = toc;
    const DiskInfo* di = diskInfo();
    if (!di->valid.empty || !di->valid.appendable) {
        logMessage(logERR, where, "Cannot determine status of inserted medium.");
        return 1;
    }
    if (!di->state.appendable) {
        logMessage(logERR, where, "Inserted medium is not appendable.");
        return 1;
    }
    if (modeSelectBlockSize(2352, 1) != 0 || modeSelectSpeed(-1, speed_, simulate_, 1) != 0
        || modeSelectCatalog(toc_) != 0 || readSessionInfo(&leadInLength_, &leadOutLength_, 1) != 0)
        return 1;
    zeroBuffer_.assign(size_t(blocksPerWrite_) * 2352, 0);
    return 0;
}

int CDD2600::startDao()
{
    static const char* const where = "CDD2600::startDao";
    const long session = diskInfo_.thisSessionLba;
    if (writeSession(toc_, multiSession_, session) != 0)
        return 1;
    logMessage(logDEBUG, where, "Writing lead-in and gap...");
    const TrackData::Mode leadInMode = toc_->firstDataMode();
    long lba = session - leadInLength_ - 150;
    if (writeZeros(leadInMode, TrackData::SUBCHAN_NONE, lba, session - leadInLength_, leadInLength_) == 0) {
        logMessage(logDEBUG, where, "Lba after lead-in: %ld", lba);
        if (writeZeros(leadInMode, TrackData::SUBCHAN_NONE, lba, lba + 150, 150) == 0)
            return 0;
    }
    flushCache();
    return 1;
}

int CDD2600::finishDao()
{
    static const char* const where = "CDD2600::finishDao";
    long lba = toc_->length().blocks() + diskInfo_.thisSessionLba;
    logMessage(logINFO, where, "Writing lead-out...");
    if (writeZeros(toc_->lastDataMode(), TrackData::SUBCHAN_NONE, lba, lba + 150, leadOutLength_) != 0) {
        flushCache();
        return 1;
    }
    logMessage(logDEBUG, where, "Flushing cache...");
    if (flushCache() != 0)
        return 1;
    blockLength_ = 2048;
    if (modeSelectBlockSize(2048, 1) != 0)
        return 1;
    zeroBuffer_.clear();
    return 0;
}

void CDD2600::abortDao()
{
    flushCache();
    blockLength_ = 2048;
    modeSelectBlockSize(2048, 1);
}

int CDD2600::writeData(
    TrackData::Mode mode, TrackData::SubChannelMode kind, long& lba, const unsigned char* buffer, long count)
{
    // Address-less: the drive writes the blocks after the last ones.
    return writeBufferedBlocks(
        "CDD2600::writeData", lba, buffer, count, blockSize(mode, kind), nullptr, false);
}

CdRawTocEntry* CDD2600::getRawToc(int session, int* count)
{
    return readRawTocVendor("CDD2600::getRawToc", session, count, true);
}

unsigned long CDD2600::getReadCapabilities(const CdTocEntry*, int)
{
    return 0;
}

Toc* CDD2600::readDiskToc(int session, const char* audioFilename)
{
    blockLength_ = 2352;
    if (modeSelectBlockSize(2352, 1) != 0)
        return nullptr;
    modeSelectSpeed(2, -1, 1, 0);
    Toc* toc = CdrDriverCommon::readDiskToc(session, audioFilename);
    setBlockSize(2048);
    return toc;
}

Toc* CDD2600::readDisk(int session, const char* dataFilename)
{
    Toc* toc = CdrDriverCommon::readDisk(session, dataFilename);
    setBlockSize(2048);
    return toc;
}

int CDD2600::analyzeTrack(TrackData::Mode mode, int trackNr, long start, long end, MsfTime* indexPositions,
    int* indexCount, long* pregap, char* isrcCode, unsigned char* ctl)
{
    blockLength_ = 2352;
    modeSelectBlockSize(2352, 1);
    const int result
        = analyzeTrackSearch(mode, trackNr, start, end, indexPositions, indexCount, pregap, isrcCode, ctl);
    isrcCode[0] = 0;
    if (mode == TrackData::AUDIO)
        readIsrc(trackNr, isrcCode);
    return result;
}

int CDD2600::getTrackIndex(long block, int* trackNr, int* indexNr, unsigned char* ctl)
{
    long relative = 0;
    readBlock(block);
    return readSubChannelData(trackNr, indexNr, &relative, ctl);
}

void CDD2600::readBlock(long lba)
{
    const long length = blockLength_ > 0 ? blockLength_ : 2048;
    std::vector<unsigned char> scratch(size_t(2 * length));
    unsigned char cdb[10] = { 0x28 };
    putBigEndian32(cdb + 2, lba);
    putBigEndian16(cdb + 7, 2);
    if (sendCmd(cdb, 10, nullptr, 0, scratch.data(), int(scratch.size()), 1) != 0)
        logMessage(logERR, "CDD2600::readBlock", "Cannot read block - ignored.");
}

int CDD2600::readSubChannelData(int* trackNr, int* indexNr, long* relativeAddress, unsigned char* ctl)
{
    unsigned char cdb[10] = { 0x42, 0x00, 0x40, 0x00 };
    cdb[8] = 48;
    unsigned char data[48] = {};
    if (sendCmd(cdb, 10, nullptr, 0, data, 48, 1) != 0) {
        logMessage(logERR, "CDD2600::readSubChannelData", "Cannot read sub Q channel data.");
        return 1;
    }
    *trackNr = data[6];
    *indexNr = data[7];
    *relativeAddress = getBigEndian32(data + 12);
    if (ctl)
        *ctl = data[5] & 0x0F;
    return 0;
}

int CDD2600::readCatalog(Toc* toc, long, long)
{
    return readCatalogSubChannel("CDD2600::readCatalog", toc);
}

int CDD2600::readIsrc(int trackNr, char* isrcCode)
{
    return readIsrcSubChannel("CDD2600::readIsrc", trackNr, isrcCode);
}

int CDD2600::readSubChannels(
    TrackData::SubChannelMode, long block, long count, SubChannel*** records, unsigned char* audio)
{
    static const char* const where = "CDD2600::readSubChannels";
    if (setBlockSize(2352) != 0)
        return 1;
    if (records)
        *records = nullptr;
    if (!audio && count * 2352 > long(transferBuffer_.size()))
        count = long(transferBuffer_.size()) / 2352;
    unsigned char* into = audio ? audio : transferBuffer_.data();
    unsigned char cdb[10] = { 0x28 };
    putBigEndian32(cdb + 2, block);
    putBigEndian16(cdb + 7, count);
    for (int attempt = 0; attempt < 5; ++attempt)
        if (sendCmd(cdb, 10, nullptr, 0, into, int(count * 2352), 1) == 0)
            return 0;
    logMessage(logERR, where, "Reading of audio data failed at sector %ld.", block);
    return 1;
}

long CDD2600::readTrackData(
    TrackData::Mode mode, TrackData::SubChannelMode, long block, long count, unsigned char* buffer)
{
    return readTrackData2340("CDD2600::readTrackData", mode, block, count, buffer, kIllegalModeAsc, 1, false);
}

int CDD2600::readAudioRange(ReadProgressRange* range, int fd, long start, long end, int firstTrack,
    int lastTrack, TrackReadInfo* infos)
{
    if (!onTheFly_
        && analyzeAudioTracks(range, firstTrack, lastTrack, infos, false, "CDD2600::readAudioRange") != 0)
        return 1;
    return readAudioRangeParanoia(range, fd, start, end, firstTrack, lastTrack, infos);
}
