// The Sony CDU920 and CDU948 drivers on a simulated drive of the Sony command set: cue sheets
// and their limit, speeds, whole recordings through the engine's disc writer, chunks the drive
// turns away, and the CDU948's CD-TEXT lead-in.
#include "engine/drivers/vendor/SonyCDU920.h"
#include "engine/drivers/tests/YamahaTeacSonySim.h"
#include "engine/encode/CdTextEncoder.h"
#include "testing/LogCapture.h"

#include <cdio/cdtext.h>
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

// Audio tracks of 200 blocks whose index marks make a cue sheet of `entries` entries.
std::unique_ptr<Toc> tocWithEntries(int entries)
{
    auto toc = std::make_unique<Toc>();
    // The first INDEX 00 is counted once because the later tracks have no pre-gap and so get no
    // such entry. For 5 entries, 2 remain: one track with one mark, which gives lead-in, INDEX 00,
    // 01 and 02, and lead-out.
    int remaining = entries - 3; // lead-in, the first INDEX 00, lead-out
    while (remaining > 0) {
        Track t = vendor_test::silence(200);
        // One entry is kept back for the track's INDEX 01. With a single entry remaining there are
        // no marks, and the track fills it alone.
        const int marks = std::min(remaining - 1, Track::kMaxIndexMarks);
        // Marks one block apart, starting at block 1, so that they stay distinct and near the
        // start of the 200-block track.
        for (int i = 1; i <= marks; ++i)
            t.appendIndexMark(MsfTime(i));
        toc->appendTrack(&t);
        remaining -= 1 + marks;
    }
    return toc;
}

// Track number 0 stands for the disc, 1 for its first track. The CD-TEXT test reads these three
// strings back through libcdio, so a changed text has to be changed there too.
void addCdText(Toc& toc)
{
    toc.setCdTextLanguage(0, 0x09);
    toc.addCdTextItem(0, new CdTextItem(CdTextItem::TITLE, 0, "Harbour Lights"));
    toc.addCdTextItem(0, new CdTextItem(CdTextItem::PERFORMER, 0, "The Keepers"));
    toc.addCdTextItem(1, new CdTextItem(CdTextItem::TITLE, 0, "Logbook"));
}

} // namespace

TEST(SonyCDU920, CueSheets)
{
    VendorDrive sim(VendorFamily::Sony920);
    SonyCDU920 driver(&sim.device(), 0);
    {
        SCOPED_TRACE("second track with a pre-gap");
        Toc toc;
        // The second argument is a pre-gap added to the 300 blocks, so track b takes up 450.
        Track a = vendor_test::silence(300), b = vendor_test::silence(300, 150);
        toc.appendTrack(&a);
        toc.appendTrack(&b);
        ASSERT_EQ(driver.initDao(&toc), 0);
        // Times are BCD and start with the first pre-gap, two seconds before block 0. Track 2's
        // pre-gap begins at block 300, 4 + 2 = 6 seconds. Its INDEX 01 follows at 8, and the
        // lead-out at block 750 is 10 + 2 = 12 seconds, written 0x12.
        EXPECT_EQ(driver.createCueSheet(0),
            join({ entry(0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00),
                entry(0x01, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00),
                entry(0x01, 0x01, 0x01, 0x01, 0x00, 0x00, 0x02, 0x00),
                entry(0x01, 0x02, 0x00, 0x01, 0x00, 0x00, 0x06, 0x00),
                entry(0x01, 0x02, 0x01, 0x01, 0x00, 0x00, 0x08, 0x00),
                entry(0x01, 0xAA, 0x01, 0x00, 0x00, 0x00, 0x12, 0x00) }));
    }
    {
        SCOPED_TRACE("data and audio, no INDEX 00 without a pre-gap, index mark, XA lead-in");
        // The 75 is the position of an index mark in the audio track. One second after INDEX 01 at
        // 8 seconds, it shows up as INDEX 02 at 9.
        vendor_test::DataAndAudio image(sim.folder(), TrackData::MODE1, 75);
        image.toc->setDiscType(Toc::CD_ROM_XA);
        Track third = vendor_test::silence(300);
        // Pre-emphasis changes the first byte of this track's entry from 0x01 to 0x11. The
        // lead-out after it stays at 0x01.
        third.setPreEmphasis(true);
        image.toc->appendTrack(&third);
        ASSERT_EQ(driver.initDao(image.toc.get()), 0);
        // The argument goes into the form byte of the lead-in entry, and the XA disc type puts
        // 0x20 into its seventh byte. Track 3 starts at block 750, 12 seconds, and the lead-out at
        // 1050, 16 seconds.
        EXPECT_EQ(driver.createCueSheet(0xC0),
            join({ entry(0x41, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x20, 0x00),
                entry(0x41, 0x01, 0x00, 0x11, 0x00, 0x00, 0x00, 0x00),
                entry(0x41, 0x01, 0x01, 0x11, 0x00, 0x00, 0x02, 0x00),
                entry(0x21, 0x02, 0x00, 0x01, 0x00, 0x00, 0x06, 0x00),
                entry(0x21, 0x02, 0x01, 0x01, 0x00, 0x00, 0x08, 0x00),
                entry(0x21, 0x02, 0x02, 0x01, 0x00, 0x00, 0x09, 0x00),
                entry(0x11, 0x03, 0x01, 0x01, 0x00, 0x00, 0x12, 0x00),
                entry(0x01, 0xAA, 0x01, 0x00, 0x00, 0x00, 0x16, 0x00) }));
    }
}

// The form depends on the mode alone: cooked and raw mode 1 share one value, and so do the two XA
// forms, while plain mode 2 has its own.
TEST(SonyCDU920, CueSheetDataForms)
{
    const struct {
        TrackData::Mode mode;
        int form;
    } cases[] = {
        { TrackData::MODE1, 0x11 },
        { TrackData::MODE1_RAW, 0x11 },
        { TrackData::MODE2, 0x19 },
        { TrackData::MODE2_FORM1, 0x23 },
        { TrackData::MODE2_FORM_MIX, 0x23 },
    };
    VendorDrive sim(VendorFamily::Sony920);
    // One driver serves all cases. Each initDao gives it the next toc before a sheet is made.
    SonyCDU920 driver(&sim.device(), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(TrackData::modeName(c.mode));
        Toc toc;
        // Mode 1 goes on a CD-ROM disc and the mode 2 kinds on an XA disc. The session format
        // checked below follows from this.
        toc.setDiscType(
            c.mode == TrackData::MODE1 || c.mode == TrackData::MODE1_RAW ? Toc::CD_ROM : Toc::CD_ROM_XA);
        Track t(c.mode, TrackData::SUBCHAN_NONE);
        // A piece is sized in bytes, so the block size must suit the mode: 2048 of user data, 2352
        // raw, or 2336 for mode 2, which is a raw block without its 16 bytes of sync and header.
        const uint64_t block = c.mode == TrackData::MODE1 ? 2048
            : c.mode == TrackData::MODE1_RAW              ? 2352
                                                          : 2336;
        t.appendPiece(TrackData(c.mode, TrackData::SUBCHAN_NONE, 300 * block));
        toc.appendTrack(&t);
        ASSERT_EQ(driver.initDao(&toc), 0);
        const Bytes sheet = driver.createCueSheet(0);
        // Lead-in, INDEX 00, INDEX 01 and lead-out at 8 bytes each. The checks below index up to
        // byte 24, hence ASSERT.
        ASSERT_EQ(sheet.size(), 4u * 8);
        EXPECT_EQ(sheet[6], toc.discType() == Toc::CD_ROM_XA ? 0x20 : 0x00); // session format
        EXPECT_EQ(sheet[8], 0x41);
        // Entries 1 and 2, the pre-gap and the track itself, must carry the same form.
        EXPECT_EQ(sheet[8 + 3], c.form);
        EXPECT_EQ(sheet[16 + 3], c.form);
        // After a data track the lead-out has the data control 0x41, where the sheets ending in
        // audio have 0x01.
        EXPECT_EQ(sheet[24], 0x41);
    }
}

TEST(SonyCDU920, CueSheetSizeLimit)
{
    VendorDrive sim(VendorFamily::Sony920);
    SonyCDU920 driver(&sim.device(), 0);
    LogCapture log;

    // The largest sheet accepted here: 450 * 8 = 3600 bytes. One more entry makes 3608 and is
    // refused.
    auto fits = tocWithEntries(450);
    ASSERT_EQ(driver.initDao(fits.get()), 0);
    EXPECT_EQ(driver.sendCueSheet(0), 0) << log.dump();
    EXPECT_EQ(sim.commands().cueSheet().size(), 3600u);

    auto tooBig = tocWithEntries(451);
    // initDao still takes the oversized toc. The refusal comes from sendCueSheet.
    ASSERT_EQ(driver.initDao(tooBig.get()), 0);
    // Drops the commands of the sheet that fitted, so a 0xE0 found below could only come from the
    // refused one.
    sim.drive().clearTrace();
    EXPECT_EQ(driver.sendCueSheet(0), 1);
    EXPECT_TRUE(log.contains("Cue sheet too big. Please remove index marks.", logERR));
    EXPECT_TRUE(sim.commandsOf(0xE0).empty());
}

TEST(SonyCDU920, Speeds)
{
    Toc toc;
    Track t = vendor_test::silence(300);
    toc.appendTrack(&t);
    // Codes 0, 1 and 3 stand for 1x, 2x and 4x. A factor between two steps takes the lower one, 3
    // giving 2x, and one above the range the highest. The factor -1 returns 1 and leaves the drive
    // at its top speed.
    const struct {
        bool cdu948;
        int factor;
        int result;
        int code; // speed page code sent by initDao
    } cases[] = {
        { false, 1, 0, 0 },
        { false, 2, 0, 1 },
        { false, 5, 0, 1 },
        { false, -1, 1, 1 },
        { true, 1, 0, 0 },
        { true, 3, 0, 1 },
        { true, 4, 0, 3 },
        { true, 5, 0, 3 },
        { true, -1, 1, 3 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cdu948 ? "CDU948 " : "CDU920 ") + std::to_string(c.factor));
        // A drive per case, so that page 0x31 cannot hold the code of the case before.
        VendorDrive sim(c.cdu948 ? VendorFamily::Sony948 : VendorFamily::Sony920);
        // Both models are held through the CDU920 type that the CDU948 derives from, so the same
        // calls show where the two differ.
        std::unique_ptr<SonyCDU920> driver = c.cdu948 ? std::make_unique<SonyCDU948>(&sim.device(), 0)
                                                      : std::make_unique<SonyCDU920>(&sim.device(), 0);
        EXPECT_EQ(driver->speed(c.factor), c.result);
        ASSERT_EQ(driver->initDao(&toc), 0);
        EXPECT_EQ(sim.commands().page(0x31)[2], c.code);
        // Returns 0 where a further session is supported, on the CDU948, and 1 on the CDU920.
        EXPECT_EQ(driver->setMultiSession(true), c.cdu948 ? 0 : 1);
    }
}

TEST(SonyCDU920, RecordsDataAndAudio)
{
    VendorDrive sim(VendorFamily::Sony920);
    vendor_test::DataAndAudio image(sim.folder());
    SonyCDU920 driver(&sim.device(), 0);
    // Asks for a real recording. The write page checked at the end shows that it reached the
    // drive.
    driver.setSimulate(false);
    LogCapture log;
    ASSERT_EQ(vendor_test::recordWithEngine(image.toc.get(), &driver), 0) << log.dump();

    const aspi::sim::Disc disc = sim.drive().disc();
    ASSERT_EQ(disc.sessions.size(), 1u);
    ASSERT_EQ(disc.tracks.size(), 2u);
    // 300 blocks of data, 150 of pre-gap and 300 of audio.
    EXPECT_EQ(disc.sessions[0].leadOut, 750);
    EXPECT_EQ(disc.tracks[0].mode, 1);
    // Here pregap is the address where the gap begins, not its length, which is 450 - 300 = 150.
    EXPECT_EQ(disc.tracks[1].pregap, 300);
    EXPECT_EQ(disc.tracks[1].start, 450);
    EXPECT_EQ(disc.tracks[1].control, 0x2);
    image.expectRecorded(sim);
    EXPECT_EQ(sim.commands().page(0x20)[3], 0); // no test write
    EXPECT_EQ(sim.commands().cueSheet()[3], 0x00); // lead-in without CD-TEXT
}

TEST(SonyCDU920, ChunksTheDriveTurnsAwayAreSentAgain)
{
    {
        SCOPED_TRACE("a few refusals");
        VendorDrive sim(VendorFamily::Sony920);
        vendor_test::DataAndAudio image(sim.folder());
        // Refuses the first two write commands with a unit attention. The arguments are opcode,
        // sense key, additional code and how often.
        sim.drive().addFault(checkCondition(0xE1, 6, 0x80, 2));
        aspi::sim::Fault later = checkCondition(0xE1, 6, 0xD4, 1);
        // Lets seven write commands pass first, so this refusal strikes in the middle of the
        // recording.
        later.after = 7; // a chunk of the audio track
        sim.drive().addFault(later);
        SonyCDU920 driver(&sim.device(), 0);
        driver.setSimulate(false);
        LogCapture log;
        ASSERT_EQ(vendor_test::recordWithEngine(image.toc.get(), &driver), 0) << log.dump();
        // The blocks must match although three commands failed: a refused chunk is sent again,
        // neither skipped nor doubled.
        image.expectRecorded(sim);
        size_t refused = 0;
        for (const auto& e : sim.commandsOf(0xE1))
            refused += e.status != 0;
        EXPECT_EQ(refused, 3u);
        EXPECT_EQ(sim.drive().disc().sessions.size(), 1u);
    }
    {
        SCOPED_TRACE("a drive that never takes the data");
        VendorDrive sim(VendorFamily::Sony920);
        Toc toc;
        Track t = vendor_test::silence(300);
        toc.appendTrack(&t);
        // A count of -1 keeps the fault in force, so no retry can succeed.
        sim.drive().addFault(checkCondition(0xE1, 6, 0xD4, -1));
        SonyCDU920 driver(&sim.device(), 0);
        LogCapture log;
        EXPECT_NE(vendor_test::recordWithEngine(&toc, &driver), 0);
        // All attempts are spent on the same first chunk, and after the last one the recording
        // gives up.
        EXPECT_EQ(sim.commandsOf(0xE1).size(), size_t(SonyCDU920::kWriteAttempts));
        EXPECT_TRUE(log.contains("Write data failed.", logERR));
        EXPECT_FALSE(sim.commandsOf(0xE2).empty()); // aborted
    }
}

TEST(SonyCDU920, AbortPutsTheTimeOutBack)
{
    VendorDrive sim(VendorFamily::Sony920);
    Toc toc;
    Track t = vendor_test::silence(300);
    toc.appendTrack(&t);
    // setTimeout returns the value in force, which is how this test reads it: before the driver
    // starts, during the recording and after the abort.
    const int before = sim.device().setTimeout(0);
    SonyCDU920 driver(&sim.device(), 0);
    ASSERT_EQ(driver.initDao(&toc), 0);
    ASSERT_EQ(driver.startDao(), 0);
    // startDao has put in its own, longer time-out. Left in place, it would apply to later
    // commands on this device too.
    EXPECT_EQ(sim.device().setTimeout(0), 180);
    driver.abortDao();
    EXPECT_EQ(sim.device().setTimeout(0), before);
    EXPECT_EQ(sim.commandsOf(0xE2).size(), 1u);
}

TEST(SonyCDU948, CdTextLeadIn)
{
    aspi::sim::Disc disc;
    aspi::sim::blankDisc("cdr", disc);
    // The lead-in runs from this address to minute 100, where the numbering wraps to 0. Three
    // minutes of 60 * 75 blocks make the 13500 expected below.
    disc.atip.leadInStart = aspi::sim::msfToLba(97, 0, 0);
    VendorDrive sim(VendorFamily::Sony948, {}, &disc);
    vendor_test::DataAndAudio image(sim.folder());
    addCdText(*image.toc);
    SonyCDU948 driver(&sim.device(), 0);
    driver.setSimulate(false);
    LogCapture log;
    ASSERT_EQ(vendor_test::recordWithEngine(image.toc.get(), &driver), 0) << log.dump();
    EXPECT_EQ(driver.leadInLength(), 13500);
    // The form byte of the lead-in entry announces the CD-TEXT. The same byte is 0x00 in a
    // recording without it.
    EXPECT_EQ(sim.commands().cueSheet()[3], 0xC0);
    EXPECT_EQ(sim.commands().cdTextBlocks(), 13500);

    // The lead-in goes in chunks of whole records, as many as a transfer holds.
    const auto writes = sim.commandsOf(0xE1);
    long leadInBytes = 0;
    size_t i = 0;
    // A lead-in block is 96 bytes of sub-channel data, 1296000 in all. The loop ends when that sum
    // is reached, leaving in i the number of lead-in writes. Writes after that carry the program.
    for (; i < writes.size() && leadInBytes < 13500L * 96; ++i) {
        // The length is a 24-bit number in bytes 1 to 3, high byte first, and counts bytes instead
        // of blocks.
        const long bytes = long(writes[i].cdb[1]) << 16 | long(writes[i].cdb[2]) << 8 | writes[i].cdb[3];
        EXPECT_EQ(bytes % 96, 0);
        // 682 * 96 is 65472, just below 64 KiB. One block more would pass it.
        EXPECT_LE(bytes, 682L * 96);
        leadInBytes += bytes;
    }
    // 19 full chunks hold 12958 blocks, and a twentieth takes the remaining 542.
    EXPECT_EQ(i, 20u);
    EXPECT_EQ(leadInBytes, 13500L * 96);

    // The drive found the encoder's packs in order, repeated through the lead-in.
    CdTextEncoder encoder(&image.toc->cdText(), image.toc->trackCdTexts());
    // A second encoder runs over the same toc, so the expected packs do not come from the driver
    // under test.
    ASSERT_EQ(encoder.encode(), 0);
    Bytes expected;
    for (const auto& pack : encoder.packs())
        expected.insert(expected.end(), pack.begin(), pack.end());
    EXPECT_EQ(sim.commands().cdTextPacks(), expected);
    EXPECT_EQ(sim.drive().disc().sessions.at(0).cdText, expected);

    // What the drive gathered, read by libcdio.
    std::vector<uint8_t> packs = sim.commands().cdTextPacks();
    cdtext_t* text = cdtext_init();
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(cdtext_data_init(text, packs.data(), packs.size()), 0);
    // libcdio returns null for a field it did not find. Building a string from null is undefined,
    // so the placeholder lets the comparison fail with a readable text.
    auto field = [&](cdtext_field_t f, int track) {
        const char* value = cdtext_get_const(text, f, track_t(track));
        return std::string(value ? value : "(none)");
    };
    EXPECT_EQ(field(CDTEXT_FIELD_TITLE, 0), "Harbour Lights");
    EXPECT_EQ(field(CDTEXT_FIELD_PERFORMER, 0), "The Keepers");
    EXPECT_EQ(field(CDTEXT_FIELD_TITLE, 1), "Logbook");
    cdtext_destroy(text);
    image.expectRecorded(sim);
}

TEST(SonyCDU948, WithoutCdText)
{
    VendorDrive sim(VendorFamily::Sony948);
    Toc toc;
    Track t = vendor_test::silence(300);
    toc.appendTrack(&t);
    SonyCDU948 driver(&sim.device(), 0);
    driver.setSimulate(false);
    LogCapture log;
    ASSERT_EQ(vendor_test::recordWithEngine(&toc, &driver), 0) << log.dump();
    // A toc without texts makes the CDU948 write a plain lead-in: no announcement in the cue
    // sheet, no blocks of packs and no log line.
    EXPECT_FALSE(driver.writesCdText());
    EXPECT_EQ(sim.commands().cueSheet()[3], 0x00);
    EXPECT_EQ(sim.commands().cdTextBlocks(), 0);
    EXPECT_FALSE(log.contains("Writing CD-TEXT lead-in..."));
    EXPECT_EQ(sim.drive().disc().tracks.size(), 1u);
}
