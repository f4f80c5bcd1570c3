/*
 * Builds SCSI commands, runs them on a simulated drive and records complete test sessions.
 * Commands go through run(), which turns the outcome into an Answer with status, sense and the
 * data read. recordSession() ties the helpers together: write parameters first, then the sheet
 * from cueSheet(), the CD-TEXT lead-in if there is one, and the blocks. Block contents follow from
 * form and address, so a test can rebuild what it expects to read back.
 */
#pragma once
// Commands to a simulated drive and a small session-at-once and raw recorder for tests.
#include "platform/aspi/sim/Codec.h"
#include "platform/aspi/sim/SimDrive.h"

#include <cstring>
#include <string>
#include <vector>

namespace simtest
{

using namespace aspi;
using namespace aspi::sim;

struct Answer {
    uint8_t status = 0;
    uint8_t key = 0, asc = 0, ascq = 0;
    std::vector<uint8_t> data;
    std::vector<uint8_t> sense;
    // What execute() returned. good() needs it as well as a zero status, while sk() looks at the
    // status alone.
    bool completed = true;
    bool good() const { return completed && status == 0; }
    // Gives key, ASC and ASCQ in hex, such as 5/26/00, after CHECK CONDITION (0x02). Any other
    // status yields GOOD, which makes good() the stricter test.
    std::string sk() const
    {
        char t[16];
        std::snprintf(t, sizeof t, "%X/%02X/%02X", key, asc, ascq);
        return status == 0x02 ? t : "GOOD";
    }
};

// Runs one command synchronously. A non-empty `out` makes it a write and `in` is then ignored;
// otherwise `in` is the size of the read buffer, and 0 means no data phase. The command must fit
// into ScsiCommand's cdb array, as its length is not checked here.
inline Answer run(
    SimDevice& drive, std::vector<uint8_t> cdb, const std::vector<uint8_t>& out = {}, size_t in = 0)
{
    ScsiCommand c;
    std::memcpy(c.cdb, cdb.data(), cdb.size());
    c.cdbLength = static_cast<int>(cdb.size());
    // A working copy, so the caller's `out` is never handed to the drive; it has to outlive
    // execute(), which gets only a pointer.
    std::vector<uint8_t> buffer = out.empty() ? std::vector<uint8_t>(in, 0) : out;
    c.data = buffer.data();
    c.dataLength = static_cast<uint32_t>(buffer.size());
    c.direction = !out.empty() ? ScsiCommand::Out : in ? ScsiCommand::In : ScsiCommand::None;
    Answer a;
    a.completed = drive.execute(c);
    a.status = c.targetStatus;
    if (c.targetStatus == 0x02) {
        // Fixed-format sense: the key is the low half of byte 2, ASC and ASCQ are bytes 12 and 13.
        a.key = c.sense[2] & 0x0F;
        a.asc = c.sense[12];
        a.ascq = c.sense[13];
        a.sense.assign(c.sense, c.sense + 18);
    }
    // The residual is what the drive did not transfer, so a short read gives a shorter `data` and
    // not trailing zeros.
    if (c.direction == ScsiCommand::In)
        a.data.assign(buffer.begin(), buffer.begin() + (buffer.size() - c.residual));
    return a;
}

// Lays out address and count big-endian as READ(10) and WRITE(10) have them. Negative addresses go
// out in two's complement: -150 becomes FF FF FF 6A. The count has 16 bits, so anything above
// 65535 is cut.
inline std::vector<uint8_t> cdb10(uint8_t op, int lba = 0, int count = 0, uint8_t byte1 = 0)
{
    std::vector<uint8_t> c(10, 0);
    c[0] = op;
    c[1] = byte1;
    c[2] = uint8_t(uint32_t(lba) >> 24);
    c[3] = uint8_t(uint32_t(lba) >> 16);
    c[4] = uint8_t(uint32_t(lba) >> 8);
    c[5] = uint8_t(lba);
    c[7] = uint8_t(count >> 8);
    c[8] = uint8_t(count);
    return c;
}

// READ CD, with a 24-bit count. The default `fields` asks for the whole 2352-byte sector; the
// sub-channel adds 96 bytes for 1 and 16 for 2, and run() needs a buffer that includes them.
inline std::vector<uint8_t> readCd(
    int lba, int count, uint8_t subchannel, uint8_t expected = 0, uint8_t fields = 0xF8)
{
    std::vector<uint8_t> c(12, 0);
    c[0] = 0xBE;
    c[1] = uint8_t(expected << 2);
    c[2] = uint8_t(uint32_t(lba) >> 24);
    c[3] = uint8_t(uint32_t(lba) >> 16);
    c[4] = uint8_t(uint32_t(lba) >> 8);
    c[5] = uint8_t(lba);
    c[6] = uint8_t(count >> 16);
    c[7] = uint8_t(count >> 8);
    c[8] = uint8_t(count);
    c[9] = fields;
    c[10] = subchannel;
    return c;
}

// `number` is the track or session to start from, and `allocation` caps the reply at 16 bits.
inline std::vector<uint8_t> readToc(int format, int number = 0, bool msf = false, int allocation = 4096)
{
    std::vector<uint8_t> c(10, 0);
    c[0] = 0x43;
    c[1] = msf ? 0x02 : 0;
    c[2] = uint8_t(format);
    c[6] = uint8_t(number);
    c[7] = uint8_t(allocation >> 8);
    c[8] = uint8_t(allocation);
    return c;
}

// Reverses the address layout of cdb10: FF FF FF 6A gives -150. The bytes are widened to unsigned
// first because shifting a set top bit into a signed int could overflow.
inline int be32(const uint8_t* p)
{
    return int(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
}

// MODE SELECT(10) of page 5.
inline Answer setWriteParameters(SimDevice& drive, int writeType, int blockType, int multiSession = 0,
    bool test = false, int sessionFormat = 0)
{
    // An 8-byte mode header, left zero, and the 52-byte page: its length byte 0x32 is 50 and does
    // not count the first two bytes. The list is 60 bytes long, which fits in the low length byte
    // of the command.
    std::vector<uint8_t> list(8 + 52, 0);
    uint8_t* p = list.data() + 8;
    p[0] = 0x05;
    p[1] = 0x32;
    p[2] = uint8_t(writeType | (test ? 0x10 : 0));
    p[3] = uint8_t(multiSession << 6);
    p[4] = uint8_t(blockType);
    p[8] = uint8_t(sessionFormat);
    // Low byte of the audio pause length: 150 blocks, or two seconds.
    p[15] = 150;
    std::vector<uint8_t> c = cdb10(0x55, 0, 0, 0x10);
    c[7] = 0;
    c[8] = uint8_t(list.size());
    return run(drive, c, list);
}

// One track of a test session.
struct TestTrack {
    int control = 0; // 0 audio, 4 data
    int form = 0x00; // cue-sheet data form (main part)
    int pregap = 0; // blocks of index 0 (the first track always has 150)
    int length = 300; // blocks from index 1 to the end
    std::vector<int> indexes; // offsets from index 1 of index 2, 3 ...
    std::string isrc;
    bool scrambled = false; // form 0x00 data: whole XA sectors sent scrambled, as raw writers do
};

struct TestSession {
    std::vector<TestTrack> tracks;
    std::string mcn;
    // Also switches the recording mode: when empty, recordSession uses block type 0 and writes no
    // lead-in. Otherwise the size should be a multiple of 18.
    std::vector<uint8_t> cdTextPacks; // 18-byte packs, written into the lead-in
    int multiSession = 0;
    int sessionFormat = 0;
    bool test = false;
};

// The block a test writes at `lba` of a track: recognisable contents.
inline std::vector<uint8_t> hostBlock(int form, int lba)
{
    int size = form == 0x10 ? 2048 : form == 0x20 || form == 0x30 ? 2336 : 2352;
    std::vector<uint8_t> b(size);
    for (int i = 0; i < size; ++i)
        b[i] = uint8_t((lba * 7 + i) & 0xFF);
    if (form == 0x20) { // XA form 1 sub-header
        // The four sub-header bytes are stored twice, so both copies are set alike.
        b[0] = b[4] = 1;
        b[1] = b[5] = 0;
        b[2] = b[6] = 0x08;
        b[3] = b[7] = 0;
    }
    return b;
}

// A whole mode 2 form 1 sector with hostBlock's contents, scrambled as on the disc.
inline std::vector<uint8_t> scrambledSector(int lba)
{
    std::vector<uint8_t> b(2352, 0);
    auto user = hostBlock(0x20, lba);
    // The 2336 bytes fill the sector exactly from offset 16, behind sync and header. Masking comes
    // last, so that completeMode2Xa works on the plain contents.
    std::memcpy(b.data() + 16, user.data(), user.size());
    completeMode2Xa(b.data(), lba);
    unscrambleDataSector(b.data()); // the same mask scrambles
    return b;
}

// CD-TEXT packs into 96-byte R-W records, four packs a record (repeated to fill them).
inline std::vector<uint8_t> cdTextRecords(const std::vector<uint8_t>& packs, int records)
{
    std::vector<uint8_t> out(size_t(records) * 96, 0);
    size_t count = packs.size() / 18, next = 0;
    for (int r = 0; r < records; ++r) {
        uint8_t bytes[72];
        // `next` runs on across records: three packs give 0, 1, 2, 0 in the first record and 1, 2,
        // 0, 1 in the second.
        for (int p = 0; p < 4; ++p, next = (next + 1) % count)
            std::memcpy(bytes + 18 * p, packs.data() + 18 * next, 18);
        for (int k = 0; k < 96; ++k) {
            int bit = 6 * k;
            int v = 0;
            // Collects six bits, highest first, across byte borders: symbol 1 is the low two bits
            // of byte 0 and the top four of byte 1.
            for (int j = 0; j < 6; ++j, ++bit)
                v = v << 1 | ((bytes[bit / 8] >> (7 - bit % 8)) & 1);
            out[size_t(r) * 96 + k] = uint8_t(v);
        }
    }
    return out;
}

// Text beyond 12 characters is cut and shorter text is padded with zeros; byte 3 stays 0. The CRC
// covers the first 16 bytes and is stored inverted, high byte first.
inline std::vector<uint8_t> pack(uint8_t type, uint8_t track, uint8_t sequence, const char* text12)
{
    std::vector<uint8_t> p(18, 0);
    p[0] = type;
    p[1] = track;
    p[2] = sequence;
    std::memcpy(p.data() + 4, text12, std::min<size_t>(12, std::strlen(text12)));
    uint16_t crc = crc16(p.data(), 16);
    p[16] = uint8_t(~(crc >> 8));
    p[17] = uint8_t(~crc);
    return p;
}

// Rows of a session-at-once cue sheet for `s` starting at program block `start` (the
// first pre-gap) and numbering tracks from `firstTrack`; fills `ends` with each track's end.
inline std::vector<uint8_t> cueSheet(
    const TestSession& s, int start, int firstTrack, int leadIn, int& leadOut)
{
    std::vector<uint8_t> rows;
    auto row = [&](uint8_t ctlAdr, uint8_t tno, uint8_t index, uint8_t form, int lba) {
        uint8_t m = 0, sec = 0, f = 0;
        if (lba != INT32_MIN)
            lbaToMsf(lba, m, sec, f);
        rows.insert(rows.end(), { ctlAdr, tno, index, form, 0, m, sec, f });
    };
    int firstCtl = s.tracks.front().control << 4;
    if (!s.mcn.empty()) {
        // The catalogue number takes two 8-byte rows: a control byte with 7 digits, then one with
        // 6 digits and a zero. It must have 13 characters, since they are indexed unchecked.
        rows.insert(rows.end(), { uint8_t(firstCtl | 2) });
        for (int i = 0; i < 7; ++i)
            rows.push_back(uint8_t(s.mcn[i]));
        rows.insert(rows.end(), { uint8_t(firstCtl | 2) });
        for (int i = 7; i < 13; ++i)
            rows.push_back(uint8_t(s.mcn[i]));
        rows.push_back(0);
    }
    // With CD-TEXT the lead-in row carries the real lead-in address, because the host writes those
    // blocks itself; otherwise it stands at -150.
    row(uint8_t(firstCtl | 1), 0, 0, s.cdTextPacks.empty() ? (s.tracks.front().form ? 0x14 : 0x01) : 0x41,
        s.cdTextPacks.empty() ? -150 : leadIn);
    int lba = start;
    for (size_t i = 0; i < s.tracks.size(); ++i) {
        const TestTrack& t = s.tracks[i];
        uint8_t n = uint8_t(firstTrack + i);
        if (!t.isrc.empty()) {
            rows.insert(rows.end(),
                { uint8_t(t.control << 4 | 3), n, uint8_t(t.isrc[0]), uint8_t(t.isrc[1]), uint8_t(t.isrc[2]),
                    uint8_t(t.isrc[3]), uint8_t(t.isrc[4]), uint8_t(t.isrc[5]) });
            rows.insert(rows.end(),
                { uint8_t(t.control << 4 | 3), n, uint8_t(t.isrc[6]), uint8_t(t.isrc[7]), uint8_t(t.isrc[8]),
                    uint8_t(t.isrc[9]), uint8_t(t.isrc[10]), uint8_t(t.isrc[11]) });
        }
        // The first track gets 150 blocks whatever its `pregap` says; recordSession repeats this
        // rule, and the two must agree or the writes miss the sheet's addresses. From -150, two
        // default tracks of 300 start at 0 and 300, with the lead-out at 600.
        int pregap = i == 0 ? 150 : t.pregap;
        if (pregap > 0)
            row(uint8_t(t.control << 4 | 1), n, 0, uint8_t(t.form), lba);
        lba += pregap;
        row(uint8_t(t.control << 4 | 1), n, 1, uint8_t(t.form), lba);
        for (size_t k = 0; k < t.indexes.size(); ++k)
            row(uint8_t(t.control << 4 | 1), n, uint8_t(k + 2), uint8_t(t.form), lba + t.indexes[k]);
        lba += t.length;
    }
    int lastCtl = s.tracks.back().control << 4;
    row(uint8_t(lastCtl | 1), 0xAA, 1, s.tracks.back().form ? 0x14 : 0x01, lba);
    leadOut = lba;
    return rows;
}

// Records `s` session-at-once as a host does: write parameters, cue sheet, CD-TEXT lead-in,
// every block, SYNCHRONIZE CACHE. Returns the first answer that is not GOOD.
inline Answer recordSession(SimDevice& drive, const TestSession& s, int chunk = 20)
{
    Answer a = setWriteParameters(
        drive, 2, s.cdTextPacks.empty() ? 0 : 3, s.multiSession, s.test, s.sessionFormat);
    if (!a.good())
        return a;
    // A copy taken before the cue sheet is sent, so the addresses describe the disc as this
    // session finds it.
    Disc disc = drive.disc();
    int start = disc.nextProgramStart(), leadIn = disc.nextLeadIn(), leadOut = 0;
    std::vector<uint8_t> sheet = cueSheet(s, start, disc.firstTrackOfNextSession(), leadIn, leadOut);
    std::vector<uint8_t> cue
        = { 0x5D, 0, 0, 0, 0, 0, 0, uint8_t(sheet.size() >> 8), uint8_t(sheet.size()), 0 };
    a = run(drive, cue, sheet);
    if (!a.good())
        return a;
    if (!s.cdTextPacks.empty()) {
        int blocks = start - leadIn;
        std::vector<uint8_t> records = cdTextRecords(s.cdTextPacks, blocks);
        // Lead-in blocks are bare 96-byte records, so ten times the usual chunk is sent: 200
        // records are 19200 bytes.
        for (int lba = leadIn; lba < start; lba += chunk * 10) {
            int n = std::min(chunk * 10, start - lba);
            std::vector<uint8_t> data(
                records.begin() + size_t(lba - leadIn) * 96, records.begin() + size_t(lba - leadIn + n) * 96);
            if (!(a = run(drive, cdb10(0x2A, lba, n), data)).good())
                return a;
        }
    }
    int lba = start;
    for (size_t i = 0; i < s.tracks.size(); ++i) {
        const TestTrack& t = s.tracks[i];
        int end = lba + (i == 0 ? 150 : t.pregap) + t.length;
        while (lba < end) {
            // A chunk stops at the track's end, so one command never mixes tracks whose forms have
            // different block sizes.
            int n = std::min(chunk, end - lba);
            std::vector<uint8_t> data;
            for (int k = 0; k < n; ++k) {
                auto b = t.scrambled ? scrambledSector(lba + k) : hostBlock(t.form, lba + k);
                data.insert(data.end(), b.begin(), b.end());
            }
            if (!(a = run(drive, cdb10(0x2A, lba, n), data)).good())
                return a;
            lba += n;
        }
    }
    return run(drive, cdb10(0x35));
}

} // namespace simtest
