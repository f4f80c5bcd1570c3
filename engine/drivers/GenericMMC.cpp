// GenericMMC: construction, speeds, loading, the capabilities page, the feature query, disc
// information and blanking.
#include "engine/drivers/GenericMMC.h"

#include "engine/core/CdrJob.h"
#include "engine/core/Log.h"
#include "engine/drivers/ScsiBytes.h"
#include "engine/encode/CdTextEncoder.h"
#include "engine/encode/SubChannel.h"
#include "engine/scsi/ScsiDevice.h"
#include "platform/win/Clock.h"

#include <algorithm>
#include <cstring>

GenericMMC::GenericMMC(ScsiDevice* device, int options)
    : CdrDriverCommon(device, options)
{
    driverName_ = "Generic SCSI-3/MMC - Version 2.0";
    speed_ = 0;
    simulate_ = true;
    encodingMode_ = 1;
    readBigEndianSamples_ = 0;
    // The slots own their records, so the old one is deleted before its replacement is stored. The
    // record class follows OPT_MMC_USE_PQ and has to be chosen before scanning starts.
    for (SubChannel*& record : scanRecords_) {
        delete record;
        if (options_ & OPT_MMC_USE_PQ)
            record = new PQSubChannel16;
        else
            record = new PWSubChannel96;
    }
    if (!(options_ & OPT_MMC_CD_TEXT))
        options_ |= OPT_DRV_NO_CDTEXT_READ;
}

// Defined here because the header only declares CdTextEncoder, and destroying its unique_ptr needs
// the complete type.
GenericMMC::~GenericMMC() = default;

int GenericMMC::bigEndianSamples() const
{
    return 0;
}

bool GenericMMC::abortRequested()
{
    return threadAbortRequested();
}

int GenericMMC::speed(int factor)
{
    if (factor < 0)
        return 1;
    // Stored first because selectSpeed takes the write rate from speed_. The value stays stored
    // when the drive refuses it; a negative factor is turned down before it can replace the old
    // one.
    speed_ = factor;
    return selectSpeed(0) == 0 ? 0 : 1;
}

int GenericMMC::selectSpeed(int readSpeed)
{
    // 0xFFFF asks the drive for its maximum. The read rate comes from the argument, else from the
    // stored readSpeed_, else stays at the maximum; a write factor of 0 also means maximum.
    int read = 0xFFFF;
    if (readSpeed > 0)
        read = readSpeed;
    else if (readSpeed_ > 0)
        read = readSpeed_;
    const int write = speed_ <= 0 ? 0xFFFF : rateFromSpeedFactor(speed_);

    unsigned char cdb[12] = { 0xBB };
    // The command has 16 bits for each rate, so a larger value is limited to 0xFFFF instead of
    // losing its high bits.
    putBigEndian16(cdb + 2, std::min(read, 0xFFFF));
    putBigEndian16(cdb + 4, std::min(write, 0xFFFF));
    if (sendCmd(cdb, 12, nullptr, 0, nullptr, 0, 1) != 0) {
        logMessage(logERR, "GenericMMC::selectSpeed", "Cannot set cd speed.");
        return 1;
    }
    return 0;
}

int GenericMMC::currentSpeed()
{
    // Dropping the cache forces a fresh read of the page, since the drive's current speed can
    // change. It also invalidates pointers that driveInfo returned earlier.
    driveCaps_.reset();
    const DriveCapabilities* caps = driveInfo(1);
    return caps ? speedFactorFromRate(caps->currentWriteSpeed) : 0;
}

const DriveCapabilities* GenericMMC::driveInfo(int reportErrors)
{
    // Only a successful read is cached, so after a failure the next call asks the drive again.
    if (driveCaps_)
        return driveCaps_.get();
    unsigned char page[32];
    if (getModePage(0x2A, page, sizeof page, nullptr, nullptr, reportErrors) != 0) {
        if (reportErrors)
            logMessage(logERR, "GenericMMC::driveInfo", "Cannot retrieve drive capabilities mode page.");
        return nullptr;
    }
    auto caps = std::make_unique<DriveCapabilities>();
    caps->maxReadSpeed = int(getBigEndian16(page + 8));
    caps->currentReadSpeed = int(getBigEndian16(page + 14));
    caps->maxWriteSpeed = int(getBigEndian16(page + 18));
    caps->currentWriteSpeed = int(getBigEndian16(page + 20));
    caps->accurateAudio = page[5] & 0x02;
    caps->burnProof = page[4] & 0x80;
    caps->writesCdR = page[3] & 0x01;
    caps->writesCdRw = page[3] & 0x02;
    driveCaps_ = std::move(caps);
    return driveCaps_.get();
}

int GenericMMC::loadUnload(int unload)
{
    unsigned char cdb[6] = { 0x1B };
    // Bit 1 moves the tray and bit 0 selects start: 0x02 ejects, 0x03 loads and spins up.
    cdb[4] = unload ? 0x02 : 0x03;
    if (sendCmd(cdb, 6, nullptr, 0, nullptr, 0, 1) != 0) {
        logMessage(logERR, "GenericMMC::loadUnload", "Cannot %s medium.", unload ? "unload" : "load");
        return 1;
    }
    return 0;
}

int GenericMMC::getFeature(int feature, unsigned char* destination, long length, int reportErrors)
{
    static const char* const where = "GenericMMC::getFeature";
    if (length < 0)
        length = 0;
    // The 2 in byte 1 asks for just the one feature named in bytes 2 and 3. The command is sent
    // twice: first for the 8-byte header that tells the length, then for the data.
    unsigned char cdb[10] = { 0x46, 0x02 };
    putBigEndian16(cdb + 2, feature);

    unsigned char head[8] = {};
    putBigEndian16(cdb + 7, sizeof head);
    if (sendCmd(cdb, 10, nullptr, 0, head, sizeof head, reportErrors) != 0) {
        if (reportErrors)
            logMessage(logERR, where, "Cannot get feature 0x%x.", feature);
        return 2;
    }
    const long dataLength = getBigEndian32(head) & 0xFFFFFFFFL;
    logMessage(logDEBUG, where, "getFeature: data len: %lu", static_cast<unsigned long>(dataLength));
    if (dataLength < 8)
        return 1;
    // A length of 0 only tests for the feature, so the header is enough.
    if (length == 0)
        return 0;

    // The answer's length field counts from byte 4; the first feature header ends at 8.
    const long allocation = std::min<long>(std::min(length, dataLength - 4) + 8, 0xFFFF);
    // With length 100 and a reported length of 16, the allocation is min(100, 12) + 8 = 20 bytes,
    // and the 12 bytes from offset 8 are copied out.
    std::vector<unsigned char> answer(size_t(allocation), 0);
    putBigEndian16(cdb + 7, allocation);
    if (sendCmd(cdb, 10, nullptr, 0, answer.data(), int(allocation), reportErrors) != 0) {
        if (reportErrors)
            logMessage(logERR, where, "Cannot get data for feature 0x%x.", feature);
        return 2;
    }
    const long newLength = getBigEndian32(answer.data()) & 0xFFFFFFFFL;
    logMessage(logDEBUG, where, "getFeature: data len: %lu", static_cast<unsigned long>(newLength));
    if (newLength < 8)
        return 1;
    // The second answer may report another length than the first, so the copy is limited by the
    // caller's buffer, the new length and the bytes allocated.
    const long copy = std::min({ length, newLength - 4, allocation - 8 });
    if (destination && copy > 0)
        std::memcpy(destination, answer.data() + 8, size_t(copy));
    return 0;
}

// Gathers its data from three independent commands: disc information, session information and
// ATIP. Each may fail without spoiling the others, so callers must check the valid flags before
// using a state field.
DiskInfo* GenericMMC::diskInfo()
{
    DiskInfo& di = diskInfo_;
    di.clear();

    unsigned char d[34] = {};
    unsigned char cdb[10] = { 0x51 };
    cdb[8] = sizeof d;
    if (sendCmd(cdb, 10, nullptr, 0, d, sizeof d, 0) == 0) {
        di.state.rewritable = (d[2] >> 4) & 1;
        di.valid.rewritable = 1;
        switch (d[2] & 0x03) {
        case 0: // empty
            di.state.empty = 1;
            di.state.appendable = 1;
            di.manufacturerId = MsfTime(d[17], d[18], d[19]);
            di.valid.manufacturerId = 1;
            break;
        case 1: // incomplete
            di.sessionCount = d[4];
            di.lastTrackNr = d[6];
            di.diskTocType = d[8];
            switch ((d[2] >> 2) & 0x03) {
            case 0: { // the last session is empty: a new one can be added
                // The drive counts the empty session and its track, so both numbers are reduced by
                // one to describe what is already recorded.
                di.sessionCount = d[4] - 1;
                di.lastTrackNr = d[6] - 1;
                di.state.appendable = 1;
                long start = 0;
                if (getStartOfSession(&start) == 0)
                    di.thisSessionLba = int(start + 150);
                else
                    di.thisSessionLba = MsfTime(d[17], d[18], d[19]).blocks() + 4500;
                break;
            }
            case 1: // incomplete session
                di.lastTrackNr = d[6] - 1;
                di.state.incomplete = 1;
                break;
            default:
                break;
            }
            break;
        case 2: // complete
            di.sessionCount = d[4];
            di.lastTrackNr = d[6];
            di.diskTocType = d[8];
            break;
        default:
            break;
        }
        di.valid.empty = 1;
        di.valid.appendable = 1;
        // Three 0xFF bytes mean that the drive names no last lead-out start. Otherwise 79:59:74 is
        // 359999 blocks, and subtracting the 150 before address 0 leaves 359849.
        if (!(d[21] == 0xFF && d[22] == 0xFF && d[23] == 0xFF)) {
            di.capacity = MsfTime(d[21], d[22], d[23]).blocks() - 150;
            di.valid.capacity = 1;
        }
    }

    unsigned char t[12] = {};
    unsigned char tocCdb[10] = { 0x43 };
    tocCdb[2] = 1;
    putBigEndian16(tocCdb + 7, sizeof t);
    if (sendCmd(tocCdb, 10, nullptr, 0, t, sizeof t, 0) == 0) {
        di.lastSessionLba = int(getBigEndian32(t + 8));
        // Only when the disc information command failed does this answer decide emptiness; a last
        // session number of 0 then means an empty disc.
        if (!di.valid.empty) {
            di.valid.empty = 1;
            di.state.empty = t[3] == 0;
            di.sessionCount = t[3];
        }
    }

    unsigned char a[28] = {};
    // The same command block is reused for the ATIP; only the format and the allocation length
    // change.
    tocCdb[2] = 4;
    putBigEndian16(tocCdb + 7, sizeof a);
    if (sendCmd(tocCdb, 10, nullptr, 0, a, sizeof a, 0) != 0)
        return &di;
    if (a[6] & 0x04) { // A1 values valid
        // For a[16] = 0x13 the low code 1 gives speed 2 and the high code 3 gives 6. For 0x10 the
        // high code 0 gives no speed, so the range is not marked valid.
        di.recSpeedLow = ((a[16] >> 4) & 0x07) == 1 ? 2 : 0;
        const int high = a[16] & 0x0F;
        di.recSpeedHigh = high >= 1 && high <= 4 ? high * 2 : 0;
        // A range with an unknown end would clamp every job's speed to 0 (the maximum).
        di.valid.speeds = di.recSpeedLow > 0 && di.recSpeedHigh > 0;
    }
    // A recordable disc's ATIP names the last possible lead-out start also when it is closed.
    if (a[12] < 80 && a[13] < 60 && a[14] < 75 && MsfTime(a[12], a[13], a[14]).blocks() > 150) {
        di.blankCapacity = MsfTime(a[12], a[13], a[14]).blocks() - 150;
        di.valid.blankCapacity = 1;
    }
    // Replaces the value taken above from the disc information, and also supplies one for discs
    // that are not empty.
    if (a[8] >= 80 && a[8] <= 99) {
        di.manufacturerId = MsfTime(a[8], a[9], a[10]);
        di.valid.manufacturerId = 1;
    }
    return &di;
}

int GenericMMC::blankDisk(int mode)
{
    static const char* const where = "GenericMMC::blankDisk";
    setSimulationMode(0);
    postBlankProgress(0);

    unsigned char cdb[12] = { 0xA1 };
    // With the immediate bit the drive answers at once and erases on its own, so completion has to
    // be polled below.
    cdb[1] = 0x10 | (mode != 0 ? 1 : 0); // immediate; full or minimal
    if (sendCmd(cdb, 12, nullptr, 0, nullptr, 0, 1) != 0) {
        logMessage(logERR, where, "Cannot erase CD-RW.");
        return 1;
    }

    const uint64_t started = GetTickCount64();
    const uint64_t limit = mode == 0 ? kFullBlankLimitMs : kMinimalBlankLimitMs;
    int progress = 0;
    int r;
    do {
        Sleep(2000);
        r = driveReadyState();
        if (r == 1)
            logMessage(logERR, where, "Test Unit Ready command failed.");
        // The drive's real progress is not read; the value only shows activity. It grows by 10 per
        // poll and starts over after 100 polls, at least 200 seconds.
        progress += 10;
        postBlankProgress(progress);
        if (progress >= 1000)
            progress = 0;
        // Abort and time limit count only while the drive is busy, so a blank that finished by
        // this poll is still reported by its own result.
        if (r == 2 && abortRequested()) {
            logMessage(logERR, where, "Erasing aborted on user request; the drive may still be erasing.");
            return 1;
        }
        if (r == 2 && GetTickCount64() - started >= limit) {
            logMessage(
                logERR, where, "The drive did not finish erasing within %d minutes.", int(limit / 60000));
            if (device_)
                device_->noteWaitLimit();
            return 1;
        }
    } while (r == 2);

    if (r == 0)
        postBlankProgress(1000);
    logMessage(logINFO, where, "Erasing time: %ld seconds", long((GetTickCount64() - started) / 1000));
    return r;
}

int GenericMMC::driveReadyState()
{
    // A drive can pass this test while still working on the disc, so a ready answer is confirmed
    // with a short disc information command.
    const int ready = testUnitReady(0);
    if (ready != 0)
        return ready;

    unsigned char d[4] = {};
    unsigned char cdb[10] = { 0x51 };
    cdb[8] = sizeof d;
    const int result = sendCmd(cdb, 10, nullptr, 0, d, sizeof d, 0);
    if (result == 0 || result == 1)
        return result;
    int count = 0;
    const unsigned char* sense = device_ ? device_->senseData(&count) : nullptr;
    // Byte 7 counts the sense bytes after it, so more than 5 means byte 13 is present. Codes 04/07
    // and 04/08 report an operation or a long write in progress; other sense data count as ready,
    // because the unit test has already passed.
    if (sense && count > 13 && (sense[2] & 0x0F) == 2 && sense[7] > 5 && sense[12] == 0x04
        && (sense[13] == 0x07 || sense[13] == 0x08))
        return 2;
    return 0;
}

bool GenericMMC::longWriteInProgressSense(const unsigned char* sense, int count)
{
    return sense && count >= 14 && (sense[2] & 0x0F) == 2 && sense[7] >= 6 && sense[12] == 0x04
        && sense[13] == 0x08;
}

int GenericMMC::waitWhileBusy(const char* where, uint64_t periodMs, uint64_t limitMs)
{
    const uint64_t started = GetTickCount64();
    int r;
    // The state is asked before the first sleep, so a drive that is already ready costs no delay.
    // An abort is noticed at the next poll, up to one period later. The result -1 stays distinct
    // from the 0 and 1 of driveReadyState.
    while ((r = driveReadyState()) == 2) {
        if (abortRequested()) {
            logMessage(logERR, where, "Waiting for the drive was aborted on user request.");
            return -1;
        }
        if (GetTickCount64() - started >= limitMs) {
            logMessage(logERR, where, "The drive stayed busy for %d seconds.", int(limitMs / 1000));
            if (device_)
                device_->noteWaitLimit();
            return -1;
        }
        Sleep(DWORD(periodMs));
    }
    return r;
}
