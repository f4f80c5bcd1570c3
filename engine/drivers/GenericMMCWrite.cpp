// GenericMMC: session-at-once writing. The cue sheet, the write parameters page, power
// calibration, the CD-TEXT lead-in, the session queries and the data path.
#include "engine/core/Log.h"
#include "engine/disc/Toc.h"
#include "engine/disc/TocSampleReader.h"
#include "engine/disc/Track.h"
#include "engine/drivers/GenericMMC.h"
#include "engine/drivers/ScsiBytes.h"
#include "engine/encode/CdTextEncoder.h"
#include "engine/scsi/ScsiDevice.h"
#include "platform/win/Clock.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace
{

// Cue-sheet data form of the lead-in and lead-out areas.
unsigned char leadAreaDataForm(TrackData::Mode mode)
{
    // The modes fall into four groups with one value apiece; raw and cooked variants share theirs,
    // because these areas are described by disc type and not by block size.
    switch (mode) {
    case TrackData::AUDIO:
        return 0x01;
    case TrackData::MODE0:
    case TrackData::MODE1:
    case TrackData::MODE1_RAW:
        return 0x14;
    case TrackData::MODE2:
        return 0x34;
    case TrackData::MODE2_FORM1:
    case TrackData::MODE2_FORM2:
    case TrackData::MODE2_FORM_MIX:
    case TrackData::MODE2_RAW:
        return 0x24;
    }
    // Reached only for a value outside the listed modes, which is then treated as audio.
    return 0x01;
}

// Main-data part of a track's cue-sheet data form (blocks in their mode's user-data size).
unsigned char trackModeForm(TrackData::Mode mode)
{
    // These values stay within bits 4 and 5, so createCueSheet can combine them with the
    // sub-channel bits in 6 and 7. MODE1 with SUBCHAN_RW gives 0x10 | 0xC0 = 0xD0.
    switch (mode) {
    case TrackData::AUDIO:
    case TrackData::MODE0:
        return 0x00;
    case TrackData::MODE1:
    case TrackData::MODE1_RAW:
        return 0x10;
    case TrackData::MODE2:
        return 0x30;
    case TrackData::MODE2_FORM1:
    case TrackData::MODE2_FORM2:
    case TrackData::MODE2_FORM_MIX:
    case TrackData::MODE2_RAW:
        return 0x20;
    }
    return 0x00;
}

// Adds one 8-byte row. The fifth byte is the SCMS column and stays 0. The time goes in as plain
// binary, not BCD. Since rows are added whole, the sheet's size remains a multiple of 8.
void appendRow(
    std::vector<unsigned char>& sheet, int ctlAdr, int tno, int index, int form, const MsfTime& time)
{
    const unsigned char row[8] = { static_cast<unsigned char>(ctlAdr), static_cast<unsigned char>(tno),
        static_cast<unsigned char>(index), static_cast<unsigned char>(form), 0,
        static_cast<unsigned char>(time.minute()), static_cast<unsigned char>(time.second()),
        static_cast<unsigned char>(time.frame()) };
    sheet.insert(sheet.end(), row, row + 8);
}

} // namespace

// 1 for raw P-W data and 0 for the rest. subChannelFormBits derives its cue-sheet bits from this,
// so the two stay in step.
int GenericMMC::subChannelEncodingMode(TrackData::SubChannelMode kind) const
{
    return kind == TrackData::SUBCHAN_RW_RAW ? 1 : 0;
}

// Adds the CD-TEXT check to the common one when CD-TEXT writing is enabled, and returns the larger
// of the two codes so that neither hides the other.
int GenericMMC::checkToc(const Toc* toc)
{
    int result = CdrDriverCommon::checkToc(toc);
    if (toc && (options_ & OPT_MMC_CD_TEXT))
        result = std::max(result, toc->checkCdTextData());
    return result;
}

// Top two bits of a track's data form: none without sub-channel data, 0x40 for raw and 0xC0 for
// the other kinds.
unsigned char GenericMMC::subChannelFormBits(TrackData::SubChannelMode kind) const
{
    if (kind == TrackData::SUBCHAN_NONE)
        return 0;
    return subChannelEncodingMode(kind) != 0 ? 0x40 : 0xC0;
}

// Builds the table that tells the drive the layout of the session. Bit 0 of variant leaves the
// control bits out of the ISRC rows, and bit 1 puts time 0 in a CD-TEXT lead-in row; sendCueSheet
// tries the combinations. Relies on toc_ and cdTextEncoder_ from initDao and on leadInStart_ from
// getSessionInfo. Returns an empty sheet if there are no tracks.
std::vector<unsigned char> GenericMMC::createCueSheet(int variant)
{
    std::vector<unsigned char> sheet;
    if (!toc_ || toc_->trackCount() == 0)
        return sheet;

    // On an appendable disc that already has data, track numbers continue and times shift by the
    // session's start. With lastTrackNr 4 and thisSessionLba 30000, the first new track is 5 and a
    // start of 0 becomes block 30150.
    const bool appending = diskInfo_.state.appendable && !diskInfo_.state.empty;
    int trackNr = appending ? diskInfo_.lastTrackNr + 1 : 1;
    const long offset = appending ? diskInfo_.thisSessionLba : 0;
    const TrackData::Mode leadInMode = toc_->firstDataMode();
    const TrackData::Mode leadOutMode = toc_->lastDataMode();
    const int leadInCtl = leadInMode != TrackData::AUDIO ? 0x40 : 0;

    // The 13 catalog digits do not fit in one row, so they are split 7 and 6 over two, with the
    // last byte left 0. The toc keeps digits as numbers, hence the '0' added. These rows come
    // ahead of the lead-in row.
    if (toc_->catalogValid()) {
        const uint8_t* digits = toc_->catalog();
        unsigned char rows[16] = {};
        rows[0] = rows[8] = static_cast<unsigned char>(leadInCtl | 0x02);
        for (int i = 0; i < 7; ++i)
            rows[1 + i] = static_cast<unsigned char>('0' + digits[i]);
        for (int i = 0; i < 6; ++i)
            rows[9 + i] = static_cast<unsigned char>('0' + digits[7 + i]);
        sheet.insert(sheet.end(), rows, rows + 16);
    }

    if (cdTextEncoder_)
        appendRow(sheet, leadInCtl | 0x01, 0, 0, 0x41, (variant & 2) ? MsfTime(0) : leadInStart_);
    else
        appendRow(sheet, leadInCtl | 0x01, 0, 0, leadAreaDataForm(leadInMode), MsfTime(0));

    TrackCursor cursor(toc_);
    MsfTime start, end;
    bool first = true;
    for (const Track* track = cursor.first(&start, &end); track;
         track = cursor.next(&start, &end), ++trackNr) {
        // Control sits in the high nibble; the ADR value is ORed into the low one: 1 for
        // positions, 2 for the catalog number, 3 for the ISRC.
        const int ctl = trackCtl(track);
        // With encodingMode_ 0 the main-data part is 0 for all modes, and the sub-channel bits
        // alone remain.
        const int form = (encodingMode_ != 0 ? trackModeForm(track->mode()) : 0)
            | subChannelFormBits(track->subChannelType());

        // The 12 ISRC characters also span two rows: country, owner and the first year digit, then
        // the second year digit and the serial. Country and owner are copied as characters, while
        // year and serial are numbers that need '0' added. The rows precede the position rows of
        // their track.
        if (track->mode() == TrackData::AUDIO && track->isrcValid()) {
            unsigned char rows[16] = {};
            rows[0] = rows[8] = static_cast<unsigned char>(((variant & 1) ? 0 : ctl) | 0x03);
            rows[1] = rows[9] = static_cast<unsigned char>(trackNr);
            std::memcpy(rows + 2, track->isrcCountry(), 2);
            std::memcpy(rows + 4, track->isrcOwner(), 3);
            rows[7] = static_cast<unsigned char>('0' + track->isrcYear()[0]);
            rows[10] = static_cast<unsigned char>('0' + track->isrcYear()[1]);
            for (int i = 0; i < 5; ++i)
                rows[11 + i] = static_cast<unsigned char>('0' + track->isrcSerial()[i]);
            sheet.insert(sheet.end(), rows, rows + 16);
        }

        // The first track gets an index 0 row even without a pre-gap of its own, since the session
        // starts with 150 blocks of gap. Later tracks get one only if they have a pre-gap.
        if (first)
            appendRow(sheet, ctl | 0x01, trackNr, 0, form, MsfTime(int32_t(offset)));
        else if (track->start().blocks() != 0)
            appendRow(sheet, ctl | 0x01, trackNr, 0, form,
                MsfTime(int32_t(start.blocks() - track->start().blocks() + 150 + offset)));
        // Cue-sheet times start 150 blocks before the session's first block. A later track with
        // start 10000 and a pre-gap of 150 has index 0 at 02:13:25 (block 10000) and index 1 at
        // 02:15:25 (block 10150).
        const MsfTime index1(int32_t(start.blocks() + 150 + offset));
        appendRow(sheet, ctl | 0x01, trackNr, 1, form, index1);
        // Index marks are relative to index 1, and the first one stored is index number 2.
        for (int i = 0; i < track->indexCount(); ++i)
            appendRow(sheet, ctl | 0x01, trackNr, i + 2, form, index1 + track->indexMark(i));
        first = false;
    }

    // The lead-out is entered as track 0xAA, index 1, right behind the last block. The drive
    // learns from this row where the session ends.
    appendRow(sheet, leadOutMode != TrackData::AUDIO ? 0x41 : 0x01, 0xAA, 1, leadAreaDataForm(leadOutMode),
        MsfTime(int32_t(toc_->length().blocks() + 150 + offset)));

    static const char* const where = "GenericMMC::createCueSheet";
    logMessage(logDUMP, where, "Cue Sheet (variant %x):", variant);
    logMessage(logDUMP, where, "CTL/  TNO  INDEX  DATA  SCMS  MIN  SEC  FRAME");
    logMessage(logDUMP, where, "ADR               FORM");
    for (size_t at = 0; at + 8 <= sheet.size(); at += 8) {
        const unsigned char* r = sheet.data() + at;
        logMessage(logDUMP, where, "%02x    %02x    %02x     %02x    %02x   %02d   %02d   %02d", r[0], r[1],
            r[2], r[3], r[4], r[5], r[6], r[7]);
    }
    return sheet;
}

// Offers the cue-sheet variants in turn until the drive takes one. Rejections are expected, so the
// command runs without error reports and a message appears only after the last failure. Write
// parameters must already be set, because the drive judges the sheet against them.
int GenericMMC::sendCueSheet()
{
    for (int variant = 0; variant <= 3; ++variant) {
        // Bit 1 changes nothing but the CD-TEXT lead-in row; without CD-TEXT, variants 2 and 3
        // would repeat 0 and 1.
        if ((variant & 2) && !cdTextEncoder_)
            continue;
        const std::vector<unsigned char> sheet = createCueSheet(variant);
        if (sheet.empty())
            continue;
        unsigned char cdb[10] = { 0x5D };
        // Size in bytes, not rows. Two plain audio tracks without pre-gap, ISRC or catalog number
        // need 5 rows, so 40 bytes.
        const long length = long(sheet.size());
        cdb[6] = static_cast<unsigned char>(length >> 16);
        cdb[7] = static_cast<unsigned char>(length >> 8);
        cdb[8] = static_cast<unsigned char>(length);
        if (sendCmd(cdb, 10, sheet.data(), int(length), nullptr, 0, 0) == 0) {
            logMessage(logDEBUG, "GenericMMC::sendCueSheet", "Drive accepted cue sheet variant %x.", variant);
            return 0;
        }
    }
    logMessage(
        logERR, "GenericMMC::sendCueSheet", "Drive does not accept any cue sheet variant - please report.");
    return 1;
}

// Sets or clears the BURN-Proof bit in a write parameters page held in memory; the caller still
// has to send the page. Drives that do not report the feature keep the bit as it was. offLevel is
// the log level for the message about turning it off.
void GenericMMC::applyBurnProof(unsigned char* page, const char* where, int offLevel)
{
    const DriveCapabilities* caps = driveInfo(1);
    if (!caps || !caps->burnProof)
        return;
    if (options_ & OPT_MMC_NO_BURNPROOF) {
        logMessage(offLevel, where, "Turning BURN-Proof off");
        page[2] &= ~0x40;
    } else {
        logMessage(logINFO, where, "Turning BURN-Proof on");
        page[2] |= 0x40;
    }
}

// Reads the drive's write parameters page, changes the fields that matter for session-at-once and
// sends it back, so vendor settings elsewhere in the page survive. Bit 0 of variant leaves out the
// P-W block type for CD-TEXT. Uses diskInfo_, so the disc must have been examined before.
int GenericMMC::setWriteParameters(int variant)
{
    static const char* const where = "GenericMMC::setWriteParameters";
    unsigned char page[56];
    unsigned char header[8];
    unsigned char descriptor[8];
    if (getModePage(5, page, sizeof page, header, descriptor, 1) != 0) {
        logMessage(logERR, where, "Cannot retrieve write parameters mode page.");
        return 1;
    }
    // PS has a meaning only when the page is read; it is reserved when the page is sent back.
    page[0] &= 0x7F; // PS
    // The mask clears the test-write bit and the write type but keeps the upper flags, BURN-Proof
    // among them. Simulation then sets the test-write bit again.
    page[2] = static_cast<unsigned char>((page[2] & 0xE2) | 0x02); // session-at-once, no test write
    if (simulate_)
        page[2] |= 0x10;
    applyBurnProof(page, where, logINFO);

    // Goes into the top two bits of byte 3: 3 (0xC0) lets another session follow, 1 (0x40) is for
    // a last session on a disc that already holds data, and 0 is for a single session.
    int multi = 0;
    if (multiSession_)
        multi = 3;
    else if (diskInfo_.valid.empty && !diskInfo_.state.empty)
        multi = 1;
    page[3] = static_cast<unsigned char>(multi << 6);

    page[4] &= 0xF0;
    if (cdTextEncoder_ && !(variant & 1))
        page[4] |= 3; // raw data with raw P-W: the drive takes the CD-TEXT lead-in as P-W

    page[8] = sessionFormat();
    // A session added to a disc with data takes over the disc's toc type if it is one of the three
    // known values, overriding the format derived from the new toc.
    if (diskInfo_.valid.empty && !diskInfo_.state.empty
        && (diskInfo_.diskTocType == 0x00 || diskInfo_.diskTocType == 0x10 || diskInfo_.diskTocType == 0x20))
        page[8] = static_cast<unsigned char>(diskInfo_.diskTocType);

    logMessage(logDEBUG, where, "Multi session mode: %d", page[3] >> 6);
    logMessage(logDEBUG, where, "Data block type: %u", page[4] & 15u);
    logMessage(logDEBUG, where, "Toc type: 0x%x", page[8]);

    if (setModePage(page, sizeof page, header, nullptr, 0) != 0) {
        logMessage(logERR, where, "Cannot set write parameters mode page.");
        return 1;
    }
    return 0;
}

// Changes only the test-write bit and leaves write type and block type as the drive has them. With
// reportErrors 0 a failure shows in the return value alone.
int GenericMMC::setSimulationMode(int reportErrors)
{
    static const char* const where = "GenericMMC::setSimulationMode";
    unsigned char page[56];
    unsigned char header[8];
    if (getModePage(5, page, sizeof page, header, nullptr, reportErrors) != 0) {
        if (reportErrors)
            logMessage(logERR, where, "Cannot retrieve write parameters mode page.");
        return 1;
    }
    page[0] &= 0x7F;
    if (simulate_)
        page[2] |= 0x10;
    else
        page[2] &= ~0x10;
    if (setModePage(page, sizeof page, header, nullptr, reportErrors) != 0) {
        if (reportErrors)
            logMessage(logERR, where, "Cannot set write parameters mode page.");
        return 1;
    }
    return 0;
}

// Has the drive calibrate its laser power on the loaded disc. A drive that does not know the
// command counts as success, since calibration is then simply left to it; any other failure
// returns 1.
int GenericMMC::performPowerCalibration()
{
    static const char* const where = "GenericMMC::performPowerCalibration";
    logMessage(logDEBUG, where, "Executing power calibration...");
    const unsigned char cdb[10] = { 0x54, 0x01 };
    const int result = sendCmd(cdb, 10, nullptr, 0, nullptr, 0, 1);
    if (result == 0) {
        logMessage(logDEBUG, where, "Power calibration successful.");
        return 0;
    }
    int count = 0;
    const unsigned char* sense = result == 2 && device_ ? device_->senseData(&count) : nullptr;
    // Sense data is meaningful only after result 2. Byte 13 is examined, so at least 14 bytes must
    // be there, and the additional length in byte 7 must exceed 5 to reach it (7 + 6 = 13).
    // Illegal request with code 0x20/0 means that the command is unknown.
    if (sense && count >= 14 && (sense[2] & 0x0F) == 5 && sense[7] > 5 && sense[12] == 0x20
        && sense[13] == 0) {
        logMessage(logWARN, where, "Power calibration not supported.");
        return 0;
    }
    logMessage(logERR, where, "Power calibration failed.");
    return 1;
}

// Reads the lead-in start from the disc information and derives the lead-in and lead-out lengths.
// createCueSheet and writeCdTextLeadIn use the results, so this has to run before them; initDao
// sees to that.
int GenericMMC::getSessionInfo()
{
    static const char* const where = "GenericMMC::getSessionInfo";
    unsigned char d[34] = {};
    unsigned char cdb[10] = { 0x51 };
    cdb[8] = sizeof d;
    if (sendCmd(cdb, 10, nullptr, 0, d, sizeof d, 1) != 0) {
        logMessage(logERR, where, "Cannot retrieve disc information.");
        return 1;
    }
    leadInStart_ = MsfTime(d[17], d[18], d[19]);
    // Lead-in times of a first session count up to 100:00:00, which is block 450000. A start of
    // 97:15:00 is block 437625 and gives a length of 12375. Smaller start times belong to a later
    // session, with the fixed lengths of 4500 and 2250 blocks.
    if (leadInStart_.blocks() >= MsfTime(80, 0, 0).blocks()) {
        leadInLength_ = 450000 - leadInStart_.blocks();
        leadOutLength_ = 6750;
    } else {
        leadInLength_ = 4500;
        leadOutLength_ = 2250;
    }
    logMessage(logDEBUG, where, "Lead-in start: %s length: %ld, Lead-out length: %ld",
        leadInStart_.text().c_str(), leadInLength_, leadOutLength_);
    return 0;
}

// Asks for the next writable address of the incomplete track. Returns 1 if the command fails or
// the address is not usable, and leaves *lba alone then. A null lba runs the query for its log
// output.
int GenericMMC::getNWA(long* lba)
{
    static const char* const where = "GenericMMC::getNWA";
    unsigned char info[16] = {};
    unsigned char cdb[10] = { 0x52, 0x01 };
    putBigEndian32(cdb + 2, 0xFF); // the incomplete track
    cdb[8] = sizeof info;
    if (sendCmd(cdb, 10, nullptr, 0, info, sizeof info, 1) != 0) {
        logMessage(logERR, where, "Cannot get Track Information Block.");
        return 1;
    }
    // Requires a blank track without reserved or packet flags, plus the bit that declares the
    // address valid. The address field is read only after this test.
    if (!((info[6] & 0x40) && !(info[6] & 0xB0) && (info[7] & 0x01))) {
        logMessage(logWARN, where, "The drive reports no valid next writable address.");
        return 1;
    }
    logMessage(logDEBUG, where, "Track is Blank, Next Writable Address is valid");
    const long address = getBigEndian32(info + 12);
    logMessage(logDEBUG, where, "NWA: %ld", address);
    if (lba)
        *lba = address;
    return 0;
}

// Finds the address where the next session-at-once recording would start. As a side effect the
// drive stays in that write type.
int GenericMMC::getStartOfSession(long* lba)
{
    unsigned char page[56];
    unsigned char header[8];
    if (getModePage(5, page, sizeof page, header, nullptr, 0) != 0)
        return 1;
    page[0] &= 0x7F;
    page[2] = static_cast<unsigned char>((page[2] & 0xE2) | 0x02); // session-at-once decides the address
    if (setModePage(page, sizeof page, header, nullptr, 1) != 0) {
        logMessage(logERR, "GenericMMC::getStartOfSession", "Cannot set write parameters mode page.");
        return 1;
    }
    return getNWA(lba);
}

// Prepares a recording without writing to the disc: encodes CD-TEXT, checks the medium and reads
// the session data. toc is kept as a pointer, so it must outlive the whole write. Must succeed
// before startDao is called.
int GenericMMC::initDao(const Toc* toc)
{
    static const char* const where = "GenericMMC::initDao";
    if (!toc) {
        logMessage(logIntErr, where, "No toc.");
        return 1;
    }
    // The largest block in use, 2352 bytes plus 96 of sub-channel data, so blocksPerWrite_ fits
    // for smaller blocks as well.
    blockLength_ = 2448;
    blocksPerWrite_ = maxTransferLength_ / blockLength_;
    toc_ = toc;

    cdTextEncoder_.reset();
    if (options_ & OPT_MMC_CD_TEXT) {
        auto encoder = std::make_unique<CdTextEncoder>(&toc->cdText(), toc->trackCdTexts());
        if (encoder->encode() != 0) {
            logMessage(logERR, where, "CD-TEXT encoding failed.");
            return 1;
        }
        // An encoder without output is dropped. From here on a non-null cdTextEncoder_ means there
        // is at least one record, and writeCdTextLeadIn depends on that.
        if (!encoder->subChannels().empty())
            cdTextEncoder_ = std::move(encoder);
    }

    const DiskInfo* di = diskInfo();
    if (!di->valid.empty || !di->valid.appendable) {
        logMessage(logERR, where, "Cannot determine status of inserted medium.");
        return 1;
    }
    if (!di->state.appendable) {
        logMessage(logERR, where, "Inserted medium is not appendable.");
        return 1;
    }
    if (cdTextEncoder_ && !di->state.empty) {
        // The drive takes the CD-TEXT lead-in only at the first session's addresses.
        logMessage(logERR, where, "CD-TEXT can only be written to an empty disc.");
        return 1;
    }
    const int firstTrack = di->state.empty ? 1 : di->lastTrackNr + 1;
    // Existing and new tracks share the limit of 99. With 95 on the disc, 4 more end at 99 and
    // pass; 5 would end at 100 and are refused.
    if (firstTrack + toc->trackCount() - 1 > 99) {
        logMessage(logERR, where, "The disc holds %d tracks; %d more would exceed the limit of 99.",
            firstTrack - 1, toc->trackCount());
        return 1;
    }

    if (selectSpeed(0) != 0 || getSessionInfo() != 0)
        return 1;

    zeroBuffer_.assign(size_t(blocksPerWrite_ * blockLength_), 0);
    return 0;
}

// Starts the recording in the order the drive needs: write parameters, power calibration, cue
// sheet, CD-TEXT lead-in and finally the 150 gap blocks. After success the first track's data can
// follow through writeData.
int GenericMMC::startDao()
{
    static const char* const where = "GenericMMC::startDao";
    savedTimeout_ = device_ ? device_->setTimeout(0) : 0;

    int variant = 0;
    bool accepted = setWriteParameters(0) == 0;
    // Without CD-TEXT both variants produce the same page, so a second try would be pointless.
    if (!accepted && cdTextEncoder_) {
        variant = 1;
        accepted = setWriteParameters(1) == 0;
    }
    if (!accepted) {
        logMessage(logERR, where,
            "Cannot setup write parameters for session-at-once mode. Please try to use the 'generic-mmc-raw' "
            "driver.");
        return 1;
    }
    logMessage(logDEBUG, where, "Drive accepted write parameter mode page variant %x.", variant);

    // A simulated write does not need calibration. For a real one, a failure ends the recording
    // unless force_ is set.
    if (!simulate_ && performPowerCalibration() != 0) {
        if (!force_) {
            logMessage(logERR, where, "Use option 'force' to ignore this error.");
            return 1;
        }
        logMessage(logWARN, where, "Ignored because of option 'force'.");
    }

    // The result is ignored; the start address below comes from diskInfo_.
    getNWA(nullptr);

    if (sendCueSheet() != 0)
        return 1;

    logMessage(logDEBUG, where, "Writing lead-in and gap...");
    if (writeCdTextLeadIn() != 0)
        return 1;

    TrackData::Mode mode = TrackData::AUDIO;
    TrackData::SubChannelMode kind = TrackData::SUBCHAN_NONE;
    TrackCursor cursor(toc_);
    if (const Track* track = cursor.first()) {
        mode = track->mode();
        kind = track->subChannelType();
    }
    // The gap ends just before the session's first block. With thisSessionLba 0 it covers LBA -150
    // to -1, in the mode and sub-channel type of the first track.
    long lba = diskInfo_.thisSessionLba - 150;
    return writeZeros(mode, kind, lba, lba + 150, 150) == 0 ? 0 : 1;
}

// Fills the lead-in with the CD-TEXT records, repeated until its full length is covered. Does
// nothing without an encoder.
int GenericMMC::writeCdTextLeadIn()
{
    static const char* const where = "GenericMMC::writeCdTextLeadIn";
    if (!cdTextEncoder_)
        return 0;
    const auto records = cdTextEncoder_->subChannels();
    // The lead-in lies ahead of the 150-block gap. A length of 12375 starts at -12525 and ends
    // where startDao continues, at -150.
    long lba = -leadInLength_ - 150;
    long remaining = leadInLength_;
    // Blocks here consist of 96 sub-channel bytes with no main data, so far more of them fit in
    // one command than blocksPerWrite_ would allow.
    const long perCommand = maxTransferLength_ / 96;

    logMessage(logINFO, where, "Writing CD-TEXT lead-in...");
    logMessage(logDEBUG, where, "Start LBA: %ld, length: %ld", lba, leadInLength_);

    size_t next = 0;
    while (remaining > 0) {
        const long count = std::min(perCommand, remaining);
        unsigned char* out = transferBuffer_.data();
        for (long i = 0; i < count; ++i, out += 96) {
            std::memcpy(out, records[next].data(), 96);
            // next carries over from one command to the following one, so the sequence of records
            // does not restart at command boundaries.
            next = (next + 1) % records.size();
        }
        logMessage(logDEBUG, where, "Writing %ld CD-TEXT sub-channels at LBA %ld.", count, lba);

        if (sendBufferedWrite(where, lba, transferBuffer_.data(), count, 96, longWriteInProgressSense, true)
            != 0) {
            logMessage(logERR, where, "Writing of CD-TEXT data failed.");
            return 1;
        }
        lba += count;
        remaining -= count;
    }
    return 0;
}

// Writes user data in blocks whose size follows from mode and kind. lba is passed on by reference
// to the shared buffered write, together with the sense test that recognises a long write in
// progress.
int GenericMMC::writeData(
    TrackData::Mode mode, TrackData::SubChannelMode kind, long& lba, const unsigned char* buffer, long count)
{
    return writeBufferedBlocks(
        "GenericMMC::writeData", lba, buffer, count, blockSize(mode, kind), longWriteInProgressSense);
}

// Waits for the drive, flushes its cache and releases what initDao set up. An error is remembered
// in result but does not cut the sequence short, so the flush and the timeout restore still
// happen.
int GenericMMC::finishDao()
{
    static const char* const where = "GenericMMC::finishDao";
    int result = 0;
    logMessage(logINFO, where, "Writing lead-out...");
    const int ready = waitWhileBusy(where, 500, kFinishLimitMs);
    if (ready == 1)
        logMessage(logERR, where, "TEST UNIT READY failed after recording.");
    if (ready != 0)
        result = 1;

    logMessage(logDEBUG, where, "Flushing cache...");
    if (flushCache() != 0)
        result = 1;
    // Puts back the timeout that startDao replaced; a saved value of 0 or less is not applied.
    if (device_ && savedTimeout_ > 0)
        device_->setTimeout(savedTimeout_);
    cdTextEncoder_.reset();
    zeroBuffer_.clear();
    return result;
}

// The outcome of the flush is not checked, as there is no result through which to report it.
void GenericMMC::abortDao()
{
    flushCache();
    cdTextEncoder_.reset();
}
