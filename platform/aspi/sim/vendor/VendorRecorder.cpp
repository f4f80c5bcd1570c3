#include "platform/aspi/sim/vendor/VendorRecorder.h"

#include "platform/aspi/sim/Codec.h"
#include "platform/aspi/sim/MmcCommon.h"
#include "platform/aspi/sim/SimDrive.h"

#include <algorithm>
#include <climits>
#include <filesystem>

namespace aspi::sim
{

namespace
{

bool bcdTime(const uint8_t* msf, int& lba)
{
    if (!isBcd(msf[0]) || !isBcd(msf[1]) || !isBcd(msf[2]))
        return false;
    const int m = fromBcd(msf[0]), s = fromBcd(msf[1]), f = fromBcd(msf[2]);
    if (s > 59 || f > 74)
        return false;
    lba = msfToLba(m, s, f);
    return true;
}

void putBcdMsf(uint8_t* p, int lba)
{
    uint8_t m, s, f;
    lbaToMsf(lba, m, s, f);
    p[0] = toBcd(m);
    p[1] = toBcd(s);
    p[2] = toBcd(f);
}

// 18-byte CD-TEXT pack from 24 six-bit symbols.
void packFromSymbols(const uint8_t* symbols, uint8_t* pack)
{
    for (int i = 0; i < 6; ++i) {
        const uint32_t v = uint32_t(symbols[4 * i] & 0x3F) << 18 | uint32_t(symbols[4 * i + 1] & 0x3F) << 12
            | uint32_t(symbols[4 * i + 2] & 0x3F) << 6 | (symbols[4 * i + 3] & 0x3F);
        pack[3 * i] = uint8_t(v >> 16);
        pack[3 * i + 1] = uint8_t(v >> 8);
        pack[3 * i + 2] = uint8_t(v);
    }
}

bool packCrcValid(const uint8_t* pack)
{
    const uint16_t crc = crc16(pack, 16);
    return pack[16] == uint8_t(~(crc >> 8)) && pack[17] == uint8_t(~crc);
}

int indexAt(const Track& t, int lba)
{
    if (lba < t.start)
        return 0;
    int index = 1;
    for (int i : t.indexes)
        if (lba >= i)
            ++index;
    return index;
}

// Q of a block in the program area (ADR 1), CRC included.
void positionQ(int control, int number, int index, int start, int lba, uint8_t q[12])
{
    std::memset(q, 0, 12);
    const int rel = index == 0 ? start - lba : lba - start;
    uint8_t am, as, af;
    lbaToMsf(lba, am, as, af);
    q[0] = uint8_t(control << 4 | 1);
    q[1] = toBcd(number);
    q[2] = toBcd(index);
    q[3] = toBcd(rel / 4500);
    q[4] = toBcd(rel / 75 % 60);
    q[5] = toBcd(rel % 75);
    q[7] = toBcd(am);
    q[8] = toBcd(as);
    q[9] = toBcd(af);
    finishQ(q);
}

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
    switch (family_) {
    case VendorFamily::Yamaha:
        pages_[0x31] = { 0x31, 0x02, 0x00, 0x20 };
        pages_[0x32] = { 0x32, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00 };
        break;
    case VendorFamily::Teac:
        pages_[0x21] = { 0x21, 0x01, 0x00 };
        pages_[0x22] = { 0x22, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00 };
        pages_[0x31] = { 0x31, 0x02, 0x02, 0x00 };
        break;
    case VendorFamily::Sony920:
    case VendorFamily::Sony948:
        pages_[0x20] = std::vector<uint8_t>(8, 0);
        pages_[0x20][0] = 0x20;
        pages_[0x20][1] = 0x06;
        pages_[0x22] = std::vector<uint8_t>(32, 0);
        pages_[0x22][0] = 0x22;
        pages_[0x22][1] = 0x1E;
        pages_[0x31] = { 0x31, 0x02, 0x00, 0x00 };
        break;
    }
}

VendorRecorder::~VendorRecorder() = default;

const std::vector<uint8_t>& VendorRecorder::page(int code) const
{
    static const std::vector<uint8_t> none;
    auto it = pages_.find(code);
    return it == pages_.end() ? none : it->second;
}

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

void VendorRecorder::reset(SimDevice& d)
{
    if (recording_.active && d.trayOpen())
        spoilRecording(d);
    mmc_.reset(d);
}

void VendorRecorder::execute(SimDevice& d, ScsiCommand& c)
{
    const bool yamaha = family_ == VendorFamily::Yamaha, teac = family_ == VendorFamily::Teac;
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
    case 0x2A:
        if (yamaha || teac)
            return write10(d, c);
        break;
    case 0x35:
        if (yamaha)
            return synchronizeCache(d, c);
        break;
    case 0xEA:
        if (yamaha)
            return yamahaCueSheet(d, c);
        break;
    case 0xE6:
        if (yamaha)
            return writeTrack(d, c);
        if (teac)
            return nextWritableAddress(d, c);
        break;
    case 0xEC:
        if (teac)
            return judgeOrCalibrate(d, c);
        break;
    case 0xE4:
        if (teac)
            return clearSubcodes(d, c);
        break;
    case 0xB3:
        if (teac)
            return setLimits(d, c);
        break;
    case 0xC2:
        if (teac)
            return setSubcodeData(d, c);
        break;
    case 0xE0:
        if (isSony())
            return sonyCueSheet(d, c);
        break;
    case 0xE1:
        if (isSony())
            return sonyWrite(d, c);
        break;
    case 0xE2:
        if (isSony())
            return sonyAbort(d, c);
        break;
    case 0xF8:
        if (family_ == VendorFamily::Sony948)
            return sonyWriteParameters(d, c);
        break;
    default:
        break;
    }
    c.setCheckCondition(0x05, 0x20, 0x00); // invalid command operation code
}

// ---- mode pages ----------------------------------------------------------------------------

void VendorRecorder::modeSense6(SimDevice& d, ScsiCommand& c)
{
    const int code = c.cdb[2] & 0x3F;
    std::vector<uint8_t> out = { 0, 0, 0, 8, uint8_t(density_), 0, 0, 0, 0, 0, 0, 0 };
    put24(out.data() + 9, blockLength_);
    if (code != 0) {
        auto it = pages_.find(code);
        if (it == pages_.end())
            return invalidField(c, 2);
        std::vector<uint8_t> page = it->second;
        if (isSony() && code == 0x22) {
            // Disc information: state, capacity and lead-in start of the disc in the drive.
            const Disc& disc = d.image().disc();
            page[16] = disc.blank() ? 0x00 : 0xC0;
            const int capacity = disc.atip.lastLeadOut;
            page[13] = uint8_t(capacity / 4500);
            page[14] = uint8_t(capacity / 75 % 60);
            page[15] = uint8_t(capacity % 75);
            lbaToMsf(disc.atip.leadInStart, page[25], page[26], page[27]);
        }
        out.insert(out.end(), page.begin(), page.end());
    }
    out[0] = uint8_t(out.size() - 1);
    answer(c, out, c.cdb[4]);
}

void VendorRecorder::modeSelect6(SimDevice&, ScsiCommand& c)
{
    const size_t n = std::min<size_t>(c.cdb[4], c.direction == ScsiCommand::Out ? c.dataLength : 0);
    const uint8_t* p = c.data;
    if (n < 4)
        return n == 0 ? void() : c.setCheckCondition(0x05, 0x1A, 0x00);
    const size_t descriptorLength = p[3];
    if (4 + descriptorLength > n || (descriptorLength != 0 && descriptorLength != 8))
        return c.setCheckCondition(0x05, 0x26, 0x00);
    int density = density_, length = blockLength_;
    if (descriptorLength == 8) {
        density = p[4];
        length = be24(p + 9);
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
        if (pos + pageLength > n || it == pages.end() || it->second.size() != pageLength)
            return c.setCheckCondition(0x05, 0x26, 0x00);
        it->second.assign(p + pos, p + pos + pageLength);
        it->second[0] = uint8_t(code);
        pos += pageLength;
    }
    pages_ = pages;
    density_ = density;
    blockLength_ = length;
}

bool VendorRecorder::testWrite() const
{
    switch (family_) {
    case VendorFamily::Yamaha:
        return (page(0x31)[3] & 0x0F) == 1;
    case VendorFamily::Teac:
        return page(0x21)[2] != 0;
    default:
        return page(0x20)[3] == 2;
    }
}

bool VendorRecorder::multiSession() const
{
    if (family_ == VendorFamily::Teac)
        return page(0x22)[4] == 4;
    if (family_ == VendorFamily::Sony948)
        return writeParameters_[3] == 0xC0;
    return false;
}

// ---- reading -------------------------------------------------------------------------------

void VendorRecorder::readCapacity(SimDevice& d, ScsiCommand& c)
{
    const Disc& disc = d.image().disc();
    std::vector<uint8_t> out(8, 0);
    if (family_ == VendorFamily::Yamaha && disc.blank()) {
        put32(out.data(), uint32_t(disc.atip.lastLeadOut)); // a blank disc: its capacity, no block length
    } else if (family_ == VendorFamily::Teac && (c.cdb[9] & 0x80)) {
        put32(out.data(), uint32_t(disc.atip.lastLeadOut));
        put32(out.data() + 4, 2048);
    } else {
        put32(out.data(), uint32_t(std::max(0, disc.lastReadable())));
        put32(out.data() + 4, 2048);
    }
    answer(c, out, 8);
}

void VendorRecorder::read10(SimDevice& d, ScsiCommand& c)
{
    const Disc& disc = d.image().disc();
    const int lba = int32_t(be32(c.cdb + 2));
    const int count = be16(c.cdb + 7);
    std::vector<uint8_t> out;
    uint8_t block[ImageFile::kBlock];
    for (int i = 0; i < count; ++i) {
        const int l = lba + i;
        const Track* t = disc.trackAt(l);
        if (!t)
            return checkWithInfo(c, 0x05, 0x21, 0x00, l);
        if (d.takeFault(Fault::MediumError, c.cdb[0], l, 1, nullptr) || !d.image().read(l, block))
            return checkWithInfo(c, 0x03, 0x11, 0x00, l);
        int from = -1;
        const int size = blockLength_;
        if (t->mode != 0) {
            switch (blockLength_) {
            case 2048:
                from = block[15] == 1 ? 16 : 24;
                break;
            case 2336:
                from = 16;
                break;
            case 2340:
                from = 12;
                break;
            case 2352:
                from = 0;
                break;
            default:
                break;
            }
        }
        if (from < 0)
            return checkWithInfo(c, 0x05, 0x64, 0x00, l); // illegal mode for this track
        out.insert(out.end(), block + from, block + from + size);
    }
    answer(c, out, out.size());
}

void VendorRecorder::readCdDa(SimDevice& d, ScsiCommand& c)
{
    const Disc& disc = d.image().disc();
    const int lba = int32_t(be32(c.cdb + 2));
    const int count = int(be32(c.cdb + 6));
    if (c.cdb[10] != 1 || count < 0 || count > 1000)
        return invalidField(c, c.cdb[10] != 1 ? 10 : 6);
    std::vector<uint8_t> out;
    out.reserve(size_t(count) * 2368);
    uint8_t block[ImageFile::kBlock];
    for (int i = 0; i < count; ++i) {
        const int l = lba + i;
        const Track* t = disc.trackAt(l);
        if (!t)
            return checkWithInfo(c, 0x05, 0x21, 0x00, l);
        if (d.takeFault(Fault::MediumError, c.cdb[0], l, 1, nullptr) || !d.image().read(l, block))
            return checkWithInfo(c, 0x03, 0x11, 0x00, l);
        out.insert(out.end(), block, block + kRawBlock);
        uint8_t q[12];
        const int index = indexAt(*t, l);
        positionQ(t->control, t->number, index, t->start, l, q);
        // Now and then the disc's catalog number or the track's ISRC takes the place of the
        // position, never at a track or index boundary.
        bool boundary = l == t->pregap || l == t->start || l + 1 == t->end;
        for (int i : t->indexes)
            boundary = boundary || l == i;
        const Session* session = disc.session(t->session);
        uint8_t am, as, af;
        lbaToMsf(l, am, as, af);
        if (index > 0 && !boundary && session && !session->mcn.empty() && l % 100 == 10) {
            std::memset(q, 0, 12);
            q[0] = uint8_t(t->control << 4 | 2);
            encodeCatalog(session->mcn, q + 1);
            q[9] = toBcd(af);
            finishQ(q);
        } else if (index > 0 && !boundary && t->mode == 0 && !t->isrc.empty() && l % 100 == 60) {
            std::memset(q, 0, 12);
            q[0] = uint8_t(t->control << 4 | 3);
            encodeIsrc(t->isrc, q + 1);
            q[9] = toBcd(af);
            finishQ(q);
        }
        uint8_t sub[16] = {};
        if (isSony()) {
            std::memcpy(sub, q, 12);
        } else {
            // CONTROL and ADR in bytes of their own, no zero byte and no CRC.
            sub[0] = uint8_t(q[0] >> 4);
            sub[1] = uint8_t(q[0] & 0x0F);
            std::memcpy(sub + 2, q + 1, 5);
            std::memcpy(sub + 7, q + 7, 3);
        }
        sub[15] = index == 0 ? 0x80 : 0x00;
        out.insert(out.end(), sub, sub + 16);
    }
    answer(c, out, out.size());
}

void VendorRecorder::readToc(SimDevice& d, ScsiCommand& c)
{
    const Disc& disc = d.image().disc();
    const size_t allocation = be16(c.cdb + 7);
    std::vector<uint8_t> out(4, 0);
    const Session* last = nullptr;
    for (const Session& s : disc.sessions)
        if (s.complete)
            last = &s;

    if (c.cdb[9] == 0x80) { // raw: the lead-in's entries of one session, BCD times
        if (family_ == VendorFamily::Yamaha)
            return invalidField(c, 9);
        const int number = c.cdb[6];
        for (const Session& s : disc.sessions) {
            if (!s.complete || (number != 0 && s.number != number))
                continue;
            std::vector<const Track*> tracks;
            for (const Track& t : disc.tracks)
                if (t.session == s.number)
                    tracks.push_back(&t);
            if (tracks.empty())
                continue;
            // The lead-in's own running time where an entry has none of its own.
            uint8_t leadInTime[3];
            putBcdMsf(leadInTime, s.leadIn);
            auto add = [&](int adr, int control, int point, const uint8_t* atime, const uint8_t p[3]) {
                uint8_t e[11] = { uint8_t(s.number), uint8_t(adr << 4 | control), 0, uint8_t(point) };
                std::memcpy(e + 4, atime ? atime : leadInTime, 3);
                std::memcpy(e + 8, p, 3);
                out.insert(out.end(), e, e + 11);
            };
            const uint8_t a0[3] = { toBcd(tracks.front()->number), uint8_t(s.discType), 0 };
            add(1, tracks.front()->control, 0xA0, nullptr, a0);
            const uint8_t a1[3] = { toBcd(tracks.back()->number), 0, 0 };
            add(1, tracks.back()->control, 0xA1, nullptr, a1);
            uint8_t a2[3];
            putBcdMsf(a2, s.leadOut);
            add(1, tracks.back()->control, 0xA2, nullptr, a2);
            for (const Track* t : tracks) {
                uint8_t p[3];
                putBcdMsf(p, t->start);
                add(1, t->control, toBcd(t->number), nullptr, p);
            }
            if (&s == &disc.sessions.back() && disc.appendable()) {
                uint8_t next[3], end[3];
                putBcdMsf(next, disc.nextProgramStart());
                putBcdMsf(end, disc.atip.lastLeadOut);
                add(5, 0, 0xB0, next, end);
            }
        }
        out[2] = disc.sessions.empty() ? 0 : 1;
        out[3] = uint8_t(last ? last->number : 0);
    } else if (c.cdb[9] == 0x40) { // sessions
        if (!last)
            return invalidField(c, 9);
        const Track* first = nullptr;
        for (const Track& t : disc.tracks)
            if (t.session == last->number && !first)
                first = &t;
        uint8_t e[8]
            = { 0, uint8_t(0x10 | (first ? first->control : 0)), uint8_t(first ? first->number : 0), 0 };
        put32(e + 4, uint32_t(first ? first->start : 0));
        out.insert(out.end(), e, e + 8);
        out[2] = 1;
        out[3] = uint8_t(last->number);
    } else { // tracks; a blank disc has none
        if (!disc.tracks.empty() && last) {
            for (const Track& t : disc.tracks) {
                uint8_t e[8] = { 0, uint8_t(0x10 | t.control), uint8_t(t.number), 0 };
                put32(e + 4, uint32_t(t.start));
                out.insert(out.end(), e, e + 8);
            }
            uint8_t e[8] = { 0, uint8_t(0x10 | disc.tracks.back().control), 0xAA, 0 };
            put32(e + 4, uint32_t(last->leadOut));
            out.insert(out.end(), e, e + 8);
            out[2] = uint8_t(disc.tracks.front().number);
            out[3] = uint8_t(disc.tracks.back().number);
        } else {
            out[2] = 1;
            out[3] = 0;
        }
    }
    put16(out.data(), int(out.size() - 2));
    answer(c, out, allocation);
}

// ---- layout --------------------------------------------------------------------------------

bool VendorRecorder::addEntry(
    const Disc& disc, int tno, int index, int control, int mode, int hostSize, int time, std::string& why)
{
    std::vector<PlannedTrack>& tracks = plan_.tracks;
    if (tracks.empty() || tracks.back().number != tno) {
        const int expected = tracks.empty() ? disc.firstTrackOfNextSession() : tracks.back().number + 1;
        if (tno != expected || (index != 0 && index != 1) || (tracks.empty() && index != 0)) {
            why = "track " + std::to_string(tno);
            return false;
        }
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
        t.start = index == 1 ? time : INT32_MIN;
        if (!tracks.empty())
            tracks.back().end = time;
        tracks.push_back(t);
        return true;
    }
    PlannedTrack& t = tracks.back();
    const int expectedIndex = t.start == INT32_MIN ? 1 : int(t.indexes.size()) + 2;
    const int previous = t.indexes.empty() ? (t.start == INT32_MIN ? t.pregap : t.start) : t.indexes.back();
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

bool VendorRecorder::finishPlan(const Disc& disc, std::string& why)
{
    if (plan_.tracks.empty() || plan_.leadOut == 0) {
        why = "no tracks or no lead-out";
        return false;
    }
    plan_.tracks.back().end = plan_.leadOut;
    for (const PlannedTrack& t : plan_.tracks)
        if (t.start == INT32_MIN || t.end <= t.start) {
            why = "track " + std::to_string(t.number) + " without index 1";
            return false;
        }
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
    std::memset(block, 0, ImageFile::kBlock);
    switch (hostSize) {
    case 2048:
        std::memcpy(block + 16, host, 2048);
        writeSyncAndHeader(block, lba, 1);
        completeMode1(block, lba);
        break;
    case 2336:
        std::memcpy(block + 16, host, 2336);
        writeSyncAndHeader(block, lba, 2);
        if (std::memcmp(block + 16, block + 20, 4) == 0)
            completeMode2Xa(block, lba);
        break;
    default:
        std::memcpy(block, host, 2352);
        break;
    }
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
    if (!recording_.test) {
        if (!d.image().write(lba, count, blocks.data())) {
            checkWithInfo(c, 0x03, 0x0C, 0x00, lba);
            spoilRecording(d);
            return false;
        }
        recording_.written = true;
    }
    recording_.next = lba + count;
    return true;
}

void VendorRecorder::gatherCdText(const uint8_t* pw)
{
    for (int p = 0; p < 4; ++p) {
        uint8_t pack[18];
        packFromSymbols(pw + 24 * p, pack);
        if (!packCrcValid(pack) || pack[0] < 0x80 || pack[0] > 0x8F)
            continue;
        if (packs_.size() >= 18 && std::memcmp(pack, packs_.data(), 18) == 0)
            cdTextCycled_ = true; // the records start again
        if (!cdTextCycled_ && packs_.size() < 8 * 256 * 18)
            packs_.insert(packs_.end(), pack, pack + 18);
    }
}

void VendorRecorder::finishRecording(SimDevice& d)
{
    const Plan plan = plan_;
    const Recording r = recording_;
    recording_ = Recording();
    plan_ = Plan();
    if (r.test)
        return;
    Disc disc = d.image().disc();
    Session s;
    s.number = int(disc.sessions.size()) + 1;
    s.leadIn = disc.nextLeadIn();
    s.leadOut = plan.leadOut;
    s.leadOutLength = disc.nextLeadOutLength();
    s.discType = plan.discType;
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

// ---- Yamaha --------------------------------------------------------------------------------

void VendorRecorder::yamahaCueSheet(SimDevice& d, ScsiCommand& c)
{
    const Disc& disc = d.image().disc();
    if (recording_.active)
        return c.setCheckCondition(0x05, 0x2C, 0x00);
    if (!disc.blank()) // no multi-session recording
        return c.setCheckCondition(0x05, 0x30, 0x05);
    const int length
        = std::min<int>(be16(c.cdb + 7), c.direction == ScsiCommand::Out ? int(c.dataLength) : 0);
    if (length <= 0 || length % 8 || length > 32768)
        return invalidField(c, 7);
    plan_ = Plan();
    const uint8_t* sheet = c.data;
    const int entries = length / 8;
    bool leadIn = false;
    std::string why;
    std::map<int, std::string> isrcs;
    for (int i = 0; i < entries; ++i) {
        const uint8_t* e = sheet + 8 * i;
        const int adr = e[0] & 0x0F, control = e[0] >> 4;
        if (adr == 2 || adr == 3) {
            if (i + 1 >= entries || (e[8] & 0x0F) != adr)
                return c.setCheckCondition(0x05, 0x26, 0x00);
            if (adr == 2) {
                plan_.mcn.assign(reinterpret_cast<const char*>(e + 1), 7);
                plan_.mcn.append(reinterpret_cast<const char*>(e + 9), 6);
            } else {
                std::string isrc(reinterpret_cast<const char*>(e + 2), 6);
                isrc.append(reinterpret_cast<const char*>(e + 10), 6);
                isrcs[fromBcd(e[1])] = isrc;
            }
            ++i;
            continue;
        }
        int time = 0;
        if (adr != 1 || !bcdTime(e + 5, time))
            return c.setCheckCondition(0x05, 0x26, 0x00);
        if (e[1] == 0) {
            if (leadIn)
                return c.setCheckCondition(0x05, 0x26, 0x00);
            leadIn = true;
            continue;
        }
        if (!leadIn)
            return c.setCheckCondition(0x05, 0x26, 0x00);
        if (e[1] == 0xAA) {
            if (i != entries - 1)
                return c.setCheckCondition(0x05, 0x26, 0x00);
            plan_.leadOut = time;
            continue;
        }
        int mode, hostSize;
        switch (e[3]) {
        case 0:
            mode = 0;
            hostSize = 2352;
            break;
        case 2:
            mode = 1;
            hostSize = 2048;
            break;
        case 3:
        case 4:
        case 5:
            mode = 2;
            hostSize = 2336;
            plan_.discType = e[3] == 4 ? 0x10 : e[3] == 5 ? 0x20 : plan_.discType;
            break;
        default:
            return c.setCheckCondition(0x05, 0x26, 0x00);
        }
        if (!isBcd(e[1]) || !isBcd(e[2])
            || !addEntry(disc, fromBcd(e[1]), fromBcd(e[2]), control, mode, hostSize, time, why))
            return c.setCheckCondition(0x05, 0x26, 0x00);
    }
    if (!finishPlan(disc, why))
        return c.setCheckCondition(0x05, 0x26, 0x00);
    for (PlannedTrack& t : plan_.tracks)
        if (isrcs.count(t.number))
            t.isrc = isrcs[t.number];
    cueSheet_.assign(sheet, sheet + length);
}

void VendorRecorder::writeTrack(SimDevice&, ScsiCommand& c)
{
    if (!plan_.ready || recording_.active)
        return c.setCheckCondition(0x05, 0x2C, 0x00);
    recording_ = Recording();
    recording_.active = true;
    recording_.test = testWrite();
    recording_.next = plan_.tracks.front().pregap;
}

void VendorRecorder::write10(SimDevice& d, ScsiCommand& c)
{
    const int lba = int32_t(be32(c.cdb + 2));
    const int count = be16(c.cdb + 7);
    const bool teac = family_ == VendorFamily::Teac;
    if (teac && count == 0 && c.cdb[9] == 0) { // abort
        if (recording_.active)
            spoilRecording(d);
        return;
    }
    if (teac && !recording_.active) {
        if (!teacPlan(d))
            return c.setCheckCondition(0x05, 0x2C, 0x00);
        recording_ = Recording();
        recording_.active = true;
        recording_.test = testWrite();
        recording_.next = plan_.tracks.front().pregap;
    }
    if (!recording_.active || recording_.finished)
        return c.setCheckCondition(0x05, 0x2C, 0x00);
    if (count == 0)
        return;
    if (lba != recording_.next)
        return checkWithInfo(c, 0x05, 0x21, 0x02, lba);
    const PlannedTrack* t = trackOf(lba);
    const PlannedTrack* last = trackOf(lba + count - 1);
    if (!t || !last)
        return checkWithInfo(c, 0x05, 0x21, 0x02, lba);
    int hostSize = t->hostSize;
    if (teac) {
        // The density set decides the block length; it must suit the track.
        const bool audioDensity = density_ == 0x04;
        if (audioDensity != (t->mode == 0) || audioDensity != (last->mode == 0))
            return checkWithInfo(c, 0x05, 0x64, 0x00, lba);
        hostSize = blockLength_;
    } else if (last->hostSize != hostSize) {
        return invalidField(c, 7);
    }
    if (!validHostSize(hostSize) || c.direction != ScsiCommand::Out
        || c.dataLength != uint32_t(count * hostSize))
        return invalidField(c, 7);
    if (!store(d, c, lba, count, c.data, hostSize))
        return;
    if (recording_.next >= plan_.leadOut)
        recording_.finished = true;
    if (teac && c.cdb[9] == 0) { // the last write command
        if (!recording_.finished) {
            spoilRecording(d);
            return c.setCheckCondition(0x05, 0x2C, 0x00);
        }
        finishRecording(d);
    }
}

void VendorRecorder::synchronizeCache(SimDevice& d, ScsiCommand&)
{
    if (!recording_.active)
        return;
    if (recording_.finished)
        finishRecording(d);
    else
        spoilRecording(d);
}

// ---- Teac ----------------------------------------------------------------------------------

void VendorRecorder::nextWritableAddress(SimDevice& d, ScsiCommand& c)
{
    const Disc& disc = d.image().disc();
    if (!disc.appendable())
        return c.setCheckCondition(0x05, 0x30, 0x05); // cannot write medium
    std::vector<uint8_t> out(4, 0);
    put32(out.data(), uint32_t(disc.nextProgramStart() + 150));
    answer(c, out, 4);
}

void VendorRecorder::judgeOrCalibrate(SimDevice& d, ScsiCommand& c)
{
    if (!d.image().disc().appendable())
        return c.setCheckCondition(0x05, 0x30, 0x05);
    if (c.cdb[1] & 0x01)
        judged_ = true;
    else
        calibrated_ = true;
}

void VendorRecorder::clearSubcodes(SimDevice&, ScsiCommand& c)
{
    if (recording_.active)
        return c.setCheckCondition(0x05, 0x2C, 0x00);
    subcodes_.clear();
    leadInToc_.clear();
    teacIsrc_.clear();
    teacMcn_.clear();
    limitLength_ = -1;
    plan_ = Plan();
}

void VendorRecorder::setLimits(SimDevice&, ScsiCommand& c)
{
    const int start = int32_t(be32(c.cdb + 2));
    const int length = int32_t(be32(c.cdb + 6));
    if (length <= 0)
        return invalidField(c, 6);
    limitStart_ = start;
    limitLength_ = length;
}

void VendorRecorder::setSubcodeData(SimDevice&, ScsiCommand& c)
{
    const int length
        = std::min<int>(be16(c.cdb + 7), c.direction == ScsiCommand::Out ? int(c.dataLength) : 0);
    const uint8_t* p = c.data;
    if (recording_.active)
        return c.setCheckCondition(0x05, 0x2C, 0x00);
    if (length == 4) { // P, CTL/ADR, track and index of the range set by the limits
        if (limitLength_ <= 0 || !isBcd(p[2]) || !isBcd(p[3]) || (p[1] & 0x0F) != 1)
            return c.setCheckCondition(0x05, 0x26, 0x00);
        SubcodeRange r;
        r.start = limitStart_;
        r.end = limitStart_ + limitLength_;
        r.p = p[0] & 1;
        r.control = p[1] >> 4;
        r.track = fromBcd(p[2]);
        r.index = fromBcd(p[3]);
        subcodes_.push_back(r);
        limitLength_ = -1;
        return;
    }
    if (length == 15 && (p[1] & 0x0F) == 2 && c.cdb[6] == 0) {
        teacMcn_.clear();
        for (int i = 0; i < 13; ++i) {
            if (p[2 + i] > 9)
                return c.setCheckCondition(0x05, 0x26, 0x00);
            teacMcn_ += char('0' + p[2 + i]);
        }
        return;
    }
    if (length == 15 && (p[1] & 0x0F) == 3 && c.cdb[6] >= 1 && c.cdb[6] <= 99) {
        teacIsrc_[c.cdb[6]] = std::string(reinterpret_cast<const char*>(p + 2), 12);
        return;
    }
    if (length >= 20 && length % 5 == 0) {
        leadInToc_.assign(p, p + length);
        return;
    }
    c.setCheckCondition(0x05, 0x26, 0x00);
}

bool VendorRecorder::teacPlan(SimDevice& d)
{
    const Disc& disc = d.image().disc();
    if (subcodes_.empty() || leadInToc_.empty() || !disc.appendable())
        return false;
    plan_ = Plan();
    // The lead-in toc: lead-out and disc type.
    for (size_t at = 0; at + 5 <= leadInToc_.size(); at += 5) {
        const uint8_t* e = leadInToc_.data() + at;
        if (e[1] == 0xA2 && !bcdTime(e + 2, plan_.leadOut))
            return false;
        if (e[1] == 0xA0)
            plan_.discType = e[3];
    }
    std::vector<SubcodeRange> ranges = subcodes_;
    std::sort(ranges.begin(), ranges.end(),
        [](const SubcodeRange& a, const SubcodeRange& b) { return a.start < b.start; });
    std::string why;
    for (size_t i = 0; i < ranges.size(); ++i) {
        const SubcodeRange& r = ranges[i];
        if (i > 0 && r.start != ranges[i - 1].end)
            return false; // a hole or an overlap in the layout
        const bool continues = !plan_.tracks.empty() && plan_.tracks.back().number == r.track;
        if (continues) {
            const PlannedTrack& t = plan_.tracks.back();
            const int current = t.start == INT32_MIN ? 0 : 1 + int(t.indexes.size());
            if (r.index == current)
                continue; // the same index, P changes
        }
        const int mode = (r.control & 0x04) ? -1 : 0;
        if (!addEntry(disc, r.track, r.index, r.control, mode, 0, r.start, why))
            return false;
    }
    if (ranges.back().end != plan_.leadOut)
        return false;
    plan_.mcn = teacMcn_;
    for (PlannedTrack& t : plan_.tracks)
        if (teacIsrc_.count(t.number))
            t.isrc = teacIsrc_[t.number];
    return finishPlan(disc, why);
}

// ---- Sony ----------------------------------------------------------------------------------

void VendorRecorder::sonyCueSheet(SimDevice& d, ScsiCommand& c)
{
    const Disc& disc = d.image().disc();
    if (recording_.active)
        return c.setCheckCondition(0x05, 0x2C, 0x00);
    if (!disc.appendable())
        return c.setCheckCondition(0x05, 0x30, 0x05);
    const int length = std::min<int>(
        (c.cdb[1] & 0x0F) << 16 | be16(c.cdb + 2), c.direction == ScsiCommand::Out ? int(c.dataLength) : 0);
    if (length <= 0 || length % 8 || length > 3600)
        return invalidField(c, 3);
    plan_ = Plan();
    const uint8_t* sheet = c.data;
    const int entries = length / 8;
    bool leadIn = false;
    std::string why;
    for (int i = 0; i < entries; ++i) {
        const uint8_t* e = sheet + 8 * i;
        int time = 0;
        if ((e[0] & 0x0F) != 1)
            return c.setCheckCondition(0x05, 0x26, 0x00);
        if (e[1] == 0) {
            if (leadIn || e[5] != 0 || e[7] != 0)
                return c.setCheckCondition(0x05, 0x26, 0x00);
            leadIn = true;
            plan_.discType = e[6];
            plan_.cdTextLeadIn = e[3] == 0xC0;
            if ((e[3] != 0 && !plan_.cdTextLeadIn)
                || (plan_.cdTextLeadIn && family_ != VendorFamily::Sony948))
                return c.setCheckCondition(0x05, 0x26, 0x00);
            continue;
        }
        if (!leadIn || !bcdTime(e + 5, time))
            return c.setCheckCondition(0x05, 0x26, 0x00);
        if (e[1] == 0xAA) {
            if (i != entries - 1)
                return c.setCheckCondition(0x05, 0x26, 0x00);
            plan_.leadOut = time;
            continue;
        }
        int mode, hostSize;
        switch (e[3]) {
        case 0x01:
            mode = 0;
            hostSize = 2352;
            break;
        case 0x11:
            mode = 1;
            hostSize = 2048;
            break;
        case 0x19:
        case 0x23:
            mode = 2;
            hostSize = 2336;
            break;
        default:
            return c.setCheckCondition(0x05, 0x26, 0x00);
        }
        if (!isBcd(e[1]) || !isBcd(e[2])
            || !addEntry(disc, fromBcd(e[1]), fromBcd(e[2]), e[0] >> 4, mode, hostSize, time, why))
            return c.setCheckCondition(0x05, 0x26, 0x00);
    }
    if (!finishPlan(disc, why))
        return c.setCheckCondition(0x05, 0x26, 0x00);
    cueSheet_.assign(sheet, sheet + length);
    packs_.clear();
    cdTextBlocks_ = 0;
    cdTextCycled_ = false;
}

void VendorRecorder::sonyWriteParameters(SimDevice&, ScsiCommand& c)
{
    if (c.cdb[8] != 52 || c.direction != ScsiCommand::Out || c.dataLength != 52)
        return invalidField(c, 8);
    if (recording_.active)
        return c.setCheckCondition(0x05, 0x2C, 0x00);
    std::memcpy(writeParameters_, c.data, 52);
}

void VendorRecorder::sonyWrite(SimDevice& d, ScsiCommand& c)
{
    const int bytes = (c.cdb[1] & 0x1F) << 16 | be16(c.cdb + 2);
    if (c.direction != ScsiCommand::Out || c.dataLength != uint32_t(bytes) || bytes == 0)
        return invalidField(c, 1);
    const Disc& disc = d.image().disc();
    if (!recording_.active) {
        if (!plan_.ready)
            return c.setCheckCondition(0x05, 0x2C, 0x00);
        recording_ = Recording();
        recording_.active = true;
        recording_.test = testWrite();
        recording_.next = plan_.tracks.front().pregap;
        leadInNext_ = plan_.cdTextLeadIn ? disc.nextProgramStart() - disc.nextLeadIn() : 0;
    }
    if (recording_.finished)
        return c.setCheckCondition(0x05, 0x2C, 0x00);
    if (leadInNext_ > 0) { // CD-TEXT records of the lead-in
        if (bytes % 96 || bytes / 96 > leadInNext_)
            return invalidField(c, 1);
        for (int i = 0; i < bytes / 96; ++i)
            gatherCdText(c.data + 96 * i);
        cdTextBlocks_ += bytes / 96;
        leadInNext_ -= bytes / 96;
        return;
    }
    const PlannedTrack* t = trackOf(recording_.next);
    if (!t || bytes % t->hostSize)
        return invalidField(c, 1);
    const int count = bytes / t->hostSize;
    const PlannedTrack* last = trackOf(recording_.next + count - 1);
    if (!last || last->hostSize != t->hostSize)
        return invalidField(c, 1);
    if (!store(d, c, recording_.next, count, c.data, t->hostSize))
        return;
    if (recording_.next >= plan_.leadOut)
        finishRecording(d);
}

void VendorRecorder::sonyAbort(SimDevice& d, ScsiCommand&)
{
    if (recording_.active)
        spoilRecording(d);
    plan_ = Plan();
}

// ---- making drives ---------------------------------------------------------------------------

bool vendorFamilyByName(const std::string& name, VendorFamily& family)
{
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

std::shared_ptr<SimDevice> makeVendorDrive(const std::string& path, VendorFamily family,
    const DriveOptions& options, const std::string& media, std::shared_ptr<Clock> clock,
    VendorRecorder** commands, std::string& error)
{
    std::error_code ec;
    if (!std::filesystem::exists(path, ec) && !createImage(path, media.empty() ? "cdr" : media, error))
        return nullptr;
    auto image = ImageFile::open(path, error);
    if (!image)
        return nullptr;
    auto set = std::make_unique<VendorRecorder>(family, options);
    if (commands)
        *commands = set.get();
    return std::make_shared<SimDevice>(std::move(image), std::move(set), options, std::move(clock));
}

} // namespace aspi::sim
