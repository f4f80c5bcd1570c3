// Reading discs on simulated MMC drives: a disc recorded from a known image (two audio tracks
// with ISRCs, an index mark and a pre-gap taken from the audio, a data track, CD-TEXT and a
// catalog number) is read back through cdrEngine::Main and the GenericMMC driver, and copied
// from one simulated drive to another; an XA track written raw reads back whole.
#include "engine/core/CdrJob.h"
#include "engine/disc/Toc.h"
#include "engine/disc/Track.h"
#include "engine/drivers/DriverOptions.h"
#include "engine/drivers/GenericMMC.h"
#include "engine/drivers/GenericMMCraw.h"
#include "engine/drivers/tests/GenericMMCSim.h"
#include "engine/jobs/CdrEngine.h"
#include "engine/read/ReadSupport.h"
#include "engine/scsi/ScsiDevice.h"
#include "platform/aspi/sim/Codec.h"
#include "platform/aspi/sim/SimDrive.h"
#include "platform/win/Clock.h"
#include "platform/win/MessageBox.h"
#include "platform/win/windows.h"
#include "testing/LogCapture.h"
#include "testing/TempDir.h"
#include "testing/drive/SimAspi.h"

#include <gtest/gtest.h>

#include <cdio/cdtext.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using testing_support::LogCapture;
using testing_support::TempDir;

namespace
{

// Bytes that differ from block to block and from file to file.
std::string pattern(size_t bytes, unsigned seed)
{
    // A linear congruential generator, with unsigned arithmetic wrapping at 32 bits. The output is
    // taken from bits 16 to 23 because the low bits of such a generator repeat quickly: the lowest
    // eight have a period of 256, whereas these have one of 2^24, longer than any file made here.
    // The same size and seed give the same bytes, so a test can build its expected data again.
    std::string out(bytes, '\0');
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < bytes; ++i) {
        x = x * 1103515245u + 12345u;
        out[i] = char(x >> 16);
    }
    return out;
}

// Simulated drives at 0:0:0, 0:1:0, ... with blank CD-Rs, their time the platform's fake
// clock (so the drivers' waits move the drives' time).
class SimDrives
{
public:
    explicit SimDrives(int count, const aspi::sim::DriveOptions& options = {})
    {
        for (int i = 0; i < count; ++i)
            sim_.addDrive("cdr", options);
    }

    aspi::sim::SimDevice& drive(int i) { return sim_.drive(size_t(i)); }
    // The target number sits in the second byte, so drive 1 is 0x100, which is 0:1:0.
    static int address(int i) { return i << 8; }

private:
    // Declared before sim_ so that it is constructed first and destroyed last; the drives take
    // their time from the platform clock for as long as they exist.
    platform::FakeClock clock_;
    testing_support::SimAspi sim_ { testing_support::SimAspi::DriveTime::Platform };
};

// Track 1: 450 audio blocks, index 2 at 03:00. Track 2: 375 audio blocks of which the first
// 75 are its pre-gap, index 2 at 01:00 after its start. Track 3: Mode 1, 300 blocks after a
// pre-gap of silence. CD-TEXT for the disc and every track, a catalog number, ISRCs.
struct SourceImage {
    // Lengths in blocks of 1/75 second. The toc text in the constructor states the same lengths as
    // times, so both must change together: 450 is 00:06:00, 375 is 00:05:00, 75 is 00:01:00 and
    // 300 is 00:04:00.
    static constexpr int kAudio1 = 450, kAudio2 = 375, kPregap2 = 75, kData = 300;

    TempDir dir;
    std::string audio1 = pattern(size_t(kAudio1) * 2352, 1);
    std::string audio2 = pattern(size_t(kAudio2) * 2352, 2);
    std::string data = pattern(size_t(kData) * 2048, 3);
    std::string tocPath;
    std::unique_ptr<Toc> toc;

    SourceImage()
    {
        // The three files go into the same folder as the toc file, which names them without a
        // path.
        dir.write("one.raw", audio1);
        dir.write("two.raw", audio2);
        dir.write("data.bin", data);
        tocPath = dir.write("source.toc",
            "CD_ROM\n"
            "CATALOG \"4006381333931\"\n"
            "CD_TEXT {\n"
            "  LANGUAGE_MAP { 0 : EN }\n"
            "  LANGUAGE 0 { TITLE \"Harbour Lights\" PERFORMER \"The Keepers\" }\n"
            "}\n"
            "TRACK AUDIO\n"
            "ISRC \"DEA120000001\"\n"
            "CD_TEXT { LANGUAGE 0 { TITLE \"Fog Horn\" PERFORMER \"The Keepers\" } }\n"
            "FILE \"one.raw\" 0 00:06:00\n"
            "INDEX 00:03:00\n"
            "TRACK AUDIO\n"
            "ISRC \"DEA120000002\"\n"
            "CD_TEXT { LANGUAGE 0 { TITLE \"Dawn\" PERFORMER \"Guest Singer\" } }\n"
            "FILE \"two.raw\" 0 00:05:00\n"
            "START 00:01:00\n"
            "INDEX 00:01:00\n"
            "TRACK MODE1\n"
            "CD_TEXT { LANGUAGE 0 { TITLE \"Liner Notes\" PERFORMER \"\" } }\n"
            "PREGAP 00:02:00\n"
            "DATAFILE \"data.bin\" 00:04:00\n");
        // toc stays null if the text does not parse, which is why each test that uses a
        // SourceImage asserts source.toc before recording it.
        toc.reset(Toc::read(tocPath.c_str()));
    }

    // The image READ_CD makes of the disc: the audio run from block 0, then the data track
    // without its pre-gap.
    std::string image() const { return audio1 + audio2 + data; }
};

// Records `toc` on a drive through the engine's disc writer, session-at-once or raw.
void record(int address, Toc& toc, bool multiSession = false, bool raw = false)
{
    // The function is void because ASSERT needs that; a failed ASSERT ends this function alone,
    // and the calling test goes on. The driver is declared after the device it points to and is
    // therefore destroyed before it.
    ScsiDevice device;
    ASSERT_EQ(device.selectDevice(address), 1);
    cdrEngine engine(nullptr, nullptr, 0, 2);
    // The plain driver gets the CD-TEXT option so that the disc carries the source's texts. The
    // raw driver is built without options; the XA disc it writes has no CD-TEXT.
    std::unique_ptr<GenericMMC> driver(
        raw ? new GenericMMCraw(&device, 0) : new GenericMMC(&device, OPT_MMC_CD_TEXT));
    // The data has to reach the simulated disc, since the tests read it back.
    driver->setSimulate(false);
    // With multiSession set the disc stays open, and a second call of record can add another
    // session to it.
    driver->setMultiSession(multiSession);
    LogCapture log;
    ASSERT_EQ(engine.writeDiskAtOnce(&toc, driver.get(), 10, 0, 0, 0), 0) << log.dump();
}

// An XA track as a Video CD holds it: form 1 and form 2 sectors after each other, 2336 bytes
// each (sub-header, data, EDC and for form 1 its ECC), complete as a drive reads them.
std::string xaSectors(int count)
{
    std::string out;
    for (int lba = 0; lba < count; ++lba) {
        // Builds the full 2352-byte sector: 12 sync and 4 header bytes, the 4-byte sub-header
        // twice, then data from offset 24. The 2324 bytes of a form 2 sector end at 2348 and leave
        // 4 for the EDC. In a form 1 sector 2048 bytes are data, and the pattern behind them gives
        // way to EDC and ECC when the sector is completed.
        std::vector<uint8_t> sector(2352, 0);
        const std::string user = pattern(2324, unsigned(lba) + 7);
        std::memcpy(sector.data() + 24, user.data(), user.size());
        // Sectors 0, 3, 6 and so on are form 1 and the two after each are form 2, so a reader that
        // settles on one form for the whole track loses data.
        const uint8_t submode = lba % 3 == 0 ? 0x08 : 0x62; // data form 1; video, real time, form 2
        const uint8_t subHeader[4] = { 1, 1, submode, uint8_t(lba % 3 == 0 ? 0 : 0x0F) };
        std::memcpy(sector.data() + 16, subHeader, 4);
        std::memcpy(sector.data() + 20, subHeader, 4);
        aspi::sim::completeMode2Xa(sector.data(), lba);
        // Drops the sync and header, leaving 2352 - 16 = 2336 bytes.
        out.append(reinterpret_cast<const char*>(sector.data()) + 16, 2336);
    }
    return out;
}

// A job on the simulated drives through cdrEngine::Main.
struct Job {
    // Owns all that the job points to: the path strings, both device specs and the devices record.
    // The pointers lead into this same object, so it must not be copied or moved. log captures
    // from construction on, so it holds the messages of run().
    TempDir dir;
    std::string tocFile = dir.file("read.toc");
    std::string dataFile = dir.file("read.bin");
    CdrDeviceSpec source;
    CdrDeviceSpec recorder;
    CdrJobDevices devices;
    CdrJob job;
    LogCapture log;

    Job(int operation, int sourceAddress, int recorderAddress = 0)
    {
        source.address = sourceAddress;
        source.driverName = "generic-mmc";
        recorder.address = recorderAddress;
        recorder.driverName = "generic-mmc";
        // The recorder is given the CD-TEXT option so that a copy carries the texts over; the
        // source's options are left for the test to set.
        recorder.driverOptions = OPT_MMC_CD_TEXT;
        devices.source = &source;
        devices.recorder = &recorder;
        job.operation = operation;
        job.devices = &devices;
        job.tocFile = tocFile.data();
        job.dataFile = dataFile.data();
        job.session = 1;
        job.speed = -1;
        job.paranoiaMode = 3;
        job.verbosity = 2;
        job.fifoBuffers = 10;
    }
    int run()
    {
        // Each run gets a fresh engine, and only its result and the files it wrote outlive the
        // call.
        cdrEngine engine(nullptr, nullptr, 0, 2);
        return engine.Main(&job);
    }
    std::unique_ptr<Toc> readToc() const { return std::unique_ptr<Toc>(Toc::read(tocFile.c_str())); }
};

std::string textOf(const Toc& toc, int track, int type)
{
    // Track 0 stands for the disc as a whole, and the second argument is the language block. A
    // missing item yields "(none)", which can be told from an item whose text is empty.
    const CdTextItem* item = toc.findCdTextItem(track, 0, type);
    return item ? item->text() : "(none)";
}

std::vector<int> indexMarks(const Track& track)
{
    // Positions count from the track's start, not from the beginning of its pre-gap.
    std::vector<int> marks;
    for (int i = 0; i < track.indexCount(); ++i)
        marks.push_back(int(track.indexMark(i).blocks()));
    return marks;
}

} // namespace

TEST(SimulatedDisc, ReadCdGivesTheSourceImageAndItsToc)
{
    SourceImage source;
    ASSERT_TRUE(source.toc);
    // Verified (mode word 223) and unverified (0) reading give the same bytes; a drive whose
    // formatted Q is binary is told from one whose Q is BCD; a driver that reads no audio
    // sub-channels finds the index marks and pre-gaps by searching with the drive's position.
    struct Case {
        const char* what;
        int paranoia;
        bool binaryQ;
        int driverOptions;
        const char* vote; // what the probe of the audio track's Q found
        const char* analysis; // who found the index marks
    };
    // In the third case the probe reports on the data track, because the driver is told to read no
    // audio sub-channels. The index marks then have to come from the position search, which the
    // differing log origin in the last column proves.
    const Case cases[] = {
        { "BCD Q, verified", 3, false, 0, "(audio track) is supported, data format is BCD.",
            "CdrDriverRead::audioRead" },
        { "binary Q, unverified", 0, true, 0, "(audio track) is supported, data format is HEX.",
            "CdrDriverRead::audioRead" },
        { "no sub-channels, verified", 3, false, OPT_MMC_NO_SUBCHAN | OPT_MMC_READ_ISRC,
            "(data track) is supported, data format is BCD.", "CdrDriverRead::analyzeTrackSearch" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        aspi::sim::DriveOptions options;
        options.formattedQBinary = c.binaryQ;
        // New drives for every case: their options are fixed when they are added, and recording
        // needs a blank disc.
        SimDrives sim(1, options);
        record(SimDrives::address(0), *source.toc);
        Job r(READ_CD, SimDrives::address(0));
        r.job.paranoiaMode = c.paranoia;
        r.source.driverOptions = c.driverOptions;
        ASSERT_EQ(r.run(), 0) << r.log.dump();
        EXPECT_TRUE(r.log.contains("Reading of toc and track data finished successfully.", logINFO));
        // Looks for one log line that both comes from the expected analysis and mentions index 2.
        // Without this, a case could pass with the right marks found by the other method.
        bool analysed = false;
        for (const auto& line : r.log.lines)
            if (line.where == c.analysis && line.text.find("index 2") != std::string::npos)
                analysed = true;
        EXPECT_TRUE(analysed) << r.log.dump();
        EXPECT_TRUE(r.log.contains(c.vote, logDEBUG));
        // The drive's rawTocBcd option is left at its default here;
        // EachSessionOfATwoSessionDiscFromABcdOrBinaryRawToc tries both settings.
        EXPECT_TRUE(r.log.contains("Raw toc contains HEX values.", logINFO));
        // The comparison is kept inside EXPECT_TRUE because the image has over 2.5 million bytes:
        // 825 blocks of 2352 and 300 of 2048.
        EXPECT_TRUE(TempDir::read(r.dataFile) == source.image()) << "the image differs from the source";

        std::unique_ptr<Toc> toc = r.readToc();
        ASSERT_TRUE(toc) << TempDir::read(r.tocFile);
        EXPECT_EQ(toc->discType(), Toc::CD_ROM);
        EXPECT_EQ(toc->catalogText(), "4006381333931");
        ASSERT_EQ(toc->trackCount(), 3);
        const Track& one = *toc->findTrackEntry(1)->track;
        const Track& two = *toc->findTrackEntry(2)->track;
        const Track& three = *toc->findTrackEntry(3)->track;
        EXPECT_EQ(one.mode(), TrackData::AUDIO);
        EXPECT_EQ(two.mode(), TrackData::AUDIO);
        EXPECT_EQ(three.mode(), TrackData::MODE1);
        EXPECT_EQ(one.start().blocks(), 0);
        EXPECT_EQ(two.start().blocks(), SourceImage::kPregap2);
        // The data track's pre-gap is absent from the image, yet the toc still has to state its
        // 150 blocks.
        EXPECT_EQ(three.start().blocks(), 150);
        EXPECT_EQ(one.length().blocks(), SourceImage::kAudio1);
        // A track's length includes its pre-gap, so track 2 gives the full 375 blocks with 75 of
        // them before its start, and track 3 gives 150 + 300.
        EXPECT_EQ(two.length().blocks(), SourceImage::kAudio2);
        EXPECT_EQ(three.length().blocks(), 150 + SourceImage::kData);
        // The source's INDEX 00:03:00 is 3 * 75 = 225 blocks after the start of track 1.
        EXPECT_EQ(indexMarks(one), std::vector<int> { 225 });
        EXPECT_EQ(indexMarks(two), std::vector<int> { 75 });
        EXPECT_EQ(one.isrc(), "DEA120000001");
        EXPECT_EQ(two.isrc(), "DEA120000002");
        EXPECT_FALSE(three.isrcValid());
        EXPECT_EQ(textOf(*toc, 0, CdTextItem::TITLE), "Harbour Lights");
        EXPECT_EQ(textOf(*toc, 1, CdTextItem::TITLE), "Fog Horn");
        EXPECT_EQ(textOf(*toc, 2, CdTextItem::TITLE), "Dawn");
        EXPECT_EQ(textOf(*toc, 2, CdTextItem::PERFORMER), "Guest Singer");
        // 0x09 is the CD-TEXT code for English, which the source names as EN in its language map.
        EXPECT_EQ(toc->cdTextLanguage(0), 0x09);
    }
}

TEST(SimulatedDisc, CdTextPacksOfTheDiscDecodeAlikeInLibcdio)
{
    SourceImage source;
    ASSERT_TRUE(source.toc);
    SimDrives sim(1);
    record(SimDrives::address(0), *source.toc);

    ScsiDevice device;
    ASSERT_EQ(device.selectDevice(SimDrives::address(0)), 1);
    GenericMMC driver(&device, 0);
    LogCapture log;
    long count = 0;
    // The raw packs are for libcdio. The engine's own decoder reads them from the disc again
    // through readCdTextData, so both work on the same recorded data.
    std::unique_ptr<unsigned char[]> packs(driver.readCdTextPacks(&count));
    ASSERT_TRUE(packs) << log.dump();
    // Gives the decoder a toc with three tracks to attach the texts to. Mode and length (300
    // blocks of 588 samples) need not match the disc, as nothing but the texts is compared.
    Toc toc;
    for (int i = 0; i < 3; ++i) {
        Track t(TrackData::AUDIO, TrackData::SUBCHAN_NONE);
        t.appendPiece(TrackData(uint64_t(300) * 588));
        toc.appendTrack(&t);
    }
    ASSERT_EQ(driver.readCdTextData(&toc), 0) << log.dump();

    cdtext_t* peer = cdtext_init();
    // A CD-TEXT pack is 18 bytes long, and libcdio wants the size in bytes rather than in packs.
    ASSERT_EQ(cdtext_data_init(peer, packs.get(), size_t(count) * 18), 0);
    // Starts at 0 to include the texts of the disc itself.
    for (int track = 0; track <= 3; ++track)
        for (auto [field, type] : { std::pair { CDTEXT_FIELD_TITLE, int(CdTextItem::TITLE) },
                 std::pair { CDTEXT_FIELD_PERFORMER, int(CdTextItem::PERFORMER) } }) {
            // The text belongs to peer, so peer may be destroyed only after the last comparison.
            const char* text = cdtext_get_const(peer, field, track_t(track));
            const std::string theirs = text && *text ? text : "(none)";
            // Absent and empty count as the same on both sides, because the two decoders need not
            // agree on how they present track 3's empty performer.
            const std::string ours = textOf(toc, track, type) == "" ? "(none)" : textOf(toc, track, type);
            EXPECT_EQ(ours, theirs) << "track " << track << " type " << std::hex << type;
        }
    // Compares one text with the source as well; otherwise two decoders that both found nothing
    // would agree in every field.
    EXPECT_EQ(textOf(toc, 3, CdTextItem::TITLE), "Liner Notes");
    cdtext_destroy(peer);
}

TEST(SimulatedDisc, AnUnreadableRawSectorIsReplacedWithItsOwnAddress)
{
    SourceImage source;
    ASSERT_TRUE(source.toc);
    SimDrives sim(1);
    record(SimDrives::address(0), *source.toc);
    const aspi::sim::Disc disc = sim.drive(0).disc();
    ASSERT_EQ(disc.tracks.size(), 3u);
    const int dataStart = disc.tracks[2].start;
    // The audio takes 450 + 375 = 825 blocks and the pre-gap 150, so the data starts at 975 and
    // the bad block is 1075, well inside the track.
    const int bad = dataStart + 100;
    aspi::sim::Fault fault;
    fault.kind = aspi::sim::Fault::MediumError;
    fault.lba = bad;
    fault.times = -1;
    // Added after the recording, so that the fault meets the read and not the write.
    sim.drive(0).addFault(fault);

    Job r(READ_CD, SimDrives::address(0));
    // Raw reading keeps whole 2352-byte sectors, and a sector that cannot be read is replaced
    // while the job goes on. The cooked read in AFailedReadKeepsTheEarlierFiles fails the whole
    // job on such an error.
    r.job.rawDataRead = 1;
    ASSERT_EQ(r.run(), 0) << r.log.dump();
    EXPECT_TRUE(r.log.contains("Found L-EC error at sector " + std::to_string(bad) + " - ignored.", logWARN));
    std::unique_ptr<Toc> toc = r.readToc();
    ASSERT_TRUE(toc);
    EXPECT_EQ(toc->findTrackEntry(3)->track->mode(), TrackData::MODE1_RAW);

    const std::string image = TempDir::read(r.dataFile);
    const size_t audioBytes = source.audio1.size() + source.audio2.size();
    ASSERT_EQ(image.size(), audioBytes + size_t(SourceImage::kData) * 2352);
    // Maps a disc address to its place in the image. The image has no pre-gap before the data, so
    // the offset counts from dataStart: the bad block is data sector 100 and begins 100 * 2352 =
    // 235200 bytes after the audio.
    auto sector = [&](int lba) { return image.substr(audioBytes + size_t(lba - dataStart) * 2352, 2352); };

    // The replacement: sync, the BCD address of the block, mode 1, the fixed pattern.
    unsigned char expected[2352];
    read_support::replacementSector(expected, bad, 1, 2352);
    EXPECT_EQ(sector(bad), std::string(reinterpret_cast<const char*>(expected), 2352));
    // The expected sector above comes from the engine's own helper, so the address is worked out
    // here a second time. Block 1075 + 150 = 1225 is 00:16:25, which makes the header bytes 0x00,
    // 0x16 and 0x25.
    const MsfTime at(bad + 150);
    EXPECT_EQ(uint8_t(sector(bad)[12]), (at.minute() / 10) << 4 | at.minute() % 10);
    EXPECT_EQ(uint8_t(sector(bad)[13]), (at.second() / 10) << 4 | at.second() % 10);
    EXPECT_EQ(uint8_t(sector(bad)[14]), (at.frame() / 10) << 4 | at.frame() % 10);
    // Its neighbours are the disc's own sectors.
    for (int lba : { bad - 1, bad + 1 })
        EXPECT_EQ(sector(lba).substr(16, 2048), source.data.substr(size_t(lba - dataStart) * 2048, 2048))
            << lba;
}

TEST(SimulatedDisc, AnXaTrackWrittenRawReadsBackWhole)
{
    // Written raw, every data sector travels scrambled as on a disc; read back it is the XA
    // track it was, form 2 sectors with all their 2324 bytes.
    constexpr int kBlocks = 300;
    TempDir dir;
    const std::string sectors = xaSectors(kBlocks);
    dir.write("xa.bin", sectors);
    const std::string tocPath = dir.write(
        "xa.toc", "CD_ROM_XA\nTRACK MODE2_FORM_MIX\nDATAFILE \"" + dir.file("xa.bin") + "\" 00:04:00\n");
    std::unique_ptr<Toc> toc(Toc::read(tocPath.c_str()));
    ASSERT_TRUE(toc);
    SimDrives sim(1);
    record(SimDrives::address(0), *toc, false, true);

    Job r(READ_CD, SimDrives::address(0));
    ASSERT_EQ(r.run(), 0) << r.log.dump();
    std::unique_ptr<Toc> read = r.readToc();
    ASSERT_TRUE(read) << TempDir::read(r.tocFile);
    EXPECT_EQ(read->discType(), Toc::CD_ROM_XA);
    ASSERT_EQ(read->trackCount(), 1);
    EXPECT_EQ(read->findTrackEntry(1)->track->mode(), TrackData::MODE2_FORM_MIX);
    const std::string image = TempDir::read(r.dataFile);
    ASSERT_EQ(image.size(), sectors.size());
    // Comparing sector by sector names the first one that differs, and ASSERT stops there instead
    // of reporting up to 300 failures.
    for (int b = 0; b < kBlocks; ++b)
        ASSERT_EQ(image.compare(size_t(b) * 2336, 2336, sectors, size_t(b) * 2336, 2336), 0)
            << "sector " << b;
}

TEST(SimulatedDisc, APreGapOfTheTracksOwnModeIsReadAsTheDiscHasIt)
{
    // Two XA tracks as a Video CD has them: the second one's pre-gap holds empty form 2
    // sectors (sub-header 00 00 20 00), which an image and a copy must keep.
    constexpr int kTrack = 300, kPregap = 150;
    std::string pregap;
    for (int lba = 0; lba < kPregap; ++lba) {
        std::vector<uint8_t> sector(2352, 0);
        // Offsets 18 and 22 are the submode bytes in the two copies of the sub-header; 0x20 is the
        // form 2 bit.
        sector[18] = sector[22] = 0x20;
        aspi::sim::completeMode2Xa(sector.data(), lba);
        pregap.append(reinterpret_cast<const char*>(sector.data()) + 16, 2336);
    }
    TempDir dir;
    // Both tracks hold the same sectors, since xaSectors repeats its output for the same count.
    // Only the pre-gap sets the second file apart.
    const std::string one = xaSectors(kTrack), two = pregap + xaSectors(kTrack);
    dir.write("one.bin", one);
    dir.write("two.bin", two);
    const std::string tocPath = dir.write("vcd.toc",
        "CD_ROM_XA\nTRACK MODE2_FORM_MIX\nDATAFILE \"one.bin\" 00:04:00\n"
        "TRACK MODE2_FORM_MIX\nDATAFILE \"two.bin\" 00:06:00\nSTART 00:02:00\n");
    std::unique_ptr<Toc> toc(Toc::read(tocPath.c_str()));
    ASSERT_TRUE(toc);
    SimDrives sim(1);
    record(SimDrives::address(0), *toc);

    Job r(READ_CD, SimDrives::address(0));
    ASSERT_EQ(r.run(), 0) << r.log.dump();
    const std::string image = TempDir::read(r.dataFile);
    // Here the pre-gap is part of the image, so the size covers 300 + 150 + 300 sectors. The Mode
    // 1 track of SourceImage is different: its pre-gap is silence and is left out.
    ASSERT_EQ(image.size(), one.size() + two.size()) << TempDir::read(r.tocFile);
    EXPECT_TRUE(image == one + two) << "the image differs from the disc";
    std::unique_ptr<Toc> read = r.readToc();
    ASSERT_TRUE(read) << TempDir::read(r.tocFile);
    ASSERT_EQ(read->trackCount(), 2);
    const Track* second = read->findTrackEntry(2)->track;
    EXPECT_EQ(second->start().blocks(), kPregap);
    EXPECT_EQ(second->length().blocks(), kPregap + kTrack);
    // Pre-gap and track have to form one run in the file. A pre-gap described as silence would
    // show up as a separate piece before it.
    ASSERT_EQ(second->pieceCount(), 1) << TempDir::read(r.tocFile);
    EXPECT_EQ(second->firstPiece()->kind(), TrackData::PIECE_FILE);
    // Both tracks share one image, so the second begins where the first ends, at 300 * 2336 =
    // 700800 bytes.
    EXPECT_EQ(second->firstPiece()->offset(), one.size());
}

TEST(SimulatedDisc, CopyCdGivesAnEqualDiscAndLeavesNoImage)
{
    SourceImage source;
    ASSERT_TRUE(source.toc);
    SimDrives sim(2);
    // Drive 1 holds the source, and drive 0 keeps its blank disc for the copy.
    record(SimDrives::address(1), *source.toc);

    Job r(COPY_CD, SimDrives::address(1), SimDrives::address(0));
    r.job.dataFile = nullptr; // a temporary image
    TempDir temp;
    const char* previous = std::getenv("TMPDIR");
    // Copied at once, because the pointer from getenv may no longer be valid after setenv changes
    // the variable.
    const std::string kept = previous ? previous : "";
    setenv("TMPDIR", temp.path().c_str(), 1);
    const int result = r.run();
    // The variable is restored before the first ASSERT on the result, as a failing one would leave
    // the test with TMPDIR still changed for those that follow.
    if (previous)
        setenv("TMPDIR", kept.c_str(), 1);
    else
        unsetenv("TMPDIR");
    // The job had no name, so the engine puts the one it chose into the job and the test has to
    // free it. The name is copied first for the check below.
    const std::string image = r.job.dataFile ? r.job.dataFile : "";
    delete[] r.job.dataFile;
    ASSERT_EQ(result, 0) << r.log.dump();
    EXPECT_TRUE(r.log.contains("CD copying finished successfully.", logINFO));
    // Shows that the image really was made in this folder; without that, finding the folder empty
    // would prove nothing.
    EXPECT_EQ(std::filesystem::path(image).parent_path(), temp.path());
    for (const auto& left : std::filesystem::directory_iterator(temp.path()))
        ADD_FAILURE() << "left behind: " << left.path();

    const aspi::sim::Disc original = sim.drive(1).disc();
    const aspi::sim::Disc copy = sim.drive(0).disc();
    ASSERT_EQ(copy.sessions.size(), 1u);
    EXPECT_EQ(copy.sessions[0].leadOut, original.sessions[0].leadOut);
    EXPECT_EQ(copy.sessions[0].mcn, original.sessions[0].mcn);
    EXPECT_TRUE(copy.sessions[0].cdText == original.sessions[0].cdText);
    ASSERT_EQ(copy.tracks.size(), original.tracks.size());
    for (size_t i = 0; i < copy.tracks.size(); ++i) {
        const aspi::sim::Track& a = original.tracks[i];
        const aspi::sim::Track& b = copy.tracks[i];
        EXPECT_EQ(b.mode, a.mode) << i;
        EXPECT_EQ(b.control, a.control) << i;
        EXPECT_EQ(b.pregap, a.pregap) << i;
        EXPECT_EQ(b.start, a.start) << i;
        EXPECT_EQ(b.end, a.end) << i;
        EXPECT_EQ(b.indexes, a.indexes) << i;
        EXPECT_EQ(b.isrc, a.isrc) << i;
    }
    // Every block of the program area carries the same main data.
    std::vector<uint8_t> x(aspi::sim::ImageFile::kBlock), y(aspi::sim::ImageFile::kBlock);
    int differing = 0;
    for (int lba = 0; lba < original.sessions[0].leadOut; ++lba) {
        ASSERT_TRUE(sim.drive(1).image().read(lba, x.data()));
        ASSERT_TRUE(sim.drive(0).image().read(lba, y.data()));
        // The counter goes up only for differing blocks, since && skips the right side when the
        // blocks are equal. The first five are named and the total is checked after the loop. Only
        // the 2352 main bytes are compared, whatever else a stored block holds.
        if (std::memcmp(x.data(), y.data(), 2352) != 0 && differing++ < 5)
            ADD_FAILURE() << "block " << lba << " differs";
    }
    EXPECT_EQ(differing, 0);
}

TEST(SimulatedDisc, EachSessionOfATwoSessionDiscFromABcdOrBinaryRawToc)
{
    // Session 1: two audio tracks of 300 blocks, left open; session 2: one of 375 blocks.
    TempDir dir;
    const std::string first = pattern(size_t(600) * 2352, 4);
    const std::string second = pattern(size_t(375) * 2352, 5);
    dir.write("first.raw", first);
    dir.write("second.raw", second);
    // Both tracks come from the same file: the first takes blocks 0 to 299, the second starts 4
    // seconds in and takes 300 to 599.
    std::unique_ptr<Toc> one(Toc::read(dir.write("one.toc",
                                              "CD_DA\nTRACK AUDIO\nFILE \"first.raw\" 0 00:04:00\nTRACK "
                                              "AUDIO\nFILE \"first.raw\" 00:04:00 00:04:00\n")
                                           .c_str()));
    std::unique_ptr<Toc> two(
        Toc::read(dir.write("two.toc", "CD_DA\nTRACK AUDIO\nFILE \"second.raw\" 0 00:05:00\n").c_str()));
    ASSERT_TRUE(one && two);

    for (const bool bcd : { false, true }) {
        SCOPED_TRACE(bcd ? "BCD raw toc" : "binary raw toc");
        aspi::sim::DriveOptions options;
        options.rawTocBcd = bcd;
        SimDrives sim(1, options);
        // The first session is recorded as multi-session to leave the disc open; the second call
        // appends to it and closes it.
        record(SimDrives::address(0), *one, true);
        record(SimDrives::address(0), *two);
        const aspi::sim::Disc disc = sim.drive(0).disc();
        ASSERT_EQ(disc.sessions.size(), 2u);
        // Taken from the disc rather than computed, because the second session starts behind the
        // first one's lead-out and the drive decides where.
        const int secondStart = disc.tracks[2].start;

        ScsiDevice device;
        ASSERT_EQ(device.selectDevice(SimDrives::address(0)), 1);
        GenericMMC driver(&device, 0);
        for (int session : { 1, 2 }) {
            // A new capture per session, so the message about the number form must come from this
            // very getToc call.
            LogCapture log;
            int count = 0;
            std::unique_ptr<CdTocEntry[]> toc(driver.getToc(session, &count));
            ASSERT_TRUE(toc) << log.dump();
            EXPECT_TRUE(
                log.contains(bcd ? "Raw toc contains BCD values." : "Raw toc contains HEX values.", logINFO))
                << log.dump();
            std::vector<std::pair<int, long>> entries;
            for (int i = 0; i < count; ++i)
                entries.emplace_back(toc[i].track, toc[i].start);
            // Track numbers run on across sessions, so the second session's only track is 3. Each
            // session ends with its own lead-out, 600 blocks for the first and 375 after the start
            // for the second.
            const std::vector<std::pair<int, long>> expected = session == 1
                ? std::vector<std::pair<int, long>> { { 1, 0 }, { 2, 300 }, { 0xAA, 600 } }
                : std::vector<std::pair<int, long>> { { 3, secondStart }, { 0xAA, secondStart + 375 } };
            EXPECT_EQ(entries, expected) << "session " << session;
        }

        // READ_CD of the second session: its one track from its start.
        Job r(READ_CD, SimDrives::address(0));
        r.job.session = 2;
        r.job.paranoiaMode = 0;
        ASSERT_EQ(r.run(), 0) << r.log.dump();
        EXPECT_TRUE(TempDir::read(r.dataFile) == second);
        std::unique_ptr<Toc> toc = r.readToc();
        ASSERT_TRUE(toc);
        // In the toc file the track counts as number 1, although the disc calls it 3.
        ASSERT_EQ(toc->trackCount(), 1);
        EXPECT_EQ(toc->findTrackEntry(1)->track->length().blocks(), 375);
    }
}

TEST(SimulatedDisc, CopyCdWithOneDriveAsksForARecordableMedium)
{
    SourceImage source;
    ASSERT_TRUE(source.toc);
    SimDrives sim(1);
    record(SimDrives::address(0), *source.toc);
    // Collects the captions in order, so a test can check which questions were asked as well as
    // that no further one came up.
    auto captions = [](const platform::ScriptedMessageBoxes& boxes) {
        std::vector<std::string> out;
        for (const auto& box : boxes.boxes())
            out.push_back(box.caption);
        return out;
    };

    {
        // OK once the source was read, but the written disc is still in the drive: Cancel.
        platform::ScriptedMessageBoxes boxes({ IDOK, IDCANCEL });
        // Source and recorder are the same drive, so the disc has to be changed between reading
        // and writing, and the job asks for that.
        Job r(COPY_CD, SimDrives::address(0), SimDrives::address(0));
        const std::string image = r.dir.file("copy.bin");
        // The job takes a non-const pointer; image must therefore stay alive and unchanged in
        // length until run() has returned.
        r.job.dataFile = const_cast<char*>(image.c_str());
        EXPECT_EQ(r.run(), 1);
        EXPECT_EQ(captions(boxes), (std::vector<std::string> { "Ready to start writing", "Medium error" }));
        EXPECT_TRUE(r.log.contains("CD copying failed.", logERR));
        EXPECT_FALSE(std::filesystem::exists(image)); // not to be kept
        EXPECT_FALSE(TempDir::stagedCopyLeft(image));
    }
    {
        // A kept image stays with its toc-file when the user cancels.
        platform::ScriptedMessageBoxes boxes({ IDCANCEL });
        Job r(COPY_CD, SimDrives::address(0), SimDrives::address(0));
        const std::string image = r.dir.file("copy.bin");
        r.job.dataFile = const_cast<char*>(image.c_str());
        // The one setting that differs from the block above: the image now has to survive the
        // cancelled copy.
        r.job.keepImage = 1;
        EXPECT_EQ(r.run(), 1);
        EXPECT_EQ(captions(boxes), std::vector<std::string> { "Ready to start writing" });
        EXPECT_EQ(std::filesystem::file_size(image),
            source.audio1.size() + source.audio2.size() + size_t(SourceImage::kData) * 2352);
        // The toc file lies beside the image and has its name with the extension changed, copy.bin
        // giving copy.toc.
        std::unique_ptr<Toc> kept(Toc::read(r.dir.file("copy.toc").c_str()));
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->trackCount(), 3);
    }
    EXPECT_EQ(sim.drive(0).disc().sessions.size(), 1u); // nothing was written
}
