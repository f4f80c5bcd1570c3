// The Teac CD-R50/55 driver on a simulated drive of the Teac command set: the subcode layout
// it hands the drive, disc information, judgement and calibration, write densities, the
// lead-in toc, whole recordings (a second session too) and the limits it keeps.
#include "engine/drivers/vendor/TeacCdr55.h"
#include "engine/drivers/tests/YamahaTeacSonySim.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <tuple>

using testing_support::LogCapture;
using vendor_test::checkCondition;
using vendor_test::VendorDrive;
using vendor_test::VendorFamily;
using Range = aspi::sim::VendorRecorder::SubcodeRange;

namespace
{

// Checks the driver by what the simulated drive was sent and by the disc that results. The tests
// build a Toc and either call initDao, executeOpc and startDao themselves, where initDao comes
// first, or leave the whole sequence to recordWithEngine. Faults queued on the drive make a chosen
// command fail, and each is used up after the number of times given. Afterwards the recorded
// density, pages, lead-in toc and tracks are compared. Turning the subcode ranges into tuples here
// lets a whole layout be compared in one assertion.
std::vector<std::tuple<int, int, int, int, bool>> ranges(const std::vector<Range>& subcodes)
{
    std::vector<std::tuple<int, int, int, int, bool>> out;
    for (const Range& r : subcodes)
        out.emplace_back(r.start, r.end, r.track, r.index, r.p);
    return out;
}

} // namespace

// The P flag covers the pre-gap of a track. Where the next track has none, or the lead-out
// follows, it covers the last 150 blocks instead.
TEST(TeacCdr55, SubcodeLayout)
{
    using R = std::tuple<int, int, int, int, bool>; // start, end, track, index, P
    struct Case {
        const char* name;
        std::vector<Track> tracks;
        std::vector<R> expected;
    };
    // The two marks lie on either side of block 850, where P begins when the next track has no
    // pre-gap.
    Track marked = vendor_test::silence(1000);
    marked.appendIndexMark(MsfTime(500));
    marked.appendIndexMark(MsfTime(900));
    // Ends are exclusive. With a pre-gap, track 1 runs to 1000 without P and the gap 1000 to 1150
    // carries it. Without one, track 1 splits at 1000 - 150 = 850. The marked track has index 2
    // from 500 to 900, so that limit cuts it into 500 to 850 and 850 to 900.
    const Case cases[] = {
        { "second track with a pre-gap", { vendor_test::silence(1000), vendor_test::silence(850, 150) },
            { R { -150, 0, 1, 0, true }, R { 0, 1000, 1, 1, false }, R { 1000, 1150, 2, 0, true },
                R { 1150, 1850, 2, 1, false }, R { 1850, 2000, 2, 1, true } } },
        { "second track without pre-gap", { vendor_test::silence(1000), vendor_test::silence(1000) },
            { R { -150, 0, 1, 0, true }, R { 0, 850, 1, 1, false }, R { 850, 1000, 1, 1, true },
                R { 1000, 1850, 2, 1, false }, R { 1850, 2000, 2, 1, true } } },
        { "index marks around the P limit", { marked, vendor_test::silence(1000) },
            { R { -150, 0, 1, 0, true }, R { 0, 500, 1, 1, false }, R { 500, 850, 1, 2, false },
                R { 850, 900, 1, 2, true }, R { 900, 1000, 1, 3, true }, R { 1000, 1850, 2, 1, false },
                R { 1850, 2000, 2, 1, true } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A drive per case, so the ranges read back belong to one layout.
        VendorDrive sim(VendorFamily::Teac);
        Toc toc;
        for (const Track& t : c.tracks) {
            Track copy = t;
            toc.appendTrack(&copy);
        }
        TeacCdr55 driver(&sim.device(), 0);
        LogCapture log;
        ASSERT_EQ(driver.initDao(&toc), 0) << log.dump();
        ASSERT_EQ(driver.startDao(), 0) << log.dump(); // the drive took the layout and the pre-gap
        EXPECT_EQ(ranges(sim.commands().subcodes()), c.expected);
    }
}

TEST(TeacCdr55, RecordsDataAndAudioWithDensitySwitches)
{
    VendorDrive sim(VendorFamily::Teac);
    vendor_test::DataAndAudio image(sim.folder());
    TeacCdr55 driver(&sim.device(), 0);
    // Without simulation the blocks reach the image, which the checks below read.
    driver.setSimulate(false);
    LogCapture log;
    ASSERT_EQ(vendor_test::recordWithEngine(image.toc.get(), &driver), 0) << log.dump();

    const aspi::sim::Disc disc = sim.drive().disc();
    ASSERT_EQ(disc.sessions.size(), 1u);
    ASSERT_EQ(disc.tracks.size(), 2u);
    EXPECT_TRUE(disc.closed);
    EXPECT_EQ(disc.sessions[0].leadOut, 750);
    EXPECT_EQ(disc.sessions[0].mcn, "4006381333931");
    EXPECT_EQ(disc.tracks[0].mode, 1);
    // The address where the pre-gap begins. The track itself starts 150 blocks later.
    EXPECT_EQ(disc.tracks[1].pregap, 300);
    EXPECT_EQ(disc.tracks[1].start, 450);
    EXPECT_EQ(disc.tracks[1].control, 0x2);
    EXPECT_EQ(disc.tracks[1].isrc, "DEA120000017");
    image.expectRecorded(sim);
    EXPECT_TRUE(sim.commands().judged());
    EXPECT_TRUE(sim.commands().calibrated());
    // The density left at the end is that of the audio track, and the block length went to 2352
    // with it.
    EXPECT_EQ(sim.commands().density(), 0x04); // switched for the audio track
    EXPECT_EQ(sim.commands().blockLength(), 2352);

    // The lead-in toc: both tracks, A0-A2.
    const std::vector<uint8_t> expected = { 0x41, 0x01, 0x00, 0x02, 0x00, 0x21, 0x02, 0x00, 0x08, 0x00, 0x41,
        0xA0, 0x01, 0x00, 0x00, 0x21, 0xA1, 0x02, 0x00, 0x00, 0x21, 0xA2, 0x00, 0x12, 0x00 };
    EXPECT_EQ(sim.commands().leadInToc(), expected);

    // Every write command but the last carries 0x80 in byte 9.
    const auto writes = sim.commandsOf(0x2A);
    // Needs two writes at least, or the loop would check nothing and back() might have no element.
    ASSERT_GE(writes.size(), 2u);
    for (size_t i = 0; i + 1 < writes.size(); ++i)
        EXPECT_EQ(writes[i].cdb[9], 0x80) << i;
    EXPECT_EQ(writes.back().cdb[9], 0x00);
}

TEST(TeacCdr55, ModeTwoTrackAfterModeOne)
{
    // A CD-ROM XA disc whose second track is mode 2 form 1: the density follows the blocks and
    // the lead-in toc names the disc type.
    VendorDrive sim(VendorFamily::Teac);
    // The last argument differs between the two files, so data written from the wrong file would
    // show in the comparison.
    const std::string one = vendor_test::patternFile(sim.folder(), "one.bin", 300 * 2048, 3);
    const std::string two = vendor_test::patternFile(sim.folder(), "two.bin", 300 * 2048, 9);
    Toc toc;
    toc.setDiscType(Toc::CD_ROM_XA);
    Track first(TrackData::MODE1, TrackData::SUBCHAN_NONE);
    first.appendPiece(TrackData(TrackData::MODE1, TrackData::SUBCHAN_NONE, one.c_str(), 0, 300 * 2048));
    toc.appendTrack(&first);
    Track second(TrackData::MODE2_FORM1, TrackData::SUBCHAN_NONE);
    // The file holds the 2048 bytes of user data per block, while the drive is set to blocks of
    // 0x0920 = 2336 bytes, as the log line below shows.
    second.appendPiece(
        TrackData(TrackData::MODE2_FORM1, TrackData::SUBCHAN_NONE, two.c_str(), 0, 300 * 2048));
    toc.appendTrack(&second);

    TeacCdr55 driver(&sim.device(), 0);
    driver.setSimulate(false);
    LogCapture log;
    ASSERT_EQ(vendor_test::recordWithEngine(&toc, &driver), 0) << log.dump();
    EXPECT_TRUE(log.contains("Changing write density to 0x81/0x0920.", logDEBUG)) << log.dump();
    EXPECT_EQ(sim.commands().density(), 0x81);
    const std::vector<uint8_t>& leadInToc = sim.commands().leadInToc();
    // Two track entries and the A0 entry, 15 bytes. A0 begins at offset 10 and has the disc type
    // in its fourth byte.
    ASSERT_GE(leadInToc.size(), 15u);
    EXPECT_EQ(leadInToc[10 + 1], 0xA0);
    EXPECT_EQ(leadInToc[10 + 3], 0x20);

    const aspi::sim::Disc disc = sim.drive().disc();
    ASSERT_EQ(disc.tracks.size(), 2u);
    EXPECT_EQ(disc.tracks[1].mode, 2);
    EXPECT_EQ(disc.sessions[0].discType, 0x20);
    const std::string data = testing_support::TempDir::read(two);
    // The first block, one near the middle and the last, so that a shift or a cut at either end is
    // noticed.
    for (int b : { 0, 151, 299 }) {
        const auto sector = sim.block(disc.tracks[1].start + b);
        // Byte 15 is the mode, after 12 bytes of sync and 3 of address. Mode 2 then has 8 bytes of
        // subheader, so the user data starts at 24.
        EXPECT_EQ(sector[15], 2);
        EXPECT_EQ(std::memcmp(sector.data() + 24, data.data() + size_t(b) * 2048, 2048), 0) << b;
    }
}

TEST(TeacCdr55, DiscInformationAndASecondSession)
{
    // One drive for the whole test and a new driver for each step: what a driver knows about
    // earlier sessions it must have read from the disc.
    VendorDrive sim(VendorFamily::Teac);
    {
        TeacCdr55 driver(&sim.device(), 0);
        const DiskInfo* info = driver.diskInfo();
        // The valid flags tell which of the state values may be used. A state of false means
        // something only when its valid flag is set.
        EXPECT_TRUE(info->valid.empty && info->valid.appendable && info->valid.capacity);
        EXPECT_TRUE(info->state.empty && info->state.appendable);
        EXPECT_EQ(info->capacity, sim.drive().disc().atip.lastLeadOut);

        // A drive that cannot read the toc says nothing about emptiness.
        sim.drive().addFault(checkCondition(0x43, 3, 0x57, 1));
        LogCapture log;
        info = driver.diskInfo();
        EXPECT_FALSE(info->valid.empty);
        EXPECT_FALSE(info->valid.appendable);
        EXPECT_FALSE(info->state.appendable);
        Toc toc;
        Track t = vendor_test::silence(300);
        toc.appendTrack(&t);
        // The first fault was used up by diskInfo. It has to be queued again, and the failure then
        // shows that initDao looks at the disc anew.
        sim.drive().addFault(checkCondition(0x43, 3, 0x57, 1));
        EXPECT_EQ(driver.initDao(&toc), 1);
        EXPECT_TRUE(log.contains("Cannot determine status of inserted medium.", logERR));
    }

    // A first session left open, then a second one whose tracks continue the numbering.
    vendor_test::DataAndAudio image(sim.folder());
    {
        TeacCdr55 driver(&sim.device(), 0);
        driver.setSimulate(false);
        // Keeps the disc open after this recording. Without it the second session could not be
        // added.
        driver.setMultiSession(true);
        LogCapture log;
        ASSERT_EQ(vendor_test::recordWithEngine(image.toc.get(), &driver), 0) << log.dump();
    }
    ASSERT_FALSE(sim.drive().disc().closed);
    // The new session's first track starts after a pre-gap of 150 blocks.
    const int nextStart = sim.drive().disc().nextProgramStart() + 150;
    {
        TeacCdr55 driver(&sim.device(), 0);
        const DiskInfo* info = driver.diskInfo();
        EXPECT_TRUE(info->valid.empty && info->valid.appendable);
        EXPECT_FALSE(info->state.empty);
        EXPECT_TRUE(info->state.appendable);
        EXPECT_EQ(info->lastTrackNr, 2);
        EXPECT_EQ(info->sessionCount, 1);
        EXPECT_EQ(info->thisSessionLba, nextStart);
        EXPECT_EQ(info->diskTocType, 0x00);

        Toc toc;
        Track t = vendor_test::silence(300);
        t.setIsrc("GBAYE9900001");
        toc.appendTrack(&t);
        driver.setSimulate(false);
        LogCapture log;
        // Recorded without setMultiSession, so this session closes the disc.
        ASSERT_EQ(vendor_test::recordWithEngine(&toc, &driver), 0) << log.dump();
    }
    const aspi::sim::Disc disc = sim.drive().disc();
    ASSERT_EQ(disc.sessions.size(), 2u);
    ASSERT_EQ(disc.tracks.size(), 3u);
    EXPECT_EQ(disc.tracks[2].number, 3);
    EXPECT_EQ(disc.tracks[2].session, 2);
    EXPECT_EQ(disc.tracks[2].start, nextStart);
    EXPECT_EQ(disc.tracks[2].isrc, "GBAYE9900001");
    EXPECT_TRUE(disc.closed);

    // The closed disc takes nothing more.
    TeacCdr55 driver(&sim.device(), 0);
    const DiskInfo* info = driver.diskInfo();
    // Here the answer is known and is no. The unreadable toc earlier left valid.appendable false,
    // and the two situations give different messages in initDao.
    EXPECT_TRUE(info->valid.appendable);
    EXPECT_FALSE(info->state.appendable);
    LogCapture log;
    Toc toc;
    Track t = vendor_test::silence(300);
    toc.appendTrack(&t);
    EXPECT_EQ(driver.initDao(&toc), 1);
    EXPECT_TRUE(log.contains("Inserted medium is not appendable.", logERR));
}

TEST(TeacCdr55, DiscJudgement)
{
    // The first three codes are verdicts on the disc and return 1 with a message of their own. Any
    // other failure, such as 0x20 for an unknown command, returns 2.
    const struct {
        int asc;
        int result;
        const char* message;
    } cases[] = {
        { 0xCD, 1, "Cannot ensure reliable writing with inserted disc." },
        { 0xCE, 1, "Cannot ensure reliable writing at selected speed." },
        { 0xCF, 1, "Cannot ensure reliable writing - disc has no ID code." },
        { 0x20, 2, nullptr },
    };
    Toc toc;
    Track t = vendor_test::silence(300);
    toc.appendTrack(&t);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asc);
        VendorDrive sim(VendorFamily::Teac);
        sim.drive().addFault(checkCondition(0xEC, 5, c.asc, 1));
        TeacCdr55 driver(&sim.device(), 0);
        LogCapture log;
        // initDao does not send the judgement command, so the fault is still waiting when
        // executeOpc runs.
        ASSERT_EQ(driver.initDao(&toc), 0);
        EXPECT_EQ(driver.executeOpc(true), c.result);
        if (c.message) {
            EXPECT_TRUE(log.contains(c.message, logERR)) << log.dump();
        }
        // executeOpc used up the first fault. startDao judges the disc as well, and both kinds of
        // failure end it with 1 before a block is written.
        sim.drive().addFault(checkCondition(0xEC, 5, c.asc, 1));
        EXPECT_EQ(driver.startDao(), 1);
        EXPECT_TRUE(sim.commandsOf(0x2A).empty());
    }
}

TEST(TeacCdr55, SpeedsAndTrackLimit)
{
    VendorDrive sim(VendorFamily::Teac);
    Toc toc;
    Track t = vendor_test::silence(300);
    toc.appendTrack(&t);
    TeacCdr55 driver(&sim.device(), 0);
    // Codes 0, 1 and 2 stand for 1x, 2x and 4x. A factor of 3 drops to 2x and 8 to 4x, while -1 is
    // refused and leaves the highest speed set.
    const struct {
        int factor;
        int result;
        int code;
    } speeds[] = { { 1, 0, 0 }, { 2, 0, 1 }, { 3, 0, 1 }, { 4, 0, 2 }, { 8, 0, 2 }, { -1, 1, 2 } };
    for (const auto& s : speeds) {
        SCOPED_TRACE(s.factor);
        EXPECT_EQ(driver.speed(s.factor), s.result);
        ASSERT_EQ(driver.initDao(&toc), 0);
        EXPECT_EQ(sim.commands().page(0x31)[2], s.code);
    }

    // A disc holding a track takes 98 more at most: refused before anything reaches the drive.
    aspi::sim::Track recorded;
    recorded.number = 1;
    recorded.pregap = -150;
    recorded.start = 0;
    recorded.end = 300;
    // The callback leaves the blocks as they are, because this test needs the track list and no
    // contents.
    vendor_test::layOutDisc(
        sim.drive(), { recorded }, 300, "", [](int, const aspi::sim::Track&, uint8_t*) {});
    aspi::sim::Disc open = sim.drive().image().disc();
    // A closed disc would be turned down as not appendable, and the track limit would not be
    // reached.
    open.closed = false;
    ASSERT_TRUE(sim.drive().saveDisc(open));
    Toc many;
    // 99 tracks are a legal toc by themselves, as the checked appendTrack shows. With the one on
    // the disc they would make 100.
    for (int i = 0; i < 99; ++i) {
        Track s = vendor_test::silence(300);
        ASSERT_EQ(many.appendTrack(&s), 0);
    }
    LogCapture log;
    // The speed cases above sent mode pages with this opcode. Without clearing them, the last
    // check would find those.
    sim.drive().clearTrace();
    EXPECT_EQ(driver.initDao(&many), 1);
    EXPECT_TRUE(log.contains("would exceed the limit of 99", logERR)) << log.dump();
    EXPECT_TRUE(sim.commandsOf(0x15).empty());
}
