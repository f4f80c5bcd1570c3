/*
 * Feeds hand-built cue sheets, joined from 8-byte entries, to PQChannelEncoder and checks the
 * sub-channel records it delivers. setCueSheet must succeed first; encode then hands out
 * consecutive blocks from the lead-in onwards, which the tests read back through the same
 * SubChannel form or as raw bytes. The whole-disc test derives the expected record of each block
 * from its address alone and runs for the 16-byte and the 96-byte form. The other tests use the
 * 16-byte form to cover the disc type, refused cue sheets with their exact log text, and requests
 * that break the block sequence.
 */
#include "engine/encode/PQChannelEncoder.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using testing_support::LogCapture;

namespace
{

using Entry = std::vector<uint8_t>;

// Builds a position entry. CONTROL and ADR share the first byte, and the time is plain binary, not
// BCD: second 20 is stored as 0x14. Times are absolute, so 00:02:00 stands for block 0.
Entry pos(int ctlAdr, int tno, int index, int m, int s, int f)
{
    return { uint8_t(ctlAdr), uint8_t(tno), uint8_t(index), 0, 0, uint8_t(m), uint8_t(s), uint8_t(f) };
}

// Builds a catalog or ISRC entry, which has no time field. Exactly seven bytes are read after the
// ADR, whatever they hold, so the argument must supply that many; an embedded zero is copied like
// any other byte.
Entry text(int adr, const char* seven)
{
    Entry e { uint8_t(adr) };
    for (int i = 0; i < 7; ++i)
        e.push_back(uint8_t(seven[i]));
    return e;
}

// Keeps the given order, which the encoder checks, and adds no padding, so a complete sheet is 8
// bytes per entry.
std::vector<uint8_t> join(const std::vector<Entry>& entries)
{
    std::vector<uint8_t> bytes;
    for (const auto& e : entries)
        bytes.insert(bytes.end(), e.begin(), e.end());
    return bytes;
}

// Catalog 1234567890123; track 1 (audio, ISRC DEA123456789) with a 2-second pause and index
// 2; track 2 (audio, ISRC USXYZ9912345) with a 1-second pause; lead-out at 00:20:00.
std::vector<uint8_t> albumCueSheet()
{
    // The 13 catalog digits are split 7 and 6 over two entries, with a zero filling the last byte.
    // An ISRC also takes two entries, each opening with its track number and carrying six
    // characters. An octal escape ends after three digits, so "\001456789" is the byte 1 followed
    // by 456789. Only the lead-out has CONTROL 4, which shows where a record takes its CONTROL
    // from.
    return join({
        text(0x02, "1234567"),
        text(0x02, "890123\0"),
        pos(0x01, 0, 0, 0, 0, 0),
        text(0x03, "\001DEA123"),
        text(0x03, "\001456789"),
        pos(0x01, 1, 0, 0, 0, 0),
        pos(0x01, 1, 1, 0, 2, 0),
        pos(0x01, 1, 2, 0, 6, 0),
        text(0x03, "\002USXYZ9"),
        text(0x03, "\002912345"),
        pos(0x01, 2, 0, 0, 10, 0),
        pos(0x01, 2, 1, 0, 11, 0),
        pos(0x41, 0xAA, 1, 0, 20, 0),
    });
}

// An address is the absolute time in blocks minus 150, so 00:11:00 gives 825 - 150 = 675. Lead-in
// times count up towards 100 minutes and have 450150 subtracted instead: 99:58:00 is 449850
// blocks, which gives -300.
constexpr int32_t kLeadInLba = -300; // lead-in start 99:58:00
constexpr int32_t kTrack2Pause = 600; // 00:10:00
constexpr int32_t kTrack2Start = 675; // 00:11:00
constexpr int32_t kLeadOut = 1350; // 00:20:00
// Runs far enough into the lead-out to cover the flashing of the P channel, which starts after 150
// blocks.
constexpr int32_t kEndLba = kLeadOut + 300;

struct Decoded {
    std::unique_ptr<SubChannel> record;
    bool p;
};

// Decodes one block with the same form; the P channel as one flag.
Decoded decode(const SubChannel& proto, const uint8_t* bytes)
{
    // The prototype acts as a factory, so the record gets the same form. P is read from the raw
    // bytes: the 16-byte form holds it as 0x80 in byte 15, the 96-byte form in bit 7 of its bytes,
    // of which the first is taken for the whole block.
    Decoded d { proto.makeFromData(bytes), false };
    if (proto.dataLength() == 16)
        d.p = bytes[15] == 0x80;
    else
        d.p = bytes[0] & 0x80;
    return d;
}

// The parameter is the record length in bytes. proto() turns it into the matching prototype, so
// one test body serves both forms.
class PQChannelEncoderDisc : public ::testing::TestWithParam<int>
{
protected:
    std::unique_ptr<SubChannel> proto() const
    {
        if (GetParam() == 16)
            return std::make_unique<PQSubChannel16>();
        return std::make_unique<PWSubChannel96>();
    }
};

} // namespace

TEST_P(PQChannelEncoderDisc, WholeDisc)
{
    // Declared before the encoder, which is given a raw pointer to it, so it is destroyed after
    // the encoder.
    auto prototype = proto();
    const int len = prototype->dataLength();
    const std::vector<uint8_t> cue = albumCueSheet();
    PQChannelEncoder enc;
    LogCapture log;
    ASSERT_EQ(enc.setCueSheet(prototype.get(), 0x00, cue.data(), int(cue.size()), MsfTime(99, 58, 0)), 0)
        << log.dump();

    // Asked for in uneven runs, as a writer does.
    std::vector<uint8_t> out(size_t(len) * size_t(kEndLba - kLeadInLba));
    int32_t lba = kLeadInLba;
    // Runs grow from 5 to 35 blocks and then start again at 5; the last is cut at kEndLba. Each
    // begins where the one before ended, as encode demands. Some runs cross a border: the one from
    // -155 to -146 starts in the lead-in and ends in track 1's pause.
    for (int run = 1; lba < kEndLba; run = run % 7 + 1) {
        const int n = std::min<int>(run * 5, kEndLba - lba);
        ASSERT_EQ(enc.encode(lba, out.data() + size_t(len) * size_t(lba - kLeadInLba), n), 0);
        lba += n;
    }

    // A cycle is 5 records of 3 blocks, so the 150 lead-in blocks hold ten cycles. For k = 10, 10
    // / 3 = 3 selects A1.
    const int tocPoints[] = { 1, 2, 0xA0, 0xA1, 0xA2 };
    int catalogBlocks = 0, isrcBlocks = 0;
    for (lba = kLeadInLba; lba < kEndLba; ++lba) {
        SCOPED_TRACE("lba " + std::to_string(lba));
        Decoded d = decode(*prototype, out.data() + size_t(len) * size_t(lba - kLeadInLba));
        SubChannel& r = *d.record;
        ASSERT_EQ(r.checkCrc(), 1);

        if (lba < -150) { // lead-in: the TOC, each record three times, cycling
            const int k = lba - kLeadInLba;
            const int point = tocPoints[(k / 3) % 5];
            ASSERT_EQ(r.qMode(), SubChannel::QMODE1_DATA);
            EXPECT_EQ(r.trackNumber(), 0);
            // Points A0 to A2 are not decimal numbers, and both conversions pass them through
            // unchanged; 1 and 2 are converted and come back as themselves.
            EXPECT_EQ(r.indexNumber(), SubChannel::bcdToInt(uint8_t(SubChannel::bcd(point))));
            // The running time starts at 00:00:00 on the first lead-in block, whatever time of day
            // the lead-in itself begins at.
            const MsfTime running(k);
            EXPECT_EQ(r.minute(), running.minute());
            EXPECT_EQ(r.second(), running.second());
            EXPECT_EQ(r.frame(), running.frame());
            // A track's point gives the time of its index 1, not of its pause: track 2 is listed
            // at 00:11:00, although its index 0 stands at 00:10:00.
            const MsfTime pmsf = point == 1 ? MsfTime(0, 2, 0)
                : point == 2                ? MsfTime(0, 11, 0)
                                            : MsfTime(0, 20, 0);
            if (point < 0xA0 || point == 0xA2) {
                EXPECT_EQ(r.absMinute(), pmsf.minute());
                EXPECT_EQ(r.absSecond(), pmsf.second());
                EXPECT_EQ(r.absFrame(), pmsf.frame());
            } else {
                // A0 carries the first track number in the minute field and A1 the last, here 1
                // and 2.
                EXPECT_EQ(r.absMinute(), point == 0xA0 ? 1 : 2);
                EXPECT_EQ(r.absSecond(), 0); // disc type 0x00
            }
            EXPECT_EQ(r.control(), point == 0xA2 ? 4 : 0);
            EXPECT_FALSE(d.p);
            continue;
        }

        // Which entry holds the block, and where its track's index 1 lies.
        int track, index;
        // Relative time is measured from index 1 of the block's own track, also while the block
        // lies in index 0 or 2.
        int32_t indexOne;
        if (lba < 0) {
            track = 1, index = 0, indexOne = 0;
        } else if (lba < 300) {
            track = 1, index = 1, indexOne = 0;
        } else if (lba < kTrack2Pause) {
            track = 1, index = 2, indexOne = 0;
        } else if (lba < kTrack2Start) {
            track = 2, index = 0, indexOne = kTrack2Start;
        } else if (lba < kLeadOut) {
            track = 2, index = 1, indexOne = kTrack2Start;
        } else {
            track = 0xAA, index = 1, indexOne = kLeadOut;
        }
        // Every 90th block carries the catalog, unless it starts an entry (blocks 0 and the
        // lead-out's first): then the block after it does. ISRC blocks fall 50 blocks later.
        const bool catalogSlot
            = (lba % 90 == 0 && lba != 0 && lba != kLeadOut) || lba == 1 || lba == kLeadOut + 1;
        // A C++ remainder takes the sign of the dividend, so before block 0 the slot shows up as
        // -40, at blocks -130 and -40. The lead-out has no ISRC and keeps its position records
        // there.
        const bool isrcSlot = track != 0xAA && (lba % 90 == 50 || lba % 90 == -40);

        if (isrcSlot) {
            ASSERT_EQ(r.qMode(), SubChannel::QMODE3);
            EXPECT_EQ(r.isrc(), track == 1 ? "DEA123456789" : "USXYZ9912345");
            EXPECT_EQ(r.absFrame(), MsfTime(lba + 150).frame());
            ++isrcBlocks;
        } else if (catalogSlot) {
            ASSERT_EQ(r.qMode(), SubChannel::QMODE2);
            EXPECT_EQ(r.catalog(), "1234567890123");
            EXPECT_EQ(r.absFrame(), MsfTime(lba + 150).frame());
            EXPECT_EQ(r.control(), track == 0xAA ? 4 : 0);
            ++catalogBlocks;
        } else {
            ASSERT_EQ(r.qMode(), SubChannel::QMODE1_DATA);
            EXPECT_EQ(r.trackNumber(), track);
            EXPECT_EQ(r.indexNumber(), index);
            const MsfTime absolute(lba + 150);
            EXPECT_EQ(r.absMinute(), absolute.minute());
            EXPECT_EQ(r.absSecond(), absolute.second());
            EXPECT_EQ(r.absFrame(), absolute.frame());
            // At block 600 the distance to 675 is 75 blocks, or 00:01:00. It falls to one frame at
            // 674, reaches zero at 675 and rises from there.
            const MsfTime relative(lba < indexOne ? indexOne - lba : lba - indexOne); // pauses count down
            EXPECT_EQ(r.minute(), relative.minute());
            EXPECT_EQ(r.second(), relative.second());
            EXPECT_EQ(r.frame(), relative.frame());
            if (track != 0xAA) {
                EXPECT_EQ(r.checkConsistency(), 1);
            }
        }

        // Track 2's pause is only 75 blocks long, so P already rises at 525, inside track 1, and
        // stays set up to and including 675. In the lead-out it flashes 19 blocks on and 19 off:
        // set from 1500 to 1518, clear from 1519 to 1537.
        bool p;
        if (lba <= 0 || (lba >= kTrack2Start - 150 && lba <= kTrack2Start)
            || (lba >= kLeadOut - 150 && lba <= kLeadOut))
            p = true; // pauses, and the 150 blocks before a track's index 1 or the lead-out
        else if (lba < kLeadOut + 150)
            p = false;
        else
            p = (lba - kLeadOut - 150) % 38 < 19;
        EXPECT_EQ(d.p, p);
    }
    // Guards against slot conditions that never match. This layout yields 20 catalog and 17 ISRC
    // blocks.
    EXPECT_GT(catalogBlocks, 15);
    EXPECT_GT(isrcBlocks, 12);
}

INSTANTIATE_TEST_SUITE_P(BothForms, PQChannelEncoderDisc, ::testing::Values(16, 96));

TEST(PQChannelEncoder, DiscTypeGoesIntoPointA0)
{
    // The lead-in entry has CONTROL 0 and the track CONTROL 4, so the 0x41 expected below cannot
    // stem from the lead-in entry.
    const std::vector<uint8_t> cue
        = join({ pos(0x01, 0, 0, 0, 0, 0), pos(0x41, 1, 1, 0, 0, 0), pos(0x41, 0xAA, 1, 0, 30, 0) });
    for (auto [type, psec] : { std::pair { 0x00, 0x00 }, { 0x10, 0x10 }, { 0x20, 0x20 } }) {
        PQSubChannel16 proto;
        PQChannelEncoder enc;
        ASSERT_EQ(enc.setCueSheet(&proto, type, cue.data(), int(cue.size()), MsfTime(97, 0, 0)), 0);
        std::vector<uint8_t> out(16 * 9);
        // 97:00:00 is 436500 blocks, which gives address -13650. Nine blocks from there show
        // points 1, A0 and A1 three times each.
        const int32_t start = MsfTime(97, 0, 0).blocks() - 450150;
        ASSERT_EQ(enc.encode(start, out.data(), 9), 0);
        // One track: records 1, A0, A1 ... ; A0 is the fourth block.
        EXPECT_EQ(out[16 * 3 + 2], 0xA0);
        EXPECT_EQ(out[16 * 3 + 7], 0x01);
        // The disc type is stored as it is, without BCD conversion: 0x10 stays 0x10.
        EXPECT_EQ(out[16 * 3 + 8], psec) << type;
        EXPECT_EQ(out[16 * 3 + 0], 0x41); // the first track's CONTROL, ADR 1
    }
}

// Each case breaks a rule and expects the exact message, down to whether it ends in a full stop.
// Entry numbers in the messages count from 0.
TEST(PQChannelEncoder, RefusesBrokenCueSheets)
{
    // In this order the three entries form a valid cue sheet. Lead-in and track 1 may share
    // 00:00:00, whereas two tracks on the same time are refused in the "time repeats" case.
    const Entry leadIn = pos(0x01, 0, 0, 0, 0, 0);
    const Entry t1 = pos(0x01, 1, 1, 0, 0, 0);
    const Entry out = pos(0x01, 0xAA, 1, 0, 30, 0);
    struct Case {
        const char* name;
        std::vector<uint8_t> cue;
        int discType;
        const char* message;
    } cases[] = {
        { "disc type", join({ leadIn, t1, out }), 0x30, "Illegal disc type." },
        { "length",
            [&] {
                // Three entries make 24 bytes; dropping one leaves 23, which is not a multiple of
                // 8.
                auto c = join({ leadIn, t1, out });
                c.pop_back();
                return c;
            }(),
            0, "Illegal cue sheet length." },
        { "catalog not first", join({ leadIn, text(2, "1234567"), text(2, "890123\0"), t1, out }), 0,
            "Catalog number must be first cue sheet entry." },
        { "one catalog entry", join({ text(2, "1234567"), leadIn, t1, out }), 0,
            "Missing second catalog number entry." },
        { "one isrc entry", join({ leadIn, text(3, "\001DEA123"), t1, out }), 0,
            "Missing second ISRC code entry." },
        { "adr", join({ leadIn, pos(0x04, 1, 1, 0, 0, 0), out }), 0,
            "Illegal adr field at cue sheet entry: 1." },
        { "second 60", join({ leadIn, pos(0x01, 1, 1, 0, 60, 0), out }), 0,
            "Illegal time field value at cue sheet entry: 1" },
        { "frame 75", join({ leadIn, t1, pos(0x01, 0xAA, 1, 0, 30, 75) }), 0,
            "Illegal time field value at cue sheet entry: 2" },
        { "late lead-in", join({ t1, leadIn, out }), 0, "Illegal track number at cue sheet entry: 1" },
        { "lead-out not last", join({ leadIn, t1, out, pos(0x01, 2, 1, 0, 40, 0) }), 0,
            "Illegal track number at cue sheet entry: 2" },
        { "track 100", join({ leadIn, pos(0x01, 100, 1, 0, 0, 0), out }), 0,
            "Illegal track number at cue sheet entry: 1" },
        { "track jump", join({ leadIn, t1, pos(0x01, 3, 1, 0, 10, 0), out }), 0,
            "Wrong track number sequence at cue sheet entry: 2" },
        { "time repeats", join({ leadIn, t1, pos(0x01, 2, 1, 0, 0, 0), out }), 0,
            "Time field does not increase at cue sheet entry: 2" },
        { "no lead-in", join({ t1, out }), 0, "Cue sheet contains no lead-in entry." },
        { "no lead-out", join({ leadIn, t1 }), 0, "Cue sheet contains no lead-out entry." },
        { "no track", join({ leadIn, out }), 0, "Cue sheet contains no data track." },
        { "no index 1", join({ leadIn, t1, pos(0x01, 2, 0, 0, 10, 0), out }), 0,
            "Cue sheet needs exactly one index 1 entry for track 2." },
        { "two index 1", join({ leadIn, t1, pos(0x01, 1, 1, 0, 10, 0), out }), 0,
            "Cue sheet needs exactly one index 1 entry for track 1." },
    };
    for (const auto& c : cases) {
        LogCapture log;
        PQSubChannel16 proto;
        PQChannelEncoder enc;
        EXPECT_EQ(enc.setCueSheet(&proto, c.discType, c.cue.data(), int(c.cue.size()), MsfTime(97, 0, 0)), 1)
            << c.name;
        // Checked before encode is called, so nothing encode logs can alter the count, and
        // asserted because lines[0] needs an entry.
        ASSERT_EQ(log.lines.size(), 1u) << c.name << "\n" << log.dump();
        EXPECT_EQ(log.lines[0].level, logIntErr) << c.name;
        EXPECT_EQ(log.lines[0].where, "PQChannelEncoder::setCueSheet") << c.name;
        EXPECT_EQ(log.lines[0].text, c.message) << c.name;
        // A refused cue sheet leaves nothing to encode.
        uint8_t buffer[16];
        EXPECT_EQ(enc.encode(MsfTime(97, 0, 0).blocks() - 450150, buffer, 1), 1) << c.name;
    }
}

TEST(PQChannelEncoder, BlocksOutOfOrderAreAnInternalError)
{
    const std::vector<uint8_t> cue
        = join({ pos(0x01, 0, 0, 0, 0, 0), pos(0x01, 1, 1, 0, 0, 0), pos(0x01, 0xAA, 1, 0, 30, 0) });
    PQSubChannel16 proto;
    PQChannelEncoder enc;
    ASSERT_EQ(enc.setCueSheet(&proto, 0, cue.data(), int(cue.size()), MsfTime(99, 59, 0)), 0);
    std::vector<uint8_t> out(16 * 10);
    const int32_t start = MsfTime(99, 59, 0).blocks() - 450150; // -225
    // Covers blocks -225 to -216, so -215 is expected next.
    ASSERT_EQ(enc.encode(start, out.data(), 10), 0);
    LogCapture log;
    EXPECT_EQ(enc.encode(start + 11, out.data(), 1), 1); // a gap
    EXPECT_EQ(enc.encode(start + 9, out.data(), 1), 1); // a repeat
    ASSERT_EQ(log.lines.size(), 2u) << log.dump();
    EXPECT_EQ(log.lines[0].level, logIntErr);
    EXPECT_EQ(log.lines[0].text, "Sub-channel data for block -214 requested, expected block -215.");
    // Nothing moved: the expected block still encodes, and continues the TOC cycle.
    ASSERT_EQ(enc.encode(start + 10, out.data(), 1), 0);
    EXPECT_EQ(out[2], 0xA2); // records 1, A0, A1, A2 three blocks each: blocks 9-11 carry A2
}
