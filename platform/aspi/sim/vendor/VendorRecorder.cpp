/*
 * Runs the commands that the vendor recorders share and keeps the state of a recording from its
 * layout to the saved session. execute() answers the common commands, lends a few to the MMC set
 * and leaves the rest to the family's executeOwn(). A layout grows in `plan_` through addEntry()
 * and is checked by finishPlan(); startRecording() then opens `recording_`, and placeWrite() and
 * writeBlocks() take the blocks in strict order. finishRecording() turns both into a session on
 * the disc, while spoilRecording() ends a failed one, and each clears the plan and the recording.
 * The functions at the end build a drive of a family over an image.
 */
#include "platform/aspi/sim/vendor/VendorRecorder.h"

#include "platform/aspi/sim/Codec.h"
#include "platform/aspi/sim/MmcCommon.h"
#include "platform/aspi/sim/SimDrive.h"
#include "platform/aspi/sim/vendor/SonyRecorder.h"
#include "platform/aspi/sim/vendor/TeacRecorder.h"
#include "platform/aspi/sim/vendor/YamahaRecorder.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>

namespace aspi::sim
{

namespace
{

// composeBlock() copies 2352 bytes for any size it has no case for, so a smaller size let through
// here would make it read beyond the host's block.
bool validHostSize(int size)
{
    return size == 2048 || size == 2336 || size == 2352;
}

} // namespace

VendorRecorder::VendorRecorder(VendorFamily family, const DriveOptions& options)
    : family_(family)
    , options_(options)
    , mmc_(options)
{
}

VendorRecorder::~VendorRecorder() = default;

// An unknown code gives a shared empty page. A reference to a real page should not be kept across
// a MODE SELECT, which replaces the whole map.
const std::vector<uint8_t>& VendorRecorder::page(int code) const
{
    static const std::vector<uint8_t> none;
    auto it = pages_.find(code);
    return it == pages_.end() ? none : it->second;
}

// 0xE6 means different commands in different families, so its name depends on the drive. Codes not
// listed take their names from the MMC set.
const char* VendorRecorder::name(uint8_t op) const
{
    switch (op) {
    case 0x15:
        return "MODE-SELECT(6)";
    case 0x1A:
        return "MODE-SENSE(6)";
    case 0x25:
        return "READ-CAPACITY";
    case 0x28:
        return "READ(10)";
    case 0x2A:
        return "WRITE(10)";
    case 0x43:
        return "READ-TOC";
    case 0xB3:
        return "SET-LIMITS";
    case 0xC2:
        return "SET-SUBCODE";
    case 0xD8:
        return "READ-CD-DA";
    case 0xE0:
        return "SONY-CUE-SHEET";
    case 0xE1:
        return "SONY-WRITE";
    case 0xE2:
        return "SONY-ABORT";
    case 0xE4:
        return "CLEAR-SUBCODE";
    case 0xE6:
        return family_ == VendorFamily::Yamaha ? "WRITE-TRACK" : "NEXT-WRITABLE-ADDRESS";
    case 0xEA:
        return "YAMAHA-CUE-SHEET";
    case 0xEC:
        return "JUDGE-OPC";
    case 0xF8:
        return "WRITE-PARAMETERS";
    default:
        return mmc_.name(op);
    }
}

// The list is complete in itself: the MMC set is not asked, so a command added to a family counts
// as working without a disc until it is entered here.
bool VendorRecorder::needsMedium(uint8_t op) const
{
    switch (op) {
    case 0x00:
    case 0x25:
    case 0x28:
    case 0x2A:
    case 0x35:
    case 0x42:
    case 0x43:
    case 0xB3:
    case 0xC2:
    case 0xD8:
    case 0xE0:
    case 0xE1:
    case 0xE4:
    case 0xE6:
    case 0xEA:
    case 0xEC:
        return true;
    default:
        return false;
    }
}

bool VendorRecorder::busy(SimDevice&, ScsiCommand&)
{
    return false;
}

// A reset alone does not end a recording. Only an open tray does, and then whatever was written
// becomes an incomplete session.
void VendorRecorder::reset(SimDevice& d)
{
    if (recording_.active && d.trayOpen())
        spoilRecording(d);
    mmc_.reset(d);
}

// Only the six commands listed for it reach the MMC set. Any other code that executeOwn() declines
// is refused, even if the MMC set would know it.
void VendorRecorder::execute(SimDevice& d, ScsiCommand& c)
{
    switch (c.cdb[0]) {
    case 0x15:
        return modeSelect6(d, c);
    case 0x1A:
        return modeSense6(d, c);
    case 0x25:
        return readCapacity(d, c);
    case 0x28:
        return read10(d, c);
    case 0x43:
        return readToc(d, c);
    case 0xD8:
        return readCdDa(d, c);
    case 0x00: // TEST UNIT READY
    case 0x03: // REQUEST SENSE
    case 0x12: // INQUIRY
    case 0x1B: // START STOP UNIT
    case 0x1E: // PREVENT ALLOW MEDIUM REMOVAL
    case 0x42: // READ SUB-CHANNEL
        return mmc_.execute(d, c);
    default:
        break;
    }
    if (!executeOwn(d, c))
        c.setCheckCondition(0x05, 0x20, 0x00); // invalid command operation code
}

// ---- mode pages ----------------------------------------------------------------------------

void VendorRecorder::modeSense6(SimDevice& d, ScsiCommand& c)
{
    // Dropping the two upper bits means that current, default and changeable values are all
    // answered with the current page.
    const int code = c.cdb[2] & 0x3F;
    std::vector<uint8_t> out = { 0, 0, 0, 8, uint8_t(density_), 0, 0, 0, 0, 0, 0, 0 };
    put24(out.data() + 9, blockLength_);
    if (code != 0) {
        auto it = pages_.find(code);
        if (it == pages_.end())
            return invalidField(c, 2);
        std::vector<uint8_t> page = it->second;
        // Works on a copy, so the disc's values never enter the stored page. The fixed offsets
        // hold because MODE SELECT cannot change a page's size.
        if (isSony() && code == 0x22) {
            // Disc information: state, capacity and lead-in start of the disc in the drive.
            const Disc& disc = d.image().disc();
            page[16] = disc.blank() ? 0x00 : 0xC0;
            // The capacity is split as a plain length in binary, without the two-second offset of
            // an address: 333000 blocks give 74, 0, 0.
            const int capacity = disc.atip.lastLeadOut;
            page[13] = uint8_t(capacity / 4500);
            page[14] = uint8_t(capacity / 75 % 60);
            page[15] = uint8_t(capacity % 75);
            lbaToMsf(disc.atip.leadInStart, page[25], page[26], page[27]);
        }
        out.insert(out.end(), page.begin(), page.end());
    }
    // The length byte does not count itself; header and descriptor alone give 11.
    out[0] = uint8_t(out.size() - 1);
    answer(c, out, c.cdb[4]);
}

// Takes the whole list or nothing: density, block length and pages are changed in local copies and
// stored only after the last page has passed.
void VendorRecorder::modeSelect6(SimDevice&, ScsiCommand& c)
{
    const size_t n = std::min<size_t>(c.cdb[4], c.direction == ScsiCommand::Out ? c.dataLength : 0);
    const uint8_t* p = c.data;
    // An empty list is a valid request that changes nothing, while one to three bytes cannot hold
    // the header.
    if (n < 4)
        return n == 0 ? void() : c.setCheckCondition(0x05, 0x1A, 0x00);
    const size_t descriptorLength = p[3];
    if (4 + descriptorLength > n || (descriptorLength != 0 && descriptorLength != 8))
        return c.setCheckCondition(0x05, 0x26, 0x00);
    int density = density_, length = blockLength_;
    if (descriptorLength == 8) {
        density = p[4];
        length = be24(p + 9);
        // Acceptance here does not promise that READ(10) can deliver the length: 2056 and 2324
        // have no offset there and are refused on reading.
        const bool known = length == 2048 || length == 2056 || length == 2324 || length == 2336
            || length == 2340 || length == 2352;
        if (!known)
            return c.setCheckCondition(0x05, 0x26, 0x00);
    }
    std::map<int, std::vector<uint8_t>> pages = pages_;
    size_t pos = 4 + descriptorLength;
    while (pos + 2 <= n) {
        const int code = p[pos] & 0x3F;
        const size_t pageLength = size_t(p[pos + 1]) + 2;
        auto it = pages.find(code);
        // The host can overwrite pages the drive already has, at their exact size, but cannot add
        // or resize any.
        if (pos + pageLength > n || it == pages.end() || it->second.size() != pageLength)
            return c.setCheckCondition(0x05, 0x26, 0x00);
        it->second.assign(p + pos, p + pos + pageLength);
        // Clears the upper two bits of the code byte, so that the stored page starts with its bare
        // code.
        it->second[0] = uint8_t(code);
        pos += pageLength;
    }
    pages_ = pages;
    density_ = density;
    blockLength_ = length;
}

// ---- layout --------------------------------------------------------------------------------

bool VendorRecorder::addEntry(
    const Disc& disc, int tno, int index, int control, int mode, int hostSize, int time, std::string& why)
{
    // Entries must come in order of time. The first one with a new track number opens the track
    // and ends the previous one; later ones add its indexes. For example (1, index 0, -150), (1,
    // index 1, 0), (2, index 1, 15000) gives track 1 a pre-gap from -150, a start at 0 and an end
    // at 15000, and track 2 no pre-gap.
    std::vector<PlannedTrack>& tracks = plan_.tracks;
    if (tracks.empty() || tracks.back().number != tno) {
        // Numbers continue from the disc or the previous track without holes. The very first entry
        // must be an index 0, while later tracks may open with index 1.
        const int expected = tracks.empty() ? disc.firstTrackOfNextSession() : tracks.back().number + 1;
        if (tno != expected || (index != 0 && index != 1) || (tracks.empty() && index != 0)) {
            why = "track " + std::to_string(tno);
            return false;
        }
        // The previous track must have received its index 1 before another can follow.
        if (!tracks.empty() && (tracks.back().start == INT32_MIN || time < tracks.back().start)) {
            why = "times out of order";
            return false;
        }
        PlannedTrack t;
        t.number = tno;
        t.control = control;
        t.mode = mode;
        t.hostSize = hostSize;
        t.pregap = time;
        // INT32_MIN marks a missing index 1. Zero or -1 would not do, as both are possible block
        // addresses.
        t.start = index == 1 ? time : INT32_MIN;
        if (!tracks.empty())
            tracks.back().end = time;
        tracks.push_back(t);
        return true;
    }
    PlannedTrack& t = tracks.back();
    // `indexes` starts with index 2, so a track with one stored index expects number 3 next.
    const int expectedIndex = t.start == INT32_MIN ? 1 : int(t.indexes.size()) + 2;
    const int previous = t.indexes.empty() ? (t.start == INT32_MIN ? t.pregap : t.start) : t.indexes.back();
    // Index 1 may fall on the pre-gap's own time, which makes an empty pre-gap, but higher indexes
    // must move forward.
    if (index != expectedIndex || time < previous || (index > 1 && time == previous)) {
        why = "index " + std::to_string(index) + " of track " + std::to_string(tno);
        return false;
    }
    if (index == 1)
        t.start = time;
    else
        t.indexes.push_back(time);
    return true;
}

// Closes the layout and checks what single entries could not show. `ready` is set only when
// everything fits; on failure `why` holds the reason and the entries stay in the plan.
bool VendorRecorder::finishPlan(const Disc& disc, std::string& why)
{
    if (plan_.tracks.empty() || plan_.leadOut == 0) {
        why = "no tracks or no lead-out";
        return false;
    }
    // No later track has set the end of the last one, so the lead-out does. This must come before
    // the check of the lengths.
    plan_.tracks.back().end = plan_.leadOut;
    for (const PlannedTrack& t : plan_.tracks)
        if (t.start == INT32_MIN || t.end <= t.start) {
            why = "track " + std::to_string(t.number) + " without index 1";
            return false;
        }
    // Blocks are stored from this address on, so the plan has to start exactly where the disc's
    // recorded part lets it continue.
    if (plan_.tracks.front().pregap != disc.nextProgramStart()) {
        why = "first pre-gap not at the start of the program area";
        return false;
    }
    if (plan_.leadOut > disc.atip.lastLeadOut) {
        why = "session longer than the disc";
        return false;
    }
    if (plan_.tracks.back().number > 99) {
        why = "more than 99 tracks";
        return false;
    }
    plan_.ready = true;
    return true;
}

// A track covers its pre-gap up to, but not including, its end, so lead-in and lead-out addresses
// give null. The pointer dies with the plan when the recording is finished or spoiled.
const VendorRecorder::PlannedTrack* VendorRecorder::trackOf(int lba) const
{
    for (const PlannedTrack& t : plan_.tracks)
        if (lba >= t.pregap && lba < t.end)
            return &t;
    return nullptr;
}

void VendorRecorder::composeBlock(
    int lba, const PlannedTrack& t, const uint8_t* host, int hostSize, uint8_t* block) const
{
    // Builds one image block, 2352 main-channel bytes and then the sub-channel, from what the host
    // sent. Clearing it first leaves zeros wherever no later step writes.
    std::memset(block, 0, ImageFile::kBlock);
    switch (hostSize) {
    case 2048:
        // The data and header must be in place before the block is completed, since the check
        // codes are computed from them.
        std::memcpy(block + 16, host, 2048);
        writeSyncAndHeader(block, lba, 1);
        completeMode1(block, lba);
        break;
    case 2336:
        std::memcpy(block + 16, host, 2336);
        writeSyncAndHeader(block, lba, 2);
        // An XA block carries its four subheader bytes twice. When the copies differ, the block is
        // kept as plain mode 2 without XA check codes.
        if (std::memcmp(block + 16, block + 20, 4) == 0)
            completeMode2Xa(block, lba);
        break;
    default:
        std::memcpy(block, host, 2352);
        break;
    }
    // Each stored index reached adds one: with indexes at 1000 and 2000, block 1500 has index 2.
    int index = lba < t.start ? 0 : 1;
    for (int i : t.indexes)
        if (lba >= i)
            ++index;
    uint8_t q[12];
    positionQ(t.control, t.number, index, t.start, lba, q);
    putQ(block + kRawBlock, q);
    putP(block + kRawBlock, index == 0);
}

bool VendorRecorder::store(
    SimDevice& d, ScsiCommand& c, int lba, int count, const uint8_t* host, int hostSize)
{
    // Every block is composed before any is stored, so an address outside the plan or image
    // refuses the whole command, writes nothing and leaves the recording open. Errors after this
    // point spoil it.
    std::vector<uint8_t> blocks(size_t(count) * ImageFile::kBlock);
    for (int i = 0; i < count; ++i) {
        const PlannedTrack* t = trackOf(lba + i);
        if (!t || !d.image().inRange(lba + i)) {
            checkWithInfo(c, 0x05, 0x21, 0x02, lba + i);
            return false;
        }
        composeBlock(lba + i, *t, host, hostSize, blocks.data() + size_t(i) * ImageFile::kBlock);
        host += hostSize;
    }
    Fault f;
    if (d.takeFault(Fault::WriteError, c.cdb[0], lba, count, &f)) {
        checkWithInfo(c, 0x03, 0x0C, 0x00, f.lba >= 0 ? f.lba : lba);
        spoilRecording(d);
        return false;
    }
    // A test write passes the same checks and scripted faults but leaves the image alone. As
    // `written` stays false, spoiling it does not mark the disc either.
    if (!recording_.test) {
        if (!d.image().write(lba, count, blocks.data())) {
            checkWithInfo(c, 0x03, 0x0C, 0x00, lba);
            spoilRecording(d);
            return false;
        }
        recording_.written = true;
    }
    // Advances in test mode too, because placeWrite() and the end check in writeBlocks() rely on
    // it.
    recording_.next = lba + count;
    return true;
}

// The 96 bytes hold four packs, each of 24 six-bit symbols that make 18 bytes. Packs with a bad
// CRC or a type outside 0x80 to 0x8F are passed over.
void VendorRecorder::gatherCdText(const uint8_t* pw)
{
    for (int p = 0; p < 4; ++p) {
        uint8_t pack[18];
        packFromSymbols(pw + 24 * p, pack);
        if (!packCrcValid(pack) || pack[0] < 0x80 || pack[0] > 0x8F)
            continue;
        // The lead-in repeats its packs, so the return of the first one means that the set is
        // complete. The size limit bounds the buffer when that never happens.
        if (packs_.size() >= 18 && std::memcmp(pack, packs_.data(), 18) == 0)
            cdTextCycled_ = true; // the records start again
        if (!cdTextCycled_ && packs_.size() < 8 * 256 * 18)
            packs_.insert(packs_.end(), pack, pack + 18);
    }
}

void VendorRecorder::finishRecording(SimDevice& d)
{
    // Copies the state and clears it first, so the drive is ready for a new layout on every way
    // out. A test write ends here with the disc unchanged.
    const Plan plan = plan_;
    const Recording r = recording_;
    recording_ = Recording();
    plan_ = Plan();
    if (r.test)
        return;
    Disc disc = d.image().disc();
    Session s;
    s.number = int(disc.sessions.size()) + 1;
    // The lead-in and lead-out length are asked of the disc as it was before this session joins
    // it.
    s.leadIn = disc.nextLeadIn();
    s.leadOut = plan.leadOut;
    s.leadOutLength = disc.nextLeadOutLength();
    s.discType = plan.discType;
    // A catalog number that is not exactly 13 digits is dropped rather than stored.
    s.mcn = plan.mcn.size() == 13 && plan.mcn.find_first_not_of("0123456789") == std::string::npos ? plan.mcn
                                                                                                   : "";
    if (plan.cdTextLeadIn)
        s.cdText = packs_;
    for (const PlannedTrack& p : plan.tracks) {
        Track t;
        t.number = p.number;
        t.session = s.number;
        t.control = p.control;
        t.mode = p.mode;
        // A negative mode was left open by the layout. The header of the block at index 1 settles
        // it: 1 gives mode 1, anything else, or a failed read, gives mode 2.
        if (t.mode < 0) { // Teac: the mode the blocks arrived in
            uint8_t block[ImageFile::kBlock];
            t.mode = d.image().read(p.start, block) && block[15] == 1 ? 1 : 2;
        }
        t.pregap = p.pregap;
        t.start = p.start;
        t.end = p.end;
        t.indexes = p.indexes;
        t.isrc = p.isrc.size() == 12 ? p.isrc : "";
        disc.tracks.push_back(t);
    }
    disc.sessions.push_back(s);
    disc.closed = !multiSession();
    d.saveDisc(disc);
}

// Leaves the disc alone if nothing reached the image. Otherwise it adds an incomplete session
// without tracks, ending where writing stopped, and closes the disc.
void VendorRecorder::spoilRecording(SimDevice& d)
{
    const Recording r = recording_;
    recording_ = Recording();
    plan_ = Plan();
    if (r.test || !r.written)
        return;
    Disc disc = d.image().disc();
    Session s;
    s.number = int(disc.sessions.size()) + 1;
    s.leadIn = disc.nextLeadIn();
    s.leadOut = std::max(r.next, s.leadIn);
    s.leadOutLength = 0;
    s.complete = false;
    disc.sessions.push_back(s);
    disc.closed = true;
    d.saveDisc(disc);
}

// Needs a plan with at least one track, as the first block expected is the start of that track's
// pre-gap. Any earlier recording state is discarded.
void VendorRecorder::startRecording()
{
    recording_ = Recording();
    recording_.active = true;
    recording_.test = testWrite();
    recording_.next = plan_.tracks.front().pregap;
}

// ---- writing -------------------------------------------------------------------------------

bool VendorRecorder::placeWrite(
    ScsiCommand& c, int lba, int count, const PlannedTrack*& first, const PlannedTrack*& last)
{
    // Each write must continue exactly where the last one ended: after 26 blocks from -150 only
    // -124 is accepted. A wrong address is refused without spoiling the recording.
    if (lba != recording_.next) {
        checkWithInfo(c, 0x05, 0x21, 0x02, lba);
        return false;
    }
    // The two tracks differ when the write crosses a track boundary. `count` must be at least 1,
    // or `last` would be looked up before `lba`.
    first = trackOf(lba);
    last = trackOf(lba + count - 1);
    if (!first || !last) {
        checkWithInfo(c, 0x05, 0x21, 0x02, lba);
        return false;
    }
    return true;
}

bool VendorRecorder::writeBlocks(SimDevice& d, ScsiCommand& c, int lba, int count, int hostSize)
{
    // The length must match exactly, for instance 23520 bytes for 10 blocks of 2352, because
    // store() reads that much from the host's buffer.
    if (!validHostSize(hostSize) || c.direction != ScsiCommand::Out
        || c.dataLength != uint32_t(count * hostSize)) {
        invalidField(c, 7);
        return false;
    }
    if (!store(d, c, lba, count, c.data, hostSize))
        return false;
    // Only notes that the lead-out was reached; the session is saved by finishRecording().
    if (recording_.next >= plan_.leadOut)
        recording_.finished = true;
    return true;
}

// ---- making drives ---------------------------------------------------------------------------

bool vendorFamilyByName(const std::string& name, VendorFamily& family)
{
    // Names must match exactly, and an unknown one leaves `family` as it was.
    if (name == "yamaha")
        family = VendorFamily::Yamaha;
    else if (name == "teac")
        family = VendorFamily::Teac;
    else if (name == "sony-cdu920")
        family = VendorFamily::Sony920;
    else if (name == "sony-cdu948")
        family = VendorFamily::Sony948;
    else
        return false;
    return true;
}

// Both Sony models share one class, which is told which of them it is.
std::unique_ptr<VendorRecorder> makeVendorRecorder(VendorFamily family, const DriveOptions& options)
{
    if (family == VendorFamily::Yamaha)
        return std::make_unique<YamahaRecorder>(options);
    if (family == VendorFamily::Teac)
        return std::make_unique<TeacRecorder>(options);
    return std::make_unique<SonyRecorder>(family, options);
}

std::shared_ptr<SimDevice> makeVendorDrive(const std::string& path, VendorFamily family,
    const DriveOptions& options, const std::string& media, std::shared_ptr<Clock> clock,
    VendorRecorder** commands, std::string& error)
{
    // With the error code, exists() does not throw. A path that cannot be examined counts as
    // absent, and creating the image then decides.
    std::error_code ec;
    if (!std::filesystem::exists(path, ec) && !createImage(path, media.empty() ? "cdr" : media, error))
        return nullptr;
    auto image = ImageFile::open(path, error);
    if (!image)
        return nullptr;
    auto set = makeVendorRecorder(family, options);
    // Taken before the set moves into the device, which owns it from then on. The caller's pointer
    // is valid only as long as the device lives, and it is not set when the image fails to open.
    if (commands)
        *commands = set.get();
    return std::make_shared<SimDevice>(std::move(image), std::move(set), options, std::move(clock));
}

} // namespace aspi::sim
