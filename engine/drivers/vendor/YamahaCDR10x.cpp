/*
 * Drives a disc-at-once recording through vendor mode pages and vendor commands. initDao keeps the
 * toc, works out the block counts and sets the speed; startDao then sends the write parameters and
 * the cue sheet, starts the recording and writes the 150 zero blocks before LBA 0. writeData
 * carries the track data, and finishDao or abortDao closes the job. These steps share toc_,
 * speed_, simulate_ and savedTimeout_, so their order matters. Methods that return a status use 0
 * for success and 1 for failure.
 */
#include "engine/drivers/vendor/YamahaCDR10x.h"

#include "engine/core/CdrJob.h"
#include "engine/core/Log.h"
#include "engine/disc/Toc.h"
#include "engine/disc/TocSampleReader.h"
#include "engine/disc/Track.h"
#include "engine/drivers/ScsiBytes.h"
#include "engine/encode/SubChannel.h"
#include "engine/scsi/ScsiDevice.h"
#include "platform/win/Clock.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace
{

unsigned char bcd(int value)
{
    return static_cast<unsigned char>(SubChannel::bcd(value));
}

// Appends one 8-byte cue sheet line. The time becomes BCD here, but tno and index are stored as
// passed, so callers convert them first; this is what lets 0xAA for the lead-out through
// unchanged.
void appendEntry(std::vector<unsigned char>& sheet, int ctlAdr, int tno, int index, int type, int form,
    const MsfTime& time)
{
    const unsigned char entry[8] = { static_cast<unsigned char>(ctlAdr), static_cast<unsigned char>(tno),
        static_cast<unsigned char>(index), static_cast<unsigned char>(type), static_cast<unsigned char>(form),
        bcd(time.minute()), bcd(time.second()), bcd(time.frame()) };
    sheet.insert(sheet.end(), entry, entry + 8);
}

} // namespace

YamahaCDR10x::YamahaCDR10x(ScsiDevice* device, int options)
    : VendorReadDriver(device, options, Yamaha, "YamahaCDR10x")
{
    driverName_ = "Yamaha CDR10x - Version 0.5 (data)";
    encodingMode_ = 1;
    speed_ = 0;
    // Becomes bit 0 of byte 3 in page 0x31 when startDao runs, so a driver left at its defaults
    // makes a test write.
    simulate_ = true;
}

YamahaCDR10x::~YamahaCDR10x() = default;

int YamahaCDR10x::bigEndianSamples() const
{
    return 0;
}

int YamahaCDR10x::currentSpeed()
{
    DriveCapabilities caps;
    if (driveInfo(&caps, 1) != 0)
        return 0;
    return speedFactorFromRate(caps.currentWriteSpeed);
}

// The adjusted factor goes to the drive at once. speed_ keeps the new value even when selectSpeed
// fails, and initDao sends it again before a recording.
int YamahaCDR10x::speed(int factor)
{
    if (factor < 0)
        return 1;
    if (factor == 3)
        factor = 2;
    else if (factor > 4)
        factor = 4;
    speed_ = factor;
    return selectSpeed() == 0 ? 0 : 1;
}

int YamahaCDR10x::setMultiSession(bool on)
{
    return on ? 1 : 0;
}

int YamahaCDR10x::loadUnload(int unload)
{
    unsigned char cdb[6] = { 0x1B };
    // In START STOP UNIT, bit 1 is load/eject and bit 0 is start: 0x02 stops and ejects, 0x01
    // spins the disc up.
    cdb[4] = unload ? 0x02 : 0x01;
    if (sendCmd(cdb, 6, nullptr, 0, nullptr, 0, 1) != 0) {
        logMessage(
            logERR, "YamahaCDR10x::loadUnload", "Cannot %s medium.", unload ? "stop & unload" : "start");
        return 1;
    }
    return 0;
}

// Reads page 0x31, changes the speed bits and writes the page back, so the other settings in it
// survive. Needs speed_ to be 0, 1, 2 or 4, which speed() ensures.
int YamahaCDR10x::selectSpeed()
{
    static const char* const where = "YamahaCDR10x::selectSpeed";
    unsigned char page[4];
    if (getModePage6(0x31, page, sizeof page, nullptr, nullptr, 1) != 0) {
        logMessage(logERR, where, "Cannot retrieve drive configuration mode page (0x31).");
        return 1;
    }
    int code;
    switch (speed_) {
    // Speed 0, the constructor's default, selects the same code as 4.
    case 0:
    case 4:
        code = 0x20;
        break;
    case 2:
        code = 0x10;
        break;
    case 1:
        code = 0x00;
        break;
    default:
        logMessage(logERR, where, "Invalid write speed argument %d. 0, 1, 2 or 4 expected.", speed_);
        return 1;
    }
    // The upper half of byte 3 holds the speed as a power of two: 0x20 gives 1 << 2 = 4 in
    // driveInfo. The lower half belongs to setWriteParameters and must be kept.
    page[3] = static_cast<unsigned char>((page[3] & 0x0F) | code);
    if (setModePage6(page, sizeof page, nullptr, nullptr, 1) != 0) {
        logMessage(logERR, where, "Cannot set drive configuration mode page for cd speed.");
        return 1;
    }
    return 0;
}

int YamahaCDR10x::setWriteParameters()
{
    static const char* const where = "YamahaCDR10x::setWriteParameters";
    unsigned char config[4];
    if (getModePage6(0x31, config, sizeof config, nullptr, nullptr, 1) != 0) {
        logMessage(logERR, where, "Cannot retrieve drive configuration mode page (0x31).");
        return 1;
    }
    // The counterpart of selectSpeed: the speed in the upper half stays and the lower half is
    // replaced, with 1 for a test write and 0 for a real one.
    config[3] = static_cast<unsigned char>((config[3] & 0xF0) | (simulate_ ? 1 : 0));
    if (setModePage6(config, sizeof config, nullptr, nullptr, 1) != 0) {
        logMessage(logERR, where, "Cannot set drive configuration mode page (0x31).");
        return 1;
    }
    unsigned char format[8];
    if (getModePage6(0x32, format, sizeof format, nullptr, nullptr, 1) != 0) {
        logMessage(logERR, where, "Cannot retrieve write format mode page (0x32).");
        return 1;
    }
    format[2] &= 0xF0;
    // Sets bit 2, clears bits 0, 1 and 3, and leaves the upper half as the drive reported it.
    format[3] = static_cast<unsigned char>((format[3] & 0xF4) | 0x04);
    if (setModePage6(format, sizeof format, nullptr, nullptr, 1) != 0) {
        logMessage(logERR, where, "Cannot set write format mode page (0x32).");
        return 1;
    }
    return 0;
}

// Fills caps from page 0x31 and the product name. On failure caps is left untouched, so callers
// must check the result before using it, as currentSpeed does.
int YamahaCDR10x::driveInfo(DriveCapabilities* caps, int reportErrors)
{
    unsigned char page[4];
    if (getModePage6(0x31, page, sizeof page, nullptr, nullptr, reportErrors) != 0) {
        if (reportErrors)
            logMessage(
                logERR, "YamahaCDR10x::driveInfo", "Cannot retrieve drive configuration mode page (0x31).");
        return 1;
    }
    *caps = DriveCapabilities();
    caps->accurateAudio = false;
    caps->maxReadSpeed = rateFromSpeedFactor(4);
    const int factor = 1 << (page[3] >> 4);
    // A missing device counts as not being a CDR100. The model decides the top write speed, 4 or
    // 2, and how the speed bits are read for writing: for the others a nonzero upper half means 2,
    // so 0x20 is reported as write speed 2.
    const bool cdr100 = device_ && std::strncmp(device_->product, "CDR100", 6) == 0;
    if (cdr100) {
        caps->maxWriteSpeed = rateFromSpeedFactor(4);
        caps->currentReadSpeed = rateFromSpeedFactor(factor);
        caps->currentWriteSpeed = rateFromSpeedFactor(factor);
    } else {
        caps->maxWriteSpeed = rateFromSpeedFactor(2);
        caps->currentReadSpeed = rateFromSpeedFactor(factor);
        caps->currentWriteSpeed = rateFromSpeedFactor((page[3] & 0xF0) ? 2 : 1);
    }
    return 0;
}

// Returns a pointer to the member diskInfo_, also when the command fails. The next call clears and
// refills the same object, so a caller must not rely on older contents.
DiskInfo* YamahaCDR10x::diskInfo()
{
    diskInfo_.clear();
    diskInfo_.valid.rewritable = 0;
    unsigned char cdb[10] = { 0x25 };
    unsigned char data[8] = {};
    if (sendCmd(cdb, 10, nullptr, 0, data, sizeof data, 1) != 0) {
        logMessage(logWARN, "YamahaCDR10x::diskInfo", "Cannot read CD-ROM capacity.");
        return &diskInfo_;
    }
    // A block length other than 0 means the drive gave no usable capacity.
    const bool plain = data[4] == 0 && data[5] == 0 && data[6] == 0 && data[7] == 0;
    const long capacity = plain ? getBigEndian32(data) : 0;
    if (capacity > 0) {
        diskInfo_.capacity = int(capacity);
        diskInfo_.valid.capacity = 1;
    }
    return &diskInfo_;
}

void YamahaCDR10x::cueSheetDataType(TrackData::Mode mode, unsigned char* dataType, unsigned char* dataForm)
{
    switch (mode) {
    case TrackData::AUDIO:
        *dataType = 0;
        *dataForm = 0;
        return;
    case TrackData::MODE0:
        logMessage(logIntErr, "YamahaCDR10x::cueSheetDataType", "Illegal mode.");
        *dataType = 0;
        *dataForm = 0;
        return;
    case TrackData::MODE1:
    case TrackData::MODE1_RAW:
        *dataType = 2;
        *dataForm = 3;
        return;
    case TrackData::MODE2:
        *dataType = 3;
        *dataForm = 3;
        return;
    case TrackData::MODE2_FORM1:
    case TrackData::MODE2_FORM2:
    case TrackData::MODE2_FORM_MIX:
    // The disc type decides here, not the track: 4 on a CD-I disc, otherwise 5, also when no toc
    // is set.
    case TrackData::MODE2_RAW:
        *dataType = toc_ && toc_->discType() == Toc::CD_I ? 4 : 5;
        *dataForm = 3;
        return;
    }
    *dataType = 0;
    *dataForm = 0;
}

// Builds the sheet in this order: catalog number if valid, lead-in, the lines of each track,
// lead-out. Times count from the start of the pre-gap, so they are 150 frames above the LBA: LBA 0
// is 00:02:00.
std::vector<unsigned char> YamahaCDR10x::createCueSheet()
{
    static const char* const where = "YamahaCDR10x::createCueSheet";
    std::vector<unsigned char> sheet;
    if (!toc_ || toc_->trackCount() == 0)
        return sheet;
    // The upper half of the first byte is the control value, 0x40 for data; the lower half is the
    // ADR: 1 for a position, 2 for the catalog number, 3 for an ISRC.
    const int ctl = toc_->firstDataMode() != TrackData::AUDIO ? 0x40 : 0;
    unsigned char type, form;

    if (toc_->catalogValid()) {
        const uint8_t* digits = toc_->catalog();
        unsigned char entries[16] = {};
        entries[0] = entries[8] = static_cast<unsigned char>(ctl | 0x02);
        for (int i = 0; i < 7; ++i)
            entries[1 + i] = static_cast<unsigned char>('0' + digits[i]);
        // The 13 catalog digits are split 7 and 6 over two lines as ASCII, and the last byte of
        // the second line stays 0.
        for (int i = 0; i < 6; ++i)
            entries[9 + i] = static_cast<unsigned char>('0' + digits[7 + i]);
        sheet.insert(sheet.end(), entries, entries + 16);
    }

    cueSheetDataType(toc_->firstDataMode(), &type, &form);
    appendEntry(sheet, ctl | 0x01, 0, 0, type, 0, MsfTime(0));

    TrackCursor cursor(toc_);
    MsfTime start, end;
    int n = 1;
    for (const Track* track = cursor.first(&start, &end); track; track = cursor.next(&start, &end), ++n) {
        cueSheetDataType(track->mode(), &type, &form);
        const int t = trackCtl(track);
        const MsfTime p = start + MsfTime(150);

        // The 12 ISRC characters also take two lines, 6 in each, after the ADR and track bytes.
        // The split falls inside the year: its first digit ends the first line and its second
        // digit opens the text of the second. Both lines come before the track's index lines.
        if (track->mode() == TrackData::AUDIO && track->isrcValid()) {
            unsigned char entries[16] = {};
            entries[0] = entries[8] = static_cast<unsigned char>(t | 0x03);
            entries[1] = entries[9] = bcd(n);
            std::memcpy(entries + 2, track->isrcCountry(), 2);
            std::memcpy(entries + 4, track->isrcOwner(), 3);
            entries[7] = static_cast<unsigned char>('0' + track->isrcYear()[0]);
            entries[10] = static_cast<unsigned char>('0' + track->isrcYear()[1]);
            for (int i = 0; i < 5; ++i)
                entries[11 + i] = static_cast<unsigned char>('0' + track->isrcSerial()[i]);
            sheet.insert(sheet.end(), entries, entries + 16);
        }
        // Index 0 is written for every track. With start at 10000 frames and track->start() at
        // 150, p is 10150, so index 0 is at 02:13:25 and index 1 at 02:15:25. Track 1 begins at
        // 00:00:00, which matches the zeros startDao writes from LBA -150.
        appendEntry(sheet, t | 0x01, bcd(n), 0, type, form, n == 1 ? MsfTime(0) : p - track->start());
        appendEntry(sheet, t | 0x01, bcd(n), 1, type, form, p);
        // Index marks count from index 1, so they are added to p; the first mark becomes index 2.
        for (int i = 0; i < track->indexCount(); ++i)
            appendEntry(sheet, t | 0x01, bcd(n), bcd(i + 2), type, form, p + track->indexMark(i));
    }

    cueSheetDataType(toc_->lastDataMode(), &type, &form);
    appendEntry(sheet, toc_->lastDataMode() != TrackData::AUDIO ? 0x41 : 0x01, 0xAA, 0x01, type, 0,
        toc_->length() + MsfTime(150));

    logMessage(logTOC, where, "Cue Sheet:");
    logMessage(logTOC, where, "CTL/  TNO  INDEX  DATA  DATA  MIN  SEC  FRAME");
    logMessage(logTOC, where, "ADR   BCD  BCD    TYPE  Form  BCD  BCD  BCD <- Note");
    for (size_t at = 0; at + 8 <= sheet.size(); at += 8) {
        const unsigned char* e = sheet.data() + at;
        logMessage(logTOC, where, "%02x    %02x    %02x     %02x    %02x   %02x   %02x   %02x", e[0], e[1],
            e[2], e[3], e[4], e[5], e[6], e[7]);
    }
    return sheet;
}

int YamahaCDR10x::sendCueSheet()
{
    static const char* const where = "YamahaCDR10x::sendCueSheet";
    const std::vector<unsigned char> sheet = createCueSheet();
    if (sheet.empty())
        return 1;
    // 32768 bytes are 4096 lines of 8 bytes, and the length still fits the 16-bit field of the
    // command.
    if (long(sheet.size()) > kMaxCueSheet) {
        logMessage(logERR, where, "Cue sheet too long for this device: Limit is 32k bytes.");
        return 1;
    }
    unsigned char cdb[10] = { 0xEA };
    putBigEndian16(cdb + 7, long(sheet.size()));
    if (sendCmd(cdb, 10, sheet.data(), int(sheet.size()), nullptr, 0, 1) != 0) {
        logMessage(logERR, where, "Cannot send cue sheet.");
        return 1;
    }
    return 0;
}

// Must run before startDao, which uses toc_ without a check. The toc is kept by pointer, not
// copied, so it has to outlive the recording.
int YamahaCDR10x::initDao(const Toc* toc)
{
    if (!toc) {
        logMessage(logIntErr, "YamahaCDR10x::initDao", "No toc.");
        return 1;
    }
    toc_ = toc;
    blockLength_ = 2352;
    // The division rounds down to whole blocks: a limit of 65536 bytes would give 27 blocks of
    // 2352.
    blocksPerWrite_ = maxTransferLength_ / blockLength_;
    if (selectSpeed() != 0)
        return 1;
    zeroBuffer_.assign(size_t(blocksPerWrite_ * blockLength_), 0);
    return 0;
}

int YamahaCDR10x::startDao()
{
    static const char* const where = "YamahaCDR10x::startDao";
    // The longer timeout is set before the first command and stays in force when a later step
    // fails. finishDao and abortDao put the old one back, so one of them must follow a failed
    // start too.
    savedTimeout_ = device_ ? device_->setTimeout(180) : 0;
    if (setWriteParameters() != 0 || sendCueSheet() != 0)
        return 1;
    const unsigned char cdb[10] = { 0xE6 };
    if (sendCmd(cdb, 10, nullptr, 0, nullptr, 0, 1) != 0) {
        logMessage(logERR, where, "Could not send command 0xE6: WRITE TRACK(10)");
        return 1;
    }
    // The cue sheet puts track 1 at 00:00:00, which is LBA -150, so 150 zero blocks lead up to the
    // first block of the toc at LBA 0.
    long lba = -150;
    return writeZeros(toc_->firstDataMode(), TrackData::SUBCHAN_NONE, lba, 0, 150) == 0 ? 0 : 1;
}

// The sub-channel mode is ignored: the block size is computed without sub-channel data, so the
// buffer must hold plain blocks of the given mode.
int YamahaCDR10x::writeData(
    TrackData::Mode mode, TrackData::SubChannelMode, long& lba, const unsigned char* buffer, long count)
{
    // The drive's buffer is busy: sense key 9 (vendor), ASC 0xB8.
    auto busy = [](const unsigned char* sense, int senseCount) {
        // Byte 12 is read, so at least 13 sense bytes are needed. The mask drops the flag bits
        // that share byte 2 with the sense key.
        return senseCount >= 13 && (sense[2] & 0x0F) == 9 && sense[12] == 0xB8;
    };
    return writeBufferedBlocks(
        "YamahaCDR10x::writeData", lba, buffer, count, blockSize(mode, TrackData::SUBCHAN_NONE), busy);
}

void YamahaCDR10x::restoreTimeout()
{
    if (device_ && savedTimeout_ > 0)
        device_->setTimeout(savedTimeout_);
    // Zero marks the timeout as restored, so a second call, such as abortDao after finishDao,
    // changes nothing.
    savedTimeout_ = 0;
}

int YamahaCDR10x::finishDao()
{
    static const char* const where = "YamahaCDR10x::finishDao";
    logMessage(logDEBUG, where, "Flushing cache...");
    if (flushCache() != 0) {
        restoreTimeout();
        zeroBuffer_.clear();
        return 1;
    }
    // The drive answers "not ready" with ASC 0x50 while it writes the lead-out.
    int result = 0;
    const uint64_t started = GetTickCount64();
    for (;;) {
        // Six zero bytes are TEST UNIT READY, which asks for the drive's state without moving
        // data.
        const unsigned char cdb[6] = {};
        if (sendCmd(cdb, 6, nullptr, 0, nullptr, 0, 0) != 2)
            break;
        int count = 0;
        const unsigned char* sense = device_ ? device_->senseData(&count) : nullptr;
        // The wait goes on only for this exact answer. Any other sense, or too little of it, ends
        // the loop with result 0.
        if (!sense || count < 13 || sense[2] != 0x0B || sense[12] != 0x50)
            break;
        if (threadAbortRequested()) {
            logMessage(logERR, where, "Waiting for the drive was aborted on user request.");
            result = 1;
            break;
        }
        // 15 * 60 * 1000 ms is 900000, reported as 15 minutes. An abort request is checked first,
        // and the drive is asked about ten times a second, so a user does not have to wait for the
        // limit.
        if (GetTickCount64() - started >= kFinishLimitMs) {
            logMessage(logERR, where, "The drive did not finish the disc within %d minutes.",
                int(kFinishLimitMs / 60000));
            if (device_)
                device_->noteWaitLimit();
            result = 1;
            break;
        }
        Sleep(100);
    }
    restoreTimeout();
    zeroBuffer_.clear();
    return result;
}

// The result of the flush is ignored so that the timeout is restored in either case.
void YamahaCDR10x::abortDao()
{
    flushCache();
    restoreTimeout();
}
