/*
 * Records in disc-at-once mode by handing the drive the whole layout before any data. initDao
 * queries the medium into diskInfo_, then fetches the mode header and block descriptor that the
 * density, preview, method and speed settings all send back. startDao judges and calibrates, sends
 * subcodes, catalog, table of contents and ISRCs, and writes the 150 zero blocks ahead of the
 * program; writeData then streams the blocks, and finishDao or abortDao puts the timeout back.
 * Positions from the toc are shifted by diskInfo_.thisSessionLba, so one path serves both a first
 * session and an appended one.
 */
#include "engine/drivers/vendor/TeacCdr55.h"

#include "engine/core/Log.h"
#include "engine/disc/Toc.h"
#include "engine/disc/TocSampleReader.h"
#include "engine/disc/Track.h"
#include "engine/drivers/ScsiBytes.h"
#include "engine/encode/SubChannel.h"
#include "engine/scsi/ScsiDevice.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace
{

unsigned char bcd(int value)
{
    return static_cast<unsigned char>(SubChannel::bcd(value));
}

// One change of subcode. It holds up to the address of the next point in the list, so the last
// point only closes the range before it.
struct SubcodePoint {
    long address;
    int index;
    int p;
};

} // namespace

TeacCdr55::TeacCdr55(ScsiDevice* device, int options)
    : VendorReadDriver(device, options, Teac, "TeacCdr55")
{
    driverName_ = "Teac CD-R50/55 - Version 0.1 (data)";
    encodingMode_ = 1;
    speed_ = 0;
    // Starts in preview: until this is cleared, setSimulationMode sends 3 and executeOpc returns
    // before the calibration command.
    simulate_ = true;
}

TeacCdr55::~TeacCdr55() = default;

int TeacCdr55::bigEndianSamples() const
{
    return 0;
}

int TeacCdr55::speed(int factor)
{
    if (factor < 0)
        return 1;
    speed_ = factor == 3 ? 2 : std::min(factor, 4);
    return 0;
}

int TeacCdr55::setMultiSession(bool on)
{
    multiSession_ = on;
    return 0;
}

int TeacCdr55::loadUnload(int unload)
{
    unsigned char cdb[6] = { 0x1B };
    // START STOP UNIT: bit 1 moves the medium and bit 0 starts it, so 2 ejects and 3 loads and
    // spins up.
    cdb[4] = unload ? 0x02 : 0x03;
    if (sendCmd(cdb, 6, nullptr, 0, nullptr, 0, 1) != 0) {
        logMessage(logERR, "TeacCdr55::loadUnload", "Cannot load/unload medium.");
        return 1;
    }
    return 0;
}

// Fetches 12 bytes, a 4-byte mode header and an 8-byte block descriptor. The setters below send
// these bytes back with their own changes, so this must succeed before any of them runs.
int TeacCdr55::getModeSelectData()
{
    std::memset(modeSelectData_, 0, sizeof modeSelectData_);
    unsigned char cdb[6] = { 0x1A };
    cdb[4] = sizeof modeSelectData_;
    if (sendCmd(cdb, 6, nullptr, 0, modeSelectData_, sizeof modeSelectData_, 1) != 0) {
        logMessage(logERR, "TeacCdr55::getModeSelectData", "Mode Sense failed.");
        return 1;
    }
    return 0;
}

int TeacCdr55::setWriteDensity(TrackData::Mode mode)
{
    unsigned char density;
    // MODE1 and MODE1_RAW share a density, and so do MODE2_FORM_MIX and MODE2_RAW; within such a
    // pair only the block length sent along can differ.
    switch (mode) {
    case TrackData::AUDIO:
        density = 0x04;
        break;
    case TrackData::MODE1:
    case TrackData::MODE1_RAW:
        density = 0x01;
        break;
    case TrackData::MODE2:
        density = 0xC1;
        break;
    case TrackData::MODE2_FORM1:
        density = 0x81;
        break;
    case TrackData::MODE2_FORM2:
        density = 0x82;
        break;
    case TrackData::MODE2_FORM_MIX:
    case TrackData::MODE2_RAW:
        density = 0x83;
        break;
    default:
        logMessage(logIntErr, "TeacCdr55::setWriteDensity", "Illegal mode.");
        return 0;
    }
    const long length = blockSize(mode, TrackData::SUBCHAN_NONE);
    unsigned char list[12];
    // Starting from the saved bytes returns the fields not set below as the drive reported them.
    std::memcpy(list, modeSelectData_, sizeof list);
    // The mode data length is reserved in MODE SELECT and must go out as zero, although MODE SENSE
    // filled it in. Byte 3 announces the one 8-byte block descriptor that follows.
    list[0] = 0;
    list[3] = 8;
    list[4] = density;
    // The block length takes three bytes, 9 to 11, and the top one is zero for these sizes: 2352
    // goes out as 00 09 30.
    list[9] = 0;
    putBigEndian16(list + 10, length);
    logMessage(logDEBUG, "TeacCdr55::setWriteDensity", "Changing write density to 0x%02x/0x%02x%02x.",
        density, list[10], list[11]);
    unsigned char cdb[6] = { 0x15, 0x10 };
    cdb[4] = sizeof list;
    if (sendCmd(cdb, 6, list, sizeof list, nullptr, 0, 1) != 0) {
        logMessage(logERR, "TeacCdr55::setWriteDensity", "Cannot set density/block size.");
        return 1;
    }
    // The mode pages go out with this block descriptor: keep it in step, so that they do not
    // put the drive back to the density it had before.
    std::memcpy(modeSelectData_ + 4, list + 4, 8);
    return 0;
}

int TeacCdr55::setSimulationMode()
{
    // The second byte of a mode page counts the bytes after it, so it has to change with the
    // page's length. The same holds for the two pages below.
    const unsigned char page[3] = { 0x21, 0x01, static_cast<unsigned char>(simulate_ ? 3 : 0) };
    if (setModePage6(page, sizeof page, modeSelectData_, modeSelectData_ + 4, 1) != 0) {
        logMessage(logERR, "TeacCdr55::setSimulationMode", "Cannot set preview write mode page.");
        return 1;
    }
    return 0;
}

int TeacCdr55::setWriteParameters()
{
    // Relies on the session count that diskInfo() left behind. With multiSession_ off, a disc
    // without sessions gets 2 and one that already holds a session gets 0x84; with it on, the
    // method is 4 in both cases.
    unsigned char method = multiSession_ ? 4 : (diskInfo_.sessionCount <= 0 ? 2 : 0x84);
    const unsigned char page[9] = { 0x22, 0x07, 0, 0, method, 0, 0, 0, 0 };
    if (setModePage6(page, sizeof page, modeSelectData_, modeSelectData_ + 4, 1) != 0) {
        logMessage(logERR, "TeacCdr55::setWriteParameters", "Cannot set write method mode page.");
        return 1;
    }
    return 0;
}

int TeacCdr55::setWriteSpeed()
{
    // speed() stores only 0, 1, 2 or 4. Speeds 1 and 2 become codes 0 and 1, and the rest become
    // 2, so the initial 0 selects the same code as 4.
    const unsigned char code = speed_ == 1 ? 0 : speed_ == 2 ? 1 : 2;
    const unsigned char page[4] = { 0x31, 0x02, code, 0 };
    if (setModePage6(page, sizeof page, modeSelectData_, modeSelectData_ + 4, 1) != 0) {
        logMessage(logERR, "TeacCdr55::setWriteSpeed", "Cannot set speed mode page.");
        return 1;
    }
    return 0;
}

// Refills the member diskInfo_ and returns its address, so the next call overwrites an earlier
// result. A failed capacity query only logs a warning, but without a usable answer about the state
// the method returns early with valid.appendable not set, which makes initDao refuse the disc.
DiskInfo* TeacCdr55::diskInfo()
{
    static const char* const where = "TeacCdr55::diskInfo";
    diskInfo_.clear();
    diskInfo_.valid.rewritable = 1;
    diskInfo_.state.rewritable = 0;

    unsigned char capacityCdb[10] = { 0x25 };
    capacityCdb[9] = 0x80;
    unsigned char capacity[8] = {};
    if (sendCmd(capacityCdb, 10, nullptr, 0, capacity, sizeof capacity, 1) != 0) {
        logMessage(logWARN, where, "Cannot read CD-R capacity.");
    } else {
        diskInfo_.capacity = int(getBigEndian32(capacity));
        diskInfo_.valid.capacity = 1;
    }

    unsigned char nwaCdb[12] = { 0xE6 };
    std::memset(nwaCdb + 2, 0xFF, 8);
    unsigned char nwa[4] = {};
    // Result 1 leaves valid.empty unset and ends the query below. The other two results set it so
    // that the query goes on, but their value of state.empty is provisional: the last track number
    // from READ TOC replaces it.
    switch (sendCmd(nwaCdb, 12, nullptr, 0, nwa, sizeof nwa, 0)) {
    case 0:
        diskInfo_.state.empty = 1;
        diskInfo_.valid.empty = 1;
        logMessage(logDEBUG, where, "Next writable address: %ld", getBigEndian32(nwa));
        break;
    case 1:
        logMessage(logWARN, where, "Get next writable address failed.");
        break;
    default:
        logMessage(logDEBUG, where, "Cannot get next writable address.");
        diskInfo_.state.empty = 0;
        diskInfo_.valid.empty = 1;
        break;
    }
    if (!diskInfo_.valid.empty)
        return &diskInfo_;

    unsigned char tocCdb[10] = { 0x43 };
    tocCdb[6] = 1;
    // Four bytes cover just the header, which holds the first and last track numbers; no track
    // descriptor is requested.
    tocCdb[8] = 4;
    unsigned char head[4] = {};
    if (sendCmd(tocCdb, 10, nullptr, 0, head, sizeof head, 0) != 0) {
        // Without the toc nothing is known about the disc's state.
        logMessage(logDEBUG, where, "READ TOC (format 0) failed.");
        diskInfo_.valid.empty = 0;
        diskInfo_.state.empty = 0;
        return &diskInfo_;
    }
    logMessage(logDEBUG, where, "First track %u, last track %u", unsigned(head[2]), unsigned(head[3]));
    // firstTrackNumber() counts on from here: a disc that ends with track 5 gets 6 as the first
    // new track.
    diskInfo_.lastTrackNr = head[3];

    if (diskInfo_.lastTrackNr <= 0) {
        diskInfo_.state.empty = 1;
        diskInfo_.state.appendable = 1;
    } else {
        diskInfo_.state.empty = 0;
        // 0xFF stands for "no type found". It matches none of the types setToc accepts, so the
        // toc's own format is used unless an A0 entry replaces it.
        diskInfo_.diskTocType = 0xFF;
        unsigned char sessionCdb[10] = { 0x43 };
        sessionCdb[8] = 12;
        // The top two bits of the last byte select the format: 0x40 asks for session information,
        // where getRawToc uses 0x80 for the full table. The reply holds the last session's number
        // in byte 3 and the start address of its first track in bytes 8 to 11.
        sessionCdb[9] = 0x40;
        unsigned char session[12] = {};
        if (sendCmd(sessionCdb, 10, nullptr, 0, session, sizeof session, 1) != 0) {
            logMessage(logDEBUG, where, "READ TOC (format 1) failed.");
        } else {
            diskInfo_.sessionCount = session[3];
            diskInfo_.lastSessionLba = int(getBigEndian32(session + 8));
            logMessage(logDEBUG, where, "First session %u, last session %u, last session start %ld",
                unsigned(session[2]), unsigned(session[3]), long(diskInfo_.lastSessionLba));
        }
        if (diskInfo_.sessionCount > 0) {
            int count = 0;
            // The array comes from new[] and is freed below. On failure count stays 0, so the loop
            // does not touch the null pointer.
            CdRawTocEntry* entries = getRawToc(diskInfo_.sessionCount, &count);
            if (!entries)
                logMessage(logDEBUG, where, "getRawToc failed.");
            for (int i = 0; i < count; ++i) {
                const CdRawTocEntry& e = entries[i];
                if (e.session != diskInfo_.sessionCount)
                    continue;
                // In the B0 entry the min, sec and frame fields give the start time of the next
                // possible program area; FF in any of them means there is none.
                if (e.point == 0xB0 && e.min != 0xFF && e.sec != 0xFF && e.frame != 0xFF) {
                    const int m = SubChannel::bcdToInt(uint8_t(e.min));
                    const int s = SubChannel::bcdToInt(uint8_t(e.sec));
                    const int f = SubChannel::bcdToInt(uint8_t(e.frame));
                    // Refuses values that are no disc time. A pointer of 25:00:00 gives 25 * 60 *
                    // 75 = 112500 as the new session's first block, and startDao begins 150 blocks
                    // earlier, at 112350.
                    if (m < 90 && s < 60 && f < 75)
                        diskInfo_.thisSessionLba = MsfTime(m, s, f).blocks();
                } else if (e.point == 0xA0) {
                    // The disc type byte (0x00, 0x10, 0x20) is a code, not a BCD number.
                    diskInfo_.diskTocType = e.psec;
                }
            }
            delete[] entries;
        }
        // A disc that holds tracks is appendable only when the B0 pointer gave a start above zero
        // and at least one track number up to 99 is left.
        if (diskInfo_.thisSessionLba <= 0)
            logMessage(logDEBUG, where, "Did not find BO pointer in session %d.", diskInfo_.sessionCount);
        else if (diskInfo_.lastTrackNr < 99)
            diskInfo_.state.appendable = 1;
    }
    diskInfo_.valid.appendable = 1;
    return &diskInfo_;
}

// The medium is queried before anything is computed, since the track numbers, the end address and
// the write method all come from diskInfo_.
int TeacCdr55::initDao(const Toc* toc)
{
    static const char* const where = "TeacCdr55::initDao";
    if (!toc) {
        logMessage(logIntErr, where, "No toc.");
        return 1;
    }
    toc_ = toc;
    blockLength_ = 2352;
    // Counting with the full 2352-byte sector keeps a transfer within the limit for modes with
    // shorter blocks too. A limit of 65536 bytes gives 27 blocks.
    blocksPerWrite_ = maxTransferLength_ / blockLength_;
    const DiskInfo* di = diskInfo();
    if (!di->valid.empty || !di->valid.appendable) {
        logMessage(logERR, where, "Cannot determine status of inserted medium.");
        return 1;
    }
    if (!di->state.appendable) {
        logMessage(logERR, where, "Inserted medium is not appendable.");
        return 1;
    }
    // With 95 tracks on the disc the first new number is 96: four more end at 99 and pass, five
    // would reach 100 and are refused.
    if (toc->trackCount() <= 0 || firstTrackNumber() + toc->trackCount() - 1 > 99) {
        logMessage(logERR, where, "The disc holds %d tracks; %d more would exceed the limit of 99.",
            firstTrackNumber() - 1, toc->trackCount());
        return 1;
    }
    zeroBuffer_.assign(size_t(blocksPerWrite_ * 2352), 0);
    // The address just past the last block. writeData compares against it to recognise the final
    // command, so it has to match the number of blocks really sent.
    writeEndLba_ = toc->length().blocks() + diskInfo_.thisSessionLba;
    writeMode_ = toc->firstDataMode();
    // The order matters: the descriptor is read first, setWriteDensity then updates the saved
    // copy, and the three mode pages go out with that updated copy. The first failure skips the
    // rest.
    if (getModeSelectData() != 0 || setWriteDensity(writeMode_) != 0 || setSimulationMode() != 0
        || setWriteParameters() != 0 || setWriteSpeed() != 0)
        return 1;
    return 0;
}

int TeacCdr55::executeOpc(bool judge)
{
    static const char* const where = "TeacCdr55::executeOPC";
    if (judge) {
        logMessage(logDEBUG, where, "Judging disc...");
        // Judging and calibration share one opcode; the 1 in the second byte selects judging.
        unsigned char cdb[12] = { 0xEC, 0x01 };
        const int result = sendCmd(cdb, 12, nullptr, 0, nullptr, 0, 0);
        if (result == 1) {
            logMessage(logERR, where, "Judge disc command failed.");
            return 2;
        }
        if (result == 2) {
            int count = 0;
            const unsigned char* sense = device_ ? device_->senseData(&count) : nullptr;
            // Key 5 is an illegal request. Byte 12 is looked at only if more than 12 sense bytes
            // arrived and the additional length in byte 7 is not zero.
            if (sense && count > 12 && (sense[2] & 0x0F) == 5 && sense[7] != 0) {
                switch (sense[12]) {
                case 0xCD:
                    logMessage(logERR, where, "Cannot ensure reliable writing with inserted disc.");
                    return 1;
                case 0xCE:
                    logMessage(logERR, where, "Cannot ensure reliable writing at selected speed.");
                    return 1;
                case 0xCF:
                    logMessage(logERR, where, "Cannot ensure reliable writing - disc has no ID code.");
                    return 1;
                default:
                    break;
                }
            }
            // The judge command was sent with error reporting off, so a sense code not handled
            // above has to be printed here.
            if (device_)
                device_->printError();
            return 2;
        }
    }
    // Judging comes before this test, so an unsuitable disc is refused in preview too.
    if (simulate_) {
        logMessage(logDEBUG, where, "Skipping optimum power calibration in simulation mode.");
        return 0;
    }
    logMessage(logDEBUG, where, "Performing optimum power calibration...");
    const unsigned char cdb[12] = { 0xEC };
    if (sendCmd(cdb, 12, nullptr, 0, nullptr, 0, 1) != 0) {
        logMessage(logERR, where, "Optimum power calibration failed.");
        return 2;
    }
    return 0;
}

int TeacCdr55::clearSubcode()
{
    unsigned char cdb[12] = { 0xE4 };
    cdb[5] = 0x80;
    if (sendCmd(cdb, 12, nullptr, 0, nullptr, 0, 1) != 0) {
        logMessage(logERR, "TeacCdr55::clearSubcode", "Clear subcode failed.");
        return 1;
    }
    return 0;
}

// Works in two commands: the first fixes the address range, the second gives the P, control, track
// and index values for it, so they must stay in this order. The end is exclusive.
int TeacCdr55::setSubcode(long start, long end, unsigned char ctl, int track, int index, int p)
{
    static const char* const where = "TeacCdr55::setSubcode";
    logMessage(logDEBUG, where,
        "Setting subcode: start: %6ld, end: %6ld, len: %6ld, CTL: %02x P: %d, T: %2d I: %2d", start, end,
        end - start, ctl, p, track, index);
    unsigned char limits[12] = { 0xB3 };
    putBigEndian32(limits + 2, start);
    // The drive takes a length, not an end address: the range from -150 to 0 is sent as -150 and
    // 150.
    putBigEndian32(limits + 6, end - start);
    if (sendCmd(limits, 12, nullptr, 0, nullptr, 0, 1) != 0) {
        logMessage(logERR, where, "Cannot set limits.");
        return 1;
    }
    // Keeps the control nibble and forces ADR 1, the position form of Q: 0x40 becomes 0x41.
    const unsigned char data[4] = { static_cast<unsigned char>(p ? 1 : 0),
        static_cast<unsigned char>((ctl & 0xF1) | 1), bcd(track), bcd(index) };
    unsigned char cdb[10] = { 0xC2 };
    putBigEndian16(cdb + 7, sizeof data);
    if (sendCmd(cdb, 10, data, sizeof data, nullptr, 0, 1) != 0) {
        logMessage(logERR, where, "Cannot set subcode.");
        return 1;
    }
    return 0;
}

// Collects the points where index or P changes, then sends one range per pair of neighbours. Take
// a track from 1000 to 5000 with a mark 2000 blocks in and the next track starting at 5000: it
// gets index 1 from 1000, index 2 from 3000, and index 2 with P set from 4850 to 5000. If the next
// track starts at 5150 after a pregap, the limit is 5000 and P is first set in that pregap.
int TeacCdr55::setTrackSubcodes(const Track* track, int number, long start, long end, long nextStart)
{
    const unsigned char ctl = trackCtl(track);
    // The P channel marks the 150 blocks before the next track's index 1.
    const long pLimit = std::max(start, nextStart - 150);
    std::vector<SubcodePoint> points;
    const long pregap = track->start().blocks();
    if (pregap > 0)
        points.push_back({ start - pregap, 0, 1 });
    points.push_back({ start, 1, 0 });
    const int marks = track->indexCount();
    bool pPlaced = false;
    for (int j = 0; j < marks; ++j) {
        const long g = start + track->indexMark(j).blocks();
        // The limit falls before this mark, so it needs a point of its own, which keeps the index
        // in force until then: j + 1.
        if (g > pLimit && !pPlaced) {
            points.push_back({ pLimit, j + 1, 1 });
            pPlaced = true;
        }
        // A mark exactly on the limit carries the P change itself, so no extra point is needed.
        if (g == pLimit)
            pPlaced = true;
        // Index 1 is the track start, so the first mark, j = 0, is index 2.
        points.push_back({ g, j + 2, g >= pLimit ? 1 : 0 });
    }
    if (!pPlaced && pLimit < end)
        points.push_back({ pLimit, marks + 1, 1 });
    // The values of this point are never sent; it only ends the last range.
    points.push_back({ end, 0, 0 });

    for (size_t k = 0; k + 1 < points.size(); ++k)
        if (setSubcode(points[k].address, points[k + 1].address, ctl, number, points[k].index, points[k].p)
            != 0)
            return 1;
    return 0;
}

// Clears the old subcodes first, then describes the lead-up and each track in order. Returns 1
// when the toc has no track and 2 when a command fails.
int TeacCdr55::setDiscSubcodes()
{
    if (clearSubcode() != 0)
        return 2;
    const long offset = diskInfo_.thisSessionLba;
    TrackCursor cursor(toc_);
    MsfTime start, end;
    const Track* track = cursor.first(&start, &end);
    if (!track)
        return 1;
    int number = firstTrackNumber();
    // Covers the 150 blocks that startDao fills with zeros: index 0 of the first new track, with P
    // set.
    if (setSubcode(offset - 150, offset, trackCtl(track), number, 0, 1) != 0)
        return 2;
    while (track) {
        MsfTime nextStart, nextEnd;
        const Track* next = cursor.next(&nextStart, &nextEnd);
        // The last track has no successor, so the end of the toc takes its place and P is set over
        // its final 150 blocks.
        const long following = next ? nextStart.blocks() : toc_->length().blocks();
        if (setTrackSubcodes(
                track, number, start.blocks() + offset, end.blocks() + offset, following + offset)
            != 0)
            return 2;
        track = next;
        start = nextStart;
        end = nextEnd;
        ++number;
    }
    return 0;
}

// A toc without a catalog number counts as success and sends nothing.
int TeacCdr55::setCatalog()
{
    if (!toc_->catalogValid())
        return 0;
    unsigned char data[15] = {};
    // The low nibble 2 is the ADR of a catalog frame, and 0x40 is the control bit for data.
    data[1] = toc_->firstDataMode() != TrackData::AUDIO ? 0x42 : 0x02;
    std::memcpy(data + 2, toc_->catalog(), 13);
    unsigned char cdb[10] = { 0xC2 };
    putBigEndian16(cdb + 7, sizeof data);
    if (sendCmd(cdb, 10, data, sizeof data, nullptr, 0, 1) != 0) {
        logMessage(logERR, "TeacCdr55::setCatalog", "Cannot set catalog number data.");
        return 2;
    }
    return 0;
}

// Builds 5-byte entries of control/ADR, point, minute, second and frame: one for each track, then
// A0, A1 and A2. Returns 1 for a layout that cannot be sent and 2 when the command fails.
int TeacCdr55::setToc()
{
    static const char* const where = "TeacCdr55::setToc";
    const long offset = diskInfo_.thisSessionLba;
    std::vector<unsigned char> entries;
    auto add = [&](int ctlAdr, int point, int pmin, int psec, int pframe) {
        const unsigned char e[5] = { static_cast<unsigned char>(ctlAdr), static_cast<unsigned char>(point),
            static_cast<unsigned char>(pmin), static_cast<unsigned char>(psec),
            static_cast<unsigned char>(pframe) };
        entries.insert(entries.end(), e, e + 5);
    };
    auto addTime = [&](int ctlAdr, int point, const MsfTime& t) {
        add(ctlAdr, point, bcd(t.minute()), bcd(t.second()), bcd(t.frame()));
    };

    TrackCursor cursor(toc_);
    MsfTime start;
    int number = firstTrackNumber();
    int firstNumber = 0, lastNumber = 0;
    unsigned char firstCtl = 0, lastCtl = 0;
    for (const Track* track = cursor.first(&start); track; track = cursor.next(&start), ++number) {
        if (number > 99) {
            logMessage(logERR, where, "Track %d: the disc takes at most 99 tracks.", number);
            return 1;
        }
        const unsigned char ctl = trackCtl(track);
        // Table times count from 150 blocks before address 0, so a track at address 0 is entered
        // as 00:02:00.
        addTime(ctl | 1, bcd(number), MsfTime(int32_t(start.blocks() + offset + 150)));
        if (!firstNumber) {
            firstNumber = number;
            firstCtl = ctl;
        }
        lastNumber = number;
        lastCtl = ctl;
    }
    if (!firstNumber)
        return 1;

    // On a disc with tracks, a recognised type read from its last session wins over the toc's own
    // format, so the new session keeps the type already there.
    unsigned char discType = sessionFormat();
    if (!diskInfo_.state.empty
        && (diskInfo_.diskTocType == 0x00 || diskInfo_.diskTocType == 0x10 || diskInfo_.diskTocType == 0x20))
        discType = static_cast<unsigned char>(diskInfo_.diskTocType);
    // A0 names the first track and the disc type, A1 the last track, and A2 the start of the
    // lead-out. The first takes the control bits of the first track, the other two those of the
    // last.
    add(firstCtl | 1, 0xA0, bcd(firstNumber), discType, 0);
    add(lastCtl | 1, 0xA1, bcd(lastNumber), 0, 0);
    addTime(lastCtl | 1, 0xA2, MsfTime(int32_t(toc_->length().blocks() + offset + 150)));

    logMessage(logTOC, where, "TOC data:");
    for (size_t at = 0; at + 5 <= entries.size(); at += 5) {
        const unsigned char* e = entries.data() + at;
        logMessage(logTOC, where, "%02x %02x %02x:%02x:%02x", e[0], e[1], e[2], e[3], e[4]);
    }
    unsigned char cdb[10] = { 0xC2 };
    putBigEndian16(cdb + 7, long(entries.size()));
    if (sendCmd(cdb, 10, entries.data(), int(entries.size()), nullptr, 0, 1) != 0) {
        logMessage(logERR, where, "Cannot set TOC data.");
        return 2;
    }
    return 0;
}

int TeacCdr55::setIsrc()
{
    TrackCursor cursor(toc_);
    int number = firstTrackNumber();
    for (const Track* track = cursor.first(); track && number <= 99; track = cursor.next(), ++number) {
        if (!track->isrcValid())
            continue;
        unsigned char data[15] = {};
        // ADR 3 marks an ISRC frame.
        data[1] = static_cast<unsigned char>(trackCtl(track) | 3);
        std::memcpy(data + 2, track->isrcCountry(), 2);
        std::memcpy(data + 4, track->isrcOwner(), 3);
        // Year and serial are held as digit values and need '0' added, while country and owner are
        // copied as characters.
        data[7] = static_cast<unsigned char>('0' + track->isrcYear()[0]);
        data[8] = static_cast<unsigned char>('0' + track->isrcYear()[1]);
        for (int i = 0; i < 5; ++i)
            data[9 + i] = static_cast<unsigned char>('0' + track->isrcSerial()[i]);
        unsigned char cdb[10] = { 0xC2 };
        // The track number goes out in binary here, not in BCD as in the subcode and the table of
        // contents.
        cdb[6] = static_cast<unsigned char>(number);
        putBigEndian16(cdb + 7, sizeof data);
        if (sendCmd(cdb, 10, data, sizeof data, nullptr, 0, 1) != 0) {
            logMessage(logERR, "TeacCdr55::setIsrc", "Cannot set ISRC code.");
            return 2;
        }
    }
    return 0;
}

// Everything that describes the disc is sent before the first write. The raised timeout stays in
// force on every return, failures included, until finishDao or abortDao restores it.
int TeacCdr55::startDao()
{
    savedTimeout_ = device_ ? device_->setTimeout(180) : 0;
    if (executeOpc(true) != 0)
        return 1;
    if (setDiscSubcodes() != 0 || setCatalog() != 0 || setToc() != 0 || setIsrc() != 0)
        return 1;
    // On a disc whose program starts at 0 the zeros go to -150 up to -1.
    long lba = diskInfo_.thisSessionLba - 150;
    return writeZeros(writeMode_, TrackData::SUBCHAN_NONE, lba, diskInfo_.thisSessionLba, 150) == 0 ? 0 : 1;
}

// Splits the data into commands of at most blocksPerWrite_ blocks and moves lba along, so after a
// failure lba still points at the first block of the chunk that was refused.
int TeacCdr55::writeData(
    TrackData::Mode mode, TrackData::SubChannelMode, long& lba, const unsigned char* buffer, long count)
{
    static const char* const where = "TeacCdr55::writeData";
    const long length = blockSize(mode, TrackData::SUBCHAN_NONE);
    if (count <= 0)
        return 0;
    // The last test matters because the byte count is passed to sendCmd as an int.
    if (blocksPerWrite_ <= 0 || length <= 0 || !buffer || blocksPerWrite_ * length > INT_MAX) {
        logMessage(logIntErr, where, "No write block count set for the driver.");
        logMessage(logERR, where, "Write data failed.");
        return 1;
    }
    // The density must match the blocks that follow, so it is switched before the first command
    // that carries the new mode.
    if (mode != writeMode_) {
        writeMode_ = mode;
        logMessage(logDEBUG, where, "Changed write density at LBA %ld.", lba);
        if (setWriteDensity(mode) != 0)
            return 1;
    }
    while (count > 0) {
        const long n = std::min(blocksPerWrite_, count);
        unsigned char cdb[10] = { 0x2A };
        // Addresses before the program are negative and go out in two's complement: -150 is FF FF
        // FF 6A.
        putBigEndian32(cdb + 2, lba);
        putBigEndian16(cdb + 7, n);
        // Each command that stops short of the end sets 0x80. With an end of 1000, 27 blocks at
        // 946 reach 973 and carry it; 27 blocks at 973 reach 1000 and go without it.
        if (lba + n < writeEndLba_) {
            cdb[9] = 0x80;
        } else {
            logMessage(logDEBUG, where, "Last write command at LBA: %ld", lba);
        }
        if (sendCmd(cdb, 10, buffer, int(n * length), nullptr, 0, 1) != 0) {
            logMessage(logERR, where, "Write data failed.");
            return 1;
        }
        lba += n;
        count -= n;
        buffer += n * length;
    }
    return 0;
}

void TeacCdr55::restoreTimeout()
{
    if (device_ && savedTimeout_ > 0)
        device_->setTimeout(savedTimeout_);
    // Clearing the saved value makes a second call do nothing.
    savedTimeout_ = 0;
}

int TeacCdr55::finishDao()
{
    restoreTimeout();
    zeroBuffer_.clear();
    return 0;
}

void TeacCdr55::abortDao()
{
    // A write of zero blocks whose last byte lacks 0x80, just as in the final command of
    // writeData. Its errors are not reported, and the timeout is restored whatever the result.
    const unsigned char cdb[10] = { 0x2A };
    sendCmd(cdb, 10, nullptr, 0, nullptr, 0, 0);
    restoreTimeout();
}
