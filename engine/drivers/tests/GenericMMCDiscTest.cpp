// GenericMMC on a simulated recorder: disc information, blanking, speeds and capabilities,
// loading and the feature query.
#include "engine/core/CdrJob.h"
#include "engine/drivers/tests/GenericMMCSim.h"
#include "platform/aspi/sim/Codec.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

using mmc_test::DriveOptions;
using mmc_test::Fault;
using mmc_test::SimRecorder;
using testing_support::LogCapture;

namespace
{

using aspi::sim::msfToLba;

// A CD-R with one recorded session (a data track and an audio track) ending at `leadOut`.
aspi::sim::Disc recordedDisc(bool closed, int leadOut, int lastLeadOut = msfToLba(79, 59, 74))
{
    aspi::sim::Disc d;
    aspi::sim::blankDisc("cdr", d);
    // Sets the limit that diskInfo is expected to report as the capacity while the disc can still
    // be appended to.
    d.atip.lastLeadOut = lastLeadOut;
    aspi::sim::Session s;
    s.number = 1;
    s.leadIn = d.atip.leadInStart;
    s.leadOut = leadOut;
    // 6750 blocks are 90 seconds at 75 blocks a second; the next session's lead-in is expected
    // right after them.
    s.leadOutLength = 6750;
    s.discType = 0x20;
    d.sessions = { s };
    aspi::sim::Track data;
    data.number = 1;
    data.control = 4;
    data.mode = 2;
    // The first pre-gap covers the 150 blocks, or 2 seconds, before address 0.
    data.pregap = -150;
    data.start = 0;
    data.end = 3000;
    aspi::sim::Track audio;
    audio.number = 2;
    // The pause takes the 150 blocks from 3000 to 3150 and joins the data track's end without a
    // hole, so leadOut has to lie above 3150.
    audio.pregap = 3000;
    audio.start = 3150;
    audio.end = leadOut;
    d.tracks = { data, audio };
    d.closed = closed;
    return d;
}

aspi::sim::Disc blankCdr()
{
    aspi::sim::Disc d;
    aspi::sim::blankDisc("cdr", d);
    return d;
}

// Sets the one ATIP byte that the speed range is read from. By the cases below, its upper hex
// digit gives the lowest speed and its lower digit the highest: 0x14 is 2x to 8x, while 0x15 and
// 0x24 each leave one end unknown.
aspi::sim::Disc blankWithAtipSpeeds(uint8_t a1)
{
    aspi::sim::Disc d;
    aspi::sim::blankDisc("cdrw", d);
    d.atip.a1 = a1;
    return d;
}

// The facts that differ between the discs. Those that must be valid for every disc, such as the
// manufacturer, have no flag here and are checked directly in expectInfo.
struct Expected {
    int empty, appendable, rewritable;
    bool capacityValid;
    int capacity;
    int sessionCount, lastTrackNr, diskTocType;
    int lastSessionLba, thisSessionLba;
    const char* manufacturerId; // mm:ss:ff
    bool speedsValid;
    int low, high;
};

void expectInfo(const char* what, const DiskInfo& i, const Expected& e)
{
    SCOPED_TRACE(what);
    EXPECT_TRUE(i.valid.empty);
    EXPECT_TRUE(i.valid.appendable);
    EXPECT_TRUE(i.valid.rewritable);
    EXPECT_EQ(int(i.state.empty), e.empty);
    EXPECT_EQ(int(i.state.appendable), e.appendable);
    EXPECT_EQ(int(i.state.rewritable), e.rewritable);
    EXPECT_EQ(bool(i.valid.capacity), e.capacityValid);
    // An invalid capacity has no defined expectation, so its number is not compared.
    if (e.capacityValid) {
        EXPECT_EQ(i.capacity, e.capacity);
    }
    EXPECT_EQ(i.sessionCount, e.sessionCount);
    EXPECT_EQ(i.lastTrackNr, e.lastTrackNr);
    EXPECT_EQ(i.diskTocType, e.diskTocType);
    EXPECT_EQ(i.lastSessionLba, e.lastSessionLba);
    EXPECT_EQ(i.thisSessionLba, e.thisSessionLba);
    EXPECT_TRUE(i.valid.manufacturerId);
    EXPECT_EQ(i.manufacturerId.text(), e.manufacturerId);
    EXPECT_EQ(bool(i.valid.speeds), e.speedsValid);
    // The speeds are compared even when the range is invalid: the known end keeps its value and
    // the unknown one is 0.
    EXPECT_EQ(i.recSpeedLow, e.low);
    EXPECT_EQ(i.recSpeedHigh, e.high);
}

} // namespace

TEST(GenericMMCDisc, DiskInfoByTheStateOfTheDisc)
{
    const int leadOut = 20000;
    // The next session: lead-in right after the first lead-out, its pre-gap 4500 blocks on.
    const int nextLeadIn = leadOut + 6750;
    // With a lead-out at 20000 the next lead-in starts at 26750, and index 1 follows at 26750 +
    // 4500 + 150 = 31400.
    const int nextIndex1 = nextLeadIn + 4500 + 150;
    const char* const cmc = "97:26:66";
    struct Case {
        const char* what;
        aspi::sim::Disc disc;
        Expected expected;
        std::vector<int> opcodes;
    };
    // Every disc is asked for its disc information (0x51) and then twice with 0x43. Only an
    // appendable one adds 0x5A, 0x55 and 0x52 between them, to find where the next session starts.
    // In the last case the disc ends at 30750, before the 31250 where the next pre-gap would
    // begin, yet the start is still worked out as 31400.
    const Case cases[] = {
        { "blank CD-R", blankCdr(), { 1, 1, 0, true, msfToLba(79, 59, 74), 0, 0, 0, 0, 0, cmc, false, 0, 0 },
            { 0x51, 0x43, 0x43 } },
        { "blank CD-RW, ATIP says 2x-8x", blankWithAtipSpeeds(0x14),
            { 1, 1, 1, true, msfToLba(79, 59, 74), 0, 0, 0, 0, 0, "97:34:21", true, 2, 8 },
            { 0x51, 0x43, 0x43 } },
        // Only a range whose both ends are known is valid: an unknown end would clamp every
        // job's speed to 0, the maximum.
        { "ATIP highest speed unknown", blankWithAtipSpeeds(0x15),
            { 1, 1, 1, true, msfToLba(79, 59, 74), 0, 0, 0, 0, 0, "97:34:21", false, 2, 0 },
            { 0x51, 0x43, 0x43 } },
        { "ATIP lowest speed unknown", blankWithAtipSpeeds(0x24),
            { 1, 1, 1, true, msfToLba(79, 59, 74), 0, 0, 0, 0, 0, "97:34:21", false, 0, 8 },
            { 0x51, 0x43, 0x43 } },
        // The last possible lead-out FF:FF:FF leaves the capacity unknown.
        { "finalised", recordedDisc(true, leadOut), { 0, 0, 0, false, 0, 1, 2, 0x20, 0, 0, cmc, false, 0, 0 },
            { 0x51, 0x43, 0x43 } },
        { "appendable", recordedDisc(false, leadOut),
            { 0, 1, 0, true, msfToLba(79, 59, 74), 1, 2, 0x20, 0, nextIndex1, cmc, false, 0, 0 },
            { 0x51, 0x5A, 0x55, 0x52, 0x43, 0x43 } },
        // A full disc that is still open: the drive says its next writable address is not
        // valid, and the start of the session comes from the lead-in the disc information gives.
        { "appendable, no valid next writable address", recordedDisc(false, leadOut, nextLeadIn + 4000),
            { 0, 1, 0, true, nextLeadIn + 4000, 1, 2, 0x20, 0, nextIndex1, cmc, false, 0, 0 },
            { 0x51, 0x5A, 0x55, 0x52, 0x43, 0x43 } },
    };
    for (const Case& c : cases) {
        // A new recorder and driver for each disc, so that neither the command trace nor the disc
        // facts carry over.
        SimRecorder sim(c.disc, DriveOptions());
        GenericMMC driver(&sim.device(), 0);
        LogCapture log;
        const DiskInfo* info = driver.diskInfo();
        ASSERT_NE(info, nullptr);
        expectInfo(c.what, *info, c.expected);
        // The whole trace has to match, so an additional command to the drive fails the case too.
        EXPECT_EQ(sim.opcodes(), c.opcodes) << c.what;
        // The case's own label decides whether the warning is expected, so the words "no valid"
        // may appear only in labels of discs that cause it.
        EXPECT_EQ(log.contains("no valid next writable address", logWARN),
            std::string(c.what).find("no valid") != std::string::npos)
            << c.what << "\n"
            << log.dump();
    }
}

TEST(GenericMMCDisc, DiskInfoFromTheTocAloneAndNothingAtAll)
{
    // A drive that answers READ DISC INFORMATION with an error still shows a recorded disc
    // through its toc; a drive that answers nothing leaves every fact invalid.
    SimRecorder sim(recordedDisc(true, 20000), DriveOptions());
    GenericMMC driver(&sim.device(), 0);
    Fault f;
    f.kind = Fault::CheckCondition;
    f.opcode = 0x51;
    f.key = 5;
    f.asc = 0x20;
    sim.drive().addFault(f);
    const DiskInfo* info = driver.diskInfo();
    EXPECT_TRUE(info->valid.empty);
    // The session found in the toc is enough to tell that the disc is not empty, but not whether
    // it can be appended to or how much it holds.
    EXPECT_FALSE(info->state.empty);
    EXPECT_EQ(info->sessionCount, 1);
    EXPECT_FALSE(info->valid.appendable);
    EXPECT_FALSE(info->valid.capacity);

    // Now every command fails, and keeps failing.
    f.opcode = -1;
    f.times = -1;
    sim.drive().addFault(f);
    // The same driver is asked again, so what it learnt from the first answer must be cleared: the
    // session count falls from 1 to 0.
    info = driver.diskInfo();
    EXPECT_FALSE(info->valid.empty);
    EXPECT_FALSE(info->valid.appendable);
    EXPECT_FALSE(info->valid.rewritable);
    EXPECT_FALSE(info->valid.manufacturerId);
    EXPECT_EQ(info->sessionCount, 0);
}

TEST(GenericMMCDisc, BlankingPollsTheBusyDriveUntilItIsDone)
{
    DriveOptions options;
    options.speed = 4; // 300 blocks a second
    struct Case {
        int mode;
        int polls; // until the drive is ready again
        int seconds;
    };
    // Minimal: 6000 blocks, 20 s. Full: the whole disc from the ATIP lead-in, 1238 s.
    const int fullBlocks = msfToLba(79, 59, 74) - msfToLba(97, 26, 66);
    // The drive is asked every 2 seconds, so the time is rounded up to whole polls. Minimal
    // blanking takes 20 s, or 10 polls; full blanking takes 371483 blocks, or 1238276 ms, which
    // makes 620 polls.
    const Case cases[] = { { 1, 10, 20 }, { 0, (fullBlocks * 1000 / 300 + 1999) / 2000, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // A closed, recorded disc turned into a rewritable one, so that the check for a blank disc
        // afterwards proves that something was erased.
        aspi::sim::Disc disc = recordedDisc(true, 20000);
        disc.media = aspi::sim::Media::CdRw;
        SimRecorder sim(disc, options);
        GenericMMC driver(&sim.device(), 0);
        driver.setSimulate(false);
        LogCapture log;
        const ULONGLONG started = sim.clock().now();
        EXPECT_EQ(driver.blankDisk(c.mode), 0) << log.dump();

        // 0 first, then 10 more per 2-second poll (back to 0 after 1000), then 1000.
        ASSERT_EQ(log.progressRecords.size(), size_t(c.polls) + 2);
        for (size_t i = 0; i < log.progressRecords.size(); ++i) {
            const CdrProgress& p = log.progressRecords[i];
            EXPECT_EQ(p.status, 6);
            int expected = 0;
            // Poll 1 gives 10 and poll 100 gives (1000 - 1) % 1000 + 1 = 1000; poll 101 starts
            // again at 10. A plain remainder would show 0 at poll 100.
            if (i > 0 && i <= size_t(c.polls))
                expected = (int(i) * 10 - 1) % 1000 + 1;
            if (i == size_t(c.polls) + 1)
                expected = 1000;
            EXPECT_EQ(p.totalProgress, expected) << i;
        }
        // The simulated clock must advance by the pauses between polls and nothing else.
        EXPECT_EQ(sim.clock().now() - started, ULONGLONG(c.polls) * 2000);
        EXPECT_TRUE(log.contains("Erasing time: " + std::to_string(c.polls * 2) + " seconds", logINFO))
            << log.dump();
        EXPECT_TRUE(sim.drive().disc().blank());

        // Page 5 with the test-write bit cleared, then BLANK with Immed and the blanking type.
        const auto selects = sim.commands(0x55);
        ASSERT_EQ(selects.size(), 1u);
        const auto blanks = sim.commands(0xA1);
        ASSERT_EQ(blanks.size(), 1u);
        EXPECT_EQ(blanks[0].cdbLength, 12);
        // Bit 0x10 makes the drive answer at once and erase in the background, which is why
        // polling is needed; the low bits carry the mode, giving 0x11 for minimal and 0x10 for
        // full.
        EXPECT_EQ(blanks[0].cdb[1], 0x10 | c.mode);
    }
}

TEST(GenericMMCDisc, BlankingGivesUpOnADriveThatStaysBusyOrWhenAborted)
{
    SimRecorder sim("cdrw", DriveOptions());
    GenericMMC driver(&sim.device(), 0);
    Fault busy;
    busy.kind = Fault::NotReady;
    // TEST UNIT READY is the command that blankDisk polls with. Failing it without end looks like
    // an erase that never finishes, while the blank command itself succeeds.
    busy.opcode = 0x00;
    busy.times = -1;
    sim.drive().addFault(busy);

    LogCapture log;
    const ULONGLONG started = sim.clock().now();
    EXPECT_EQ(driver.blankDisk(1), 1);
    // The wait ends exactly at the limit, so the limit has to be reached by whole polling steps.
    EXPECT_EQ(sim.clock().now() - started, GenericMMC::kMinimalBlankLimitMs);
    EXPECT_TRUE(log.contains("did not finish erasing within 20 minutes", logERR)) << log.dump();

    // The flag is already set when blanking starts, yet the first poll still takes place before it
    // is noticed.
    CdrAbortFlag abort { 1 };
    const CdrAbortFlag* previous = setThreadAbortFlag(&abort);
    // Drops the records of the first run, so that the count below covers the aborted run only.
    log.clear();
    EXPECT_EQ(driver.blankDisk(0), 1);
    EXPECT_EQ(log.progressRecords.size(), 2u); // 0 and the first poll
    EXPECT_TRUE(log.contains("Erasing aborted on user request", logERR)) << log.dump();
    // The thread holds a pointer to the local flag, so the previous one must be put back before
    // this function ends. The checks in between are EXPECTs, which do not return early.
    setThreadAbortFlag(previous);
}

TEST(GenericMMCDisc, BlankingARecordableDiscFails)
{
    SimRecorder sim("cdr", DriveOptions());
    GenericMMC driver(&sim.device(), 0);
    LogCapture log;
    EXPECT_EQ(driver.blankDisk(0), 1);
    EXPECT_TRUE(log.contains("Cannot erase CD-RW.", logERR)) << log.dump();
    EXPECT_TRUE(sim.commands(0x00).empty()); // no waiting for a blank that never started
}

TEST(GenericMMCDisc, SpeedsAndCapabilities)
{
    DriveOptions options;
    options.maxWriteSpeed = 16;
    options.burnProof = true;
    SimRecorder sim("cdr", options);
    GenericMMC driver(&sim.device(), 0);

    EXPECT_EQ(driver.speed(4), 0);
    auto speeds = sim.commands(0xBB);
    ASSERT_EQ(speeds.size(), 1u);
    EXPECT_EQ(speeds[0].cdbLength, 12);
    EXPECT_EQ(speeds[0].cdb[2] << 8 | speeds[0].cdb[3], 0xFFFF); // read at the maximum
    // A request counts 177 for each speed step, so 4x is sent as 708 in two bytes, high byte
    // first. The capabilities further down count 176 a step, so 16x reads 2816.
    EXPECT_EQ(speeds[0].cdb[4] << 8 | speeds[0].cdb[5], 4 * 177);
    EXPECT_EQ(driver.currentSpeed(), 4);

    EXPECT_EQ(driver.speed(0), 0);
    // Speed 0 asks for the maximum, sent as 0xFFFF; currentSpeed then reports the 16 the drive is
    // limited to, not the 0 that was passed in.
    EXPECT_EQ(sim.commands(0xBB).back().cdb[4] << 8 | sim.commands(0xBB).back().cdb[5], 0xFFFF);
    EXPECT_EQ(driver.currentSpeed(), 16); // asks the drive again

    const DriveCapabilities* caps = driver.driveInfo(1);
    ASSERT_NE(caps, nullptr);
    EXPECT_TRUE(caps->burnProof);
    EXPECT_TRUE(caps->accurateAudio);
    EXPECT_EQ(caps->maxWriteSpeed, 16 * 176);
    EXPECT_EQ(caps->maxReadSpeed, 40 * 176);
    const size_t senses = sim.commands(0x5A).size();
    // The same address and an unchanged number of mode sense commands show that the second call
    // did not go to the drive.
    EXPECT_EQ(driver.driveInfo(1), caps); // cached
    EXPECT_EQ(sim.commands(0x5A).size(), senses);

    Fault refuse;
    refuse.kind = Fault::CheckCondition;
    refuse.opcode = 0xBB;
    refuse.key = 5;
    refuse.asc = 0x24;
    // Placed last among the speed checks, since the refusal would otherwise hit one of the
    // successful requests above.
    sim.drive().addFault(refuse);
    LogCapture log;
    EXPECT_EQ(driver.speed(8), 1);
    EXPECT_TRUE(log.contains("Cannot set cd speed.", logERR)) << log.dump();
}

TEST(GenericMMCDisc, LoadingAndEjecting)
{
    SimRecorder sim("cdr", DriveOptions());
    GenericMMC driver(&sim.device(), 0);
    EXPECT_EQ(driver.loadUnload(1), 0);
    // Bit 0x02 moves the tray and bit 0x01 selects loading, so 0x02 ejects and 0x03 loads.
    EXPECT_EQ(sim.commands(0x1B).back().cdb[4], 0x02);
    EXPECT_EQ(driver.loadUnload(0), 0);
    EXPECT_EQ(sim.commands(0x1B).back().cdb[4], 0x03);

    EXPECT_EQ(driver.testUnitReady(), 0); // the medium-changed attention
    // The lock is what makes the next eject fail, so the test stops here if it cannot be set.
    ASSERT_EQ(driver.preventMediumRemoval(1), 0);
    LogCapture log;
    EXPECT_EQ(driver.loadUnload(1), 1);
    EXPECT_TRUE(log.contains("Cannot unload medium.", logERR)) << log.dump();
}

TEST(GenericMMCDisc, FeatureQuery)
{
    SimRecorder sim("cdr", DriveOptions());
    GenericMMC driver(&sim.device(), 0);
    LogCapture log;

    // Mastering (session-at-once and raw): header and 4 data bytes.
    unsigned char feature[16];
    // A filler value that shows which bytes the query wrote and which it left alone.
    std::memset(feature, 0xEE, sizeof feature);
    EXPECT_EQ(driver.getFeature(0x2E, feature, sizeof feature, 1), 0);
    EXPECT_EQ(feature[0] << 8 | feature[1], 0x2E);
    EXPECT_EQ(feature[3], 4);
    EXPECT_TRUE(feature[4] & 0x20); // SAO
    EXPECT_EQ(feature[8], 0xEE); // nothing copied beyond the feature
    // Two commands are sent: the first asks for 8 bytes to learn the length, the second fetches
    // the feature itself. With a data length of 12 the second asks for min(16, 12 - 4) + 8 = 16
    // bytes.
    auto asked = sim.commands(0x46);
    ASSERT_EQ(asked.size(), 2u);
    // Asks for the named feature alone instead of a list that starts with it.
    EXPECT_EQ(asked[0].cdb[1], 0x02);
    EXPECT_EQ(asked[0].cdb[8], 8);
    EXPECT_EQ(asked[1].cdb[8], 8 + 8); // min(16, data length - 4) + 8

    // Presence only.
    EXPECT_EQ(driver.getFeature(0x2E, nullptr, 0, 1), 0);
    // A feature the drive does not know: the header alone.
    EXPECT_EQ(driver.getFeature(0x107, feature, sizeof feature, 1), 1);

    Fault f;
    f.kind = Fault::CheckCondition;
    f.opcode = 0x46;
    f.key = 5;
    f.asc = 0x20;
    sim.drive().addFault(f);
    // The three results differ: 0 for a feature that is there, 1 for one the drive does not know,
    // and 2 when the command itself fails, which is also logged.
    EXPECT_EQ(driver.getFeature(0x2E, feature, sizeof feature, 1), 2);
    EXPECT_TRUE(log.contains("Cannot get feature 0x2e.", logERR)) << log.dump();
}
