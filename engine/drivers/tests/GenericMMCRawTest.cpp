// GenericMMCraw on a simulated recorder: the data block types it negotiates, a whole raw
// session whose sub-channel is decoded here bit by bit (and its CD-TEXT by libcdio), and the
// refusals and failures around it.
#include "engine/drivers/GenericMMCraw.h"
#include "engine/core/CdrJob.h"
#include "engine/drivers/tests/GenericMMCSim.h"
#include "engine/encode/CdTextEncoder.h"
#include "platform/aspi/sim/Codec.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cdio/cdtext.h>

#include <algorithm>
#include <map>

using mmc_test::collapsed;
using mmc_test::countOf;
using mmc_test::DriveOptions;
using mmc_test::Fault;
using mmc_test::fromBcd;
using mmc_test::Image;
using mmc_test::lbaOf;
using mmc_test::longWriteInProgress;
using mmc_test::SimRecorder;
using mmc_test::TraceEntry;
using mmc_test::writtenRanges;
using testing_support::LogCapture;

namespace
{

// A toc of one data track whose blocks carry packed R-W sub-channel data.
std::unique_ptr<Toc> tocWithRw()
{
    auto toc = std::make_unique<Toc>();
    Track t(TrackData::MODE1, TrackData::SUBCHAN_RW);
    t.appendPiece(TrackData(TrackData::MODE1, TrackData::SUBCHAN_RW, uint64_t(300) * (2048 + 96)));
    toc->appendTrack(&t);
    return toc;
}

// Minute, second, frame of a Q time as a block count.
int qTime(const uint8_t* q3)
{
    return (fromBcd(q3[0]) * 60 + fromBcd(q3[1])) * 75 + fromBcd(q3[2]);
}

// The 18-byte packs in the R-W channels of a block.
void packsOf(const uint8_t* pw, std::vector<uint8_t>& stream)
{
    for (int g = 0; g < 24; ++g) {
        const uint8_t* s = pw + 4 * g;
        const uint32_t bits = uint32_t(s[0] & 0x3F) << 18 | uint32_t(s[1] & 0x3F) << 12
            | uint32_t(s[2] & 0x3F) << 6 | uint32_t(s[3] & 0x3F);
        stream.push_back(uint8_t(bits >> 16));
        stream.push_back(uint8_t(bits >> 8));
        stream.push_back(uint8_t(bits));
    }
}

bool packCrcValid(const uint8_t* pack)
{
    uint16_t r = 0;
    for (int i = 0; i < 16; ++i) {
        r ^= uint16_t(pack[i] << 8);
        for (int b = 0; b < 8; ++b)
            r = (r & 0x8000) ? uint16_t((r << 1) ^ 0x1021) : uint16_t(r << 1);
    }
    return pack[16] == uint8_t(~(r >> 8)) && pack[17] == uint8_t(~r);
}

} // namespace

TEST(GenericMMCRaw, DataBlockTypesTheDriveAccepts)
{
    struct Case {
        const char* what;
        const char* rawModes;
        bool cdText;
        bool rwInToc;
        bool force;
        int result;
        int mode; // chosen sub-channel mode
        std::vector<int> selects; // MODE SELECT answers in order: 0 good, 2 refused
        const char* line;
        int level;
    };
    const Case cases[] = {
        { "only 2368-byte blocks", "1", false, false, false, 0, 1, { 0 }, "Block length: 2368", logDEBUG },
        { "only 2448-byte blocks with raw P-W", "3", false, false, false, 0, 3, { 2, 0 },
            "Block length: 2448", logDEBUG },
        { "only 2448-byte blocks with packed P-W", "2", false, false, false, 0, 2, { 2, 2, 0 },
            "Using 96 byte packed P-W sub-channel data mode.", logDEBUG },
        { "CD-TEXT on raw P-W", "1,2,3", true, false, false, 0, 3, { 0 },
            "Using 96 byte raw P-W sub-channel data mode for CD-TEXT.", logDEBUG },
        { "CD-TEXT, only the type that cannot carry it", "1,2", true, false, false, 1, 0, { 2 },
            "Cannot write CD-TEXT data because the 96 byte raw P-W sub-channel data mode is not supported.",
            logERR },
        { "CD-TEXT dropped under force", "1,2", true, false, true, 0, 1, { 2, 0 },
            "Ignored because of 'force' option.", logWARN },
        { "packed R-W data in the toc, only raw P-W", "1,3", false, true, false, 0, 3, { 2, 0 },
            "Sub-channel mode requested by toc: 2", logDEBUG },
        { "packed R-W data in the toc, no 96-byte type", "1", false, true, false, 1, 0, { 2, 2 },
            "Cannot setup sub-channel writing mode for sub-channel data defined in the toc-file.", logERR },
        { "none accepted", "none", false, false, false, 1, 0, { 2, 2, 2 },
            "Cannot setup disk-at-once writing for this drive.", logERR },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DriveOptions options;
        std::string error;
        ASSERT_TRUE(options.set("raw-modes", c.rawModes, error)) << error;
        SimRecorder sim("cdr", options);
        Image image(sim.folder(), c.cdText);
        std::unique_ptr<Toc> rw = tocWithRw();
        GenericMMCraw driver(&sim.device(), 0);
        driver.setForce(c.force);
        LogCapture log;
        EXPECT_EQ(driver.initDao(c.rwInToc ? rw.get() : image.toc.get()), c.result);
        EXPECT_EQ(driver.subChannelMode(), c.mode);
        EXPECT_TRUE(log.contains(c.line, c.level)) << log.dump();
        std::vector<int> selects;
        for (const TraceEntry& e : sim.commands(0x55))
            selects.push_back(e.status);
        EXPECT_EQ(selects, c.selects);
        if (c.rwInToc && c.result == 0) {
            // The toc's packed data cannot travel in the raw mode the drive took.
            EXPECT_EQ(driver.subChannelEncodingMode(TrackData::SUBCHAN_RW), -1);
            EXPECT_EQ(driver.checkToc(rw.get()), 2);
        }
    }
}

TEST(GenericMMCRaw, RawSessionWithCdText)
{
    SimRecorder sim;
    Image image(sim.folder(), true);
    GenericMMCraw driver(&sim.device(), 0);
    driver.setSimulate(false);
    LogCapture log;
    ASSERT_EQ(mmc_test::writeToc(driver, *image.toc), 0) << log.dump();

    // initDao: disc information, speed, session information, page 5 with the raw P-W type,
    // calibration; the writer's disc information; every block from the lead-in on; the cache
    // and the wait for the drive. No cue sheet reaches the drive.
    const std::vector<int> expected
        = { 0x51, 0x43, 0xBB, 0x51, 0x5A, 0x55, 0x54, 0x51, 0x43, 0x2A, 0x35, 0x00, 0x51 };
    EXPECT_EQ(collapsed(sim.opcodes()), expected);
    const long leadIn = aspi::sim::msfToLba(97, 26, 66);
    const long leadOut = 750, end = leadOut + 6750;
    const std::vector<std::pair<long, long>> ranges = { { leadIn, end } };
    const auto writes = sim.commands(0x2A);
    EXPECT_EQ(writtenRanges(writes), ranges);
    for (const TraceEntry& e : writes)
        ASSERT_EQ(e.dataOut, uint32_t(countOf(e)) * 2448) << lbaOf(e);

    CdTextEncoder encoder(&image.toc->cdText(), image.toc->trackCdTexts());
    ASSERT_EQ(encoder.encode(), 0);
    const auto records = encoder.subChannels();
    ASSERT_FALSE(records.empty());

    // Every block's Q channel, decoded from bit 6 of the 96 bytes.
    struct TocEntry {
        int control, p; // P time as a block count
    };
    const std::map<int, TocEntry> toc = {
        { 0x01, { 4, 150 } }, // track 1 (data) at 00:02:00
        { 0x02, { 0, 600 } }, // track 2 at 00:08:00
        { 0xA0, { 4, 1 * 4500 } }, // first track 1, disc type 00
        { 0xA1, { 0, 2 * 4500 } }, // last track 2
        { 0xA2, { 0, 900 } }, // lead-out at 00:12:00
    };
    const int points[] = { 0x01, 0x02, 0xA0, 0xA1, 0xA2 };
    int badCrc = 0;
    for (long lba = leadIn; lba < end; ++lba) {
        const auto block = sim.block(int(lba));
        const uint8_t* pw = block.data() + 2352;
        uint8_t q[12];
        mmc_test::qOf(pw, q);
        if (!mmc_test::qCrcValid(q)) {
            ++badCrc;
            continue;
        }
        const int adr = q[0] & 15, control = q[0] >> 4;
        ASSERT_EQ(adr, 1) << lba;
        if (lba < -150) {
            // Lead-in: each toc entry three times in turn; the running time from the lead-in
            // start; P off; the CD-TEXT records one per block in a cycle.
            const long n = lba - leadIn;
            ASSERT_EQ(q[1], 0) << lba;
            const int point = points[(n / 3) % 5];
            ASSERT_EQ(q[2], point) << lba;
            ASSERT_EQ(control, toc.at(point).control) << lba;
            ASSERT_EQ(qTime(q + 3), n) << lba;
            ASSERT_EQ(qTime(q + 7), toc.at(point).p) << lba;
            ASSERT_FALSE(mmc_test::pOf(pw)) << lba;
            const uint8_t* rw = records[size_t(n) % records.size()].data();
            for (int k = 0; k < 96; ++k)
                ASSERT_EQ(pw[k] & 0x3F, rw[k] & 0x3F) << lba << " " << k;
            continue;
        }
        for (int k = 0; k < 96; ++k)
            ASSERT_EQ(pw[k] & 0x3F, 0) << lba;
        ASSERT_EQ(qTime(q + 7), lba + 150) << lba; // absolute time
        if (lba >= leadOut) {
            ASSERT_EQ(q[1], 0xAA) << lba;
            ASSERT_EQ(q[2], 1) << lba;
            ASSERT_EQ(qTime(q + 3), lba - leadOut) << lba;
            continue;
        }
        const bool second = lba >= 300;
        const long index1 = second ? 450 : 0;
        ASSERT_EQ(q[1], second ? 2 : 1) << lba;
        ASSERT_EQ(control, second ? 0 : 4) << lba;
        // The pause before index 1 counts down to it; index 1 counts up.
        ASSERT_EQ(q[2], lba < index1 ? 0 : 1) << lba;
        ASSERT_EQ(qTime(q + 3), lba < index1 ? index1 - lba : lba - index1) << lba;
    }
    EXPECT_EQ(badCrc, 0);

    // The P channel: on through the pauses and the 150 blocks before the next index 1 (and
    // before the lead-out), off within tracks, in the lead-out on once, off for 149 blocks,
    // then 19 on and 19 off.
    const std::pair<long, bool> p[]
        = { { -150, true }, { -1, true }, { 0, true }, { 1, false }, { 299, false }, { 300, true },
              { 449, true }, { 451, false }, { 599, false }, { 600, true }, { 750, true }, { 751, false },
              { 899, false }, { 900, true }, { 918, true }, { 919, false }, { 937, false }, { 938, true } };
    for (const auto& [lba, on] : p)
        EXPECT_EQ(mmc_test::pOf(sim.block(int(lba)).data() + 2352), on) << lba;

    // The audio went out in the drive's byte order.
    const std::string audio = testing_support::TempDir::read(image.audioFile);
    const auto samples = sim.block(460);
    for (int i = 0; i < 2352; ++i)
        ASSERT_EQ(samples[size_t(i)], uint8_t(audio[size_t(10 * 2352 + (i ^ 1))])) << i;

    // The lead-in's CD-TEXT packs, read back by libcdio.
    const size_t packCount = encoder.packs().size();
    std::vector<uint8_t> stream;
    for (long lba = leadIn; stream.size() < packCount * 18; ++lba)
        packsOf(sim.block(int(lba)).data() + 2352, stream);
    stream.resize(packCount * 18);
    for (size_t at = 0; at < stream.size(); at += 18)
        EXPECT_TRUE(packCrcValid(stream.data() + at)) << at / 18;
    cdtext_t* text = cdtext_init();
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(cdtext_data_init(text, stream.data(), stream.size()), 0);
    auto field = [&](cdtext_field_t f, int track) {
        const char* s = cdtext_get_const(text, f, track_t(track));
        return std::string(s ? s : "(none)");
    };
    EXPECT_EQ(field(CDTEXT_FIELD_TITLE, 0), "Harbour Lights");
    EXPECT_EQ(field(CDTEXT_FIELD_PERFORMER, 0), "The Keepers");
    EXPECT_EQ(field(CDTEXT_FIELD_TITLE, 1), "Logbook");
    EXPECT_EQ(field(CDTEXT_FIELD_TITLE, 2), "Fog Horn");
    cdtext_destroy(text);

    // The drive's account of the session it received.
    const aspi::sim::Disc disc = sim.drive().disc();
    ASSERT_EQ(disc.sessions.size(), 1u);
    EXPECT_TRUE(disc.closed);
    EXPECT_EQ(disc.sessions[0].leadOut, 750);
    ASSERT_EQ(disc.tracks.size(), 2u);
    EXPECT_EQ(disc.tracks[0].control, 4);
    EXPECT_EQ(disc.tracks[0].start, 0);
    EXPECT_EQ(disc.tracks[1].pregap, 300);
    EXPECT_EQ(disc.tracks[1].start, 450);
    EXPECT_EQ(disc.tracks[1].end, 750);
    std::vector<uint8_t> packs;
    for (const CdTextEncoder::Pack& pack : encoder.packs())
        packs.insert(packs.end(), pack.begin(), pack.end());
    EXPECT_EQ(disc.sessions[0].cdText, packs);
}

TEST(GenericMMCRaw, SixteenBytePqBlocks)
{
    DriveOptions options;
    std::string error;
    ASSERT_TRUE(options.set("raw-modes", "1", error));
    SimRecorder sim("cdr", options);
    Image image(sim.folder(), false);
    GenericMMCraw driver(&sim.device(), 0);
    driver.setSimulate(false);
    LogCapture log;
    ASSERT_EQ(mmc_test::writeToc(driver, *image.toc), 0) << log.dump();
    for (const TraceEntry& e : sim.commands(0x2A))
        ASSERT_EQ(e.dataOut, uint32_t(countOf(e)) * 2368) << lbaOf(e);
    const aspi::sim::Disc disc = sim.drive().disc();
    ASSERT_EQ(disc.tracks.size(), 2u);
    EXPECT_EQ(disc.tracks[1].start, 450);
    // The drive made the 96-byte form of what it received: the Q of the pause counts down.
    uint8_t q[12];
    mmc_test::qOf(sim.block(400).data() + 2352, q);
    EXPECT_TRUE(mmc_test::qCrcValid(q));
    EXPECT_EQ(q[2], 0);
    EXPECT_EQ(qTime(q + 3), 50);
}

TEST(GenericMMCRaw, RefusalsAndFailures)
{
    // A disc that is not empty: its lead-in is not where the host would write one.
    {
        aspi::sim::Disc disc;
        aspi::sim::blankDisc("cdr", disc);
        aspi::sim::Session s;
        s.leadIn = disc.atip.leadInStart;
        s.leadOut = 300;
        disc.sessions = { s };
        aspi::sim::Track t;
        t.pregap = -150;
        t.end = 300;
        disc.tracks = { t };
        SimRecorder sim(disc, DriveOptions());
        Image image(sim.folder(), false);
        GenericMMCraw driver(&sim.device(), 0);
        LogCapture log;
        EXPECT_EQ(driver.initDao(image.toc.get()), 1);
        EXPECT_TRUE(log.contains("Inserted medium is not empty; raw writing needs an empty disc.", logERR))
            << log.dump();
        EXPECT_TRUE(sim.commands(0xBB).empty()); // nothing set up
        EXPECT_TRUE(sim.commands(0x2A).empty());
        EXPECT_EQ(driver.setMultiSession(true), 1);
        EXPECT_EQ(driver.setMultiSession(false), 0);
        EXPECT_FALSE(driver.multiSession());
    }

    Fault leadOutError;
    leadOutError.kind = Fault::WriteError;
    leadOutError.lba = 2000;
    Fault hardware;
    hardware.kind = Fault::CheckCondition;
    hardware.opcode = 0x00;
    hardware.key = 4;
    hardware.asc = 0x44;
    struct Case {
        const char* what;
        Fault fault;
        bool abort;
        ULONGLONG waited;
        const char* line;
    };
    const Case cases[] = {
        { "the lead-out cannot be written", leadOutError, false, 0, "Writing of the lead-out failed." },
        { "the drive fails after recording", hardware, false, 0, "TEST UNIT READY failed after recording." },
        { "the drive stays busy", longWriteInProgress(0x00, -1), false, GenericMMC::kFinishLimitMs,
            "The drive stayed busy for 900 seconds." },
        { "the job is aborted while the drive is busy", longWriteInProgress(0x00, -1), true, 0,
            "Waiting for the drive was aborted on user request." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimRecorder sim;
        Image image(sim.folder(), false);
        GenericMMCraw driver(&sim.device(), 0);
        driver.setSimulate(false);
        sim.drive().addFault(c.fault);
        CdrAbortFlag abort { c.abort ? 1 : 0 };
        const CdrAbortFlag* previous = setThreadAbortFlag(&abort);
        LogCapture log;
        const ULONGLONG started = sim.clock().now();
        EXPECT_EQ(mmc_test::writeToc(driver, *image.toc), 4);
        setThreadAbortFlag(previous);
        EXPECT_TRUE(log.contains(c.line, logERR)) << log.dump();
        EXPECT_GE(sim.clock().now() - started, c.waited);
        EXPECT_LT(sim.clock().now() - started, c.waited + 2000);
    }
}
