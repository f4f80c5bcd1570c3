/*
 * Records discs at once on Sony recorders and reports on the inserted medium, leaving track
 * reading to the vendor base class. A recording starts with initDao, which stores the toc, sets
 * the speed and reads where the lead-in starts. startDao then raises the command timeout, sends
 * the write parameters and the cue sheet, and writes the first 150 zero blocks. writeData streams
 * the rest, and finishDao or abortDao puts the timeout back. SonyCDU948 reuses this sequence and
 * adds speed 4, multi-session and a CD-TEXT lead-in.
 */
#include "engine/drivers/vendor/SonyCDU920.h"

#include "engine/core/Log.h"
#include "engine/disc/Toc.h"
#include "engine/disc/TocSampleReader.h"
#include "engine/disc/Track.h"
#include "engine/drivers/ScsiBytes.h"
#include "engine/encode/CdTextEncoder.h"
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

// Cooked and raw variants of a mode share one code, and so do the four XA modes. A mode outside
// the switch gets the same 0x00 as MODE0.
unsigned char dataForm(TrackData::Mode mode)
{
    switch (mode) {
    case TrackData::AUDIO:
        return 0x01;
    case TrackData::MODE0:
        return 0x00;
    case TrackData::MODE1:
    case TrackData::MODE1_RAW:
        return 0x11;
    case TrackData::MODE2:
        return 0x19;
    case TrackData::MODE2_FORM1:
    case TrackData::MODE2_FORM2:
    case TrackData::MODE2_FORM_MIX:
    case TrackData::MODE2_RAW:
        return 0x23;
    }
    return 0x00;
}

// The three time values go in as given, so callers convert them to BCD first. Byte 4, the SCMS
// column of the log, stays 0.
void appendEntry(std::vector<unsigned char>& sheet, int ctlAdr, int tno, int index, int form, int minute,
    int second, int frame)
{
    const unsigned char entry[8] = { static_cast<unsigned char>(ctlAdr), static_cast<unsigned char>(tno),
        static_cast<unsigned char>(index), static_cast<unsigned char>(form), 0,
        static_cast<unsigned char>(minute), static_cast<unsigned char>(second),
        static_cast<unsigned char>(frame) };
    sheet.insert(sheet.end(), entry, entry + 8);
}

void appendEntry(
    std::vector<unsigned char>& sheet, int ctlAdr, int tno, int index, int form, const MsfTime& t)
{
    appendEntry(sheet, ctlAdr, tno, index, form, bcd(t.minute()), bcd(t.second()), bcd(t.frame()));
}

// Length bytes of the vendor commands: bits 16-20, 8-15 and 0-7 in bytes 1-3.
void putLength(unsigned char* cdb, long bytes)
{
    // The field holds 21 bits, so a length above 0x1FFFFF would lose its top bits here; writeData
    // checks for that beforehand. For example, 26 blocks of 2352 bytes are 61152 bytes, or
    // 0x00EEE0, stored as 00 EE E0.
    cdb[1] = static_cast<unsigned char>((bytes >> 16) & 0x1F);
    cdb[2] = static_cast<unsigned char>(bytes >> 8);
    cdb[3] = static_cast<unsigned char>(bytes);
}

} // namespace

SonyCDU920::SonyCDU920(ScsiDevice* device, int options)
    : VendorReadDriver(device, options, Sony, "SonyCDU920")
{
    driverName_ = "Sony CDU920 - Version 0.1 (data) (alpha)";
    speed_ = 2;
    simulate_ = true;
    encodingMode_ = 1;
}

SonyCDU920::~SonyCDU920() = default;

int SonyCDU920::bigEndianSamples() const
{
    return 0;
}

// Only stores the value; the drive learns of it at the next selectSpeed. Negative factors are
// refused and leave the speed unchanged, larger ones are capped at 2.
int SonyCDU920::speed(int factor)
{
    if (factor < 0)
        return 1;
    speed_ = std::min(factor, 2);
    return 0;
}

int SonyCDU920::setMultiSession(bool)
{
    return 1;
}

int SonyCDU920::loadUnload(int unload)
{
    unsigned char cdb[6] = { 0x1B };
    cdb[4] = unload ? 0x02 : 0x01;
    if (sendCmd(cdb, 6, nullptr, 0, nullptr, 0, 1) != 0) {
        logMessage(logERR, "SonyCDU920::loadUnload", "Cannot load/unload medium.");
        return 1;
    }
    return 0;
}

// A failed speed selection is logged but does not stop the analysis.
int SonyCDU920::analyzeTrack(TrackData::Mode mode, int trackNr, long start, long end, MsfTime* indexPositions,
    int* indexCount, long* pregap, char* isrcCode, unsigned char* ctl)
{
    selectSpeed();
    return VendorReadDriver::analyzeTrack(
        mode, trackNr, start, end, indexPositions, indexCount, pregap, isrcCode, ctl);
}

// Returns a pointer to the member, which the next call overwrites. It is cleared first, so after a
// failed page read no field is marked valid.
DiskInfo* SonyCDU920::diskInfo()
{
    diskInfo_.clear();
    unsigned char page[32];
    if (getModePage6(0x22, page, sizeof page, nullptr, nullptr, 1) != 0) {
        logMessage(logERR, "SonyCDU920::diskInfo", "Cannot retrieve CD-R disc information mode page.");
        return &diskInfo_;
    }
    diskInfo_.valid.empty = 1;
    diskInfo_.valid.rewritable = 1;
    // The disc counts as empty only when both top bits of byte 16 are clear. For any other disc
    // the manufacturer and capacity fields stay invalid.
    diskInfo_.state.empty = (page[16] & 0xC0) == 0;
    diskInfo_.state.rewritable = 0;
    if (!diskInfo_.state.empty)
        return &diskInfo_;
    diskInfo_.manufacturerId = MsfTime(page[25], page[26], page[27]);
    diskInfo_.valid.manufacturerId = 1;
    diskInfo_.capacity = MsfTime(page[13], page[14], page[15]).blocks();
    diskInfo_.valid.capacity = 1;
    return &diskInfo_;
}

int SonyCDU920::getSessionInfo()
{
    static const char* const where = "SonyCDU920::getSessionInfo";
    unsigned char page[32];
    if (getModePage6(0x22, page, sizeof page, nullptr, nullptr, 1) != 0) {
        logMessage(logERR, where, "Cannot retrieve CD-R disc information mode page.");
        return 1;
    }
    leadInStart_ = MsfTime(page[25], page[26], page[27]);
    // Lead-in times run up to 100:00:00, which is 100 * 60 * 75 = 450000 blocks, where the program
    // area starts again at zero. A start of 97:27:00 is block 438525 and leaves 11475 blocks. A
    // start of zero yields length 0, which writeCdTextLeadIn takes as unknown.
    leadInLength_ = leadInStart_.blocks() == 0 ? 0 : 450000 - leadInStart_.blocks();
    logMessage(logDEBUG, where, "Lead-in start: %s length: %ld", leadInStart_.text().c_str(), leadInLength_);
    return 0;
}

int SonyCDU920::selectSpeed()
{
    const unsigned char code = speed_ == 2 ? 1 : 0;
    const unsigned char page[4] = { 0x31, 0x02, code, 0 };
    if (setModePage6(page, sizeof page, nullptr, nullptr, 1) != 0) {
        logMessage(logERR, "SonyCDU920::selectSpeed", "Cannot set speed mode page.");
        return 1;
    }
    return 0;
}

// The disc information page is read, changed in a few bytes and sent back, so the remaining fields
// keep the values the drive reported.
int SonyCDU920::setWriteParameters()
{
    static const char* const where = "SonyCDU920::setWriteParameters";
    const unsigned char mastering[8] = { 0x20, 0x06, 0, static_cast<unsigned char>(simulate_ ? 2 : 0) };
    if (setModePage6(mastering, sizeof mastering, nullptr, nullptr, 1) != 0) {
        logMessage(logERR, where, "Cannot set CD-R mastering information page.");
        return 1;
    }
    unsigned char page[32];
    if (getModePage6(0x22, page, sizeof page, nullptr, nullptr, 1) != 0) {
        logMessage(logERR, where, "Cannot retrieve CD-R disc information page.");
        return 1;
    }
    // The top bit of the page code is the PS flag, which a drive may set when reporting a page but
    // which is reserved when the page is sent back.
    page[0] &= 0x7F;
    page[2] = 0;
    page[3] = sessionFormat();
    page[19] = 0;
    if (setModePage6(page, sizeof page, nullptr, nullptr, 1) != 0) {
        logMessage(logERR, where, "Cannot set CD-R disc information page.");
        return 1;
    }
    return 0;
}

// Builds 8-byte entries in disc order: lead-in, the indexes of each track, lead-out. Without a toc
// or tracks the sheet is empty, which sendCueSheet treats as failure.
std::vector<unsigned char> SonyCDU920::createCueSheet(unsigned char leadInForm)
{
    static const char* const where = "SonyCDU920::createCueSheet";
    std::vector<unsigned char> sheet;
    if (!toc_ || toc_->trackCount() == 0)
        return sheet;

    // This entry carries the session format in its seconds byte, where the later entries have a
    // BCD time.
    appendEntry(sheet, toc_->firstDataMode() != TrackData::AUDIO ? 0x41 : 0x01, 0, 0, leadInForm, 0,
        sessionFormat(), 0);

    TrackCursor cursor(toc_);
    MsfTime start;
    int n = 1;
    for (const Track* track = cursor.first(&start); track; track = cursor.next(&start), ++n) {
        const int form = dataForm(track->mode());
        const int ctl = trackCtl(track) | 0x01;
        // Toc positions start at 0 but cue sheet times include the 150 blocks before it, so a
        // track at block 0 is listed at 00:02:00.
        const MsfTime p = start + MsfTime(150);
        // Track 1 always gets an index 0 at time zero, covering the blocks startDao writes itself.
        // Later tracks get one only if they have a pre-gap. With 300 data blocks followed by an
        // audio track with a 150-block pre-gap, the audio start is 450, so p is 600: index 0 lands
        // at 450 (00:06:00) and index 1 at 600 (00:08:00).
        if (n == 1)
            appendEntry(sheet, ctl, bcd(n), 0, form, MsfTime(0));
        else if (track->start().blocks() > 0)
            appendEntry(sheet, ctl, bcd(n), 0, form, p - track->start());
        appendEntry(sheet, ctl, bcd(n), 1, form, p);
        // Indexes 0 and 1 are taken, so the first mark becomes index 2. Marks are relative to
        // index 1: a mark at 75 in a track listed at 00:02:00 gives 00:03:00.
        for (int i = 0; i < track->indexCount(); ++i)
            appendEntry(sheet, ctl, bcd(n), bcd(i + 2), form, p + track->indexMark(i));
    }
    appendEntry(sheet, toc_->lastDataMode() != TrackData::AUDIO ? 0x41 : 0x01, 0xAA, 0x01, 0,
        toc_->length() + MsfTime(150));

    logMessage(logTOC, where, "Cue Sheet:");
    logMessage(logTOC, where, "CTL/  TNO  INDEX  DATA  SCMS  MIN  SEC  FRAME");
    logMessage(logTOC, where, "ADR               FORM        BCD  BCD  BCD");
    for (size_t at = 0; at + 8 <= sheet.size(); at += 8) {
        const unsigned char* e = sheet.data() + at;
        logMessage(logTOC, where, "%02x    %02x    %02x     %02x    %02x   %02x   %02x   %02x", e[0], e[1],
            e[2], e[3], e[4], e[5], e[6], e[7]);
    }
    return sheet;
}

int SonyCDU920::sendCueSheet(unsigned char leadInForm)
{
    static const char* const where = "SonyCDU920::sendCueSheet";
    const std::vector<unsigned char> sheet = createCueSheet(leadInForm);
    if (sheet.empty())
        return 1;
    // Each index mark adds 8 bytes, which is why the message suggests removing some.
    if (long(sheet.size()) > kMaxCueSheet) {
        logMessage(logERR, where, "Cue sheet too big. Please remove index marks.");
        return 1;
    }
    unsigned char cdb[10] = { 0xE0 };
    putLength(cdb, long(sheet.size()));
    if (sendCmd(cdb, 10, sheet.data(), int(sheet.size()), nullptr, 0, 1) != 0) {
        logMessage(logERR, where, "Cannot send cue sheet.");
        return 1;
    }
    return 0;
}

// Keeps the toc pointer without copying the toc, so the caller's object must outlive the
// recording.
int SonyCDU920::initDaoCommon(const Toc* toc)
{
    if (!toc) {
        logMessage(logIntErr, "SonyCDU920::initDao", "No toc.");
        return 1;
    }
    toc_ = toc;
    blockLength_ = 2352;
    // Rounded down to whole blocks: a transfer limit of 64512 bytes gives 27 blocks, or 63504
    // bytes.
    blocksPerWrite_ = maxTransferLength_ / blockLength_;
    if (selectSpeed() != 0 || getSessionInfo() != 0)
        return 1;
    zeroBuffer_.assign(size_t(blocksPerWrite_ * blockLength_), 0);
    return 0;
}

int SonyCDU920::initDao(const Toc* toc)
{
    return initDaoCommon(toc);
}

// The old timeout is saved before anything is sent. A failure here leaves the long timeout in
// force until finishDao or abortDao restores it.
int SonyCDU920::startDaoCommon(unsigned char leadInForm)
{
    savedTimeout_ = device_ ? device_->setTimeout(180) : 0;
    if (setWriteParameters() != 0 || sendCueSheet(leadInForm) != 0)
        return 1;
    return 0;
}

int SonyCDU920::startDao()
{
    if (startDaoCommon(0) != 0)
        return 1;
    // The pre-gap of track 1 occupies blocks -150 to -1, so the toc's own data follows at block 0.
    long lba = -150;
    return writeZeros(toc_->firstDataMode(), TrackData::SUBCHAN_NONE, lba, 0, 150) == 0 ? 0 : 1;
}

// The command carries a byte count but no address, so chunks must be sent strictly in disc order.
int SonyCDU920::sendWrite(const unsigned char* data, long bytes, int reportErrors)
{
    unsigned char cdb[10] = { 0xE1 };
    putLength(cdb, bytes);
    return sendCmd(cdb, 10, data, int(bytes), nullptr, 0, reportErrors);
}

// Sends the data in chunks of at most blocksPerWrite_ blocks. lba advances only after a chunk is
// accepted, so on failure it still names the first block of the chunk that was not written.
int SonyCDU920::writeData(
    TrackData::Mode mode, TrackData::SubChannelMode, long& lba, const unsigned char* buffer, long count)
{
    static const char* const where = "SonyCDU920::writeData";
    const long length = blockSize(mode, TrackData::SUBCHAN_NONE);
    if (count <= 0)
        return 0;
    if (blocksPerWrite_ <= 0 || length <= 0 || !buffer || blocksPerWrite_ * length > 0x1FFFFF) {
        logMessage(logIntErr, where, "No write block count set for the driver.");
        logMessage(logERR, where, "Write data failed.");
        return 1;
    }
    while (count > 0) {
        const long n = std::min(blocksPerWrite_, count);
        for (int attempt = 1;; ++attempt) {
            // Error reporting is off because a refused chunk is an expected answer, sorted out
            // below.
            const int result = sendWrite(buffer, n * length, 0);
            if (result == 0)
                break;
            int senseLength = 0;
            const unsigned char* sense = result == 2 && device_ ? device_->senseData(&senseLength) : nullptr;
            // Byte 7 counts the sense bytes that follow it, so at least 6 are required before byte
            // 12 is trusted to hold the additional sense code. Only sense key 6 with one of these
            // two codes leads to a retry.
            const bool turnedAway = sense && senseLength >= 14 && (sense[2] & 0x0F) == 6 && sense[7] >= 6
                && (sense[12] == 0x80 || sense[12] == 0xD4);
            // Attempts are counted per chunk, and the same buffer position is sent again.
            if (turnedAway && attempt < kWriteAttempts) {
                // The drive did not take the chunk; it may once its buffer has room.
                Sleep(10);
                continue;
            }
            if (turnedAway)
                logMessage(logERR, where, "The drive did not take the data at LBA %ld after %d attempts.",
                    lba, kWriteAttempts);
            else if (result == 2 && device_)
                device_->printError();
            logMessage(logERR, where, "Write data failed.");
            return 1;
        }
        lba += n;
        count -= n;
        buffer += n * length;
    }
    return 0;
}

// Zero means nothing is saved, so a second call does nothing.
void SonyCDU920::restoreTimeout()
{
    if (device_ && savedTimeout_ > 0)
        device_->setTimeout(savedTimeout_);
    savedTimeout_ = 0;
}

int SonyCDU920::finishDao()
{
    restoreTimeout();
    zeroBuffer_.clear();
    return 0;
}

// The timeout is restored only after the abort command, which therefore still runs under the long
// one.
void SonyCDU920::abortDao()
{
    const unsigned char cdb[10] = { 0xE2 };
    sendCmd(cdb, 10, nullptr, 0, nullptr, 0, 1);
    restoreTimeout();
}

// ---- CDU948 ------------------------------------------------------------------------------

SonyCDU948::SonyCDU948(ScsiDevice* device, int options)
    : SonyCDU920(device, options)
{
    driverName_ = "Sony CDU948 - Version 0.1 (data) (alpha)";
    speed_ = 4;
}

SonyCDU948::~SonyCDU948() = default;

// A factor of 3 falls back to 2, and anything above 4 becomes 4.
int SonyCDU948::speed(int factor)
{
    if (factor < 0)
        return 1;
    speed_ = factor == 3 ? 2 : std::min(factor, 4);
    return 0;
}

int SonyCDU948::setMultiSession(bool on)
{
    multiSession_ = on;
    return 0;
}

// Returns the larger, hence more severe, of the two check results.
int SonyCDU948::checkToc(const Toc* toc)
{
    const int result = SonyCDU920::checkToc(toc);
    return toc ? std::max(result, toc->checkCdTextData()) : result;
}

// Speed 2 maps to code 1 and speed 4 to code 3; other values select code 0.
int SonyCDU948::selectSpeed()
{
    const unsigned char code = speed_ == 2 ? 1 : speed_ == 4 ? 3 : 0;
    const unsigned char page[4] = { 0x31, 0x02, code, 0 };
    if (setModePage6(page, sizeof page, nullptr, nullptr, 1) != 0) {
        logMessage(logERR, "SonyCDU948::selectSpeed", "Cannot set speed mode page.");
        return 1;
    }
    return 0;
}

int SonyCDU948::setWriteParameters()
{
    if (SonyCDU920::setWriteParameters() != 0)
        return 1;
    unsigned char parameters[52] = {};
    parameters[1] = 50;
    if (multiSession_)
        parameters[3] = 0xC0;
    unsigned char cdb[10] = { 0xF8 };
    cdb[8] = sizeof parameters;
    if (sendCmd(cdb, 10, parameters, sizeof parameters, nullptr, 0, 1) != 0) {
        logMessage(logERR, "SonyCDU948::setWriteParameters", "Cannot set write parameters.");
        return 1;
    }
    return 0;
}

// Encodes the CD-TEXT before the drive is touched, so an encoding error ends the job early. The
// encoder of an earlier disc is dropped first.
int SonyCDU948::initDao(const Toc* toc)
{
    cdTextEncoder_.reset();
    if (toc) {
        auto encoder = std::make_unique<CdTextEncoder>(&toc->cdText(), toc->trackCdTexts());
        if (encoder->encode() != 0) {
            logMessage(logERR, "SonyCDU948::initDao", "CD-TEXT encoding failed.");
            return 1;
        }
        // An encoder is kept only if it produced records, so a non-null cdTextEncoder_ guarantees
        // the non-empty list that the modulo in writeCdTextLeadIn needs.
        if (!encoder->subChannels().empty())
            cdTextEncoder_ = std::move(encoder);
    }
    return initDaoCommon(toc);
}

// Fills the whole lead-in by repeating the 96-byte records. With a 64512-byte limit a command
// takes 672 records, so a lead-in of 11475 blocks needs 17 full commands and one of 51.
int SonyCDU948::writeCdTextLeadIn()
{
    static const char* const where = "SonyCDU948::writeCdTextLeadIn";
    if (!cdTextEncoder_)
        return 0;
    if (leadInLength_ <= 0) {
        logMessage(logERR, where, "Cannot write CD-TEXT lead-in because lead-in length is not known.");
        return 1;
    }
    const auto records = cdTextEncoder_->subChannels();
    const long perCommand = maxTransferLength_ / 96;
    logMessage(logDEBUG, where, "Writing CD-TEXT lead-in...");
    long remaining = leadInLength_;
    size_t next = 0;
    while (remaining > 0) {
        const long n = std::min(remaining, perCommand);
        unsigned char* out = transferBuffer_.data();
        for (long i = 0; i < n; ++i, out += 96) {
            std::memcpy(out, records[next].data(), 96);
            // The position carries over between commands, so the cycle continues unbroken across
            // their boundaries.
            next = (next + 1) % records.size();
        }
        // Goes straight to sendWrite, so unlike in writeData a refused chunk is not retried.
        if (sendWrite(transferBuffer_.data(), n * 96, 1) != 0) {
            logMessage(logERR, where, "Writing of CD-TEXT data failed.");
            return 1;
        }
        remaining -= n;
    }
    return 0;
}

int SonyCDU948::startDao()
{
    // The lead-in form announces CD-TEXT only if there is some. The cue sheet must precede the
    // lead-in data, and the pre-gap comes last, because writes carry no address.
    if (startDaoCommon(cdTextEncoder_ ? 0xC0 : 0) != 0 || writeCdTextLeadIn() != 0)
        return 1;
    long lba = -150;
    return writeZeros(toc_->firstDataMode(), TrackData::SUBCHAN_NONE, lba, 0, 150) == 0 ? 0 : 1;
}
