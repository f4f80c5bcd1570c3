// Reading a disc into an image over a described disc: file names of readDiskToc, the image
// and toc of readDisk (mixed mode, track-at-once sources, the first pre-gap), the data-track
// reader with its retries, replacement blocks and padding, and the audio reader's state.
#include "engine/disc/Toc.h"
#include "engine/read/ReadSupport.h"
#include "engine/read/tests/FakeDisc.h"
#include "platform/win/crtio.h"
#include "testing/LogCapture.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using read_test::FakeDisc;
using read_test::FakeDiscDriver;
using read_test::FakeTrack;
using testing_support::LogCapture;
using testing_support::TempDir;

namespace
{

// The pieces of a track as text: "silence N", "zero N", "audio OFFSET START LENGTH" and
// "data OFFSET LENGTH" (samples for audio, bytes for data).
std::string pieces(const Track& track)
{
    // Pieces are joined with " | " in chain order, so one string comparison checks their number,
    // order, kind and extent.
    std::string out;
    for (const TrackDataChain* p = track.firstPiece(); p; p = p->next()) {
        if (!out.empty())
            out += " | ";
        if (p->kind() == TrackData::PIECE_ZERO)
            out += (p->sampleAddressed() ? "silence " : "zero ") + std::to_string(p->length());
        else if (p->sampleAddressed())
            out += "audio " + std::to_string(p->offset()) + " " + std::to_string(p->startSample()) + " "
                + std::to_string(p->length());
        else
            out += "data " + std::to_string(p->offset()) + " " + std::to_string(p->length());
    }
    return out;
}

// The track must exist, since the entry is dereferenced unchecked; tests assert the track count or
// a built toc first.
const Track& trackOf(const Toc& toc, int number)
{
    return *toc.findTrackEntry(number)->track;
}

// Data track 1 (0-2000), audio track 2 (pre-gap 2000, index 1 at 2150, index 2 at 2400), audio
// track 3 (pre-gap 3000, index 1 at 3075), lead-out 4000.
FakeDisc mixedModeDisc()
{
    FakeDisc disc;
    // The catalog below sits at block 100, inside this data track, and the ISRC at block 2500,
    // inside track 2, so each is found only if that stretch's Q is read.
    disc.tracks.push_back({ 0x4, 0, 0, {}, TrackData::MODE1 });
    disc.tracks.push_back({ 0x0, 2000, 2150, { 2400 } });
    disc.tracks.push_back({ 0x0, 3000, 3075, {} });
    disc.leadOut = 4000;
    disc.catalogAt[100] = "0123456789012";
    disc.isrcAt[2500] = "GBXYZ9900002";
    return disc;
}

long fileSize(const std::string& path)
{
    return long(TempDir::read(path).size());
}

// Each byte goes through uint8_t before widening; a signed char of 0x80 or more would otherwise
// spread its sign into the higher bytes. The order matches fillAudioBlock().
uint32_t sampleAt(const std::string& image, size_t byteOffset)
{
    return uint32_t(uint8_t(image[byteOffset])) << 24 | uint32_t(uint8_t(image[byteOffset + 1])) << 16
        | uint32_t(uint8_t(image[byteOffset + 2])) << 8 | uint8_t(image[byteOffset + 3]);
}

} // namespace

// The numbers in a name depend on the whole disc: a single audio run takes the plain base name and
// extension, several runs carry their track range, and a data track gets its number and no
// extension.
TEST(TrackFileName, OneFilePerAudioRunAndPerDataTrack)
{
    struct Case {
        const char* what;
        std::vector<int> controls; // per track
        std::vector<std::string> names;
    };
    auto audio = [](int n) { return std::vector<int>(size_t(n), 0); };
    std::vector<int> withData11 = audio(10);
    withData11.push_back(4);
    std::vector<int> data1 = audio(10);
    data1[0] = 4;
    // A data track in the middle splits the audio into runs 1-5 and 7-10, the only case here where
    // audio names need a range.
    std::vector<int> split = audio(10);
    split[5] = 4;
    const Case cases[] = {
        { "audio 1-10", audio(10), std::vector<std::string>(10, "cd.bin") },
        { "audio 1-10, data 11", withData11,
            { "cd.bin", "cd.bin", "cd.bin", "cd.bin", "cd.bin", "cd.bin", "cd.bin", "cd.bin", "cd.bin",
                "cd.bin", "cd_11" } },
        { "data 1, audio 2-10", data1,
            { "cd_1", "cd.bin", "cd.bin", "cd.bin", "cd.bin", "cd.bin", "cd.bin", "cd.bin", "cd.bin",
                "cd.bin" } },
        { "audio 1-5, data 6, audio 7-10", split,
            { "cd_1-5.bin", "cd_1-5.bin", "cd_1-5.bin", "cd_1-5.bin", "cd_1-5.bin", "cd_6", "cd_7-10.bin",
                "cd_7-10.bin", "cd_7-10.bin", "cd_7-10.bin" } },
    };
    for (const Case& c : cases) {
        std::vector<CdTocEntry> toc;
        for (size_t i = 0; i < c.controls.size(); ++i)
            toc.push_back({ int(i + 1), long(i) * 1000, uint8_t(c.controls[i]) });
        // The lead-out entry closes the table and is left out of the track count passed below.
        toc.push_back({ 0xAA, long(c.controls.size()) * 1000, 0 });
        // trackFileName() takes a zero-based position in the table, while the names carry track
        // numbers from 1.
        for (size_t i = 0; i < c.controls.size(); ++i)
            EXPECT_EQ(CdrDriverRead::trackFileName(int(i), toc.data(), int(c.controls.size()), "cd", ".bin"),
                c.names[i])
                << c.what << " track " << i + 1;
    }
    // The name "-" comes back as it is, without number or extension.
    const CdTocEntry one[] = { { 1, 0, 0 }, { 0xAA, 100, 0 } };
    EXPECT_EQ(CdrDriverRead::trackFileName(0, one, 1, "-", ".bin"), "-");
}

// Follows a data track and two audio tracks through readDisk(), checking the image layout, the
// pieces that refer to it and the details picked up from the sub-channel on the way.
TEST(ReadDisk, MixedModeDiscIntoOneImage)
{
    TempDir dir;
    const std::string image = dir.file("disc.bin");
    FakeDiscDriver d(mixedModeDisc(), OPT_DRV_GET_TOC_GENERIC);
    LogCapture log;
    std::unique_ptr<Toc> toc(d.readDisk(1, image.c_str()));
    ASSERT_TRUE(toc) << log.dump();

    // The data track ends 150 blocks before track 2's index 1; the audio run reads from
    // track 2's index 1 to the lead-out.
    EXPECT_EQ(fileSize(image), 2000L * 2048 + (4000L - 2150) * 2352);
    ASSERT_EQ(toc->trackCount(), 3);
    EXPECT_EQ(toc->discType(), Toc::CD_ROM);
    const Track& t1 = trackOf(*toc, 1);
    const Track& t2 = trackOf(*toc, 2);
    const Track& t3 = trackOf(*toc, 3);
    EXPECT_EQ(t1.mode(), TrackData::MODE1);
    // 2000 blocks of 2048 bytes make 4096000, which is also the byte offset in the image where the
    // audio begins.
    EXPECT_EQ(pieces(t1), "data 0 4096000");
    EXPECT_EQ(t2.mode(), TrackData::AUDIO);
    EXPECT_EQ(t2.start().blocks(), 150);
    // The pre-gap of track 2 is not in the image: 150 * 588 = 88200 samples of silence stand for
    // it. The audio piece covers blocks 2150 to 2999, 850 in all.
    EXPECT_EQ(pieces(t2), "silence 88200 | audio 4096000 0 " + std::to_string(850 * 588));
    ASSERT_EQ(t2.indexCount(), 1);
    // Index marks count from index 1, not from the start of the pre-gap: 2400 - 2150 = 250.
    EXPECT_EQ(t2.indexMark(0).blocks(), 250);
    EXPECT_EQ(t2.isrc(), "GBXYZ9900002");
    EXPECT_EQ(t3.start().blocks(), 75); // found in the sub-channel while reading
    // Track 3 starts at its pre-gap, block 3000, so its piece follows on from track 2's 850 blocks
    // and holds 1000 blocks up to the lead-out. Both tracks share the byte offset, and only the
    // start sample differs.
    EXPECT_EQ(pieces(t3), "audio 4096000 " + std::to_string(850 * 588) + " " + std::to_string(1000 * 588));
    EXPECT_EQ(toc->catalogText(), "0123456789012");

    // Every audio sample says which block it came from.
    const std::string bytes = TempDir::read(image);
    const size_t audioStart = 2000 * 2048;
    EXPECT_EQ(sampleAt(bytes, audioStart), 2150u);
    // Block 3075 lies 925 blocks into the audio. Sample 300 is taken from the middle of the block,
    // so a shift of less than a block would show as well.
    EXPECT_EQ(sampleAt(bytes, audioStart + (3075 - 2150) * 2352 + 4 * 300), 3075u);
    EXPECT_EQ(uint8_t(bytes[2048 * 1000]), 1000 & 0xFF);
    // Lengths are in minutes, seconds and frames of 1/75 second: 2000 blocks are 26 * 75 + 50, and
    // 1850 blocks are 24 * 75 + 50.
    EXPECT_TRUE(log.contains("Copying data track 1 (MODE1): start 00:00:00, length 00:26:50"));
    EXPECT_TRUE(log.contains("Copying audio tracks 2-3: start 00:28:50, length 00:24:50"));
}

// Link blocks shorten both reads: the data track stops 152 blocks before track 2 instead of 150,
// and the audio stops 2 blocks before the lead-out.
TEST(ReadDisk, TrackAtOnceSourceLosesLinkBlocksAtDataTrackBoundaries)
{
    TempDir dir;
    const std::string image = dir.file("tao.bin");
    FakeDisc disc = mixedModeDisc();
    // With no index 0 left, position() counts every block up to 2149 as track 1, so the gap cannot
    // be found from the Q records.
    disc.tracks[1].pregapStart = disc.tracks[1].start; // track-at-once: the gap is in the link
    FakeDiscDriver d(disc, OPT_DRV_GET_TOC_GENERIC);
    d.setSourceTao(true);
    d.setTaoLinkBlocks(2);
    LogCapture log;
    std::unique_ptr<Toc> toc(d.readDisk(1, image.c_str()));
    ASSERT_TRUE(toc) << log.dump();
    // Data 0 .. 2150 - 152; audio 2150 .. lead-out - 2.
    EXPECT_EQ(fileSize(image), (2150L - 152) * 2048 + (4000L - 2 - 2150) * 2352);
    // The gap makes up for what the data track lost, so the toc stays continuous: 1998 data
    // blocks, 152 of pre-gap and 1848 of audio add up to 3998.
    EXPECT_EQ(trackOf(*toc, 2).start().blocks(), 152);
    EXPECT_EQ(pieces(trackOf(*toc, 1)), "data 0 " + std::to_string((2150 - 152) * 2048));
    EXPECT_EQ(toc->length().blocks(), 4000 - 2);
}

// Reads the same disc with and without the option. Index 1 of track 1 must be at block 33 both
// times; only the source of the blocks before it changes.
TEST(ReadDisk, TheFirstPreGapComesFromTheImageUnlessItIsNotRead)
{
    FakeDisc disc;
    disc.tracks.push_back({ 0x0, 0, 33, {} }); // 33 blocks of audio before index 1
    // Track 2 has no pre-gap, so track 1 ends exactly at block 600 in both runs.
    disc.tracks.push_back({ 0x0, 600, 600, {} });
    disc.leadOut = 1200;
    for (bool noPregapRead : { false, true }) {
        TempDir dir;
        const std::string image = dir.file("audio.bin");
        FakeDiscDriver d(disc, OPT_DRV_GET_TOC_GENERIC | (noPregapRead ? OPT_DRV_NO_PREGAP_READ : 0));
        LogCapture log;
        std::unique_ptr<Toc> toc(d.readDisk(1, image.c_str()));
        ASSERT_TRUE(toc) << log.dump();
        EXPECT_EQ(toc->discType(), Toc::CD_DA);
        const Track& t1 = trackOf(*toc, 1);
        EXPECT_EQ(t1.start().blocks(), 33);
        if (!noPregapRead) {
            // All 1200 blocks are in the image, and track 1's piece begins at sample 0 with the
            // pre-gap included.
            EXPECT_EQ(fileSize(image), 1200L * 2352);
            EXPECT_EQ(pieces(t1), "audio 0 0 " + std::to_string(600 * 588));
            EXPECT_EQ(pieces(trackOf(*toc, 2)),
                "audio 0 " + std::to_string(600 * 588) + " " + std::to_string(600 * 588));
        } else {
            // The image starts at block 33, so track 1 is 33 blocks of silence and 567 of audio,
            // still 600 in total.
            EXPECT_EQ(fileSize(image), (1200L - 33) * 2352);
            EXPECT_EQ(pieces(t1),
                "silence " + std::to_string(33 * 588) + " | audio 0 0 " + std::to_string(567 * 588));
        }
    }
}

// Builds the toc from analysis alone: sub-channel reads are expected, but no data block may be
// requested and the named image must hold no bytes.
TEST(ReadDisk, ReadDiskTocRefersToFilesWithoutReading)
{
    TempDir dir;
    const std::string name = dir.file("cd.bin");
    FakeDiscDriver d(mixedModeDisc(), OPT_DRV_GET_TOC_GENERIC | OPT_DRV_NO_CDTEXT_READ);
    LogCapture log;
    std::unique_ptr<Toc> toc(d.readDiskToc(1, name.c_str()));
    ASSERT_TRUE(toc) << log.dump();
    EXPECT_TRUE(d.dataReads.empty());
    EXPECT_EQ(fileSize(name), 0);
    // The data track refers to its own file, cd_1, while the only audio run keeps the name passed
    // in, the same rule as in trackFileName().
    EXPECT_EQ(std::string(trackOf(*toc, 1).firstPiece()->fileName()), dir.file("cd_1"));
    const Track& t2 = trackOf(*toc, 2);
    // Track 2 has a pre-gap, so the file is looked up on its last piece rather than its first.
    EXPECT_EQ(std::string(t2.lastPiece()->fileName()), name);
    EXPECT_EQ(t2.start().blocks(), 150);
    ASSERT_EQ(t2.indexCount(), 1);
    EXPECT_EQ(t2.indexMark(0).blocks(), 250);
    EXPECT_EQ(trackOf(*toc, 3).start().blocks(), 75);
    EXPECT_EQ(toc->catalogText(), "0123456789012");
    // Analysis runs from index 1 to the next track's index 1: 3075 - 2150 = 925 blocks, or 12 * 75
    // + 25. The last 75 of them turn out to be track 3's pre-gap.
    EXPECT_TRUE(log.contains("Analyzing track 02 (AUDIO): start 00:28:50, length 00:12:25..."));
    EXPECT_TRUE(log.contains("Control nibbles of track match CD-TOC settings.", logINFO));
}

// Checks how a raw read closes in on one bad block: the request sizes drop to single blocks, the
// bad one is replaced in place, and large reads come back only after a run of good ones.
TEST(ReadDataTrack, UnreadableRawSectorIsReplacedAndReadsGrowAgain)
{
    TempDir dir;
    const std::string image = dir.file("data.bin");
    FakeDisc disc;
    disc.tracks.push_back({ 0x4, 0, 0, {} });
    disc.leadOut = 200;
    disc.unreadable.insert(30);
    FakeDiscDriver d(disc);
    TrackReadInfo info;
    info.trackNr = 1;
    info.mode = TrackData::MODE1_RAW;
    ReadProgressRange range { 1, 0, 200 };
    const int fd = _open(image.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, 0600);
    ASSERT_GE(fd, 0);
    LogCapture log;
    ASSERT_EQ(d.readDataTrack(&range, fd, 0, 200, &info), 0) << log.dump();
    _close(fd);
    EXPECT_TRUE(log.contains("Found L-EC error at sector 30 - ignored.", logWARN));
    // The replacement counts as written, so the total is the same as for a disc without errors.
    EXPECT_EQ(info.bytesWritten, 200 * 2352);

    // 26, 26 (fails at 30), single blocks 26-29, the replacement for 30, then 53 good single
    // reads before reads of 26 blocks again.
    std::vector<long> counts;
    for (const auto& r : d.dataReads)
        counts.push_back(r.count);
    std::vector<long> expected = { 26, 26, 1, 1, 1, 1, 1 };
    expected.insert(expected.end(), 53, 1);
    // The single reads cover blocks 31 to 83. Four reads of 26 then go from 84 to 187, and the
    // last takes the remaining 200 - 188 = 12 blocks.
    expected.insert(expected.end(), { 26, 26, 26, 26 });
    expected.push_back(200 - 31 - 53 - 4 * 26);
    EXPECT_EQ(counts, expected);
    // Requests 0 and 1 are the large ones and 2 to 5 read blocks 26 to 29, so request 6 is the one
    // that fails alone on block 30. Request 7 shows that it is not tried again.
    EXPECT_EQ(d.dataReads[6].lba, 30);
    EXPECT_EQ(d.dataReads[7].lba, 31);

    const std::string bytes = TempDir::read(image);
    ASSERT_EQ(bytes.size(), 200u * 2352);
    // Sectors are 2352 bytes each, so the replacement must start at 30 * 2352: 16 bytes of sync
    // and header, then 2336 of pattern.
    const unsigned char* replaced = reinterpret_cast<const unsigned char*>(bytes.data()) + 30 * 2352;
    const unsigned char head[16]
        = { 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0x00, 0x02, 0x30, 1 };
    EXPECT_EQ(std::memcmp(replaced, head, 16), 0); // block 30 + 150 = 00:02:30, mode 1
    EXPECT_EQ(std::memcmp(replaced + 16, read_support::replacementPattern(), 2336), 0);
    // The neighbours still hold their own address bytes, which shows that the replacement neither
    // shifted nor overwrote them.
    EXPECT_EQ(uint8_t(bytes[29 * 2352]), 29);
    EXPECT_EQ(uint8_t(bytes[31 * 2352]), 31);
}

// Each row is one read of blocks 0 to 999 with its expected result, log line and file size. A
// cooked read fails on an L-EC error, unlike the raw read above, and a short tail is padded only
// up to a limit.
TEST(ReadDataTrack, CookedErrorsShortTailsAndFailures)
{
    struct Case {
        const char* what;
        TrackData::Mode mode;
        long unreadable; // a block giving an L-EC error, or -1
        long readableEnd;
        int result;
        const char* line;
        long bytes; // written on success
    };
    // Reads advance by 26 blocks, so block 500 falls in the request starting at 19 * 26 = 494, the
    // sector named in the log. For the tails, 100 missing sectors are padded but 400 are an error.
    const Case cases[] = {
        { "cooked L-EC error", TrackData::MODE1, 500, 1000, 1, "L-EC error around sector 494", 0 },
        { "short tail padded", TrackData::MODE1, -1, 900, 0, "Padding with 100 zero sectors.", 1000 * 2048 },
        { "raw tail padded with headers", TrackData::MODE2_RAW, -1, 990, 0, "Padding with 10 zero sectors.",
            1000 * 2352 },
        { "long unreadable tail", TrackData::MODE1, -1, 600, 1, "Cannot read sector 600 of the track", 0 },
        { "mode 2 form 1", TrackData::MODE2_FORM1, -1, 1000, 0, "", 1000 * 2336 },
        { "audio is no data track", TrackData::AUDIO, -1, 1000, 1, "Illegal mode.", 0 },
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string image = dir.file("data.bin");
        FakeDisc disc;
        disc.tracks.push_back({ 0x4, 0, 0, {} });
        disc.leadOut = 1000;
        disc.readableEnd = c.readableEnd;
        if (c.unreadable >= 0)
            disc.unreadable.insert(c.unreadable);
        FakeDiscDriver d(disc);
        TrackReadInfo info;
        info.mode = c.mode;
        ReadProgressRange range { 1, 0, 1000 };
        const int fd = _open(image.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, 0600);
        LogCapture log;
        EXPECT_EQ(d.readDataTrack(&range, fd, 0, 1000, &info), c.result) << c.what << "\n" << log.dump();
        _close(fd);
        // An empty line means that the case expects no particular message.
        if (*c.line) {
            EXPECT_TRUE(log.contains(c.line)) << c.what << "\n" << log.dump();
        }
        if (c.result == 0) {
            EXPECT_EQ(fileSize(image), c.bytes) << c.what;
        }
        if (c.mode == TrackData::MODE2_RAW) {
            const std::string bytes = TempDir::read(image);
            // Sector 995 is among the ten padded ones, 990 to 999. Raw padding is not plain zeros:
            // it needs a sync pattern, an address and a mode byte.
            const unsigned char* pad = reinterpret_cast<const unsigned char*>(bytes.data()) + 995 * 2352;
            EXPECT_EQ(pad[1], 0xFF);
            EXPECT_EQ(pad[12], 0x00); // 995 + 150 = 00:15:20
            EXPECT_EQ(pad[13], 0x15);
            EXPECT_EQ(pad[14], 0x20);
            EXPECT_EQ(pad[15], 2);
        }
        // Form 1 is read as whole 2336-byte sectors, and the reader changes the mode in the info
        // to match what it wrote.
        if (c.mode == TrackData::MODE2_FORM1) {
            EXPECT_EQ(info.mode, TrackData::MODE2_FORM_MIX);
        }
    }
}

// Calls audioRead() directly with jumps in both directions. Indexes and pre-gaps found on the way
// must be recorded once, and reads that go back or leave the range must not disturb them.
TEST(AudioRead, OutOfOrderReadsKeepTheStateInsideTheRange)
{
    // Two tracks; the reads go back and past the end as a verifying reader's do.
    FakeDisc disc;
    disc.tracks.push_back({ 0x0, 0, 0, { 600 } });
    disc.tracks.push_back({ 0x0, 900, 1000, {} });
    disc.leadOut = 2000;
    FakeDiscDriver d(disc);
    // One entry more than there are tracks: the last holds the lead-out address, which marks the
    // end of the last track.
    TrackReadInfo infos[3];
    infos[0].start = 0;
    infos[1].start = 1000;
    infos[2].start = 2000;
    ReadProgressRange range { 2, 0, 2000 };
    d.beginAudioRange(&range, 0, 2000, 0, 1, infos);
    // Room for 26 blocks of 2352 bytes, the size of each read below.
    std::vector<unsigned char> buffer(26 * 2352);
    LogCapture log;
    // Forward through index 2 and into track 2's pre-gap, back to the start, past the end.
    for (long b : { 0L, 590L, 890L, 0L, 26L, 1990L, 2100L, 1500L })
        EXPECT_EQ(d.audioRead(TrackData::SUBCHAN_NONE, 1, buffer.data(), b, 26), 26);
    // Block 600 lies in the read of 590 to 615. Going back to block 0 must not count the mark a
    // second time.
    EXPECT_EQ(infos[0].indexCnt, 1);
    EXPECT_EQ(infos[0].index[0], 600);
    // The read of 890 to 915 crosses into track 2's index 0 at block 900, and 1000 - 900 = 100.
    EXPECT_EQ(infos[1].pregap, 100);
    // Track 2 has no index above 1, so landing at 1990 and then 1500 must not be taken for a new
    // mark.
    EXPECT_EQ(infos[1].indexCnt, 0);
}

// Audio comes in the same call as the Q records here, so failing the sub-channel read fails the
// audio too. The first request, blocks 0 to 25, must be reported and the range must end with an
// error.
TEST(AudioRead, UnreadableAudioFailsTheRead)
{
    TempDir dir;
    FakeDisc disc;
    disc.tracks.push_back({ 0x0, 0, 0, {} });
    disc.leadOut = 100;
    FakeDiscDriver d(disc);
    d.failSubChannels = true;
    TrackReadInfo infos[2];
    // The second entry only gives the end of the range; the first keeps its defaults.
    infos[1].start = 100;
    ReadProgressRange range { 1, 0, 100 };
    const std::string image = dir.file("audio.bin");
    const int fd = _open(image.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, 0600);
    LogCapture log;
    EXPECT_EQ(d.readAudioRangeStream(&range, fd, 0, 100, 0, 0, infos), 1);
    _close(fd);
    EXPECT_TRUE(log.contains("Cannot read audio blocks 0-25.", logWARN)) << log.dump();
    EXPECT_TRUE(log.contains("could not be read", logERR));
}

// A single entry cannot describe a track, since its end is taken from the entry after it; the
// result is null rather than a toc without tracks.
TEST(BuildToc, NeedsATrackAndALeadOut)
{
    FakeDiscDriver d(FakeDisc {});
    TrackReadInfo infos[1];
    EXPECT_EQ(d.buildToc(infos, 1, true), nullptr);
}

// Levels 0 to 3 each select a fixed mode word, and a level outside that range gives the same word
// as level 3, which is also the initial setting.
TEST(ParanoiaMode, LevelsGiveTheLibrarysModeWords)
{
    FakeDiscDriver d(FakeDisc {});
    EXPECT_EQ(d.paranoiaMode(), 223);
    const int expected[] = { 0, 222, 199, 223, 223, 223 };
    for (int level = 0; level < 6; ++level) {
        // Rounds 4 and 5 stand for the out-of-range levels 7 and -1, so the number printed on a
        // failure is the round, not the level passed in.
        d.setParanoiaMode(level == 4 ? 7 : level == 5 ? -1 : level);
        EXPECT_EQ(d.paranoiaMode(), expected[level]) << level;
    }
}
