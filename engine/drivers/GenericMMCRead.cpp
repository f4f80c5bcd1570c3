// GenericMMC, read side: which sub-channel formats the drive delivers (tested on the disc),
// READ CD with its sub-channel selections, READ SUB-CHANNEL, the raw toc, and the per-track
// analysis that precedes reading audio.
#include "engine/core/Log.h"
#include "engine/core/MsfTime.h"
#include "engine/disc/Toc.h"
#include "engine/drivers/GenericMMC.h"
#include "engine/drivers/ScsiBytes.h"
#include "engine/encode/SubChannel.h"
#include "engine/scsi/ScsiDevice.h"
#include "platform/win/windows.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{

// READ CD sub-channel selections (CDB byte 10).
enum : int { SUB_NONE = 0, SUB_RAW_PW = 1, SUB_Q = 2, SUB_RW = 4 };

// Length of one block as READ CD returns it: 2352 bytes of main data, plus 96 bytes of P-W data
// (2448) or 16 bytes of formatted Q (2368). Any other value, SUB_NONE included, counts as main
// data alone. Transfer sizes and buffer strides below come from here, so the result must agree
// with what CDB byte 10 asks for.
int selectionBytes(int selection)
{
    switch (selection) {
    case SUB_RAW_PW:
    case SUB_RW:
        return 2448;
    case SUB_Q:
        return 2368;
    default:
        return 2352;
    }
}

// True if the block opens with the 12-byte sync pattern of a data sector. The caller must supply
// at least 12 readable bytes. getTrackMode uses it to decide whether a sector header follows that
// is worth interpreting.
bool isSync(const unsigned char* block)
{
    static const unsigned char sync[12]
        = { 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00 };
    return std::memcmp(block, sync, 12) == 0;
}

// Q bytes 1-9 from binary to BCD, in place.
void qToBcd(unsigned char* q)
{
    // Byte 0 holds the control and ADR nibbles rather than a number, so the loop starts at 1; the
    // bytes after 9 are left alone too. A binary 21 (0x15) becomes 0x21.
    for (int i = 1; i <= 9; ++i)
        q[i] = uint8_t(SubChannel::bcd(q[i]));
}

} // namespace

// Reads count whole blocks from lba into the start of transferBuffer_, overwriting what an earlier
// command left there. Returns 0 on success and otherwise the code of sendCmd; a request that is
// empty or too large is refused with 1 before anything is sent. Callers that probe or retry pass 0
// for reportErrors, as failure is an expected answer for them.
int GenericMMC::readCdBlocks(long lba, long count, int selection, int reportErrors)
{
    static const char* const where = "GenericMMC::readCdBlocks";
    const long bytes = count * selectionBytes(selection);
    // The limit is in bytes, so the permitted count depends on the selection: the same
    // maxTransferLength_ holds fewer blocks of 2448 bytes than of 2352.
    if (count <= 0 || bytes > maxTransferLength_) {
        logMessage(logIntErr, where, "Cannot read %ld blocks in one transfer.", count);
        return 1;
    }
    unsigned char cdb[12] = { 0xBE };
    putBigEndian32(cdb + 2, lba);
    // The block count is a 24-bit big-endian field, unlike the 32-bit address before it.
    cdb[6] = uint8_t(count >> 16);
    cdb[7] = uint8_t(count >> 8);
    cdb[8] = uint8_t(count);
    // Requests sync, headers, user data and error-correction bytes, which makes the main part 2352
    // bytes for any sector type. The fixed offset 2352 of the sub-channel data in the other
    // methods depends on this.
    cdb[9] = 0xF8;
    cdb[10] = uint8_t(selection);
    return sendCmd(cdb, 12, nullptr, 0, transferBuffer_.data(), int(bytes), reportErrors);
}

// Reads blocks one at a time and judges from the answers whether a sub-channel selection works.
// Kind 1 is formatted Q, 2 raw P-W, 3 cooked R-W. Returns 0 if no block could be read. For kinds 2
// and 3 any readable block gives 1; for kind 1 the result is 1 for BCD, 2 for binary and 3 when
// the data does not settle it.
int GenericMMC::probeSubChannelRead(long lba, long count, int kind)
{
    if (count <= 0)
        return 0;
    int selection = SUB_Q;
    // Q gets a much longer sample than the other kinds because its number format is found by
    // voting, while they merely need one successful read.
    long limit = 300;
    if (kind == 2) {
        selection = SUB_RAW_PW;
        limit = 10;
    } else if (kind == 3) {
        selection = SUB_RW;
        limit = 10;
    }
    count = std::min(count, limit);
    long readable = 0;
    long bcdVotes = 0;
    long binaryVotes = 0;
    for (long i = 0; i < count; ++i) {
        // An unreadable block is skipped without a message and casts no vote, so single bad
        // sectors do not spoil the probe.
        if (readCdBlocks(lba + i, 1, selection, 0) != 0)
            continue;
        ++readable;
        if (kind != 1)
            continue;
        const unsigned char* q = transferBuffer_.data() + 2352;
        // Absolute time in the Q channel runs 150 blocks ahead of the LBA. For LBA 10000 the
        // expected value is 10150, or 02:15:25.
        const long expected = lba + i + 150;
        bool allBcd = true;
        for (int k = 1; k <= 9; ++k)
            if (!SubChannel::isBcd(q[k]))
                allBcd = false;
        // A drive that answers in BCD sends 02 15 25 (hex) for block 10150, which decodes exactly.
        // One that answers in binary sends 02 0F 19, and 0F is not BCD, so that block cannot vote
        // here.
        if (allBcd) {
            PQSubChannel16 prototype;
            std::unique_ptr<SubChannel> record = prototype.makeFromData(q);
            record->setAdr(1);
            const long at = MsfTime(record->absMinute(), record->absSecond(), record->absFrame()).blocks();
            // The reported position may differ slightly from the block asked for, so fewer than 20
            // blocks of difference still count as a match.
            if (std::labs(at - expected) < 20)
                ++bcdVotes;
        }
        // The range test comes first so that MsfTime gets a possible time. The BCD bytes 02 15 25
        // pass it as 2:21:37, but that is block 10612, 462 away from 10150, and gives no binary
        // vote. Small values such as 00:02:00 look the same in both forms and vote for both.
        if (q[7] < 100 && q[8] < 60 && q[9] < 75) {
            const long at = MsfTime(q[7], q[8], q[9]).blocks();
            if (std::labs(at - expected) < 20)
                ++binaryVotes;
        }
    }
    if (readable == 0)
        return 0;
    if (kind != 1)
        return 1;
    // Blocks that voted for both forms cancel out, so the majority rests on those that tell the
    // forms apart. Equal totals, including none at all, fall through to 3.
    if (bcdVotes > binaryVotes)
        return 1;
    if (binaryVotes > bcdVotes)
        return 2;
    return 3;
}

// Builds the RC_ capability mask by probing the disc. The toc must hold trackCount + 1 entries,
// because a track's length is the distance to the next entry's start. Options can preset or
// suppress some answers; what remains is tested on the first data track and the first audio track,
// as drives may treat the two differently.
unsigned long GenericMMC::getReadCapabilities(const CdTocEntry* toc, int trackCount)
{
    static const char* const where = "GenericMMC::getReadCapabilities";
    unsigned long caps = 0;
    // A flag set here means that the question is settled, not that the answer was yes. Options set
    // flags in advance to keep the matching probe from running.
    bool audioPqDone = false, audioRawDone = false, audioCookedDone = false;
    bool dataPqDone = false, dataRawDone = false, dataCookedDone = false;
    if (options_ & OPT_MMC_NO_SUBCHAN) {
        audioPqDone = audioRawDone = true;
    } else if (options_ & OPT_MMC_USE_PQ) {
        // The user's choice of number format replaces the vote and applies to data and audio
        // tracks alike. Raw P-W probing on audio is suppressed as well, since readSubChannels
        // would otherwise prefer raw data to the chosen Q format.
        caps = (options_ & OPT_MMC_PQ_BCD) ? (RC_DATA_PQ_BCD | RC_AUDIO_PQ_BCD)
                                           : (RC_DATA_PQ_HEX | RC_AUDIO_PQ_HEX);
        audioPqDone = audioRawDone = dataPqDone = true;
    } else if (options_ & OPT_MMC_USE_RAW_RW) {
        caps = RC_DATA_PW_RAW;
        audioPqDone = audioRawDone = true;
    }
    const char* const undecided
        = "seems to be supported but cannot determine data format. Please use driver "
          "option 'driver generic-mmc:0x1' or 'driver generic-mmc:0x3' to set the data "
          "format explicitly.";

    for (int i = 0; i < trackCount; ++i) {
        const long start = toc[i].start;
        const long length = toc[i + 1].start - start;
        // Bit 2 of the control nibble marks a data track.
        if (toc[i].adrCtl & 0x04) {
            if (!dataPqDone) {
                // The flag is set before the probe, so a failed or undecided result is final too
                // and later data tracks are not tried again.
                dataPqDone = true;
                logMessage(logDEBUG, where, "Checking for PQ sub-channel reading support (data track)...");
                switch (probeSubChannelRead(start, length, 1)) {
                case 0:
                    logMessage(logDEBUG, where, "PQ sub-channel reading (data track) not supported.");
                    break;
                case 1:
                    caps |= RC_DATA_PQ_BCD;
                    logMessage(logDEBUG, where,
                        "PQ sub-channel reading (data track) is supported, data format is BCD.");
                    break;
                case 2:
                    caps |= RC_DATA_PQ_HEX;
                    logMessage(logDEBUG, where,
                        "PQ sub-channel reading (data track) is supported, data format is HEX.");
                    break;
                // An undecided format sets no capability bit: the reader must know whether to
                // convert the numbers, so a guess would give wrong positions.
                default:
                    logMessage(logDEBUG, where, "PQ sub-channel reading (data track) %s", undecided);
                    break;
                }
            }
            if (!dataRawDone) {
                dataRawDone = true;
                logMessage(
                    logDEBUG, where, "Checking for raw P-W sub-channel reading support (data track)...");
                if (probeSubChannelRead(start, length, 2)) {
                    caps |= RC_DATA_PW_RAW;
                    logMessage(logDEBUG, where, "Raw P-W sub-channel reading (data track) is supported.");
                } else {
                    logMessage(logDEBUG, where, "Raw P-W sub-channel reading (data track) is not supported.");
                }
            }
            if (!dataCookedDone) {
                dataCookedDone = true;
                logMessage(
                    logDEBUG, where, "Checking for cooked R-W sub-channel reading support (data track)...");
                if (probeSubChannelRead(start, length, 3)) {
                    caps |= RC_DATA_RW_COOKED;
                    logMessage(logDEBUG, where, "Cooked R-W sub-channel reading (data track) is supported.");
                } else {
                    logMessage(
                        logDEBUG, where, "Cooked R-W sub-channel reading (data track) is not supported.");
                }
            }
        } else {
            // The audio half follows the same pattern with its own flags and RC_AUDIO_ bits. These
            // bits later steer readSubChannels, analyzeTrack and readAudioRange.
            if (!audioPqDone) {
                audioPqDone = true;
                logMessage(logDEBUG, where, "Checking for PQ sub-channel reading support (audio track)...");
                switch (probeSubChannelRead(start, length, 1)) {
                case 0:
                    logMessage(logDEBUG, where, "PQ sub-channel reading (audio track) is not supported.");
                    break;
                case 1:
                    caps |= RC_AUDIO_PQ_BCD;
                    logMessage(logDEBUG, where,
                        "PQ sub-channel reading (audio track) is supported, data format is BCD.");
                    break;
                case 2:
                    caps |= RC_AUDIO_PQ_HEX;
                    logMessage(logDEBUG, where,
                        "PQ sub-channel reading (audio track) is supported, data format is HEX.");
                    break;
                default:
                    logMessage(logDEBUG, where, "PQ sub-channel reading (audio track) %s", undecided);
                    break;
                }
            }
            if (!audioRawDone) {
                audioRawDone = true;
                logMessage(
                    logDEBUG, where, "Checking for raw P-W sub-channel reading support (audio track)...");
                if (probeSubChannelRead(start, length, 2)) {
                    caps |= RC_AUDIO_PW_RAW;
                    logMessage(logDEBUG, where, "Raw P-W sub-channel reading (audio track) is supported.");
                } else {
                    logMessage(
                        logDEBUG, where, "Raw P-W sub-channel reading (audio track) is not supported.");
                }
            }
            if (!audioCookedDone) {
                audioCookedDone = true;
                logMessage(
                    logDEBUG, where, "Checking for cooked R-W sub-channel reading support (audio track)...");
                if (probeSubChannelRead(start, length, 3)) {
                    caps |= RC_AUDIO_RW_COOKED;
                    logMessage(logDEBUG, where, "Cooked R-W sub-channel reading (audio track) is supported.");
                } else {
                    logMessage(
                        logDEBUG, where, "Cooked R-W sub-channel reading (audio track) is not supported.");
                }
            }
        }
    }
    return caps;
}

// Stores the disc's catalog number in toc and returns 1 if that succeeded. A disc without one, a
// failed command and a number that setCatalog rejects all give 0. With OPT_MMC_SCAN_MCN the number
// comes from scanning start to end; otherwise the drive is asked and the range is not used.
int GenericMMC::readCatalog(Toc* toc, long start, long end)
{
    static const char* const where = "GenericMMC::readCatalog";
    if (options_ & OPT_MMC_SCAN_MCN) {
        char catalog[14] = {};
        if (readCatalogScan(catalog, start, end) == 0 && catalog[0]) {
            if (toc->setCatalog(catalog) == 0)
                return 1;
            logMessage(logWARN, where, "Found illegal MCN data: %s", catalog);
        }
        return 0;
    }
    // READ SUB-CHANNEL with the Q data bit set; format 2 selects the catalog number, as 3 selects
    // the ISRC and 1 the current position in the methods below.
    unsigned char cdb[10] = { 0x42, 0, 0x40, 2 };
    cdb[8] = 24;
    unsigned char data[24] = {};
    if (sendCmd(cdb, 10, nullptr, 0, data, 24, 1) != 0) {
        logMessage(logERR, where, "Cannot get catalog number.");
        return 0;
    }
    // The top bit says whether the drive found a number. Without it the digits that follow have no
    // meaning.
    if (!(data[8] & 0x80))
        return 0;
    // One byte more than the 13 digits, zeroed, so the copy ends in a terminator.
    char catalog[14] = {};
    std::memcpy(catalog, data + 9, 13);
    return toc->setCatalog(catalog) == 0 ? 1 : 0;
}

// Asks the drive for a track's ISRC. The buffer must hold 13 characters. The return value is 0
// even after a failed command, so callers recognise a missing code by the empty string set at the
// start.
int GenericMMC::readIsrc(int trackNr, char* isrcCode)
{
    static const char* const where = "GenericMMC::readIsrc";
    isrcCode[0] = 0;
    unsigned char cdb[10] = { 0x42, 0, 0x40, 3 };
    cdb[6] = uint8_t(trackNr);
    cdb[8] = 24;
    unsigned char data[24] = {};
    if (sendCmd(cdb, 10, nullptr, 0, data, 24, 1) != 0) {
        logMessage(logERR, where, "Cannot get ISRC code.");
        return 0;
    }
    if (data[8] & 0x80) {
        std::memcpy(isrcCode, data + 9, 12);
        isrcCode[12] = 0;
    }
    return 0;
}

// Finds the index marks, pre-gap, ISRC and control bits of a track. If the drive delivers raw P-W
// or Q data for audio, the track is scanned; otherwise the positions are searched for. The ISRC
// may then be replaced by the one the drive reports through readIsrc.
int GenericMMC::analyzeTrack(TrackData::Mode mode, int trackNr, long start, long end, MsfTime* indexPositions,
    int* indexCount, long* pregap, char* isrcCode, unsigned char* ctl)
{
    selectSpeed(0);
    int result = 0;
    if (readCapabilities_ & (RC_AUDIO_PW_RAW | RC_AUDIO_PQ_BCD | RC_AUDIO_PQ_HEX)) {
        result
            = analyzeTrackScan(mode, trackNr, start, end, indexPositions, indexCount, pregap, isrcCode, ctl);
        // The ISRC from the scan is kept unless the option asks for the drive's own answer or the
        // Q data comes in binary form. In those cases the code is cleared below and fetched again,
        // and it stays empty for data tracks or with OPT_DRV_NO_CDTEXT_READ.
        if (!(options_ & OPT_MMC_READ_ISRC) && !(readCapabilities_ & RC_AUDIO_PQ_HEX))
            return result;
    } else {
        result = analyzeTrackSearch(
            mode, trackNr, start, end, indexPositions, indexCount, pregap, isrcCode, ctl);
    }
    isrcCode[0] = 0;
    if (!(options_ & OPT_DRV_NO_CDTEXT_READ) && mode == TrackData::AUDIO)
        readIsrc(trackNr, isrcCode);
    return result;
}

// Finds the track and index at lba by playing one audio block and then asking for the current
// position. The play command has to come first, because READ SUB-CHANNEL takes no address and
// reports where the drive last played. Returns 1 if either command fails, leaving the outputs
// unset; ctl may be null.
int GenericMMC::getTrackIndex(long lba, int* trackNr, int* indexNr, unsigned char* ctl)
{
    static const char* const where = "GenericMMC::getTrackIndex";
    unsigned char play[10] = { 0x45 };
    putBigEndian32(play + 2, lba);
    putBigEndian16(play + 7, 1);
    if (sendCmd(play, 10, nullptr, 0, nullptr, 0, 1) != 0) {
        logMessage(logERR, where, "Cannot play audio block.");
        return 1;
    }
    // Polls the mechanism status up to ten times while it reports playing. If the status command
    // itself fails, a fixed pause of 300 ms takes the place of polling.
    for (int i = 0; i < 10; ++i) {
        unsigned char mech[12] = { 0xBD };
        putBigEndian16(mech + 8, 8);
        unsigned char status[8] = {};
        if (sendCmd(mech, 12, nullptr, 0, status, 8, 0) != 0) {
            Sleep(300);
            break;
        }
        if (((status[1] >> 5) & 0x07) != 1)
            break;
    }
    unsigned char cdb[10] = { 0x42, 0, 0x40, 1 };
    cdb[8] = 48;
    unsigned char data[48] = {};
    if (sendCmd(cdb, 10, nullptr, 0, data, 48, 1) != 0) {
        logMessage(logERR, where, "Cannot read sub Q channel data.");
        return 1;
    }
    *trackNr = data[6];
    *indexNr = data[7];
    // This byte holds ADR in the high nibble and control in the low one; the mask keeps control.
    if (ctl)
        *ctl = data[5] & 0x0F;
    return 0;
}

// Reads count blocks, optionally decodes their Q data into records and optionally copies the main
// data to audio. For SUBCHAN_RW and SUBCHAN_RW_RAW the caller wants the sub-channel bytes
// themselves, so they go behind each block in audio and *records becomes null. With SUBCHAN_NONE
// the best format in readCapabilities_ is chosen and decoded.
int GenericMMC::readSubChannels(
    TrackData::SubChannelMode kind, long lba, long count, SubChannel*** records, unsigned char* audio)
{
    static const char* const where = "GenericMMC::readSubChannels";
    enum { NoRecords, RawRecords, BcdRecords, BinaryRecords } form = NoRecords;
    int selection = SUB_NONE;
    if (kind == TrackData::SUBCHAN_RW) {
        selection = SUB_RW;
    } else if (kind == TrackData::SUBCHAN_RW_RAW) {
        // Order of preference from here on: raw P-W, then BCD Q, then binary Q. With none of them
        // available the read covers main data alone and yields no records.
        selection = SUB_RAW_PW;
    } else if (readCapabilities_ & RC_AUDIO_PW_RAW) {
        selection = SUB_RAW_PW;
        form = RawRecords;
    } else if (readCapabilities_ & RC_AUDIO_PQ_BCD) {
        selection = SUB_Q;
        form = BcdRecords;
    } else if (readCapabilities_ & RC_AUDIO_PQ_HEX) {
        selection = SUB_Q;
        form = BinaryRecords;
    }
    // scanRecords_ gets one slot per block, so the count is limited by the slots as well as by the
    // transfer size checked in readCdBlocks.
    if (count <= 0 || count > scanRecordCount_) {
        logMessage(logIntErr, where, "Cannot read the sub-channels of %ld blocks at once.", count);
        return 1;
    }
    const int blockBytes = selectionBytes(selection);

    bool read = false;
    // Five silent tries, then a sixth that lets the error be reported, so a passing read error
    // leaves no message.
    for (int attempt = 1; attempt <= 6 && !read; ++attempt)
        read = readCdBlocks(lba, count, selection, attempt == 6 ? 1 : 0) == 0;
    if (!read)
        return 1;

    unsigned char* data = transferBuffer_.data();
    if (form != NoRecords) {
        static const PWSubChannel96 rawPrototype;
        static const PQSubChannel16 qPrototype;
        for (long i = 0; i < count; ++i) {
            // Sub-channel data follows its own block's main data. With formatted Q, the third
            // block's record starts at 2 * 2368 + 2352 = 7088.
            unsigned char* sub = data + i * blockBytes + 2352;
            SubChannel*& slot = scanRecords_[size_t(i)];
            // The slots own their records. Records handed out by an earlier call die here, so
            // callers must be done with them before reading again.
            delete slot;
            slot = nullptr;
            if (form == RawRecords) {
                slot = rawPrototype.makeFromData(sub).release();
            } else {
                // The record class expects BCD, so binary answers are converted inside the
                // transfer buffer before decoding.
                if (form == BinaryRecords)
                    qToBcd(sub);
                slot = qPrototype.makeFromData(sub).release();
                if (slot->qMode() != SubChannel::QMODE_INVALID)
                    slot->setCrcCheck(0);
            }
        }
    }
    // Has to follow the decoding: if audio points into the transfer buffer, packing blocks to 2352
    // bytes overwrites sub-channel data. Block 1 then moves from offset 2448 to 2352, over the P-W
    // bytes of block 0. memmove allows such overlap.
    if (audio) {
        const int outBytes = kind == TrackData::SUBCHAN_NONE ? 2352 : 2448;
        for (long i = 0; i < count; ++i) {
            const unsigned char* block = data + i * blockBytes;
            std::memmove(audio + i * outBytes, block, 2352);
            if (outBytes == 2448)
                std::memmove(audio + i * outBytes + 2352, block + 2352, 96);
        }
    }
    *records = form != NoRecords ? scanRecords_.data() : nullptr;
    return 0;
}

// Determines a track's mode from its first block. MODE0 stands for a failed read, a block without
// sync and an unknown mode alike, so callers cannot tell these apart by the result.
TrackData::Mode GenericMMC::getTrackMode(int, long start)
{
    static const char* const where = "GenericMMC::getTrackMode";
    if (readCdBlocks(start, 1, SUB_NONE, 1) != 0) {
        logMessage(logERR, where, "Cannot read sector of track.");
        return TrackData::MODE0;
    }
    const unsigned char* block = transferBuffer_.data();
    if (!isSync(block))
        return TrackData::MODE0;
    // The sector header starts right after the 12 sync bytes.
    const TrackData::Mode mode = sectorMode(block + 12);
    if (mode == TrackData::MODE0)
        logMessage(logERR, where, "Found illegal mode in sector %ld.", start);
    return mode;
}

// Fetches the full toc in two steps: a 4-byte header to learn the length, then the whole answer.
// Returns an array made with new[] that the caller must release with delete[], or null on failure
// with *count left unchanged.
CdRawTocEntry* GenericMMC::getRawToc(int session, int* count)
{
    static const char* const where = "GenericMMC::getRawToc";
    unsigned char* data = transferBuffer_.data();
    unsigned char cdb[10] = { 0x43, 0, 2 };
    cdb[6] = uint8_t(session);
    putBigEndian16(cdb + 7, 4);
    if (sendCmd(cdb, 10, nullptr, 0, data, 4, 1) != 0) {
        logMessage(logERR, where, "Cannot read disc toc.");
        return nullptr;
    }
    // The length field does not count its own two bytes, hence + 2. Four descriptors give a field
    // of 46 and a total of 48 bytes.
    int length = std::min(int(getBigEndian16(data)) + 2, maxTransferLength_);
    logMessage(logDEBUG, where, "Raw toc data len: %d", length);
    putBigEndian16(cdb + 7, length);
    if (sendCmd(cdb, 10, nullptr, 0, data, length, 1) != 0) {
        logMessage(logERR, where, "Cannot read disc toc.");
        return nullptr;
    }
    // Only descriptors inside both answers' length and the bytes asked for.
    const int received = std::min(length, int(getBigEndian16(data)) + 2);
    // Behind the 4-byte header come descriptors of 11 bytes: (48 - 4) / 11 = 4. A trailing partial
    // descriptor is dropped by the division. An answer without any gives *count 0 with a non-null
    // array, which keeps null for errors.
    const int entries = received > 4 ? (received - 4) / 11 : 0;
    CdRawTocEntry* raw = new CdRawTocEntry[size_t(std::max(entries, 1))];
    for (int i = 0; i < entries; ++i) {
        const unsigned char* d = data + 4 + i * 11;
        raw[i].session = d[0];
        raw[i].adrCtl = d[1];
        raw[i].point = d[3];
        raw[i].pmin = d[8];
        raw[i].psec = d[9];
        raw[i].pframe = d[10];
    }
    *count = entries;
    return raw;
}

// Reads blocks and packs the part that mode calls for into buffer, followed by 96 sub-channel
// bytes if kind asks for them. Returns count on success, -2 for a read error, -1 if the drive
// rejects the request as such, and 0 for a mode without a data layout.
long GenericMMC::readTrackData(
    TrackData::Mode mode, TrackData::SubChannelMode kind, long lba, long count, unsigned char* buffer)
{
    static const char* const where = "GenericMMC::readTrackData";
    const int selection = kind == TrackData::SUBCHAN_RW ? SUB_RW
        : kind == TrackData::SUBCHAN_RW_RAW             ? SUB_RAW_PW
                                                        : SUB_NONE;
    const int result = readCdBlocks(lba, count, selection, 0);
    if (result == 1) {
        logMessage(logERR, where, "Read error at LBA %ld, len %ld", lba, count);
        return -2;
    }
    if (result != 0) {
        int senseLength = 0;
        const unsigned char* sense = device_ ? device_->senseData(&senseLength) : nullptr;
        // Byte 12 is read below, so shorter sense data cannot be classified and counts as a read
        // error.
        if (!sense || senseLength < 13) {
            if (device_)
                device_->printError();
            return -2;
        }
        const int key = sense[2] & 0x0F;
        const int asc = sense[12];
        // Illegal request with an unsupported command or invalid field: other blocks would fail in
        // the same way, which is why this gets its own result.
        if (key == 5 && (asc == 0x20 || asc == 0x24 || asc == 0x26)) {
            device_->printError();
            return -1;
        }
        // Errors that belong to a position on the disc, such as an unrecovered read or the end of
        // the user area. They return without printing; unexpected ones below are printed first.
        if ((key == 5 && (asc == 0x63 || asc == 0x64)) || (key == 4 && asc == 0x09)
            || (key == 3 && (asc == 0x02 || asc == 0x06 || asc == 0x11 || asc == 0x15)))
            return -2;
        device_->printError();
        return -2;
    }

    // Offsets count from the sync: 12 sync bytes and 4 header bytes make 16, and the 8 subheader
    // bytes of the form 1 and form 2 modes make 24. MODE2 keeps what follows the header, 2352 - 16
    // = 2336 bytes.
    int offset = 0;
    int length = 0;
    switch (mode) {
    case TrackData::MODE1:
        offset = 16;
        length = 2048;
        break;
    case TrackData::MODE2_FORM1:
        offset = 24;
        length = 2048;
        break;
    case TrackData::MODE2_FORM2:
        offset = 24;
        length = 2324;
        break;
    case TrackData::MODE1_RAW:
    case TrackData::MODE2_RAW:
        offset = 0;
        length = 2352;
        break;
    case TrackData::MODE2:
    case TrackData::MODE2_FORM_MIX:
        offset = 16;
        length = 2336;
        break;
    case TrackData::AUDIO:
    case TrackData::MODE0:
        logMessage(logWARN, where, "Illegal mode.");
        return 0;
    }
    const int blockBytes = selectionBytes(selection);
    const int sub = selection == SUB_NONE ? 0 : 96;
    const unsigned char* data = transferBuffer_.data();
    // The destination may be the transfer buffer itself: every block moves towards the front.
    for (long i = 0; i < count; ++i) {
        // With MODE1 and no sub-channel, block 3 is copied from 3 * 2352 + 16 = 7072 to 3 * 2048 =
        // 6144.
        unsigned char* out = buffer + i * (length + sub);
        std::memmove(out, data + i * blockBytes + offset, size_t(length));
        if (sub)
            std::memmove(out + length, data + i * blockBytes + 2352, 96);
    }
    return count;
}

// Reads the audio of tracks firstTrack to lastTrack, which count from 0, after an optional
// analysis that fills infos. The entry after lastTrack must exist, since it gives the end of the
// last track.
int GenericMMC::readAudioRange(ReadProgressRange* range, int fd, long start, long end, int firstTrack,
    int lastTrack, TrackReadInfo* infos)
{
    static const char* const where = "GenericMMC::readAudioRange";
    // Raw or BCD Q data makes the separate pass unnecessary unless ISRCs are to come from the
    // drive. Binary Q data still runs the pass, but just for the ISRCs, as the index search below
    // is skipped for it.
    const bool analyze = !onTheFly_
        && (!(readCapabilities_ & (RC_AUDIO_PW_RAW | RC_AUDIO_PQ_BCD)) || (options_ & OPT_MMC_READ_ISRC));
    if (analyze) {
        logMessage(logDEBUG, where, "Analyzing...");
        const int total = std::max(range->trackCount, 1);
        // Here t is the track number counted from 1, so infos[t - 1] is the track itself and
        // infos[t] the one after it.
        for (int t = firstTrack + 1; t <= lastTrack + 1; ++t) {
            TrackReadInfo& info = infos[t - 1];
            logMessage(logINFO, where, "Track %d...", t);
            // Progress is in thousandths of all tracks: track 3 of 10 starts at 200 and ends at
            // 300.
            postReadProgress(1, range->trackCount, t, 0, (t - 1) * 1000 / total);
            if (!(readCapabilities_ & (RC_AUDIO_PW_RAW | RC_AUDIO_PQ_BCD | RC_AUDIO_PQ_HEX))) {
                if (fastToc_) {
                    info.indexCnt = 0;
                    if (t <= lastTrack)
                        infos[t].pregap = 0;
                } else {
                    if (info.pregap > 0)
                        logMessage(logDEBUG, where, "Found pre-gap: %s",
                            MsfTime(int32_t(info.pregap)).text().c_str());
                    const TrackReadInfo& next = infos[t];
                    // Where the mode changes, the last 150 blocks before the next track are left
                    // out of the search. A next start of 20000 gives an end of 19850.
                    const long trackEnd = next.start - (next.mode != info.mode ? 150 : 0);
                    MsfTime positions[TrackReadInfo::kMaxIndexCount];
                    int indexCount = 0;
                    long pregap = 0;
                    char isrc[13] = {};
                    unsigned char ctl = 0;
                    if (analyzeTrackSearch(TrackData::AUDIO, t, info.start, trackEnd, positions, &indexCount,
                            &pregap, isrc, &ctl)
                        != 0)
                        return 1;
                    info.indexCnt = std::min(indexCount, int(TrackReadInfo::kMaxIndexCount));
                    for (int k = 0; k < info.indexCnt; ++k)
                        info.index[k] = positions[k].blocks();
                    // The pre-gap found at the end of a track belongs to the following one. After
                    // the last track there is none to receive it.
                    if (t <= lastTrack)
                        infos[t].pregap = pregap;
                }
            }
            info.isrcCode[0] = 0;
            // OPT_MMC_READ_ISRC takes precedence over OPT_DRV_NO_CDTEXT_READ here.
            if (!(options_ & OPT_DRV_NO_CDTEXT_READ) || (options_ & OPT_MMC_READ_ISRC)) {
                readIsrc(t, info.isrcCode);
                if (info.isrcCode[0])
                    logMessage(logDEBUG, where, "Found ISRC code.");
            }
            postReadProgress(1, range->trackCount, t, 1000, t * 1000 / total);
        }
        logMessage(logDEBUG, where, "Reading...");
    }
    // A requested sub-channel mode selects the stream reader; plain audio goes through the
    // paranoia reader.
    if (subChanReadMode_ != TrackData::SUBCHAN_NONE)
        return readAudioRangeStream(range, fd, start, end, firstTrack, lastTrack, infos);
    return readAudioRangeParanoia(range, fd, start, end, firstTrack, lastTrack, infos);
}
