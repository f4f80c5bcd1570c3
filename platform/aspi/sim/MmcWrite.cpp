// The MMC commands that record and blank a disc.
#include "platform/aspi/sim/Codec.h"
#include "platform/aspi/sim/Mmc.h"
#include "platform/aspi/sim/MmcCommon.h"

#include <cmath>

namespace aspi::sim
{

namespace
{

// Blocks per second: speed 4 gives 300. The lower bound of 1 keeps it usable as a divisor; callers
// treat a speed of 0 or less as timing switched off.
int rate(const DriveOptions& o)
{
    return 75 * std::max(1, o.speed);
}

// Host bytes of one block of a cue-sheet data form (main part), -1 for forms the host does
// not send or that are not known.
int mainSize(int form)
{
    switch (form) {
    case 0x00:
    case 0x11:
    case 0x21:
    case 0x31:
        return 2352;
    case 0x10:
        return 2048;
    case 0x20:
    case 0x30:
        return 2336;
    default:
        return -1;
    }
}

int trackModeOfForm(int form)
{
    return form < 0x10 ? 0 : form < 0x20 ? 1 : 2;
}

// The mode of a data track from the header of its first recorded sector.
int recordedDataMode(const ImageFile& image, int start)
{
    uint8_t block[ImageFile::kBlock];
    // A sector that cannot be read counts as mode 2, like one with any mode byte other than 1.
    return image.read(start, block) && block[15] == 1 ? 1 : 2;
}

} // namespace

// ---- cue sheet -------------------------------------------------------------------------

bool Mmc::parseCueSheet(SimDevice& d, const uint8_t* sheet, int length, Recording& r, std::string& why)
{
    // Turns the 8-byte rows into planned tracks and checks them against the disc. On failure `r`
    // may be partly filled, so the caller must drop it; `why` names the reason.
    const Disc& disc = d.image().disc();
    if (length <= 0 || length % 8) {
        why = "length";
        return false;
    }
    int rows = length / 8;
    bool leadIn = false, leadOut = false;
    // Row times must rise strictly. Starting from the smallest int lets the first pre-gap lie at a
    // negative address, as 0:00:00 does at -150.
    int previousTime = INT32_MIN;
    std::map<int, std::string> isrcs;
    for (int i = 0; i < rows; ++i) {
        const uint8_t* row = sheet + 8 * i;
        int adr = row[0] & 0x0F, control = row[0] >> 4, tno = row[1], index = row[2], form = row[3];
        // A catalog number or ISRC takes two adjacent rows of the same kind, 7 + 6 or 6 + 6
        // characters. The extra `++i` skips the second row.
        if (adr == 2 || adr == 3) {
            if (i + 1 >= rows || (sheet[8 * (i + 1)] & 0x0F) != adr) {
                why = "unpaired catalog or ISRC row";
                return false;
            }
            const uint8_t* second = row + 8;
            if (adr == 2) {
                r.mcn.assign(reinterpret_cast<const char*>(row + 1), 7);
                r.mcn.append(reinterpret_cast<const char*>(second + 1), 6);
            } else {
                std::string isrc(reinterpret_cast<const char*>(row + 2), 6);
                isrc.append(reinterpret_cast<const char*>(second + 2), 6);
                // Kept by track number and attached after the loop, because the ISRC rows may come
                // before the track's own rows.
                isrcs[tno] = isrc;
            }
            ++i;
            continue;
        }
        if (adr != 1 || row[5] > 99 || row[6] > 59 || row[7] > 74) {
            why = "row " + std::to_string(i);
            return false;
        }
        int time = msfToLba(row[5], row[6], row[7]);
        if (tno == 0) {
            // Exactly one lead-in row is accepted, ahead of all track rows, and it cannot be the
            // last row. Its time is not compared with the others; bit 0x40 of its form announces
            // CD-TEXT.
            if (leadIn || i >= rows - 1) {
                why = "lead-in row";
                return false;
            }
            leadIn = true;
            r.cdTextLeadIn = form & 0x40;
            if (r.cdTextLeadIn && !options_.cdText) {
                why = "CD-TEXT";
                return false;
            }
            continue;
        }
        if (!leadIn) {
            why = "no lead-in row";
            return false;
        }
        if (tno == 0xAA) {
            // The lead-out has to be the last row and lie after every index.
            if (i != rows - 1 || time <= previousTime) {
                why = "lead-out row";
                return false;
            }
            leadOut = true;
            r.leadOut = time;
            continue;
        }
        if (time <= previousTime) {
            why = "times out of order at row " + std::to_string(i);
            return false;
        }
        previousTime = time;
        // The low six bits of the form give the main data, the top two the sub-channel data that
        // the host adds to each block.
        int main = form & 0x3F, sub = form & 0xC0;
        if (mainSize(main) < 0 || sub == 0x80) {
            why = "data form";
            return false;
        }
        if (r.tracks.empty() || r.tracks.back().number != tno) {
            // Track numbers run on from the disc's last session without gaps. The first track of
            // the session must open with index 0; later ones may start directly at index 1.
            int expected = r.tracks.empty() ? disc.firstTrackOfNextSession() : r.tracks.back().number + 1;
            if (tno != expected || (index != 0 && index != 1) || (r.tracks.empty() && index != 0)) {
                why = "track " + std::to_string(tno);
                return false;
            }
            PlannedTrack t;
            t.number = tno;
            t.control = control;
            t.form = main;
            t.subForm = sub;
            t.pregap = time;
            // The smallest int marks a start not yet known, until the index 1 row arrives. A track
            // left in that state is refused after the loop.
            t.start = index == 1 ? time : INT32_MIN;
            // A track ends where the next one's pre-gap begins, so the ranges join without holes.
            if (!r.tracks.empty())
                r.tracks.back().end = time;
            r.tracks.push_back(t);
            continue;
        }
        PlannedTrack& t = r.tracks.back();
        // Index 1 must come first, then 2, 3 and so on: with one entry already in `indexes`, the
        // next row has to be index 3.
        int expectedIndex = t.start == INT32_MIN ? 1 : int(t.indexes.size()) + 2;
        if (index != expectedIndex) {
            why = "index " + std::to_string(index) + " of track " + std::to_string(tno);
            return false;
        }
        if (index == 1)
            t.start = time;
        else
            t.indexes.push_back(time);
    }
    if (!leadOut || r.tracks.empty()) {
        why = "no tracks or no lead-out";
        return false;
    }
    r.tracks.back().end = r.leadOut;
    for (PlannedTrack& t : r.tracks) {
        if (t.start == INT32_MIN) {
            why = "track " + std::to_string(t.number) + " without index 1";
            return false;
        }
        auto it = isrcs.find(t.number);
        if (it != isrcs.end())
            t.isrc = it->second;
    }
    // The session must begin exactly where the drive can continue on this disc, and its lead-out
    // must start no later than the disc allows.
    r.programStart = r.tracks.front().pregap;
    if (r.programStart != disc.nextProgramStart()) {
        why = "first pre-gap not at the start of the program area";
        return false;
    }
    if (r.leadOut > disc.atip.lastLeadOut) {
        why = "session longer than the disc";
        return false;
    }
    r.leadIn = disc.nextLeadIn();
    return true;
}

void Mmc::sendCueSheet(SimDevice& d, ScsiCommand& c)
{
    const Disc& disc = d.image().disc();
    // A cue sheet belongs to session-at-once writing, write type 2, and is refused while another
    // recording is open.
    if (writeType() != 2 || recording_.kind != Recording::None)
        return c.setCheckCondition(0x05, 0x2C, 0x00);
    if (!recordable(disc))
        return c.setCheckCondition(0x05, 0x30, 0x05);
    // The length is capped by what the host really sent. With the wrong transfer direction it
    // becomes 0, which the parser refuses.
    int length = std::min<int>(be24(c.cdb + 6), c.direction == ScsiCommand::Out ? int(c.dataLength) : 0);
    Recording r;
    r.kind = Recording::SessionAtOnce;
    r.test = page5_[2] & 0x10;
    std::string why;
    if (!parseCueSheet(d, c.data, length, r, why))
        return c.setCheckCondition(0x05, 0x26, 0x00);

    // These two features are noted so that a configured fault can refuse an otherwise valid sheet
    // that uses them.
    bool isrcWithControl = false, cdTextWithTime = false;
    for (int i = 0; i + 8 <= length; i += 8) {
        const uint8_t* row = c.data + i;
        if ((row[0] & 0x0F) == 3 && (row[0] & 0xF0))
            isrcWithControl = true;
        if ((row[0] & 0x0F) == 1 && row[1] == 0 && (row[3] & 0x40) && (row[5] || row[6] || row[7]))
            cdTextWithTime = true;
    }
    auto refused = [&](const Fault& f) {
        return f.cue == Fault::AnyCueSheet || (f.cue == Fault::IsrcWithControl && isrcWithControl)
            || (f.cue == Fault::CdTextWithStartTime && cdTextWithTime);
    };
    if (d.takeFault(Fault::RefuseCueSheet, c.cdb[0], -1, 0, nullptr, refused))
        return c.setCheckCondition(0x05, 0x26, 0x00);
    // With CD-TEXT the host's first block is the start of the lead-in, otherwise the first
    // pre-gap. `textEnd` at `leadIn` means that no text has been written yet.
    r.next = r.cdTextLeadIn ? r.leadIn : r.programStart;
    r.textEnd = r.leadIn;
    // The recording is opened only after all checks, so a refused sheet leaves the drive's state
    // as it was.
    recording_ = r;
    laserRunning_ = false;
}

// ---- writing ---------------------------------------------------------------------------

int Mmc::hostBlockSize(const Recording& r, int lba) const
{
    // Raw blocks are 2352 bytes plus 16 bytes of PQ data (2368) or plus the full 96 sub-channel
    // bytes (2448).
    if (r.kind == Recording::Raw)
        return r.rawBlockType == 1 ? 2368 : 2448;
    // In the lead-in the host sends only the 96 CD-TEXT bytes per block, and only if the cue sheet
    // announced them; -1 means the address takes no host data.
    if (lba < r.programStart)
        return r.cdTextLeadIn && lba >= r.leadIn ? 96 : -1;
    for (const PlannedTrack& t : r.tracks)
        if (lba >= t.pregap && lba < t.end)
            return mainSize(t.form) + (t.subForm ? 96 : 0);
    return -1;
}

// Builds the image form of a block, the 2352-byte sector followed by 96 sub-channel bytes, from
// whatever part the host sends. The address must have passed `hostBlockSize`, which guarantees
// that a planned track is found.
void Mmc::composeSaoBlock(
    const Recording& r, int lba, const uint8_t* host, int hostSize, uint8_t* block) const
{
    std::memset(block, 0, ImageFile::kBlock);
    uint8_t* pw = block + kRawBlock;
    if (lba < r.programStart) { // CD-TEXT in the lead-in's R-W channels
        for (int k = 0; k < 96; ++k)
            pw[k] = host[k] & 0x3F;
        return;
    }
    const PlannedTrack* t = nullptr;
    for (const PlannedTrack& p : r.tracks)
        if (lba >= p.pregap && lba < p.end)
            t = &p;
    // The main part comes first in the host's block, so its size is also the offset of the
    // sub-channel bytes.
    int mainBytes = hostSize - (t->subForm ? 96 : 0);
    switch (t->form) {
    case 0x10:
        std::memcpy(block + 16, host, 2048);
        completeMode1(block, lba);
        break;
    case 0x20:
        std::memcpy(block + 16, host, 2336);
        writeSyncAndHeader(block, lba, 2);
        // Matching subheader copies mark an XA sector, whose check bytes are completed; otherwise
        // the host's 2336 bytes stay as they are.
        if (std::memcmp(block + 16, block + 20, 4) == 0)
            completeMode2Xa(block, lba);
        break;
    case 0x30:
        std::memcpy(block + 16, host, 2336);
        writeSyncAndHeader(block, lba, 2);
        break;
    case 0x00: // audio blocks; a data track sent so arrives scrambled as on the disc
        std::memcpy(block, host, 2352);
        if (t->control & 0x04)
            unscrambleDataSector(block);
        break;
    default: // raw sectors as the host sends them
        std::memcpy(block, host, 2352);
        break;
    }
    if (t->subForm)
        for (int k = 0; k < 96; ++k)
            pw[k] = host[mainBytes + k] & 0x3F;

    // P and Q as the drive generates them.
    uint8_t q[12] = {};
    // Index 0 is the pre-gap, and each further index passed adds one. With a start of 1000 and an
    // index at 1500, block 1600 has index 2.
    int index = lba < t->start ? 0 : 1;
    for (int i : t->indexes)
        if (lba >= i)
            ++index;
    // Blocks where a track or index changes, and the track's last block, keep a position Q. A
    // catalog or ISRC frame there would hide the change.
    bool boundary = lba == t->pregap || lba == t->start || lba + 1 == t->end;
    for (int i : t->indexes)
        boundary = boundary || lba == i;
    uint8_t am, as, af;
    lbaToMsf(lba, am, as, af);
    // Within each hundred blocks at most one carries the catalog number and one the ISRC, at
    // remainders 10 and 60, so the two do not compete. Byte 9 still holds the absolute frame.
    if (!r.mcn.empty() && lba % 100 == 10 && index > 0 && !boundary) {
        q[0] = uint8_t(t->control << 4 | 2);
        encodeCatalog(r.mcn, q + 1);
        q[9] = toBcd(af);
    } else if (!t->isrc.empty() && trackModeOfForm(t->form) == 0 && lba % 100 == 60 && index > 0
        && !boundary) {
        q[0] = uint8_t(t->control << 4 | 3);
        encodeIsrc(t->isrc, q + 1);
        q[9] = toBcd(af);
    } else {
        positionQ(t->control, t->number, index, t->start, lba, q);
    }
    // Q has to be finished before it is spread over the symbols. P is set for the blocks of the
    // pre-gap.
    finishQ(q);
    putQ(pw, q);
    putP(pw, index == 0);
}

void Mmc::gatherCdText(Recording& r, const uint8_t* pw)
{
    if (r.packsComplete)
        return;
    // The 96 symbols of a block hold four packs, each 24 six-bit symbols or 18 bytes. Packs with a
    // bad CRC or an unknown type are skipped.
    for (int p = 0; p < 4; ++p) {
        uint8_t pack[18];
        packFromSymbols(pw + 24 * p, pack);
        if (!packCrcValid(pack) || pack[0] < 0x80 || pack[0] > 0x8F)
            continue;
        // The lead-in repeats the text over and over, so a pack equal to the very first one ends
        // the collection. One full cycle is kept.
        if (r.packs.size() >= 18 && std::memcmp(pack, r.packs.data(), 18) == 0) {
            r.packsComplete = true; // the cycle starts again
            return;
        }
        // Bounds the collection to 8 * 256 packs, 36864 bytes, if no repetition is found.
        if (r.packs.size() < 8 * 256 * 18)
            r.packs.insert(r.packs.end(), pack, pack + 18);
    }
}

// Stores a raw block and learns the session's layout from its Q channel on the way: table of
// contents, index positions, catalog number and ISRCs. `rawLayout` later builds the tracks from
// these.
void Mmc::composeRawBlock(Recording& r, int lba, const uint8_t* host, uint8_t* block)
{
    std::memcpy(block, host, 2352);
    uint8_t* pw = block + kRawBlock;
    uint8_t q[12];
    // This block type brings ten Q bytes and a P flag in the top bit of its last byte, so the
    // sub-channel is rebuilt. The other type carries all 96 bytes, which are kept as sent.
    if (r.rawBlockType == 1) {
        std::memset(pw, 0, 96);
        std::memcpy(q, host + 2352, 10);
        finishQ(q);
        putQ(pw, q);
        putP(pw, host[2352 + 15] & 0x80);
    } else {
        std::memcpy(pw, host + 2352, 96);
        getQ(pw, q);
    }
    int adr = q[0] & 0x0F, control = q[0] >> 4;
    // Raw blocks of a data area carry scrambled sectors; the image keeps them plain.
    if (control & 0x04)
        unscrambleDataSector(block);
    if (adr == 1 && q[1] == 0) { // lead-in: a table of contents entry
        Recording::Point point;
        point.control = control;
        point.p[0] = q[7];
        point.p[1] = q[8];
        point.p[2] = q[9];
        // Points and times stay in BCD as sent, so track 12 is stored under 0x12. The lead-in
        // repeats its entries, and a repeated one replaces the earlier.
        r.toc[q[2]] = point;
        if (r.rawBlockType != 1)
            gatherCdText(r, pw);
    } else if (adr == 1 && isBcd(q[1]) && q[1] != 0xAA) {
        int track = fromBcd(q[1]), index = fromBcd(q[2]);
        Recording::Seen& s = r.seen[track];
        r.currentTrack = track;
        // Only the first block seen with an index counts, which gives the position where that
        // index begins.
        if (index == 0 && s.index0 == INT32_MIN)
            s.index0 = lba;
        if (index >= 1 && !s.indexes.count(index))
            s.indexes[index] = lba;
    } else if (adr == 2) {
        r.mcn = decodeCatalog(q + 1);
    } else if (adr == 3 && r.currentTrack > 0) {
        r.seen[r.currentTrack].isrc = decodeIsrc(q + 1);
    }
    (void)lba;
}

double Mmc::laserLimit() const
{
    // The furthest point the laser may have reached by now. It cannot pass the data the host has
    // delivered.
    const Recording& r = recording_;
    // In session-at-once the drive writes the lead-in on its own.
    return r.kind == Recording::SessionAtOnce ? std::max(r.next, r.programStart) : r.next;
}

void Mmc::drain(SimDevice& d)
{
    uint64_t now = d.time().nowMs();
    // Moves the laser by the time elapsed since the last call: 500 ms at speed 4 is 150 blocks.
    // The clock is updated even while the laser stands at its limit, so idle time is not credited
    // later.
    if (options_.speed > 0 && laserRunning_ && now > lastDrain_)
        laser_ = std::min(laserLimit(), laser_ + double(now - lastDrain_) * rate(options_) / 1000.0);
    lastDrain_ = now;
}

// Amount of data between position `from` and the host's next block, counted in blocks of 2352
// bytes.
double Mmc::buffered(double from) const
{
    const Recording& r = recording_;
    if (!laserRunning_ || r.kind == Recording::None)
        return 0;
    if (r.kind == Recording::Raw)
        return std::max(0.0, r.next - from);
    // CD-TEXT blocks of the lead-in take 96 bytes each.
    double text = std::max(0.0, r.textEnd - std::max<double>(from, r.leadIn)) * 96 / 2352;
    return text + std::max(0.0, r.next - std::max<double>(from, r.programStart));
}

bool Mmc::waitForBuffer(SimDevice& d, double size)
{
    if (options_.speed <= 0)
        return true;
    const Recording& r = recording_;
    // The first write starts the laser at the lead-in and sets the clock.
    if (!laserRunning_) {
        laserRunning_ = true;
        laser_ = r.leadIn;
        lastDrain_ = d.time().nowMs();
    }
    drain(d);
    // `room` is how much may stay buffered for the new blocks to fit. A 2048 KB buffer holds about
    // 891.6 blocks, so a write of 27 leaves about 864.6.
    double room = std::max(0.0, double(options_.bufferKb) * 1024 / 2352 - size);
    if (buffered(laser_) <= room)
        return true;
    // Where the laser must be for the blocks to fit.
    double target;
    double program = r.kind == Recording::Raw ? 0 : std::max(0.0, double(r.next - r.programStart));
    // If the program blocks alone fit, the laser only has to use up enough text, so the target
    // lies in the lead-in and is scaled by 2352 / 96. Otherwise it must reach into the program
    // area.
    if (r.kind == Recording::SessionAtOnce && program <= room)
        target = r.textEnd - (room - program) * 2352 / 96;
    else
        target = r.next - room;
    uint64_t wait = uint64_t(std::ceil(std::max(0.0, target - laser_) * 1000 / rate(options_)));
    // A drive holds a command for a moment; while it writes its lead-in it answers busy.
    if (wait > 1000)
        return false;
    d.time().sleepMs(std::max<uint64_t>(wait, 1));
    drain(d);
    return true;
}

void Mmc::write10(SimDevice& d, ScsiCommand& c)
{
    const Disc& disc = d.image().disc();
    int lba = static_cast<int32_t>(be32(c.cdb + 2));
    int count = be16(c.cdb + 7);
    Recording& r = recording_;
    // `r` refers to the drive's own recording, so this opens it. Session-at-once has no such step
    // here, because its cue sheet opened the recording before.
    if (r.kind == Recording::None && writeType() == 3 && recordable(disc)) {
        // Raw recording starts with the first block of the lead-in.
        r = Recording();
        r.kind = Recording::Raw;
        r.test = page5_[2] & 0x10;
        r.rawBlockType = page5_[4] & 0x0F;
        r.leadIn = disc.nextLeadIn();
        r.programStart = disc.nextProgramStart();
        r.next = r.leadIn;
        laserRunning_ = false;
    }
    // A recording whose last block has arrived takes no more data.
    if (r.kind == Recording::None || r.finished)
        return c.setCheckCondition(0x05, 0x2C, 0x00);
    if (count == 0)
        return;
    // A host may leave out the announced CD-TEXT and begin at the first pre-gap. Apart from that
    // jump, writes must continue exactly at `r.next`.
    bool skipsCdText
        = r.kind == Recording::SessionAtOnce && r.next == r.leadIn && r.cdTextLeadIn && lba == r.programStart;
    if (lba != r.next && !skipsCdText)
        return checkWithInfo(c, 0x05, 0x21, 0x02, lba);
    if (skipsCdText)
        r.next = r.programStart;

    // Sizes are worked out per block because one command may cross from the lead-in to the program
    // area or between tracks of different forms. Two text blocks and one audio block need 2 * 96 +
    // 2352 = 2544 bytes.
    std::vector<int> sizes(count);
    size_t total = 0;
    for (int i = 0; i < count; ++i) {
        sizes[i] = hostBlockSize(r, lba + i);
        if (sizes[i] < 0 || (r.kind == Recording::Raw && !d.image().inRange(lba + i)))
            return checkWithInfo(c, 0x05, 0x21, 0x02, lba + i);
        total += sizes[i];
    }
    // The buffer must match the sum exactly, since the loop below walks through it by these sizes
    // without further checks.
    if (c.direction != ScsiCommand::Out || c.dataLength != total)
        return invalidField(c, 7);
    double size = 0;
    for (int blockSize : sizes)
        size += blockSize == 96 ? 96.0 / 2352 : 1.0;
    if (!waitForBuffer(d, size))
        return c.setCheckCondition(0x02, 0x04, 0x08); // long write in progress
    Fault f;
    if (d.takeFault(Fault::WriteError, c.cdb[0], lba, count, &f)) {
        checkWithInfo(c, 0x03, 0x0C, 0x00, f.lba >= 0 ? f.lba : lba);
        // A failed test run is simply forgotten, while a failed real one may leave an unusable
        // session on the disc.
        if (r.test)
            r = Recording();
        else
            spoilRecording(d);
        return;
    }

    std::vector<uint8_t> blocks(size_t(count) * ImageFile::kBlock);
    const uint8_t* host = c.data;
    for (int i = 0; i < count; ++i) {
        uint8_t* block = blocks.data() + size_t(i) * ImageFile::kBlock;
        if (r.kind == Recording::Raw)
            composeRawBlock(r, lba + i, host, block);
        else
            composeSaoBlock(r, lba + i, host, sizes[i], block);
        if (r.kind == Recording::SessionAtOnce && lba + i < r.programStart)
            gatherCdText(r, block + kRawBlock);
        host += sizes[i];
    }
    // A test run goes through the same steps and advances the same way, but leaves the image
    // alone.
    if (!r.test) {
        if (!d.image().write(lba, count, blocks.data())) {
            checkWithInfo(c, 0x03, 0x0C, 0x00, lba);
            spoilRecording(d);
            return;
        }
        r.written = true;
    }
    r.next = lba + count;
    // Tracks how far text was delivered, for the buffer calculation; a write that crosses into the
    // program area counts only up to its start.
    if (r.kind == Recording::SessionAtOnce && lba < r.programStart)
        r.textEnd = std::max(r.textEnd, std::min(r.next, r.programStart));
    if (r.kind == Recording::SessionAtOnce && r.next >= r.leadOut)
        recordingFinished(d);
    if (r.kind == Recording::Raw) {
        // In raw mode the host also writes the lead-out. Its start is known from point A2 of the
        // lead-in, and the recording ends once the whole lead-out length has arrived.
        auto a2 = r.toc.find(0xA2);
        if (a2 != r.toc.end()) {
            int leadOut
                = msfToLba(fromBcd(a2->second.p[0]), fromBcd(a2->second.p[1]), fromBcd(a2->second.p[2]));
            if (r.next >= leadOut + disc.nextLeadOutLength())
                recordingFinished(d);
        }
    }
}

void Mmc::recordingFinished(SimDevice& d)
{
    // Set first so that further writes are refused while the drive is still busy. Without timing
    // the session is saved at once.
    recording_.finished = true;
    if (options_.speed <= 0)
        return finishRecording(d);
    drain(d);
    // The laser passes the blocks in the buffer, then the lead-out the drive writes itself.
    int leadOut = recording_.kind == Recording::SessionAtOnce ? d.image().disc().nextLeadOutLength() : 0;
    double remaining = laserRunning_ ? std::max(0.0, recording_.next - laser_) : 0;
    busyFrom_ = d.time().nowMs();
    // With 300 blocks still buffered and a lead-out of 6750, speed 4 takes 7050 * 1000 / 300 =
    // 23500 ms, plus 1. In raw mode the lead-out is already among the host's blocks and adds
    // nothing.
    busyUntil_ = busyFrom_ + uint64_t((remaining + leadOut) * 1000 / rate(options_)) + 1;
    busyAscq_ = 0x08; // long write in progress
    // The disc's description is not saved yet; that happens in `finishRecording`.
    finalizePending_ = true;
}

void Mmc::synchronizeCache(SimDevice& d, ScsiCommand&)
{
    Recording& r = recording_;
    if (r.kind == Recording::None)
        return;
    // All data has arrived, so the command waits out the busy time and then saves the session.
    if (finalizePending_) {
        uint64_t now = d.time().nowMs();
        if (busyUntil_ > now)
            d.time().sleepMs(busyUntil_ - now);
        busyUntil_ = 0;
        return finishRecording(d);
    }
    if (r.kind == Recording::Raw && !r.finished && r.toc.count(0xA2)) {
        const auto& p = r.toc[0xA2].p;
        // A raw session counts as whole once its lead-out start is reached, even if the host did
        // not write the full lead-out.
        if (r.next >= msfToLba(fromBcd(p[0]), fromBcd(p[1]), fromBcd(p[2])))
            return finishRecording(d); // the lead-out began; the session is whole
    }
    if (!r.finished) {
        // The host stopped before the lead-out: what was written is lost for reading.
        drain(d);
        // The blocks still in the buffer are written out first, which takes time as on a real
        // drive.
        if (options_.speed > 0 && laserRunning_ && laserLimit() > laser_)
            d.time().sleepMs(uint64_t((laserLimit() - laser_) * 1000 / rate(options_)));
        spoilRecording(d);
    }
}

// Builds the tracks of a raw session from the collected Q data. It returns false if the table of
// contents is incomplete or contradicts itself, and the caller then treats the session as spoiled.
bool Mmc::rawLayout(SimDevice& d, Recording& r, Session& session, std::vector<Track>& tracks)
{
    const Disc& disc = d.image().disc();
    auto lbaOf = [](const Recording::Point& p) {
        return msfToLba(fromBcd(p.p[0]), fromBcd(p.p[1]), fromBcd(p.p[2]));
    };
    if (!r.toc.count(0xA0) || !r.toc.count(0xA1) || !r.toc.count(0xA2))
        return false;
    int first = fromBcd(r.toc[0xA0].p[0]), last = fromBcd(r.toc[0xA1].p[0]);
    int leadOut = lbaOf(r.toc[0xA2]);
    // The table must continue the disc's numbering, and the host must have written at least up to
    // the lead-out.
    if (first != disc.firstTrackOfNextSession() || last < first || last > 99 || r.next < leadOut)
        return false;
    session.leadOut = leadOut;
    session.discType = r.toc[0xA0].p[1];
    if (session.discType != 0x10 && session.discType != 0x20)
        session.discType = 0;
    for (int n = first; n <= last; ++n) {
        auto point = r.toc.find(toBcd(n));
        if (point == r.toc.end())
            return false;
        Track t;
        t.number = n;
        t.session = session.number;
        t.control = point->second.control;
        t.start = lbaOf(point->second);
        t.pregap = t.start;
        auto seen = r.seen.find(n);
        if (seen != r.seen.end()) {
            // The table of contents gives only the start at index 1. The pre-gap comes from the
            // first block seen with index 0, and without one the track has none.
            if (seen->second.index0 != INT32_MIN && seen->second.index0 < t.start)
                t.pregap = seen->second.index0;
            for (auto [index, where] : seen->second.indexes)
                if (index >= 2)
                    t.indexes.push_back(where);
            t.isrc = seen->second.isrc;
        }
        tracks.push_back(t);
    }
    // Ends can be set only when all pre-gaps are known, because each track runs up to the next
    // one's pre-gap.
    for (size_t i = 0; i < tracks.size(); ++i)
        tracks[i].end = i + 1 < tracks.size() ? tracks[i + 1].pregap : leadOut;
    tracks.front().pregap = std::max(tracks.front().pregap, disc.nextProgramStart());
    for (size_t i = 0; i < tracks.size(); ++i) {
        Track& t = tracks[i];
        if (t.start >= t.end || t.pregap > t.start || (i > 0 && t.pregap < tracks[i - 1].start))
            return false;
        std::vector<int> kept;
        // Keeps only positions that rise strictly inside the track. With start 1000 and end 5000,
        // the list 900, 2000, 6000 is cut down to 2000.
        for (int x : t.indexes)
            if (x > (kept.empty() ? t.start : kept.back()) && x < t.end)
                kept.push_back(x);
        t.indexes = kept;
        if (t.control & 0x04)
            t.mode = recordedDataMode(d.image(), t.start);
    }
    session.mcn
        = r.mcn.find_first_not_of("0123456789") == std::string::npos && r.mcn.size() == 13 ? r.mcn : "";
    return true;
}

void Mmc::finishRecording(SimDevice& d)
{
    // The state is copied and cleared first, so every early return below leaves the drive ready
    // for a new recording.
    Recording r = recording_;
    recording_ = Recording();
    finalizePending_ = false;
    busyUntil_ = 0;
    laserRunning_ = false;
    if (r.test || r.kind == Recording::None)
        return;
    Disc disc = d.image().disc();
    Session s;
    s.number = int(disc.sessions.size()) + 1;
    s.leadIn = r.leadIn;
    s.leadOutLength = disc.nextLeadOutLength();
    if (r.packsComplete || !r.packs.empty())
        s.cdText = r.packs;
    std::vector<Track> tracks;
    if (r.kind == Recording::Raw) {
        if (!rawLayout(d, r, s, tracks)) {
            // Put back because `spoilRecording` reads the recording's position and its `written`
            // flag from there.
            recording_ = r;
            return spoilRecording(d);
        }
        disc.closed = true;
    } else {
        s.leadOut = r.leadOut;
        s.discType = page5_[8];
        s.mcn = r.mcn.find_first_not_of("0123456789") == std::string::npos && r.mcn.size() == 13 ? r.mcn : "";
        for (const PlannedTrack& p : r.tracks) {
            Track t;
            t.number = p.number;
            t.session = s.number;
            t.control = p.control;
            t.mode = trackModeOfForm(p.form);
            // The form says audio but the control nibble says data, so the real mode has to be
            // read from the recorded sector.
            if (p.form == 0x00 && (p.control & 0x04))
                t.mode = recordedDataMode(d.image(), p.start); // a data track sent as audio blocks
            t.pregap = p.pregap;
            t.start = p.start;
            t.end = p.end;
            t.indexes = p.indexes;
            bool isrcOk = p.isrc.size() == 12;
            for (size_t i = 0; i < p.isrc.size() && isrcOk; ++i) {
                char ch = p.isrc[i];
                // The first five characters may be digits or capital letters, the remaining seven
                // must be digits. Anything else is stored as no ISRC.
                isrcOk = i < 5 ? ((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z'))
                               : (ch >= '0' && ch <= '9');
            }
            t.isrc = isrcOk ? p.isrc : "";
            tracks.push_back(t);
        }
        // The top two bits of this mode page byte decide about further sessions: 3 leaves the disc
        // open, any other value closes it.
        disc.closed = (page5_[3] >> 6) != 3;
    }
    disc.sessions.push_back(s);
    disc.tracks.insert(disc.tracks.end(), tracks.begin(), tracks.end());
    d.saveDisc(disc);
}

void Mmc::spoilRecording(SimDevice& d)
{
    Recording r = recording_;
    recording_ = Recording();
    finalizePending_ = false;
    busyUntil_ = 0;
    laserRunning_ = false;
    if (r.test || !r.written)
        return; // nothing reached the disc
    Disc disc = d.image().disc();
    Session s;
    s.number = int(disc.sessions.size()) + 1;
    s.leadIn = r.leadIn;
    // The session is recorded as reaching as far as the host wrote. It gets no tracks and is
    // marked incomplete, so `lastComplete` passes over it, and the disc accepts no further
    // session.
    s.leadOut = std::max(r.next, r.leadIn);
    s.leadOutLength = 0;
    s.complete = false;
    disc.sessions.push_back(s);
    disc.closed = true;
    d.saveDisc(disc);
}

// ---- blanking --------------------------------------------------------------------------

void Mmc::blank(SimDevice& d, ScsiCommand& c)
{
    int type = c.cdb[1] & 0x07;
    bool immediate = c.cdb[1] & 0x10;
    // The checks go from drive to medium to command field to drive state, and nothing is changed
    // before all have passed.
    const Disc& current = d.image().disc();
    if (!options_.writesCdRw)
        return c.setCheckCondition(0x05, 0x20, 0x00); // a CD-R drive has no BLANK
    if (!current.rewritable())
        return c.setCheckCondition(0x05, 0x30, 0x05);
    if (type > 1)
        return invalidField(c, 1);
    if (recording_.kind != Recording::None)
        return c.setCheckCondition(0x05, 0x2C, 0x00);
    bool test = page5_[2] & 0x10;
    // Type 0 covers the disc from lead-in to the last lead-out, type 1 a fixed 6000 blocks. At
    // speed 4 the latter takes 6000 * 1000 / 300 = 20000 ms.
    int blocks = type == 0 ? current.atip.lastLeadOut - current.atip.leadInStart : 6000;
    uint64_t duration = options_.speed > 0 ? uint64_t(blocks) * 1000 / rate(options_) : 0;

    if (!test) {
        // `current` refers to the image's own description, so the changes are made on a copy and
        // take effect through `saveDisc`.
        Disc disc = current;
        disc.sessions.clear();
        disc.tracks.clear();
        disc.closed = false;
        // Only full blanking erases the blocks; the short form just drops the sessions and tracks
        // from the description.
        if (type == 0 && !d.image().eraseBlocks())
            return c.setCheckCondition(0x03, 0x51, 0x00); // erase failure
        if (!d.saveDisc(disc))
            return c.setCheckCondition(0x03, 0x51, 0x00);
    }
    playLba_ = 0;
    if (duration == 0)
        return;
    // The disc is already blank here and only the duration is played out. With the immediate bit
    // the command returns and the drive stays busy, otherwise the command itself takes that long.
    if (immediate) {
        busyFrom_ = d.time().nowMs();
        busyUntil_ = busyFrom_ + duration;
        busyAscq_ = 0x07; // operation in progress
    } else {
        d.time().sleepMs(duration);
    }
}

} // namespace aspi::sim
