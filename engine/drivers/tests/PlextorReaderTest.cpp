// The Plextor readers (PlextorReader, PlextorReaderScan) and the Toshiba reader on simulated
// drives with the Plextor and Toshiba command sets over recorded audio discs.
#include "engine/drivers/PlextorReader.h"
#include "engine/drivers/PlextorReaderScan.h"
#include "engine/drivers/ToshibaReader.h"
#include "engine/drivers/tests/VendorSim.h"
#include "engine/encode/SubChannel.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace chain_test;
using testing_support::LogCapture;
using testing_support::TempDir;

namespace
{

// Puts the readers on simulated drives and compares both the audio they deliver and the commands
// the drives saw. Apart from the raw toc test, which answers sendCmd itself, the tests build a
// VendorDrive through a chain that wraps the command set and also hands its address to the test.
// Through that pointer a test scripts flagged samples before reading and asks for speeds, reading
// counts or density afterwards, so the pointer is of use only while the drive exists. ReadRange
// turns a disc into the track table readAudioRange needs, Output collects the extracted file, and
// discAudio computes the bytes expected in it.
Chain plextorChain(aspi::sim::PlextorCommands** commands)
{
    // The lambda copies the address of the caller's pointer, so that variable must still exist
    // when the chain runs. It stays null until then.
    return [commands](std::unique_ptr<aspi::sim::CommandSet> mmc) {
        auto set = std::make_unique<aspi::sim::PlextorCommands>(std::move(mmc));
        *commands = set.get();
        // Ownership goes on with the unique_ptr, but the object itself does not move, so the
        // address noted for the test stays right.
        return set;
    };
}

// Same hand-over as in plextorChain, with the Toshiba commands wrapped around the MMC set. The
// test needs the pointer to ask for the density.
Chain toshibaChain(aspi::sim::ToshibaCommands** commands)
{
    return [commands](std::unique_ptr<aspi::sim::CommandSet> mmc) {
        auto set = std::make_unique<aspi::sim::ToshibaCommands>(std::move(mmc));
        *commands = set.get();
        return set;
    };
}

// The track infos and progress range of reading every track of `disc`.
struct ReadRange {
    std::vector<TrackReadInfo> infos;
    ReadProgressRange range;

    explicit ReadRange(const AudioDisc& disc)
    {
        // Track numbers are one-based while the table is zero-based: track 1 is infos[0].
        for (size_t i = 0; i < disc.starts.size(); ++i) {
            TrackReadInfo info;
            info.trackNr = int(i) + 1;
            info.start = disc.starts[i];
            infos.push_back(info);
        }
        // The closing entry gives the last track an end. A disc with starts 0 and 50 and end 80
        // yields three entries starting at 0, 50 and 80, while trackCount stays 2.
        TrackReadInfo leadOut;
        leadOut.trackNr = 0xAA;
        leadOut.start = disc.end;
        infos.push_back(leadOut);
        range.trackCount = int(disc.starts.size());
        range.firstBlock = 0;
        range.leadOutStart = disc.end;
    }
    int lastTrack() const { return int(infos.size()) - 2; }
};

// A file for the extracted audio, read back after the extraction.
struct Output {
    explicit Output(TempDir& dir)
        : path(dir.file("audio.out"))
        , fd(::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644))
    {
    }
    // Closes the descriptor if contents() was not called, for example when an ASSERT left the test
    // early. A failed open has no descriptor to close.
    ~Output()
    {
        if (fd >= 0)
            ::close(fd);
    }
    // Ends the writing before the file is read back, so it belongs after the last readAudioRange
    // on this descriptor.
    std::string contents()
    {
        ::close(fd);
        // Tells the destructor that the descriptor is gone. A second close could hit another file
        // that got the same number meanwhile.
        fd = -1;
        return TempDir::read(path);
    }
    // Must stay declared before fd: members are initialised in the order of declaration, and the
    // open() call for fd reads path.
    std::string path;
    int fd;
};

// The disc's audio of blocks [from, to), in the disc's byte order or with samples swapped.
std::string discAudio(int from, int to, bool swapped = false)
{
    std::string out;
    uint8_t block[2352];
    for (int lba = from; lba < to; ++lba) {
        audioPattern(lba, block);
        // The swap stays within each 16-bit sample: bytes 0 and 1 change places, then 2 and 3, up
        // to 2350 and 2351.
        if (swapped)
            for (int k = 0; k < 2352; k += 2)
                std::swap(block[k], block[k + 1]);
        out.append(reinterpret_cast<char*>(block), 2352);
    }
    return out;
}

// The end is excluded: range(100, 103) gives 100, 101 and 102, three flagged samples. It is empty
// when to is not above from.
std::vector<int> range(int from, int to)
{
    std::vector<int> v;
    for (int i = from; i < to; ++i)
        v.push_back(i);
    return v;
}

} // namespace

TEST(PlextorReader, ModelFromTheProductTextAndItsSpeedPage)
{
    struct Case {
        const char* product;
        int model;
    };
    // Lower case matches too, and a shortened name does not: px-4xcs is model 2, while PX-4XC and
    // PX-4 give 0, the answer for a product without a model.
    for (const Case& c : { Case { "CD-ROM PX-40TS", 9 }, Case { "cd-rom px-4xcs", 2 },
             Case { "CD-ROM PX-6X", 4 }, Case { "CD-ROM PX-4", 0 }, Case { "CD-ROM PX-4XC", 0 },
             Case { "CD-R   PX-W8220", 0 }, Case { "", 0 } })
        EXPECT_EQ(PlextorReader::modelOf(c.product), c.model) << c.product;

    struct SpeedCase {
        const char* product;
        std::vector<int> written;
    };
    // The page holds half the speed factor. Asked for 8, the PX-6X is held to 6 and gets 3, and
    // the PX-8X gets 4. The last product is sent no page at all, yet speed() still returns 0.
    for (const SpeedCase& c : { SpeedCase { "CD-ROM PX-6X", { 3 } }, SpeedCase { "CD-ROM PX-8X", { 4 } },
             SpeedCase { "CD-ROM XM-6201TA", {} } }) {
        aspi::sim::PlextorCommands* plextor = nullptr;
        VendorDrive sim(plextorChain(&plextor), identity("PLEXTOR", c.product), blank());
        PlextorReader driver(&sim.device(), 0);
        // The model is known right after construction, without an init call.
        EXPECT_EQ(driver.model(), PlextorReader::modelOf(c.product));
        EXPECT_EQ(driver.speed(8), 0);
        EXPECT_EQ(plextor->speedHistory(), c.written) << c.product;
    }
}

// Follows two damaged blocks through the repair, where a flagged sample is replaced as soon as a
// later reading has it unflagged, and checks audio, log, reading counts and speeds together.
TEST(PlextorReader, RepairsFlaggedBlocksSampleBySample)
{
    TempDir dir;
    AudioDisc audio;
    audio.starts = { 0, 50 };
    audio.end = 80;
    audio.isrcBlock = 30;
    audio.index2 = 40;
    aspi::sim::PlextorCommands* plextor = nullptr;
    VendorDrive sim(plextorChain(&plextor), identity("PLEXTOR", "CD-ROM PX-40TS"), audio.write(dir));
    // Block 10 is still flagged on 3 of its 10 samples in the second reading and clean in
    // the third; block 40's flagged samples all read well the second time, though that
    // reading flags another one.
    plextor->scriptC2(10, { range(100, 110), range(100, 103) });
    // Samples 5, 6 and 7 are missing from the second list, so the block counts as repaired after
    // that reading. Sample 8 does not matter then, because the first reading already had it right.
    plextor->scriptC2(40, { { 5, 6, 7 }, { 8 }, { 9 } });

    PlextorReader driver(&sim.device(), 0);
    ASSERT_EQ(driver.model(), 9);
    ReadRange read(audio);
    Output out(dir);
    LogCapture log;
    // The 0 and 1 before the table are zero-based track indexes, here both tracks. Results such as
    // ISRC, index marks and byte counts come back in the same table.
    ASSERT_EQ(driver.readAudioRange(&read.range, out.fd, 0, 80, 0, 1, read.infos.data()), 0) << log.dump();

    EXPECT_EQ(out.contents(), discAudio(0, 80));
    // The count runs from the start of the extraction, not of the track: track 2 holds 30 blocks,
    // but the value covers all 80.
    EXPECT_EQ(read.infos[1].bytesWritten, 80 * 2352);
    // Track 2 starts at block 50. With the 150 blocks before block 0 that makes 200, or 2 seconds
    // and 50 frames, hence 00:02:50.
    for (const char* line :
        { "block     10 has  10 error samples", "block     10 has   3 error samples left after   1 retries",
            "block     10 read and written without errors now.", "block     40 has   3 error samples",
            "block     40 has   0 error samples left after   1 retries",
            "block     40 written after fully being repaired...", "Found track number 02 at 00:02:50." })
        EXPECT_TRUE(log.contains(line, logDEBUG)) << line << "\n" << log.dump();
    EXPECT_EQ(plextor->readingsOf(10), 3);
    // The log has no error samples left after one retry, yet there is a third reading: the
    // repaired block is written in the pass after the one that completed it.
    EXPECT_EQ(plextor->readingsOf(40), 3);
    // 20x at the start, halved for each repaired block and sent again with each pass.
    EXPECT_EQ(plextor->speedHistory(), (std::vector<int> { 10, 5, 5, 2, 2 }));

    // What the Q channel told about the tracks.
    EXPECT_STREQ(read.infos[0].isrcCode, "DEA120000017");
    ASSERT_EQ(read.infos[0].indexCnt, 1);
    EXPECT_EQ(read.infos[0].index[0], 40);
    EXPECT_EQ(read.infos[1].pregap, 0);
}

TEST(PlextorReader, SpeedClimbsBackAfterAThousandCleanBlocks)
{
    TempDir dir;
    AudioDisc audio;
    // Leaves 1024 blocks after the flagged block 5, enough for the thousand clean ones. A disc
    // much shorter would end at half speed and the last 10 would be missing.
    audio.end = 1030;
    aspi::sim::PlextorCommands* plextor = nullptr;
    VendorDrive sim(plextorChain(&plextor), identity("PLEXTOR", "CD-ROM PX-40TS"), audio.write(dir));
    // One list means one flagged reading. The second is clean, so there is a single repair pass
    // and a single 5 in the speed history.
    plextor->scriptC2(5, { { 1 } });
    PlextorReader driver(&sim.device(), 0);
    ReadRange read(audio);
    Output out(dir);
    ASSERT_EQ(driver.readAudioRange(&read.range, out.fd, 0, 1030, 0, 0, read.infos.data()), 0);
    EXPECT_EQ(plextor->speedHistory(), (std::vector<int> { 10, 5, 10 }));
    EXPECT_EQ(out.contents().size(), size_t(1030) * 2352);
}

TEST(PlextorReader, ExtractionLimits)
{
    TempDir dir;
    AudioDisc audio;
    audio.end = 60;
    const std::string image = audio.write(dir);

    // Ten failed READ CDDA commands end the extraction; nine do not.
    for (int failures : { 9, 10 }) {
        // A new drive for each count, so that neither faults nor readings carry over. Only the
        // image is shared.
        aspi::sim::PlextorCommands* plextor = nullptr;
        VendorDrive sim(plextorChain(&plextor), identity("PLEXTOR", "CD-ROM PX-40TS"), image);
        Fault f;
        f.kind = Fault::CheckCondition;
        f.opcode = 0xD8;
        // Sense key 3 is a medium error and additional code 0x11 an unrecovered read error, as a
        // scratched disc would give.
        f.key = 3;
        f.asc = 0x11;
        f.times = failures;
        sim.drive().addFault(f);
        PlextorReader driver(&sim.device(), 0);
        ReadRange read(audio);
        Output out(dir);
        EXPECT_EQ(driver.readAudioRange(&read.range, out.fd, 0, 60, 0, 0, read.infos.data()),
            failures == 10 ? 1 : 0)
            << failures;
    }

    // A sample that never reads well: written after the 81st pass with the error counted.
    {
        aspi::sim::PlextorCommands* plextor = nullptr;
        VendorDrive sim(plextorChain(&plextor), identity("PLEXTOR", "CD-ROM PX-40TS"), image);
        // A hundred flagged readings are more than the reader will try, so the script cannot run
        // out and let the block come clean.
        plextor->scriptC2(5, std::vector<std::vector<int>>(100, { 7 }));
        PlextorReader driver(&sim.device(), 0);
        ReadRange read(audio);
        Output out(dir);
        LogCapture log;
        EXPECT_EQ(driver.readAudioRange(&read.range, out.fd, 0, 60, 0, 0, read.infos.data()), 0);
        // The first reading, the 80 retries the log counts, and the pass that gives up and writes
        // the block.
        EXPECT_EQ(plextor->readingsOf(5), 82);
        EXPECT_TRUE(log.contains("block      5 has   1 error samples left after  80 retries", logDEBUG));
        EXPECT_TRUE(log.contains("block      5 written with    1 erronous bytes in it!", logDEBUG))
            << log.dump();
        const std::string got = out.contents();
        const std::string want = discAudio(0, 60);
        // Checked with ASSERT because substr throws when its start lies beyond the end of a
        // shorter file.
        ASSERT_EQ(got.size(), want.size());
        // Sample numbers count 16-bit values, so sample 7 lies at bytes 14 and 15 of block 5. The
        // wrong value is written as read, and block 6 onwards keeps its place.
        EXPECT_NE(got.substr(5 * 2352 + 14, 2), want.substr(5 * 2352 + 14, 2));
        EXPECT_EQ(got.substr(6 * 2352), want.substr(6 * 2352));
    }
}

TEST(PlextorReader, RawTocLengthsAreClampedToWhatWasReceived)
{
    // A drive whose second READ TOC answer claims far more descriptors than were asked for.
    class LyingDrive : public PlextorReader
    {
    public:
        // No device is needed, since sendCmd below answers the commands itself.
        LyingDrive()
            : PlextorReader(nullptr, 0)
        {
        }
        int sendCmd(const unsigned char* cdb, int, const unsigned char*, int, unsigned char* in, int inLength,
            int) override
        {
            EXPECT_EQ(cdb[0], 0x43);
            EXPECT_EQ(cdb[9], 0x80);
            std::fill(in, in + inLength, 0);
            // The counter goes up in this line and the next one reads its new value, so the two
            // must keep their order. The first length, 35, leaves out its own two bytes: (35 - 2)
            // / 11 = 3 descriptors.
            in[0] = ++calls == 1 ? 0 : 0xFF;
            in[1] = calls == 1 ? 35 : 0xFF; // 3 descriptors, then "23205"
            // Fills as many 11-byte descriptors as fit behind the 4-byte header. The points count
            // up from 0xA0, so the one at offset 26 gets 0xA2.
            for (int i = 4; i + 11 <= inLength; i += 11) {
                in[i] = 1;
                in[i + 3] = uint8_t(0xA0 + (i - 4) / 11);
                in[i + 4] = 7; // minute of the descriptor, not taken over
            }
            return 0;
        }
        int calls = 0;
    };
    LyingDrive drive;
    int count = 0;
    // getRawToc hands over an array, so the holder must be the array form of unique_ptr, which
    // frees it with delete[].
    std::unique_ptr<CdRawTocEntry[]> toc(drive.getRawToc(1, &count));
    ASSERT_NE(toc, nullptr);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(toc[2].point, 0xA2);
    EXPECT_EQ(toc[2].min, 0);
}

TEST(PlextorReaderScan, SubChannelsFromReadCdda)
{
    TempDir dir;
    AudioDisc audio;
    audio.end = 200;
    const std::string image = audio.write(dir);

    struct Case {
        int options;
        bool binaryQ;
        bool readsIsrc;
    };
    for (const Case& c :
        { Case { OPT_PLEX_USE_PQ, true, true }, Case { OPT_PLEX_USE_PQ | OPT_PLEX_PQ_BCD, false, false },
            Case { 0, false, false }, Case { OPT_PLEX_READ_ISRC, false, true } }) {
        aspi::sim::PlextorCommands* plextor = nullptr;
        DriveOptions o = identity("PLEXTOR", "CD-ROM PX-40TS");
        // The drive's Q format has to agree with the options: binary for OPT_PLEX_USE_PQ alone,
        // BCD once OPT_PLEX_PQ_BCD is added.
        o.formattedQBinary = c.binaryQ;
        VendorDrive sim(plextorChain(&plextor), o, image);
        PlextorReaderScan driver(&sim.device(), c.options);

        // Sized for the 30 blocks asked for, though the reader fetches no more than 26 in this
        // call. The comparison below therefore stops at block 125.
        std::vector<uint8_t> samples(size_t(30) * 2352);
        SubChannel** records = nullptr;
        ASSERT_EQ(driver.readSubChannels(TrackData::SUBCHAN_NONE, 100, 30, &records, samples.data()), 0);
        ASSERT_NE(records, nullptr);
        const auto reads = sim.commands(0xD8);
        ASSERT_EQ(reads.size(), 1u);
        EXPECT_EQ(reads[0].cdb[9], 26) << "at most one scan-record table";
        EXPECT_EQ(reads[0].cdb[10], c.options & OPT_PLEX_USE_PQ ? 1 : 2);
        // Block 112 is at 00:03:37 (frame 37 is 0x25 in binary Q): the records decode it.
        const SubChannel* r = records[12];
        EXPECT_EQ(r->qMode(), SubChannel::QMODE1_DATA) << c.options;
        EXPECT_TRUE(r->checkCrc());
        EXPECT_EQ(r->trackNumber(), 1);
        EXPECT_EQ(r->absMinute(), 0);
        EXPECT_EQ(r->absSecond(), 3);
        EXPECT_EQ(r->absFrame(), 37);
        EXPECT_EQ(r->frame(), 37);
        EXPECT_EQ(std::string(samples.begin(), samples.begin() + 26 * 2352), discAudio(100, 126));

        // ISRCs come from READ SUB-CHANNEL only when asked for or with binary Q.
        sim.drive().clearTrace();
        // Holds marks from index 2 to index 99, 98 at most. Index 1 is the start of the track and
        // is not stored here.
        MsfTime positions[98];
        int indexCount = 0;
        long pregap = 0;
        char isrc[13] = {};
        unsigned char ctl = 0;
        EXPECT_EQ(
            driver.analyzeTrack(TrackData::AUDIO, 1, 0, 200, positions, &indexCount, &pregap, isrc, &ctl), 0);
        // Byte 3 of READ SUB-CHANNEL names the data wanted, and 3 is the ISRC. Commands for other
        // formats do not count.
        bool askedIsrc = false;
        for (const TraceEntry& e : sim.commands(0x42))
            askedIsrc = askedIsrc || e.cdb[3] == 3;
        EXPECT_EQ(askedIsrc, c.readsIsrc) << c.options;
        if (c.readsIsrc) {
            EXPECT_STREQ(isrc, "DEA120000017");
        }
    }
}

TEST(ToshibaReader, ReadsAudioAfterTheDensitySwitch)
{
    TempDir dir;
    AudioDisc audio;
    audio.end = 100;
    aspi::sim::ToshibaCommands* toshiba = nullptr;
    // A product text that the Plextor model table knows: the Toshiba driver has no model.
    VendorDrive sim(toshibaChain(&toshiba), identity("TOSHIBA", "CD-ROM PX-40TS"), audio.write(dir));
    ToshibaReader driver(&sim.device(), 0);
    EXPECT_EQ(driver.model(), 0);
    // The driver sets this option itself: it was built with options 0.
    EXPECT_TRUE(driver.options() & OPT_DRV_GET_TOC_GENERIC);

    std::vector<uint8_t> samples(size_t(4) * 2352);
    ASSERT_EQ(driver.readSubChannels(TrackData::SUBCHAN_NONE, 10, 4, nullptr, samples.data()), 0);
    EXPECT_EQ(toshiba->density(), 0x82);
    EXPECT_EQ(std::string(samples.begin(), samples.end()), discAudio(10, 14));
    ASSERT_EQ(driver.readSubChannels(TrackData::SUBCHAN_NONE, 14, 4, nullptr, samples.data()), 0);
    const auto trace = sim.drive().trace();
    std::vector<int> ops;
    for (const TraceEntry& e : trace)
        ops.push_back(e.opcode());
    // MODE SELECT once, then two READ(10). The second read finds the density already set and sends
    // no further switch.
    EXPECT_EQ(ops, (std::vector<int> { 0x15, 0x28, 0x28 })) << "one density switch";
    EXPECT_EQ(trace[1].cdb[1], 0x08);

    // Audio of a whole track goes through the verifying reader, never READ CDDA.
    ReadRange read(audio);
    Output out(dir);
    LogCapture log;
    ASSERT_EQ(driver.readAudioRange(&read.range, out.fd, 0, 100, 0, 0, read.infos.data()), 0) << log.dump();
    EXPECT_TRUE(sim.commands(0xD8).empty());
    // readAudioRange writes the samples with their bytes swapped, while readSubChannels above
    // returned them in the disc's order.
    EXPECT_EQ(out.contents(), discAudio(0, 100, true));
    EXPECT_STREQ(read.infos[0].isrcCode, "DEA120000017");
}
