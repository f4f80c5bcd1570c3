// GenericMMC session-at-once writing on a simulated recorder: the command sequence, the disc
// the drive records, the cue sheet variants, page 5, power calibration, busy drives and the
// waits' limits, appendable discs.
#include "engine/core/CdrJob.h"
#include "engine/drivers/GenericMMCraw.h"
#include "engine/drivers/tests/GenericMMCSim.h"
#include "engine/encode/CdTextEncoder.h"
#include "engine/jobs/CdrEngine.h"
#include "platform/aspi/sim/Codec.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

using mmc_test::collapsed;
using mmc_test::countOf;
using mmc_test::DriveOptions;
using mmc_test::Fault;
using mmc_test::Image;
using mmc_test::lbaOf;
using mmc_test::longWriteInProgress;
using mmc_test::SimRecorder;
using mmc_test::TraceEntry;
using mmc_test::writtenRanges;
using testing_support::LogCapture;

namespace
{

std::vector<uint8_t> page5(GenericMMC& driver)
{
    std::vector<uint8_t> page(56, 0);
    EXPECT_EQ(driver.getModePage(5, page.data(), long(page.size()), nullptr, nullptr, 1), 0);
    return page;
}

} // namespace

TEST(GenericMMCWrite, SessionAtOnceWithCdTextRecordsTheImage)
{
    SimRecorder sim;
    Image image(sim.folder(), true);
    GenericMMC driver(&sim.device(), OPT_MMC_CD_TEXT);
    driver.setSimulate(false);
    LogCapture log;
    ASSERT_EQ(mmc_test::writeToc(driver, *image.toc), 0) << log.dump();

    // initDao: disc information, speed, session information. startDao: page 5 with the
    // capabilities for BURN-Proof, power calibration, the next writable address, the cue
    // sheet, the CD-TEXT lead-in and the first pre-gap. Then the tracks, the wait for the
    // drive, the cache.
    // (The writer reads the disc information again after initDao.)
    const std::vector<int> expected
        = { 0x51, 0x43, 0xBB, 0x51, 0x43, 0x5A, 0x55, 0x54, 0x52, 0x5D, 0x2A, 0x00, 0x51, 0x35 };
    EXPECT_EQ(collapsed(sim.opcodes()), expected);
    EXPECT_EQ(sim.commands(0x43).size(), 4u); // toc formats 1 and 4, twice
    EXPECT_EQ(sim.commands(0x5A).size(), 2u); // pages 5 and 0x2A
    EXPECT_TRUE(log.contains("Turning BURN-Proof on", logINFO)) << log.dump();
    EXPECT_TRUE(log.contains("Drive accepted cue sheet variant 0.", logDEBUG)) << log.dump();

    // The CD-TEXT lead-in from the ATIP's lead-in start (97:26:66) in 96-byte blocks, then
    // every block from the first pre-gap to the end of the toc, without a gap.
    const auto writes = sim.commands(0x2A);
    const long leadIn = aspi::sim::msfToLba(97, 26, 66);
    const long leadInLength = 450000 - MsfTime(97, 26, 66).blocks();
    ASSERT_EQ(leadIn + leadInLength, -150);
    const std::vector<std::pair<long, long>> ranges = { { leadIn, 750 } };
    EXPECT_EQ(writtenRanges(writes), ranges);
    for (const TraceEntry& e : writes) {
        if (lbaOf(e) < -150) {
            EXPECT_EQ(e.dataOut, uint32_t(countOf(e)) * 96);
        }
    }

    // The disc: one closed session with both tracks where the cue sheet put them.
    const aspi::sim::Disc disc = sim.drive().disc();
    ASSERT_EQ(disc.sessions.size(), 1u);
    EXPECT_TRUE(disc.sessions[0].complete);
    EXPECT_EQ(disc.sessions[0].leadOut, 750);
    EXPECT_EQ(disc.sessions[0].discType, 0x00);
    ASSERT_EQ(disc.tracks.size(), 2u);
    EXPECT_EQ(disc.tracks[0].control, 4);
    EXPECT_EQ(disc.tracks[0].mode, 1);
    EXPECT_EQ(disc.tracks[0].pregap, -150);
    EXPECT_EQ(disc.tracks[0].start, 0);
    EXPECT_EQ(disc.tracks[0].end, 300);
    EXPECT_EQ(disc.tracks[1].control, 0);
    EXPECT_EQ(disc.tracks[1].mode, 0);
    EXPECT_EQ(disc.tracks[1].pregap, 300);
    EXPECT_EQ(disc.tracks[1].start, 450);
    EXPECT_EQ(disc.tracks[1].end, 750);

    // The blocks: the data file's user data in mode-1 sectors, the audio samples in the
    // drive's little-endian order, silence in the pre-gap.
    const std::string data = testing_support::TempDir::read(image.dataFile);
    const std::string audio = testing_support::TempDir::read(image.audioFile);
    for (int block : { 0, 123, 299 }) {
        const auto sector = sim.block(block);
        EXPECT_EQ(sector[15], 1);
        for (int i = 0; i < 2048; ++i)
            ASSERT_EQ(sector[size_t(16 + i)], uint8_t(data[size_t(block * 2048 + i)])) << block << " " << i;
    }
    for (int block : { 0, 299 }) {
        const auto samples = sim.block(450 + block);
        for (int i = 0; i < 2352; ++i)
            ASSERT_EQ(samples[size_t(i)], uint8_t(audio[size_t(block * 2352 + (i ^ 1))]))
                << block << " " << i;
    }
    const auto silence = sim.block(400);
    EXPECT_TRUE(std::all_of(silence.begin(), silence.begin() + 2352, [](uint8_t b) { return b == 0; }));

    // The lead-in carried every CD-TEXT pack of the album.
    CdTextEncoder encoder(&image.toc->cdText(), image.toc->trackCdTexts());
    ASSERT_EQ(encoder.encode(), 0);
    std::vector<uint8_t> packs;
    for (const CdTextEncoder::Pack& p : encoder.packs())
        packs.insert(packs.end(), p.begin(), p.end());
    EXPECT_EQ(disc.sessions[0].cdText, packs);
}

TEST(GenericMMCWrite, CueSheetRows)
{
    testing_support::TempDir dir;
    SimRecorder sim;
    GenericMMC driver(&sim.device(), OPT_MMC_CD_TEXT);

    // One audio track without anything else: lead-in, pre-gap, index 1, lead-out.
    Toc single;
    Track audio(TrackData::AUDIO, TrackData::SUBCHAN_NONE);
    audio.appendPiece(TrackData(uint64_t(1000) * 588));
    single.appendTrack(&audio);
    ASSERT_EQ(driver.initDao(&single), 0);
    const std::vector<unsigned char> four = { 0x01, 0x00, 0x00, 0x01, 0, 0, 0, 0, 0x01, 0x01, 0x00, 0x00, 0,
        0, 0, 0, 0x01, 0x01, 0x01, 0x00, 0, 0, 2, 0, 0x01, 0xAA, 0x01, 0x01, 0, 0, 15, 25 };
    EXPECT_EQ(driver.createCueSheet(0), four);

    // Catalog, CD-TEXT lead-in, a data track with packed R-W data, an audio track with ISRC,
    // copy flag, pre-emphasis, a pre-gap and index marks, an XA track with raw P-W data.
    Toc toc;
    toc.setDiscType(Toc::CD_ROM_XA);
    ASSERT_EQ(toc.setCatalog("4006381333931"), 0);
    Track data(TrackData::MODE1, TrackData::SUBCHAN_RW);
    data.appendPiece(TrackData(TrackData::MODE1, TrackData::SUBCHAN_RW, uint64_t(300) * (2048 + 96)));
    toc.appendTrack(&data);
    Track music(TrackData::AUDIO, TrackData::SUBCHAN_NONE);
    music.appendPiece(TrackData(uint64_t(9850 - 300 + 1000) * 588));
    music.setStart(MsfTime(150));
    music.setIsrc("GBAYE0000351");
    music.setCopyPermitted(true);
    music.setPreEmphasis(true);
    music.appendIndexMark(MsfTime(75));
    music.appendIndexMark(MsfTime(4500));
    toc.appendTrack(&music);
    Track xa(TrackData::MODE2_FORM_MIX, TrackData::SUBCHAN_RW_RAW);
    xa.appendPiece(
        TrackData(TrackData::MODE2_FORM_MIX, TrackData::SUBCHAN_RW_RAW, uint64_t(300) * (2336 + 96)));
    toc.appendTrack(&xa);
    toc.setCdTextLanguage(0, 0x09);
    toc.addCdTextItem(0, new CdTextItem(CdTextItem::TITLE, 0, "Rows"));
    ASSERT_EQ(driver.initDao(&toc), 0);

    // Track 2's index 1 lies at 300 + 150 = 450; with its 150-block pre-gap the rows are at
    // 300 + 150 and 450 + 150 (the 150 blocks before the program area).
    const std::vector<unsigned char> rows = {
        0x42, '4', '0', '0', '6', '3', '8', '1', // catalog
        0x42, '3', '3', '3', '9', '3', '1', 0, //
        0x41, 0x00, 0x00, 0x41, 0, 97, 26, 66, // CD-TEXT lead-in at the lead-in start
        0x41, 0x01, 0x00, 0xD0, 0, 0, 0, 0, // data: mode 1, packed R-W
        0x41, 0x01, 0x01, 0xD0, 0, 0, 2, 0, //
        0x33, 0x02, 'G', 'B', 'A', 'Y', 'E', '0', // ISRC
        0x33, 0x02, '0', '0', '0', '3', '5', '1', //
        0x31, 0x02, 0x00, 0x00, 0, 0, 6, 0, // pre-gap at 450
        0x31, 0x02, 0x01, 0x00, 0, 0, 8, 0, // index 1 at 600
        0x31, 0x02, 0x02, 0x00, 0, 0, 9, 0, // index 2: 75 blocks on
        0x31, 0x02, 0x03, 0x00, 0, 1, 8, 0, // index 3: 4500 blocks on
        0x41, 0x03, 0x00, 0x60, 0, 2, 13, 25, // XA: mode 2 forms, raw P-W; no own pre-gap
        0x41, 0x03, 0x01, 0x60, 0, 2, 13, 25, //
        0x41, 0xAA, 0x01, 0x24, 0, 2, 17, 25, // lead-out after 300 more blocks
    };
    // Track 3 starts at 300 + 10550 = 10850, its index-1 row at 11000 = 02:26:50.
    std::vector<unsigned char> expected = rows;
    const MsfTime t3(11000), end(11300);
    expected[8 * 11 + 5] = expected[8 * 12 + 5] = uint8_t(t3.minute());
    expected[8 * 11 + 6] = expected[8 * 12 + 6] = uint8_t(t3.second());
    expected[8 * 11 + 7] = expected[8 * 12 + 7] = uint8_t(t3.frame());
    expected[8 * 13 + 5] = uint8_t(end.minute());
    expected[8 * 13 + 6] = uint8_t(end.second());
    expected[8 * 13 + 7] = uint8_t(end.frame());
    // Track 3 has no pre-gap of its own: only its index-1 row.
    expected.erase(expected.begin() + 8 * 11, expected.begin() + 8 * 12);
    EXPECT_EQ(driver.createCueSheet(0), expected);

    // Variant 1: ISRC rows without control nibble; variant 2: lead-in row without start time.
    std::vector<unsigned char> variant1 = expected;
    variant1[8 * 5] = variant1[8 * 6] = 0x03;
    EXPECT_EQ(driver.createCueSheet(1), variant1);
    std::vector<unsigned char> variant2 = expected;
    variant2[8 * 2 + 5] = variant2[8 * 2 + 6] = variant2[8 * 2 + 7] = 0;
    EXPECT_EQ(driver.createCueSheet(2), variant2);
}

TEST(GenericMMCWrite, WriteParametersPageRefusedPointsToTheRawDriver)
{
    DriveOptions options;
    options.sessionAtOnce = false;
    for (bool cdText : { false, true }) {
        SCOPED_TRACE(cdText);
        SimRecorder sim("cdr", options);
        Image image(sim.folder(), cdText);
        GenericMMC driver(&sim.device(), OPT_MMC_CD_TEXT);
        LogCapture log;
        EXPECT_EQ(mmc_test::writeToc(driver, *image.toc), 2);
        EXPECT_TRUE(
            log.contains("Cannot setup write parameters for session-at-once mode. Please try to use the "
                         "'generic-mmc-raw' driver.",
                logERR))
            << log.dump();
        // Variant 1 (no data block type for CD-TEXT) is tried only with CD-TEXT.
        const auto selects = sim.commands(0x55);
        ASSERT_EQ(selects.size(), cdText ? 2u : 1u);
        for (const TraceEntry& e : selects)
            EXPECT_EQ(e.status, 0x02);
        EXPECT_TRUE(sim.commands(0x5D).empty());
        EXPECT_TRUE(sim.commands(0x2A).empty());
    }
}

TEST(GenericMMCWrite, OnlyTheLastCueSheetVariantAccepted)
{
    SimRecorder sim;
    Image image(sim.folder(), true, true);
    GenericMMC driver(&sim.device(), OPT_MMC_CD_TEXT);
    driver.setSimulate(false);
    Fault isrc;
    isrc.kind = Fault::RefuseCueSheet;
    isrc.cue = Fault::IsrcWithControl;
    isrc.times = -1;
    sim.drive().addFault(isrc);
    Fault leadIn = isrc;
    leadIn.cue = Fault::CdTextWithStartTime;
    sim.drive().addFault(leadIn);

    LogCapture log;
    ASSERT_EQ(mmc_test::writeToc(driver, *image.toc), 0) << log.dump();
    const auto sheets = sim.commands(0x5D);
    ASSERT_EQ(sheets.size(), 4u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(sheets[size_t(i)].status, 0x02);
    EXPECT_EQ(sheets[3].status, 0);
    EXPECT_TRUE(log.contains("Drive accepted cue sheet variant 3.", logDEBUG)) << log.dump();
    const aspi::sim::Disc disc = sim.drive().disc();
    ASSERT_EQ(disc.tracks.size(), 2u);
    EXPECT_EQ(disc.tracks[1].isrc, "DEA120000017");
    EXPECT_EQ(disc.tracks[1].control, 2);
    EXPECT_FALSE(disc.sessions[0].cdText.empty());
}

TEST(GenericMMCWrite, NoCueSheetVariantAccepted)
{
    SimRecorder sim;
    Image image(sim.folder(), false);
    GenericMMC driver(&sim.device(), 0);
    Fault any;
    any.kind = Fault::RefuseCueSheet;
    any.times = -1;
    sim.drive().addFault(any);
    LogCapture log;
    EXPECT_EQ(mmc_test::writeToc(driver, *image.toc), 2);
    EXPECT_EQ(sim.commands(0x5D).size(), 2u); // variants 0 and 1; 2 and 3 are for CD-TEXT
    EXPECT_TRUE(log.contains("Drive does not accept any cue sheet variant - please report.", logERR))
        << log.dump();
    EXPECT_TRUE(sim.commands(0x2A).empty());
}

TEST(GenericMMCWrite, PowerCalibration)
{
    struct Case {
        const char* what;
        bool opc;
        Fault fault;
        bool force;
        int result;
        const char* line;
        int level;
    };
    Fault failing;
    failing.kind = Fault::CheckCondition;
    failing.opcode = 0x54;
    failing.key = 3;
    failing.asc = 0x73; // power calibration area error
    const Case cases[] = {
        { "not supported: a warning", false, Fault(), false, 0, "Power calibration not supported.", logWARN },
        { "failed", true, failing, false, 2, "Use option 'force' to ignore this error.", logERR },
        { "failed, forced", true, failing, true, 0, "Ignored because of option 'force'.", logWARN },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DriveOptions options;
        options.opc = c.opc;
        SimRecorder sim("cdr", options);
        if (c.fault.opcode >= 0)
            sim.drive().addFault(c.fault);
        Image image(sim.folder(), false);
        GenericMMC driver(&sim.device(), 0);
        driver.setSimulate(false);
        driver.setForce(c.force);
        LogCapture log;
        EXPECT_EQ(mmc_test::writeToc(driver, *image.toc), c.result);
        EXPECT_TRUE(log.contains(c.line, c.level)) << log.dump();
        EXPECT_EQ(sim.commands(0x54).size(), 1u);
        EXPECT_EQ(sim.drive().disc().sessions.size(), c.result == 0 ? 1u : 0u);
    }
}

TEST(GenericMMCWrite, SimulationSetsTheTestWriteBitAndSkipsCalibration)
{
    SimRecorder sim;
    Image image(sim.folder(), false);
    GenericMMC driver(&sim.device(), 0); // simulates unless told otherwise
    LogCapture log;
    ASSERT_EQ(mmc_test::writeToc(driver, *image.toc), 0) << log.dump();
    EXPECT_TRUE(sim.commands(0x54).empty());
    EXPECT_EQ(page5(driver)[2] & 0x1F, 0x12); // test write, session-at-once
    EXPECT_FALSE(sim.commands(0x2A).empty());
    EXPECT_TRUE(sim.drive().disc().blank());

    // The real write clears the bit again.
    driver.setSimulate(false);
    ASSERT_EQ(mmc_test::writeToc(driver, *image.toc), 0) << log.dump();
    EXPECT_EQ(page5(driver)[2] & 0x1F, 0x02);
    EXPECT_EQ(sim.drive().disc().sessions.size(), 1u);
}

TEST(GenericMMCWrite, BusyDriveWhileWritingAndAfterTheLastBlock)
{
    SimRecorder sim;
    Image image(sim.folder(), false);
    GenericMMC driver(&sim.device(), 0);
    driver.setSimulate(false);
    // A full buffer three times in a row after 10 writes, and four busy answers while the
    // drive writes the lead-out.
    sim.drive().addFault(longWriteInProgress(0x2A, 3, 10));
    sim.drive().addFault(longWriteInProgress(0x00, 4));
    LogCapture log;
    const ULONGLONG slept = sim.clock().sleptMs();
    ASSERT_EQ(mmc_test::writeToc(driver, *image.toc), 0) << log.dump();
    EXPECT_EQ(sim.clock().sleptMs() - slept, 3 * 40 + 4 * 500u);

    // The refused command is sent again for the same blocks.
    const auto writes = sim.commands(0x2A);
    int busy = 0;
    for (size_t i = 0; i + 1 < writes.size(); ++i) {
        if (writes[i].status != 0x02)
            continue;
        ++busy;
        EXPECT_EQ(writes[i].ascq, 0x08);
        EXPECT_EQ(lbaOf(writes[i + 1]), lbaOf(writes[i]));
    }
    EXPECT_EQ(busy, 3);
    const std::vector<std::pair<long, long>> ranges = { { -150, 750 } };
    EXPECT_EQ(writtenRanges(writes), ranges);

    // Polled until ready, then READ DISC INFORMATION and the cache.
    auto ops = sim.opcodes();
    const std::vector<int> tail(ops.end() - 7, ops.end());
    EXPECT_EQ(tail, std::vector<int>({ 0x00, 0x00, 0x00, 0x00, 0x00, 0x51, 0x35 }));
    EXPECT_EQ(sim.commands(0x51).back().cdb[8], 4);
    EXPECT_EQ(sim.drive().disc().sessions.size(), 1u);
}

TEST(GenericMMCWrite, TimedDriveTakesTheSessionAtItsSpeed)
{
    // A drive that writes at 4x (300 blocks a second) from a small buffer. In session-at-once
    // it writes the lead-in itself (taking the CD-TEXT as it passes) and answers "long write
    // in progress" while its buffer is full; after the last block it is busy with the buffer
    // and the lead-out. Either way the whole session, lead-in to lead-out, passes under the
    // laser once, and the driver waits for the end.
    const long blocks = (450000 - MsfTime(97, 26, 66).blocks()) + 150 + 750 + 6750;
    const ULONGLONG recording = ULONGLONG(blocks) * 1000 / 300;
    struct Case {
        const char* what;
        bool raw, cdText;
    };
    const Case cases[] = {
        { "session-at-once", false, false },
        { "session-at-once with CD-TEXT", false, true },
        { "raw with CD-TEXT", true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DriveOptions options;
        options.speed = 4;
        options.bufferKb = 256;
        SimRecorder sim("cdr", options);
        Image image(sim.folder(), c.cdText);
        std::unique_ptr<GenericMMC> driver;
        if (c.raw)
            driver = std::make_unique<GenericMMCraw>(&sim.device(), 0);
        else
            driver = std::make_unique<GenericMMC>(&sim.device(), OPT_MMC_CD_TEXT);
        driver->setSimulate(false);
        LogCapture log;
        const ULONGLONG started = sim.clock().now();
        ASSERT_EQ(mmc_test::writeToc(*driver, *image.toc), 0) << log.dump();
        const ULONGLONG elapsed = sim.clock().now() - started;
        EXPECT_GE(elapsed, recording);
        EXPECT_LT(elapsed, recording + (c.raw ? 2000 : 500) + 100);

        auto busy = [&](int opcode) {
            int n = 0;
            for (const TraceEntry& e : sim.commands(opcode))
                n += e.status == 0x02 && e.key == 2 && e.asc == 0x04 && e.ascq == 0x08;
            return n;
        };
        if (!c.raw) {
            EXPECT_GT(busy(0x2A), 0); // the lead-in
            EXPECT_GE(busy(0x00), 40); // about 23 seconds of buffer and lead-out, polled every 0.5 s
        }
        const aspi::sim::Disc disc = sim.drive().disc();
        ASSERT_EQ(disc.sessions.size(), 1u);
        EXPECT_TRUE(disc.sessions[0].complete);
        EXPECT_EQ(disc.sessions[0].cdText.empty(), !c.cdText);
        ASSERT_EQ(disc.tracks.size(), 2u);
        EXPECT_EQ(disc.tracks[1].start, 450);
    }
}

TEST(GenericMMCWrite, WaitsForTheDriveEndAtTheirLimitOrOnAbort)
{
    struct Case {
        const char* what;
        bool cdText;
        Fault fault;
        bool abort;
        int failedStep;
        ULONGLONG waited; // at least
        const char* line;
    };
    const Case cases[] = {
        // The first writes of the track data come after the six that write the pre-gap.
        { "buffer full for ever", false, longWriteInProgress(0x2A, -1, 10), false, 3,
            GenericMMC::kBusyWriteLimitMs, "The drive stayed busy for 300 seconds." },
        { "buffer full, aborted", false, longWriteInProgress(0x2A, -1, 10), true, 3, 0,
            "Waiting for the drive was aborted on user request." },
        { "lead-out for ever", false, longWriteInProgress(0x00, -1), false, 4, GenericMMC::kFinishLimitMs,
            "The drive stayed busy for 900 seconds." },
        { "CD-TEXT lead-in for ever", true, longWriteInProgress(0x2A, -1), false, 2,
            GenericMMC::kBusyWriteLimitMs, "Writing of CD-TEXT data failed." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimRecorder sim;
        Image image(sim.folder(), c.cdText);
        GenericMMC driver(&sim.device(), OPT_MMC_CD_TEXT);
        driver.setSimulate(false);
        sim.drive().addFault(c.fault);
        CdrAbortFlag abort { c.abort ? 1 : 0 };
        const CdrAbortFlag* previous = setThreadAbortFlag(&abort);
        LogCapture log;
        const ULONGLONG started = sim.clock().now();
        EXPECT_EQ(mmc_test::writeToc(driver, *image.toc), c.failedStep);
        setThreadAbortFlag(previous);
        EXPECT_GE(sim.clock().now() - started, c.waited);
        EXPECT_LT(sim.clock().now() - started, c.waited + 1000);
        EXPECT_TRUE(log.contains(c.line, logERR)) << log.dump();
    }
}

TEST(GenericMMCWrite, FinishingReportsADriveThatFailsAfterRecording)
{
    Fault hardware;
    hardware.kind = Fault::CheckCondition;
    hardware.key = 4;
    hardware.asc = 0x44;
    for (int opcode : { 0x00, 0x35 }) {
        SCOPED_TRACE(opcode);
        SimRecorder sim;
        Image image(sim.folder(), false);
        GenericMMC driver(&sim.device(), 0);
        driver.setSimulate(false);
        // Let the commands through until the last block is written.
        Fault f = hardware;
        f.opcode = opcode;
        sim.drive().addFault(f);
        LogCapture log;
        ASSERT_EQ(driver.initDao(image.toc.get()), 0);
        ASSERT_EQ(driver.startDao(), 0);
        long lba = 0;
        std::vector<uint8_t> zeros(size_t(750) * 2352, 0);
        ASSERT_EQ(driver.writeData(TrackData::MODE1, TrackData::SUBCHAN_NONE, lba, zeros.data(), 300), 0);
        ASSERT_EQ(driver.writeData(TrackData::AUDIO, TrackData::SUBCHAN_NONE, lba, zeros.data(), 450), 0);
        EXPECT_EQ(driver.finishDao(), 1);
        if (opcode == 0x00) {
            EXPECT_TRUE(log.contains("TEST UNIT READY failed after recording.", logERR)) << log.dump();
        }
        EXPECT_EQ(sim.commands(0x35).size(), 1u); // flushed in any case
    }
}

TEST(GenericMMCWrite, AppendableDiscs)
{
    // A first session of a data track and audio tracks of 300 blocks each, left open.
    auto firstSession = [](int lastTrack) {
        aspi::sim::Disc d;
        aspi::sim::blankDisc("cdr", d);
        aspi::sim::Session s;
        s.leadIn = d.atip.leadInStart;
        s.leadOut = lastTrack * 300;
        d.sessions = { s };
        for (int n = 1; n <= lastTrack; ++n) {
            aspi::sim::Track t;
            t.number = n;
            t.pregap = t.start = (n - 1) * 300;
            t.end = n * 300;
            if (n == 1) {
                t.control = 4;
                t.mode = 1;
                t.pregap = -150;
            }
            d.tracks.push_back(t);
        }
        return d;
    };
    const int nextPregap = 600 + 6750 + 4500;

    {
        SimRecorder sim(firstSession(2), DriveOptions());
        Image image(sim.folder(), false);
        GenericMMC driver(&sim.device(), 0);
        driver.setSimulate(false);
        LogCapture log;
        ASSERT_EQ(mmc_test::writeToc(driver, *image.toc), 0) << log.dump();
        // Numbered on from the disc's last track, written from its next writable address.
        const std::vector<unsigned char> sheet = driver.createCueSheet(0);
        ASSERT_GE(sheet.size(), 16u);
        EXPECT_EQ(sheet[8 + 1], 3);
        const MsfTime pregap(nextPregap + 150);
        EXPECT_EQ(sheet[8 + 5], pregap.minute());
        EXPECT_EQ(sheet[8 + 6], pregap.second());
        EXPECT_EQ(sheet[8 + 7], pregap.frame());
        const aspi::sim::Disc disc = sim.drive().disc();
        ASSERT_EQ(disc.sessions.size(), 2u);
        ASSERT_EQ(disc.tracks.size(), 4u);
        EXPECT_EQ(disc.tracks[2].number, 3);
        EXPECT_EQ(disc.tracks[2].pregap, nextPregap);
        EXPECT_EQ(disc.tracks[2].start, nextPregap + 150);
        EXPECT_EQ(disc.tracks[3].number, 4);
        EXPECT_EQ(disc.tracks[3].start, nextPregap + 150 + 450);
        // Page 5: a next session is not allowed after this one (the disc was not empty).
        EXPECT_EQ(page5(driver)[3] >> 6, 1);
        EXPECT_TRUE(disc.closed);
    }
    struct Refusal {
        const char* what;
        int lastTrack;
        bool cdText;
        const char* line;
    };
    const Refusal refusals[] = {
        { "CD-TEXT belongs to the first session", 2, true, "CD-TEXT can only be written to an empty disc." },
        { "track numbers past 99", 98, false,
            "The disc holds 98 tracks; 2 more would exceed the limit of 99." },
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        SimRecorder sim(firstSession(r.lastTrack), DriveOptions());
        Image image(sim.folder(), r.cdText);
        GenericMMC driver(&sim.device(), OPT_MMC_CD_TEXT);
        LogCapture log;
        EXPECT_EQ(mmc_test::writeToc(driver, *image.toc), 1);
        EXPECT_TRUE(log.contains(r.line, logERR)) << log.dump();
        EXPECT_TRUE(sim.commands(0x2A).empty());
        EXPECT_EQ(sim.drive().disc().sessions.size(), 1u);
    }

    // A closed disc takes nothing.
    aspi::sim::Disc closed = firstSession(2);
    closed.closed = true;
    SimRecorder sim(closed, DriveOptions());
    Image image(sim.folder(), false);
    GenericMMC driver(&sim.device(), 0);
    LogCapture log;
    EXPECT_EQ(mmc_test::writeToc(driver, *image.toc), 1);
    EXPECT_TRUE(log.contains("Inserted medium is not appendable.", logERR)) << log.dump();
}

TEST(GenericMMCWrite, TheEnginesDiscWriterRecordsThroughBothDrivers)
{
    // The engine's own pipeline (reader thread, ring buffer, writer) in front of the drivers.
    for (bool raw : { false, true }) {
        SCOPED_TRACE(raw ? "generic-mmc-raw" : "generic-mmc");
        SimRecorder sim;
        Image image(sim.folder(), true);
        cdrEngine engine(nullptr, nullptr, 0, 2);
        std::unique_ptr<GenericMMC> driver;
        if (raw)
            driver = std::make_unique<GenericMMCraw>(&sim.device(), 0);
        else
            driver = std::make_unique<GenericMMC>(&sim.device(), OPT_MMC_CD_TEXT);
        driver->setSimulate(false);
        LogCapture log;
        ASSERT_EQ(engine.writeDiskAtOnce(image.toc.get(), driver.get(), 10, 0, 0, 0), 0) << log.dump();

        const aspi::sim::Disc disc = sim.drive().disc();
        ASSERT_EQ(disc.sessions.size(), 1u);
        ASSERT_EQ(disc.tracks.size(), 2u);
        EXPECT_EQ(disc.tracks[1].pregap, 300);
        EXPECT_EQ(disc.tracks[1].start, 450);
        EXPECT_EQ(disc.sessions[0].leadOut, 750);
        EXPECT_FALSE(disc.sessions[0].cdText.empty());
        const std::string audio = testing_support::TempDir::read(image.audioFile);
        const auto samples = sim.block(450 + 7);
        for (int i = 0; i < 2352; ++i)
            ASSERT_EQ(samples[size_t(i)], uint8_t(audio[size_t(7 * 2352 + (i ^ 1))])) << i;
        if (!raw) {
            const std::string data = testing_support::TempDir::read(image.dataFile);
            const auto sector = sim.block(42);
            for (int i = 0; i < 2048; ++i)
                ASSERT_EQ(sector[size_t(16 + i)], uint8_t(data[size_t(42 * 2048 + i)])) << i;
        }
    }
}
