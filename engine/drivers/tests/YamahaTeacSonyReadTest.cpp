// The read operations the Yamaha, Teac and Sony drivers share, on discs laid out in the
// images of simulated drives of their command sets: data reads that shrink and stop, raw
// sectors, the Q sub-channel as each drive delivers it, catalog and ISRC, the raw toc, and
// whole discs read into images.
#include "engine/disc/TocSampleReader.h"
#include "engine/drivers/DriverFactory.h"
#include "engine/drivers/tests/YamahaTeacSonySim.h"
#include "engine/drivers/vendor/SonyCDU920.h"
#include "engine/drivers/vendor/TeacCdr55.h"
#include "engine/drivers/vendor/YamahaCDR10x.h"
#include "engine/encode/SubChannel.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

using testing_support::LogCapture;
using vendor_test::VendorDrive;
using vendor_test::VendorFamily;
namespace sim = aspi::sim;

namespace
{

// Each test loops over these three. Where the drivers differ, the expectation compares the family
// instead of having a test of its own, so a new family also needs a look at those comparisons.
const VendorFamily kFamilies[] = { VendorFamily::Yamaha, VendorFamily::Teac, VendorFamily::Sony920 };

const char* nameOf(VendorFamily f)
{
    return f == VendorFamily::Yamaha ? "Yamaha" : f == VendorFamily::Teac ? "Teac" : "Sony";
}

// The caller owns the driver, but the device stays with the simulated drive. The tests create the
// drive first, so that it is destroyed after the driver that points into it.
std::unique_ptr<VendorReadDriver> driverFor(VendorFamily f, ScsiDevice* device)
{
    if (f == VendorFamily::Yamaha)
        return std::make_unique<YamahaCDR10x>(device, 0);
    if (f == VendorFamily::Teac)
        return std::make_unique<TeacCdr55>(device, 0);
    return std::make_unique<SonyCDU920>(device, 0);
}

// The value is cut to its low 8 bits: pattern(11, 0) is 341 - 256 = 85. Neighbouring blocks differ
// by 31 at the same offset, so data from a block too early or too late is noticed.
uint8_t pattern(int lba, int i)
{
    return uint8_t(lba * 31 + i * 7);
}

// A data sector of mode 1 or mode 2 form 1 with user data from the pattern.
void dataSector(int lba, bool mode1, uint8_t* block)
{
    // User data begins at byte 16 in mode 1, right after sync and header, and at byte 24 in mode 2
    // form 1, where the sub-header comes between. The completing call stands last because the
    // sector's check bytes depend on the user data.
    if (mode1) {
        sim::writeSyncAndHeader(block, lba, 1);
        for (int i = 0; i < 2048; ++i)
            block[16 + i] = pattern(lba, i);
        sim::completeMode1(block, lba);
    } else {
        sim::writeSyncAndHeader(block, lba, 2);
        // The four sub-header bytes are stored twice. The third is the submode; its form bit
        // (0x20) is clear, which marks the sector as form 1.
        const uint8_t subHeader[8] = { 0, 0, 0x08, 0, 0, 0, 0x08, 0 };
        std::memcpy(block + 16, subHeader, 8);
        for (int i = 0; i < 2048; ++i)
            block[24 + i] = pattern(lba, i);
        sim::completeMode2Xa(block, lba);
    }
}

// Audio fills all 2352 bytes, with no sync, header or check bytes, so a read can be compared with
// the pattern from byte 0.
void audioBlock(int lba, uint8_t* block)
{
    for (int i = 0; i < 2352; ++i)
        block[i] = pattern(lba, i);
}

// Track 1: data, mode 1 up to block 4 and mode 2 form 1 from block 5 on (0-20); track 2:
// audio with pre-emphasis, a 75-block pre-gap and an ISRC (20-200); catalog number.
void smallDisc(VendorDrive& drive)
{
    sim::Track data;
    data.number = 1;
    data.control = 0x4;
    data.mode = 1;
    // pregap is the block at which the pre-gap begins, and end is the first block after the track.
    // Track 2 below begins its pre-gap at 20 and its INDEX 01 at 95, which makes 75 blocks.
    data.pregap = -150;
    data.start = 0;
    data.end = 20;
    sim::Track audio;
    audio.number = 2;
    audio.control = 0x1;
    audio.pregap = 20;
    audio.start = 95;
    audio.end = 200;
    audio.isrc = "DEA120000017";
    // The callback supplies the contents of a block. The audio track leaves mode at its default,
    // so a mode other than zero picks the data sectors, and the block number then picks mode 1 or
    // mode 2.
    vendor_test::layOutDisc(drive.drive(), { data, audio }, 200, "4006381333931",
        [](int lba, const sim::Track& t, uint8_t* block) {
            if (t.mode)
                dataSector(lba, lba < 5, block);
            else
                audioBlock(lba, block);
        });
}

} // namespace

// The return value of readTrackData is the number of blocks delivered, which may be smaller than
// asked for. Only a real read error gives a negative value, so callers must tell a short read from
// a failure.
TEST(YamahaTeacSonyRead, DataReadsShrinkAndStop)
{
    for (VendorFamily family : kFamilies) {
        SCOPED_TRACE(nameOf(family));
        VendorDrive sim(family);
        smallDisc(sim);
        auto driver = driverFor(family, &sim.device());
        LogCapture log;
        std::vector<unsigned char> buffer(20 * 2352);

        // A mode change at block 5 ends the read there; only the Sony driver says so.
        EXPECT_EQ(driver->readTrackData(TrackData::MODE1, TrackData::SUBCHAN_NONE, 0, 10, buffer.data()), 5);
        // Cooked blocks lie 2048 bytes apart in the buffer. Every 97th byte is compared, which is
        // enough to notice a wrong offset or a wrong block.
        for (int b = 0; b < 5; ++b)
            for (int i = 0; i < 2048; i += 97)
                ASSERT_EQ(buffer[size_t(b) * 2048 + size_t(i)], pattern(b, i)) << b << " " << i;
        // The equality checks both directions: the Sony driver must write the message and the
        // other two must not.
        EXPECT_EQ(log.contains("Stopped because sector with not matching mode MODE2_FORM1 found.", logDEBUG),
            family == VendorFamily::Sony920);

        // Ten blocks whose last one lies in the audio track: the drive answers 5/64 and the
        // driver asks again for nine.
        sim.drive().clearTrace();
        // Blocks 11 to 20 are asked for, and block 20 is the first of track 2. That leaves 11 to
        // 19, nine blocks.
        EXPECT_EQ(
            driver->readTrackData(TrackData::MODE2_FORM1, TrackData::SUBCHAN_NONE, 11, 10, buffer.data()), 9);
        const auto reads = sim.commandsOf(0x28);
        ASSERT_EQ(reads.size(), 2u);
        // Byte 8 is the low byte of the READ(10) transfer length, so the two commands ask for 10
        // and then 9 blocks. Only the first one fails.
        EXPECT_EQ(reads[0].cdb[8], 10);
        EXPECT_EQ(reads[0].key, 5);
        EXPECT_EQ(reads[0].asc, 0x64);
        EXPECT_EQ(reads[1].cdb[8], 9);
        EXPECT_EQ(buffer[0], pattern(11, 0));

        // Raw reads give whole sectors with their sync pattern, as the disc holds them.
        EXPECT_EQ(
            driver->readTrackData(TrackData::MODE2_RAW, TrackData::SUBCHAN_NONE, 5, 3, buffer.data()), 3);
        for (int b = 0; b < 3; ++b) {
            // The comparison is with the whole stored sector, not just the pattern, so header,
            // sub-header and check bytes have to arrive unchanged too.
            const auto stored = sim.block(5 + b);
            ASSERT_EQ(std::memcmp(buffer.data() + size_t(b) * 2352, stored.data(), 2352), 0) << b;
        }
        // Blocks 0 to 2 are mode 1, so a raw mode 2 read stops before the first one and returns 0,
        // while a raw mode 1 read counts all three. Both work without a buffer, which allows a
        // mode to be probed without keeping the data.
        EXPECT_EQ(driver->readTrackData(TrackData::MODE2_RAW, TrackData::SUBCHAN_NONE, 0, 3, nullptr), 0);
        EXPECT_EQ(driver->readTrackData(TrackData::MODE1_RAW, TrackData::SUBCHAN_NONE, 0, 3, nullptr), 3);

        // An unreadable block.
        sim::Fault f;
        f.kind = sim::Fault::MediumError;
        // Block 8 lies inside the range 6 to 9. The result is -2 and not a count of 2, although
        // blocks 6 and 7 come before the bad one.
        f.lba = 8;
        sim.drive().addFault(f);
        EXPECT_EQ(
            driver->readTrackData(TrackData::MODE2_FORM1, TrackData::SUBCHAN_NONE, 6, 4, buffer.data()), -2);
    }
}

TEST(YamahaTeacSonyRead, QSubChannelAsEachDriveDeliversIt)
{
    for (VendorFamily family : kFamilies) {
        SCOPED_TRACE(nameOf(family));
        VendorDrive sim(family);
        smallDisc(sim);
        auto driver = driverFor(family, &sim.device());
        SubChannel** records = nullptr;
        std::vector<unsigned char> audio(4 * 2352);
        // Blocks 93 to 96 straddle the start of track 2 at 95: the first two are still in its
        // pre-gap, with index 0, and the last two have index 1.
        ASSERT_EQ(driver->readSubChannels(TrackData::SUBCHAN_NONE, 93, 4, &records, audio.data()), 0);
        ASSERT_NE(records, nullptr);
        // The record array comes from the driver and is not freed here; the test only reads
        // through it.
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            const SubChannel* r = records[i];
            const uint8_t* q = r->data();
            EXPECT_EQ(q[0], 0x11); // CONTROL 1 (pre-emphasis), ADR 1
            EXPECT_EQ(q[1], 0x02);
            EXPECT_EQ(q[2], 93 + i < 95 ? 0x00 : 0x01);
            EXPECT_EQ(q[6], 0x00);
            // The absolute time includes the 150 blocks before block 0. For block 93 that is 243,
            // or 00:03:18, so the frame is 18.
            EXPECT_EQ(r->absFrame(), (93 + i + 150) % 75);
            if (family == VendorFamily::Sony920) {
                EXPECT_EQ(r->crcCheck(), 0); // the drive's CRC is not trusted
            } else {
                // The CRC covers the first ten bytes of the Q data and is stored after them with
                // its high byte first. The Yamaha and Teac records must hold a valid one.
                const uint16_t crc = SubChannel::crc16(q, 10);
                EXPECT_EQ(q[10], uint8_t(crc >> 8));
                EXPECT_EQ(q[11], uint8_t(crc));
                EXPECT_EQ(r->checkCrc(), 1);
            }
            // Audio delivered along with the sub-channel keeps the byte order of the disc. This
            // differs from the image made by readDisk, where the bytes of each sample are swapped.
            for (int k = 0; k < 2352; k += 113)
                ASSERT_EQ(audio[size_t(i) * 2352 + size_t(k)], pattern(93 + i, k));
        }

        // A READ CD-DA that keeps failing is given up after six attempts.
        sim::Fault f;
        f.kind = sim::Fault::CheckCondition;
        // The fault is tied to opcode 0xD8 and never wears out, so the attempts end only when the
        // driver gives up.
        f.opcode = 0xD8;
        f.key = 3;
        f.asc = 0x11;
        f.times = -1;
        sim.drive().addFault(f);
        // The successful read above used the same opcode; without clearing the trace it would be
        // counted among the six.
        sim.drive().clearTrace();
        LogCapture log;
        EXPECT_EQ(driver->readSubChannels(TrackData::SUBCHAN_NONE, 93, 4, &records, nullptr), 1);
        EXPECT_EQ(sim.commandsOf(0xD8).size(), 6u);
    }
}

TEST(YamahaTeacSonyRead, CatalogAndIsrc)
{
    for (VendorFamily family : kFamilies) {
        SCOPED_TRACE(nameOf(family));
        VendorDrive sim(family);
        smallDisc(sim);
        auto driver = driverFor(family, &sim.device());
        // Room for the 12 characters and the terminator. The junk text makes sure that a later
        // empty string was written by the driver and is not just left over.
        char isrc[13] = "junk";
        EXPECT_EQ(driver->readIsrc(2, isrc), 0);
        EXPECT_STREQ(isrc, "DEA120000017");
        // Track 1 has no ISRC, and the result is 0 just as for a track that has one. Only the
        // emptied string tells the caller that nothing was found.
        EXPECT_EQ(driver->readIsrc(1, isrc), 0);
        EXPECT_STREQ(isrc, "");
        Toc toc;
        EXPECT_EQ(driver->readCatalog(&toc, 0, 200), 1);
        EXPECT_EQ(toc.catalogText(), "4006381333931");

        // A drive that cannot answer: no ISRC, no catalog, and the driver says why.
        sim::Fault f;
        f.kind = sim::Fault::CheckCondition;
        f.opcode = 0x42;
        f.key = 5;
        f.asc = 0x24;
        // One failure for each of the two calls below. readIsrc still returns 0 with an empty
        // string, while readCatalog returns 0 in place of the 1 it gives for a catalog number.
        f.times = 2;
        sim.drive().addFault(f);
        LogCapture log;
        EXPECT_EQ(driver->readIsrc(2, isrc), 0);
        EXPECT_STREQ(isrc, "");
        Toc other;
        EXPECT_EQ(driver->readCatalog(&other, 0, 200), 0);
        EXPECT_FALSE(other.catalogValid());
        EXPECT_TRUE(log.contains("Cannot get ISRC code.", logERR));
        EXPECT_TRUE(log.contains("Cannot get catalog number.", logERR));
    }
}

TEST(YamahaTeacSonyRead, RawToc)
{
    for (VendorFamily family : kFamilies) {
        SCOPED_TRACE(nameOf(family));
        VendorDrive sim(family);
        // 27 tracks: 30 descriptors with A0, A1 and A2.
        std::vector<sim::Track> tracks;
        for (int n = 1; n <= 27; ++n) {
            sim::Track t;
            t.number = n;
            // Tracks after the first have no pre-gap, so pregap equals start. Track 2, for
            // example, runs from 300 up to 600.
            t.pregap = n == 1 ? -150 : (n - 1) * 300;
            t.start = n == 1 ? 0 : t.pregap;
            t.end = n * 300;
            tracks.push_back(t);
        }
        // The callback writes nothing, since only the table of contents matters here.
        vendor_test::layOutDisc(sim.drive(), tracks, 27 * 300, "", [](int, const sim::Track&, uint8_t*) {});
        auto driver = driverFor(family, &sim.device());
        int count = -1;
        std::unique_ptr<CdRawTocEntry[]> entries(driver->getRawToc(1, &count));
        // The Yamaha driver offers no raw toc. It must return null with a count of 0, and must not
        // even send READ TOC.
        if (family == VendorFamily::Yamaha) {
            EXPECT_FALSE(entries);
            EXPECT_EQ(count, 0);
            EXPECT_TRUE(sim.commandsOf(0x43).empty());
            continue;
        }
        ASSERT_TRUE(entries);
        ASSERT_EQ(count, 30);
        const auto reads = sim.commandsOf(0x43);
        ASSERT_EQ(reads.size(), 2u);
        // The first command finds out the length and the second asks for everything: 4 + 330 = 334
        // bytes, which needs both length bytes (0x01 and 0x4E).
        EXPECT_EQ(reads[1].cdb[7] << 8 | reads[1].cdb[8], 4 + 30 * 11); // the header and every descriptor
        EXPECT_EQ(reads[1].cdb[9], 0x80);
        EXPECT_EQ(entries[0].point, 0xA0);
        EXPECT_EQ(entries[0].pmin, 0x01);
        EXPECT_EQ(entries[2].point, 0xA2);
        EXPECT_EQ(entries[2].pmin, 0x01); // 27 x 300 + 150 blocks: 01:50:00
        EXPECT_EQ(entries[2].psec, 0x50);
        // The A0, A1 and A2 descriptors come first, so track n is at index n + 2. Track 2 starts
        // at block 300, and with the 150 added that is 00:06:00.
        EXPECT_EQ(entries[4].point, 0x02);
        EXPECT_EQ(entries[4].psec, 0x06);
        // ADR is in the high nibble and CONTROL in the low one, so 0x10 is an audio track with no
        // flags.
        EXPECT_EQ(entries[4].adrCtl, 0x10);
        EXPECT_EQ(entries[4].session, 1);
        // Only the Teac driver takes the entries' own times.
        EXPECT_EQ(entries[4].min != 0, family == VendorFamily::Teac);
    }
}

TEST(YamahaTeacSonyRead, BlankDiscHasNoRawToc)
{
    VendorDrive sim(VendorFamily::Teac);
    TeacCdr55 driver(&sim.device(), 0);
    // Starts at -1 so that the 0 expected below must have been stored by the driver.
    int count = -1;
    EXPECT_EQ(driver.getRawToc(1, &count), nullptr);
    EXPECT_EQ(count, 0);
    // The first READ TOC already shows that there is nothing to fetch, so no second one with a
    // full length follows.
    EXPECT_EQ(sim.commandsOf(0x43).size(), 1u);
}

TEST(YamahaTeacSonyRead, WholeDiscIntoAnImage)
{
    for (VendorFamily family : kFamilies) {
        SCOPED_TRACE(nameOf(family));
        VendorDrive sim(family);
        sim::Track data;
        data.number = 1;
        data.control = 0x4;
        data.mode = 1;
        data.pregap = -150;
        data.start = 0;
        data.end = 300;
        sim::Track audio;
        audio.number = 2;
        audio.pregap = 300;
        audio.start = 450;
        audio.end = 750;
        // Indexes are absolute blocks on the simulated disc but relative to INDEX 01 in the toc:
        // 600 - 450 gives the 150 checked below.
        audio.indexes = { 600 };
        audio.isrc = "DEA120000017";
        vendor_test::layOutDisc(sim.drive(), { data, audio }, 750, "4006381333931",
            [](int lba, const sim::Track& t, uint8_t* block) {
                if (t.mode)
                    dataSector(lba, true, block);
                else
                    audioBlock(lba, block);
            });
        auto driver = driverFor(family, &sim.device());
        const std::string path = sim.folder().file("image.bin");
        LogCapture log;
        std::unique_ptr<Toc> toc(driver->readDisk(1, path.c_str()));
        ASSERT_TRUE(toc) << log.dump();

        ASSERT_EQ(toc->trackCount(), 2);
        EXPECT_EQ(toc->catalogText(), "4006381333931");
        TrackCursor cursor(toc.get());
        const Track* first = cursor.first();
        const Track* second = cursor.next();
        EXPECT_EQ(first->mode(), TrackData::MODE1);
        EXPECT_EQ(second->mode(), TrackData::AUDIO);
        // The start of a track in the toc is the length of its pre-gap, 450 - 300 = 150, and not a
        // position on the disc.
        EXPECT_EQ(second->start().blocks(), 150);
        ASSERT_EQ(second->indexCount(), 1);
        EXPECT_EQ(second->indexMark(0).blocks(), 150);
        EXPECT_EQ(second->isrc(), "DEA120000017");

        const std::string bytes = testing_support::TempDir::read(path);
        // 300 data blocks of 2048 bytes and 300 audio blocks of 2352. The 150 pre-gap blocks from
        // 300 to 449 are not in the image.
        ASSERT_EQ(bytes.size(), 300u * 2048 + 300u * 2352);
        for (int b = 0; b < 300; b += 37)
            for (int i = 0; i < 2048; i += 101)
                ASSERT_EQ(uint8_t(bytes[size_t(b) * 2048 + size_t(i)]), pattern(b, i)) << b << " " << i;
        // Audio follows the data directly, and its first block in the file is block 450 of the
        // disc. The i ^ 1 below exchanges the bytes of each pair: file byte 0 is disc byte 1. The
        // odd step of 103 visits both halves of the samples.
        const size_t audioStart = 300 * 2048;
        for (int b = 0; b < 300; b += 41)
            for (int i = 0; i < 2352; i += 103)
                ASSERT_EQ(uint8_t(bytes[audioStart + size_t(b) * 2352 + size_t(i)]), pattern(450 + b, i ^ 1))
                    << b << " " << i;

        // Yamaha and Teac put the drive back to 2048-byte blocks afterwards.
        const auto selects = sim.commandsOf(0x15);
        ASSERT_FALSE(selects.empty());
        // For the Sony drive the same line demands the opposite, that the block length is
        // something other than 2048 after the read.
        EXPECT_EQ(sim.commands().blockLength() == 2048, family != VendorFamily::Sony920);
    }
}

TEST(YamahaTeacSonyDrivers, MadeByTheFactoryByName)
{
    const struct {
        const char* name;
        const char* driverName;
    } cases[] = {
        { "yamaha-cdr10x", "Yamaha CDR10x - Version 0.5 (data)" },
        { "teac-cdr55", "Teac CD-R50/55 - Version 0.1 (data)" },
        { "sony-cdu920", "Sony CDU920 - Version 0.1 (data) (alpha)" },
        { "sony-cdu948", "Sony CDU948 - Version 0.1 (data) (alpha)" },
    };
    // The full name text is compared, version included, so a change to a driver's version string
    // has to be repeated in the table.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CdrDriverCommon> driver(createDriver(c.name, 0, nullptr));
        ASSERT_TRUE(driver);
        EXPECT_STREQ(driver->driverName(), c.driverName);
        EXPECT_EQ(driver->bigEndianSamples(), 0);
        EXPECT_EQ(driver->encodingMode(), 1);
        // A new driver must start in simulation, so that a real recording happens only after
        // setSimulate(false).
        EXPECT_TRUE(driver->simulate());
    }
}
