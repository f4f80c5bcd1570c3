// The Yamaha CDR10x driver on a simulated drive of the Yamaha command set: its cue sheet,
// speeds and drive information, disc information, a whole recording through the engine's
// disc writer, and the waits for a busy drive.
#include "engine/drivers/vendor/YamahaCDR10x.h"
#include "engine/core/CdrJob.h"
#include "engine/drivers/tests/YamahaTeacSonySim.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

using testing_support::LogCapture;
using vendor_test::checkCondition;
using vendor_test::entry;
using vendor_test::join;
using vendor_test::VendorDrive;
using vendor_test::VendorFamily;
using Bytes = std::vector<unsigned char>;

namespace
{

// A toc of audio tracks of 200 blocks whose index marks make a cue sheet of `entries` entries.
std::unique_ptr<Toc> tocWithEntries(int entries)
{
    // Each track costs two entries, INDEX 00 and INDEX 01, before its marks are counted. The
    // remainder must therefore be at least 2 whenever another track is begun.
    auto toc = std::make_unique<Toc>();
    int remaining = entries - 2; // lead-in and lead-out
    while (remaining > 0) {
        Track t = vendor_test::silence(200);
        // A track takes as many marks as it may hold, and the last one gets what is left. With 10
        // entries wanted, 8 remain after lead-in and lead-out, so one track with 6 marks fills the
        // sheet.
        const int marks = std::min(remaining - 2, Track::kMaxIndexMarks);
        for (int i = 1; i <= marks; ++i)
            t.appendIndexMark(MsfTime(i));
        toc->appendTrack(&t);
        remaining -= 2 + marks;
    }
    return toc;
}

} // namespace

// The sheets are compared byte for byte. An entry has eight bytes: CONTROL and ADR, track, index,
// data type, form, then minute, second and frame in BCD. Times count from the start of the first
// pre-gap, so block 0 is 00:02:00.
TEST(YamahaCDR10x, CueSheets)
{
    VendorDrive sim(VendorFamily::Yamaha);
    YamahaCDR10x driver(&sim.device(), 0);

    {
        SCOPED_TRACE("one audio track with ISRC");
        Toc toc;
        // The track's 300 blocks plus the 150 of the pre-gap make 450, so the lead-out entry
        // stands at 00:06:00. The ISRC is split into two ADR 3 entries of six characters each,
        // placed before INDEX 00 of the track.
        Track t = vendor_test::silence(300);
        t.setIsrc("DEA120000017");
        toc.appendTrack(&t);
        // createCueSheet takes no toc of its own. It lays out the one given to initDao, which is
        // why initDao comes first in each case.
        ASSERT_EQ(driver.initDao(&toc), 0);
        EXPECT_EQ(driver.createCueSheet(),
            join({ entry(0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00),
                entry(0x03, 0x01, 'D', 'E', 'A', '1', '2', '0'),
                entry(0x03, 0x01, '0', '0', '0', '0', '1', '7'),
                entry(0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00),
                entry(0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00),
                entry(0x01, 0xAA, 0x01, 0x00, 0x00, 0x00, 0x06, 0x00) }));
    }
    {
        SCOPED_TRACE("a second track without pre-gap still has INDEX 00");
        Toc toc;
        // Without a pre-gap both index entries of track 2 carry the same time, 300 + 150 = 450
        // blocks or 00:06:00. The lead-out is at 600 + 150 = 750 blocks, ten seconds, which is
        // 0x10 in BCD.
        Track a = vendor_test::silence(300), b = vendor_test::silence(300);
        toc.appendTrack(&a);
        toc.appendTrack(&b);
        ASSERT_EQ(driver.initDao(&toc), 0);
        EXPECT_EQ(driver.createCueSheet(),
            join({ entry(0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00),
                entry(0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00),
                entry(0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00),
                entry(0x01, 0x02, 0x00, 0x00, 0x00, 0x00, 0x06, 0x00),
                entry(0x01, 0x02, 0x01, 0x00, 0x00, 0x00, 0x06, 0x00),
                entry(0x01, 0xAA, 0x01, 0x00, 0x00, 0x00, 0x10, 0x00) }));
    }
    {
        SCOPED_TRACE("data and audio with catalog, copy flag, pre-gap and an index mark");
        // Expected times follow from the layout: track 2 has its pre-gap at block 300 (00:06:00),
        // INDEX 01 at 450 (00:08:00) and INDEX 02 75 blocks later (00:09:00). The lead-out at
        // block 750 gives 00:12:00.
        vendor_test::DataAndAudio image(sim.folder(), TrackData::MODE1, 75);
        ASSERT_EQ(driver.initDao(image.toc.get()), 0);
        // The catalog number fills two ADR 2 entries, seven digits and then six with a closing
        // zero. These and the lead-in entry carry the CONTROL of the first track (4, data). The
        // lead-out here has CONTROL 0, although the last track has the copy bit set.
        const Bytes sheet = driver.createCueSheet();
        EXPECT_EQ(sheet,
            join({ entry(0x42, '4', '0', '0', '6', '3', '8', '1'),
                entry(0x42, '3', '3', '3', '9', '3', '1', 0),
                entry(0x41, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00),
                entry(0x41, 0x01, 0x00, 0x02, 0x03, 0x00, 0x00, 0x00),
                entry(0x41, 0x01, 0x01, 0x02, 0x03, 0x00, 0x02, 0x00),
                entry(0x23, 0x02, 'D', 'E', 'A', '1', '2', '0'),
                entry(0x23, 0x02, '0', '0', '0', '0', '1', '7'),
                entry(0x21, 0x02, 0x00, 0x00, 0x00, 0x00, 0x06, 0x00),
                entry(0x21, 0x02, 0x01, 0x00, 0x00, 0x00, 0x08, 0x00),
                entry(0x21, 0x02, 0x02, 0x00, 0x00, 0x00, 0x09, 0x00),
                entry(0x01, 0xAA, 0x01, 0x00, 0x00, 0x00, 0x12, 0x00) }));
    }
}

TEST(YamahaCDR10x, CueSheetDataTypes)
{
    // Data type in byte 3 and form in byte 4 of the lead-in, track and lead-out entries.
    const struct {
        Toc::Type disc;
        TrackData::Mode mode;
        int type;
    } cases[] = {
        { Toc::CD_ROM, TrackData::MODE1, 2 },
        { Toc::CD_ROM, TrackData::MODE2, 3 },
        { Toc::CD_ROM_XA, TrackData::MODE2_FORM1, 5 },
        { Toc::CD_ROM_XA, TrackData::MODE2_FORM_MIX, 5 },
        { Toc::CD_I, TrackData::MODE2_FORM2, 4 },
    };
    VendorDrive sim(VendorFamily::Yamaha);
    YamahaCDR10x driver(&sim.device(), 0);
    // One driver object serves all rows, so each initDao also has to replace the disc type and
    // track mode of the row before.
    for (const auto& c : cases) {
        SCOPED_TRACE(TrackData::modeName(c.mode));
        Toc toc;
        toc.setDiscType(c.disc);
        Track t(c.mode, TrackData::SUBCHAN_NONE);
        t.appendPiece(TrackData(
            c.mode, TrackData::SUBCHAN_NONE, uint64_t(300) * (c.mode == TrackData::MODE1 ? 2048 : 2336)));
        toc.appendTrack(&t);
        ASSERT_EQ(driver.initDao(&toc), 0);
        const Bytes sheet = driver.createCueSheet();
        // Four entries: lead-in, INDEX 00, INDEX 01 and lead-out. This is an ASSERT because the
        // offsets below index straight into the sheet.
        ASSERT_EQ(sheet.size(), 4u * 8);
        EXPECT_EQ(sheet[0], 0x41);
        EXPECT_EQ(sheet[3], c.type);
        // Offset 8 is the INDEX 00 entry of the track and offset 24 the lead-out. Only the track
        // entry has form 3; the lead-out repeats the data type but has form 0.
        EXPECT_EQ(sheet[8 + 3], c.type);
        EXPECT_EQ(sheet[8 + 4], 3);
        EXPECT_EQ(sheet[24], 0x41);
        EXPECT_EQ(sheet[24 + 3], c.type);
        EXPECT_EQ(sheet[24 + 4], 0);
    }
}

TEST(YamahaCDR10x, CueSheetSizeLimit)
{
    VendorDrive sim(VendorFamily::Yamaha);
    YamahaCDR10x driver(&sim.device(), 0);
    LogCapture log;

    // The limit is inclusive: 4096 entries of 8 bytes are exactly 32768 bytes and still pass,
    // while 4097 entries make 32776 and are refused.
    auto fits = tocWithEntries(4096);
    ASSERT_EQ(driver.initDao(fits.get()), 0);
    EXPECT_EQ(driver.sendCueSheet(), 0) << log.dump();
    EXPECT_EQ(sim.commands().cueSheet().size(), 32768u);

    auto tooLong = tocWithEntries(4097);
    ASSERT_EQ(driver.initDao(tooLong.get()), 0);
    // Drops the commands of the sheet that was sent above. An empty list for 0xEA then proves that
    // the long sheet was refused before anything went to the drive.
    sim.drive().clearTrace();
    EXPECT_EQ(driver.sendCueSheet(), 1);
    EXPECT_TRUE(log.contains("Cue sheet too long for this device: Limit is 32k bytes.", logERR));
    EXPECT_TRUE(sim.commandsOf(0xEA).empty());
}

// The rows run in order on one drive, and some depend on the row before. The refused factor -1
// must leave the 0x20 set by factor 8 untouched. Factor 3 falls back to the code of factor 2, and
// factor 0 selects the same code as factor 8.
TEST(YamahaCDR10x, Speeds)
{
    VendorDrive sim(VendorFamily::Yamaha);
    YamahaCDR10x driver(&sim.device(), 0);
    const struct {
        int factor;
        int result;
        int code; // high nibble of page 0x31 byte 3 afterwards
    } speeds[]
        = { { 1, 0, 0x00 }, { 3, 0, 0x10 }, { 8, 0, 0x20 }, { -1, 1, 0x20 }, { 2, 0, 0x10 }, { 0, 0, 0x20 } };
    for (const auto& s : speeds) {
        SCOPED_TRACE(s.factor);
        EXPECT_EQ(driver.speed(s.factor), s.result);
        // Only the high nibble holds the speed. The low nibble of the same byte changes with test
        // writing, so it is masked out here.
        EXPECT_EQ(sim.commands().page(0x31)[3] & 0xF0, s.code);
    }
}

// Both products get the same mode page, with speed code 2 in the high nibble of its last byte. The
// driver has to look at the product name to read it: 4 on a CDR100 (4 x 177 = 708) but 2 on a
// CDR102 (2 x 177 = 354).
TEST(YamahaCDR10x, DriveInformation)
{
    for (const char* product : { "CDR100", "CDR102" }) {
        SCOPED_TRACE(product);
        aspi::sim::DriveOptions options;
        options.vendor = "YAMAHA";
        options.product = product;
        VendorDrive drive(VendorFamily::Yamaha, options);
        YamahaCDR10x yamaha(&drive.device(), 0);
        const unsigned char page[4] = { 0x31, 0x02, 0x00, 0x21 };
        // The speed page is set through the driver itself before driveInfo is asked, so the result
        // does not depend on what the simulated drive starts with.
        ASSERT_EQ(yamaha.setModePage6(page, sizeof page, nullptr, nullptr, 1), 0);
        DriveCapabilities caps;
        ASSERT_EQ(yamaha.driveInfo(&caps, 1), 0);
        const bool cdr100 = std::string(product) == "CDR100";
        EXPECT_EQ(caps.currentReadSpeed, 708);
        EXPECT_EQ(caps.currentWriteSpeed, cdr100 ? 708 : 354);
        EXPECT_EQ(caps.maxWriteSpeed, cdr100 ? 708 : 354);
        EXPECT_EQ(caps.maxReadSpeed, 708);
        EXPECT_EQ(yamaha.currentSpeed(), cdr100 ? 4 : 2);
    }
}

TEST(YamahaCDR10x, RecordsADiscThroughTheEnginesWriter)
{
    VendorDrive sim(VendorFamily::Yamaha);
    vendor_test::DataAndAudio image(sim.folder());
    YamahaCDR10x driver(&sim.device(), 0);
    // Simulation is on in a new driver. Left on, the recording would succeed but the disc would
    // stay blank and the checks below would fail.
    driver.setSimulate(false);
    LogCapture log;
    ASSERT_EQ(vendor_test::recordWithEngine(image.toc.get(), &driver), 0) << log.dump();

    const aspi::sim::Disc disc = sim.drive().disc();
    // The counts are asserted first because the lines after them index into both lists.
    ASSERT_EQ(disc.sessions.size(), 1u);
    ASSERT_EQ(disc.tracks.size(), 2u);
    EXPECT_EQ(disc.sessions[0].leadOut, 750);
    EXPECT_EQ(disc.sessions[0].mcn, "4006381333931");
    EXPECT_EQ(disc.tracks[0].mode, 1);
    EXPECT_EQ(disc.tracks[0].pregap, -150);
    EXPECT_EQ(disc.tracks[1].control, 0x2);
    // In the simulated disc the pregap field is the block where the pre-gap begins, not its
    // length. From 300 to the start at 450 it is 150 blocks long.
    EXPECT_EQ(disc.tracks[1].pregap, 300);
    EXPECT_EQ(disc.tracks[1].start, 450);
    EXPECT_EQ(disc.tracks[1].isrc, "DEA120000017");
    image.expectRecorded(sim);

    // Parameters, cue sheet and WRITE TRACK come before the first block, at -150; the cache
    // flush after the last one ends the disc.
    using vendor_test::opcodeIndex;
    const auto trace = sim.drive().trace();
    EXPECT_LT(opcodeIndex(trace, 0x15), opcodeIndex(trace, 0xEA));
    EXPECT_LT(opcodeIndex(trace, 0xEA), opcodeIndex(trace, 0xE6));
    EXPECT_LT(opcodeIndex(trace, 0xE6), opcodeIndex(trace, 0x2A));
    // The last WRITE is the one that counts here: a flush between two writes would come before it
    // and fail the check.
    EXPECT_LT(opcodeIndex(trace, 0x2A, true), opcodeIndex(trace, 0x35));
    // The first WRITE must start at -150, since the pre-gap of track 1 is sent by the host as
    // well.
    EXPECT_EQ(vendor_test::lbaOf(trace[size_t(opcodeIndex(trace, 0x2A))]), -150);
}

TEST(YamahaCDR10x, TestWritingLeavesTheDiscBlank)
{
    VendorDrive sim(VendorFamily::Yamaha);
    Toc toc;
    Track t = vendor_test::silence(300);
    toc.appendTrack(&t);
    YamahaCDR10x driver(&sim.device(), 0); // simulation is on by default
    LogCapture log;
    ASSERT_EQ(vendor_test::recordWithEngine(&toc, &driver), 0) << log.dump();
    // A low nibble of 1 in the page that also holds the speed asks for a test write. The drive
    // goes through the whole recording and the disc stays blank.
    EXPECT_EQ(sim.commands().page(0x31)[3] & 0x0F, 1);
    EXPECT_TRUE(sim.drive().disc().blank());
}

TEST(YamahaCDR10x, DiscInformation)
{
    VendorDrive sim(VendorFamily::Yamaha);
    // Two drivers share one device, which shows that their disc records are separate objects and
    // not one shared static.
    YamahaCDR10x first(&sim.device(), 0), second(&sim.device(), 0);
    const DiskInfo* info = first.diskInfo();
    EXPECT_TRUE(info->valid.capacity);
    EXPECT_EQ(info->capacity, sim.drive().disc().atip.lastLeadOut);
    EXPECT_FALSE(info->valid.rewritable);
    EXPECT_NE(first.diskInfo(), second.diskInfo()); // one record per driver object

    // A recorded disc answers with a block length: no capacity, and it is not claimed to be 0.
    Toc toc;
    Track t = vendor_test::silence(300);
    toc.appendTrack(&t);
    first.setSimulate(false);
    ASSERT_EQ(vendor_test::recordWithEngine(&toc, &first), 0);
    info = first.diskInfo();
    EXPECT_FALSE(info->valid.capacity);

    // The fault fires once, so it meets the next READ CAPACITY, the one from the second driver.
    // The disc is already recorded and would give no capacity anyway; the warning is what tells
    // the failed command from that case.
    sim.drive().addFault(checkCondition(0x25, 5, 0x24, 1));
    LogCapture log;
    info = second.diskInfo();
    EXPECT_FALSE(info->valid.capacity);
    EXPECT_TRUE(log.contains("Cannot read CD-ROM capacity.", logWARN));
}

TEST(YamahaCDR10x, BusyBufferAndLeadOutWaits)
{
    Toc toc;
    Track t = vendor_test::silence(300);
    toc.appendTrack(&t);
    {
        SCOPED_TRACE("a busy buffer and a long lead-out are waited out");
        VendorDrive sim(VendorFamily::Yamaha);
        // The last argument is the number of failures. The first four WRITE commands are answered
        // busy, and the write must go on after them without losing the recording.
        sim.drive().addFault(checkCondition(0x2A, 9, 0xB8, 4));
        // Five answers to TEST UNIT READY say that the lead-out is still being written. The sixth
        // succeeds, hence the count of exactly 6 below.
        sim.drive().addFault(checkCondition(0x00, 0x0B, 0x50, 5));
        YamahaCDR10x driver(&sim.device(), 0);
        driver.setSimulate(false);
        LogCapture log;
        ASSERT_EQ(vendor_test::recordWithEngine(&toc, &driver), 0) << log.dump();
        EXPECT_EQ(sim.drive().disc().sessions.size(), 1u);
        EXPECT_EQ(sim.commandsOf(0x00).size(), 6u);
    }
    {
        SCOPED_TRACE("a buffer that stays busy ends the write at the limit");
        VendorDrive sim(VendorFamily::Yamaha);
        // A count of -1 makes the fault permanent, so only the driver's own limit can end the
        // wait.
        sim.drive().addFault(checkCondition(0x2A, 9, 0xB8, -1));
        YamahaCDR10x driver(&sim.device(), 0);
        LogCapture log;
        const uint64_t started = GetTickCount64();
        ASSERT_EQ(driver.initDao(&toc), 0);
        // The failure already shows in startDao, because it sends the first blocks of the pre-gap
        // itself.
        EXPECT_EQ(driver.startDao(), 1);
        EXPECT_GE(GetTickCount64() - started, YamahaCDR10x::kBusyWriteLimitMs);
        EXPECT_TRUE(log.contains("The drive stayed busy for 300 seconds.", logERR)) << log.dump();
    }
    {
        SCOPED_TRACE("an abort ends the wait for the buffer at once");
        VendorDrive sim(VendorFamily::Yamaha);
        sim.drive().addFault(checkCondition(0x2A, 9, 0xB8, -1));
        YamahaCDR10x driver(&sim.device(), 0);
        // The flag is set before the start, yet one WRITE still goes out: the driver notices the
        // abort once it waits for the buffer, and does not send the command again.
        CdrAbortFlag abort(1);
        const CdrAbortFlag* previous = setThreadAbortFlag(&abort);
        LogCapture log;
        ASSERT_EQ(driver.initDao(&toc), 0);
        EXPECT_EQ(driver.startDao(), 1);
        // The thread's flag points at a local variable, so the earlier pointer has to be back in
        // place before this block ends.
        setThreadAbortFlag(previous);
        EXPECT_EQ(sim.commandsOf(0x2A).size(), 1u);
        EXPECT_TRUE(log.contains("aborted on user request", logERR));
    }
    {
        SCOPED_TRACE("a lead-out that never ends fails the finish at the limit");
        VendorDrive sim(VendorFamily::Yamaha);
        // The writes themselves succeed here. Only the readiness checks after them keep failing,
        // so the error has to come from the finish.
        sim.drive().addFault(checkCondition(0x00, 0x0B, 0x50, -1));
        YamahaCDR10x driver(&sim.device(), 0);
        LogCapture log;
        EXPECT_NE(vendor_test::recordWithEngine(&toc, &driver), 0);
        EXPECT_TRUE(log.contains("did not finish the disc within 15 minutes", logERR)) << log.dump();
    }
}

TEST(YamahaCDR10x, WritingTimeOutIsPutBackAfterAnAbortToo)
{
    VendorDrive sim(VendorFamily::Yamaha);
    Toc toc;
    Track t = vendor_test::silence(300);
    toc.appendTrack(&t);
    // setTimeout returns the value that was in force, and with 0 it serves as a query here. The
    // value read now is the one both endings must restore.
    const int before = sim.device().setTimeout(0);
    for (bool finish : { true, false }) {
        SCOPED_TRACE(finish ? "finishDao" : "abortDao");
        // The driver is new in each pass but the device is shared, so a time-out left behind by
        // finishDao would also upset the abortDao pass.
        YamahaCDR10x driver(&sim.device(), 0);
        ASSERT_EQ(driver.initDao(&toc), 0);
        ASSERT_EQ(driver.startDao(), 0);
        // startDao raises the time-out to 180 for the writing. Checking this in between keeps the
        // last check from passing merely because nothing was changed.
        EXPECT_EQ(sim.device().setTimeout(0), 180);
        if (finish)
            driver.finishDao();
        else
            driver.abortDao();
        EXPECT_EQ(sim.device().setTimeout(0), before);
    }
}
