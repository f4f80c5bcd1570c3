/*
 * Checks reading at two levels: a single piece through TrackDataReader and a whole disc through
 * TocSampleReader, with TrackCursor giving the position of each track. The files hold counting
 * samples, so any part of the output shows where it was taken from. Readers must be opened before
 * use and keep a position that reads and seeks move. What happens when data runs out depends on
 * the piece: files with too little audio are padded with zeros, while data files and streams fail
 * the read.
 */
#include "engine/disc/TocSampleReader.h"
#include "engine/disc/TrackDataReader.h"

#include "WaveBuilder.h"
#include "engine/jobs/tests/StringSource.h"
#include "testing/LogCapture.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using testing_support::LogCapture;
using testing_support::TempDir;
using namespace wave_test;

namespace
{

std::vector<uint8_t> bytes(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

// The expected output when the two bytes of each 16-bit value change places. With an odd number of
// bytes the last one stays where it is.
std::vector<uint8_t> swapped(const std::string& s)
{
    std::vector<uint8_t> v = bytes(s);
    for (size_t i = 0; i + 1 < v.size(); i += 2)
        std::swap(v[i], v[i + 1]);
    return v;
}

// The count is in the units of the piece and unit is the number of bytes in each, 4 for samples
// and 1 for bytes. A short read fails the test but still returns the buffer.
std::vector<uint8_t> readAll(TrackDataReader& reader, int64_t count, int unit)
{
    std::vector<uint8_t> out(size_t(count * unit));
    EXPECT_EQ(reader.readData(out.data(), count), count);
    return out;
}

// Raw audio comes out as stored and WAVE audio with its bytes swapped. The swap flag reverses
// either one, so on a WAVE file the two swaps cancel and the bytes of the file appear.
TEST(TrackDataReader, ByteOrderOfAudioPieces)
{
    TempDir dir;
    const std::string samples = pcm(8);
    // Five bytes in front make the offset odd. A reader that swapped by position in the file and
    // not in the data would mix up neighbouring values.
    std::string raw = dir.write("a.raw", "12345" + samples);
    std::string wav = dir.write("a.wav", riff(fmt() + chunk("LIST", "x") + chunk("data", samples)));
    struct Case {
        const char* what;
        TrackData piece;
        bool swap;
        std::vector<uint8_t> expected;
    } cases[] = {
        { "raw", TrackData(raw.c_str(), 5, 0, 8), false, bytes(samples) },
        { "raw with SWAP", TrackData(raw.c_str(), 5, 0, 8), true, swapped(samples) },
        { "raw with start sample", TrackData(raw.c_str(), 5, 2, 6), false, bytes(samples.substr(8)) },
        { "wave", TrackData(wav.c_str(), 0, 0, 8), false, swapped(samples) },
        { "wave with SWAP", TrackData(wav.c_str(), 0, 0, 8), true, bytes(samples) },
        { "wave audio datafile (bytes)",
            TrackData(TrackData::AUDIO, TrackData::SUBCHAN_NONE, wav.c_str(), 0, 32), false,
            swapped(samples) },
        { "wave with sub-channel keeps its bytes",
            TrackData(TrackData::AUDIO, TrackData::SUBCHAN_RW, raw.c_str(), 5, 32), false, bytes(samples) },
    };
    for (Case& c : cases) {
        // Set before the reader is opened, so it holds for the whole read.
        c.piece.setSwapSamples(c.swap);
        TrackDataReader reader(&c.piece);
        LogCapture log;
        ASSERT_EQ(reader.openData(), 0) << c.what << log.dump();
        // readData counts samples or bytes depending on the piece, so 32 bytes of output are 8
        // samples in one case and 32 units in another.
        int unit = c.piece.sampleAddressed() ? 4 : 1;
        int64_t count = int64_t(c.expected.size()) / unit;
        EXPECT_EQ(readAll(reader, count, unit), c.expected) << c.what;
        EXPECT_EQ(reader.remaining(), 0u);
        uint8_t more[4];
        // Reading on after the end gives 0, not an error.
        EXPECT_EQ(reader.readData(more, 1), 0) << c.what;
    }
}

TEST(TrackDataReader, PadsShortAudioOncePerOpenAndCountsIt)
{
    TempDir dir;
    std::string raw = dir.write("a.raw", pcm(100));
    // The piece claims 1000 samples and the file has 100.
    TrackData piece(raw.c_str(), 0, 0, 1000);
    TrackDataReader reader(&piece);
    LogCapture log;
    ASSERT_EQ(reader.openData(), 0);
    std::vector<uint8_t> buf(588 * 4, 0xAA);
    // The full count is returned although only 100 samples exist; the other 488 are zeros. The
    // caller learns of it through the log and the counters.
    EXPECT_EQ(reader.readData(buf.data(), 588), 588);
    EXPECT_EQ(std::vector<uint8_t>(buf.begin(), buf.begin() + 400), bytes(pcm(100)));
    EXPECT_EQ(std::vector<uint8_t>(buf.begin() + 400, buf.end()), std::vector<uint8_t>(488 * 4, 0));
    EXPECT_EQ(reader.readData(buf.data(), 100), 100);
    // One warning and one note for both reads together, so a long gap does not flood the log.
    EXPECT_EQ(log.lines.size(), 2u) << log.dump();
    EXPECT_TRUE(
        log.contains("Could not read expected amount of audio data from file \"" + raw + "\".", logWARN));
    EXPECT_TRUE(log.contains("Padding with zeros.", logINFO));
    EXPECT_EQ(reader.shortReads(), 2);
    // 488 samples from the first read and 100 from the second. That the sum is the size of a block
    // is chance.
    EXPECT_EQ(reader.paddedSamples(), 588u);

    ASSERT_EQ(reader.openData(), 0);
    EXPECT_EQ(reader.readData(buf.data(), 200), 200);
    EXPECT_EQ(log.lines.size(), 4u) << "warned again after a new open";
    // Opening again allows a new warning but does not reset the count, which goes from 2 to 3.
    EXPECT_EQ(reader.shortReads(), 3);
}

TEST(TrackDataReader, ShortDataFileFailsTheRead)
{
    TempDir dir;
    std::string iso = dir.write("d.iso", std::string(3000, 'd'));
    // From offset 1000 the file has 2000 bytes left, fewer than the 4096 the piece claims. The
    // first read below takes exactly these and succeeds.
    TrackData piece(TrackData::MODE1, TrackData::SUBCHAN_NONE, iso.c_str(), 1000, 4096);
    TrackDataReader reader(&piece);
    ASSERT_EQ(reader.openData(), 0);
    std::vector<uint8_t> buf(4096);
    EXPECT_EQ(reader.readData(buf.data(), 2000), 2000);
    LogCapture log;
    // Data is never padded, because zeros in a file system would be silent damage. The result is
    // -1 with an error in the log.
    EXPECT_EQ(reader.readData(buf.data(), 2000), -1);
    EXPECT_TRUE(log.contains("Could not read expected amount of data from file \"" + iso + "\".", logERR));
    // 4096 - 2000 = 2096: only the successful read counts.
    EXPECT_EQ(reader.remaining(), 2096u) << "a failed read leaves the position";
}

TEST(TrackDataReader, OpenFailuresAndSeeks)
{
    TempDir dir;
    std::string raw = dir.write("a.raw", pcm(10));
    std::string bad = dir.write("bad.wav", riff(fmt(1, 1) + chunk("data", pcm(10))));
    struct Case {
        const char* what;
        TrackData piece;
        int result;
        std::string message;
    } cases[] = {
        { "missing audio", TrackData("/nonexistent/a.raw", 0, 0, 1), 1,
            "Cannot open audio file \"/nonexistent/a.raw\": " },
        { "missing data", TrackData(TrackData::MODE1, TrackData::SUBCHAN_NONE, "/nonexistent/d", 0, 1), 1,
            "Cannot open data file \"/nonexistent/d\": " },
        { "missing fifo", TrackData::fifo(TrackData::MODE1, TrackData::SUBCHAN_NONE, "/nonexistent/p", 1), 1,
            "Cannot open FIFO \"/nonexistent/p\": " },
        { "unusable wave", TrackData(bad.c_str(), 0, 0, 1), 1, bad + ": Unacceptable WAVE file." },
        { "silence", TrackData(uint64_t(10)), 0, "" },
        { "standard input", TrackData("-", 0, 0, 10), 0, "" },
    };
    for (Case& c : cases) {
        LogCapture log;
        TrackDataReader reader(&c.piece);
        EXPECT_EQ(reader.openData(), c.result) << c.what;
        // A failed open leaves the reader closed. Silence and standard input open without any
        // file.
        EXPECT_EQ(reader.isOpen(), c.result == 0) << c.what;
        if (!c.message.empty()) {
            EXPECT_TRUE(log.contains(c.message, logERR)) << c.what << "\n" << log.dump();
        }
    }

    // The piece starts at sample 2 of the file and is 8 long.
    TrackData piece(raw.c_str(), 0, 2, 8);
    TrackDataReader reader(&piece);
    ASSERT_EQ(reader.openData(), 0);
    // Positions are relative to the piece, so 8 is its end and out of range; 7 would be the last
    // valid one.
    EXPECT_EQ(reader.seekSample(8), 10);
    EXPECT_EQ(reader.seekSample(5), 0);
    EXPECT_EQ(reader.remaining(), 3u);
    std::vector<uint8_t> buf(12);
    // Ten samples are requested and three are left. They begin at sample 7 of the file, the start
    // of 2 plus the position of 5.
    EXPECT_EQ(reader.readData(buf.data(), 10), 3);
    EXPECT_EQ(buf, bytes(pcm(10).substr(7 * 4)));

    TrackData in("-", 0, 0, 10);
    TrackDataReader stdinReader(&in);
    ASSERT_EQ(stdinReader.openData(), 0);
    // Standard input has the same limits: position 10 of 10 is refused and position 4 leaves 6.
    EXPECT_EQ(stdinReader.seekSample(10), 10);
    EXPECT_EQ(stdinReader.seekSample(4), 0);
    EXPECT_EQ(stdinReader.remaining(), 6u);
    EXPECT_EQ(stdinReader.closeData(), 0);
}

TEST(TrackDataReader, StreamedPieces)
{
    // 8192 bytes in all, four mode 1 blocks. The letters change at 4000 and 8000, away from the
    // read boundary at 6000.
    const std::string data = std::string(4000, 'a') + std::string(4000, 'b') + std::string(192, 'c');
    auto source = std::make_shared<jobs_test::StringSource>(data, "stream");
    const TrackData piece
        = TrackData::streamed(TrackData::MODE1, TrackData::SUBCHAN_NONE, source, data.size());
    const TrackData copy = piece;
    EXPECT_EQ(copy.source(), source.get()); // copies share the source
    EXPECT_STREQ(copy.fileName(), "stream");
    EXPECT_EQ(piece.check(1), 0);

    // Reads gather the source's chunks; a stream goes on only from where it is.
    TrackDataReader reader(&copy);
    ASSERT_EQ(reader.openData(), 0);
    std::vector<uint8_t> buf(data.size());
    EXPECT_EQ(reader.readData(buf.data(), 6000), 6000);
    // A data piece is counted in bytes, also by seekSample. Going back to 0 is refused, since
    // those bytes have left the source; 6000 is where the reader already stands.
    EXPECT_EQ(reader.seekSample(0), 10);
    EXPECT_EQ(reader.seekSample(6000), 0);
    // 8192 - 6000 = 2192 bytes are left of the 4000 requested.
    EXPECT_EQ(reader.readData(buf.data() + 6000, 4000), 2192);
    EXPECT_EQ(buf, bytes(data));
    EXPECT_EQ(reader.failure(), TrackDataReader::FAILURE_NONE);

    // A source that ends early or fails: the read fails and says why.
    struct Case {
        const char* what;
        // The largest size_t is never reached, so the first source simply ends after its 1000
        // bytes. The second one fails after 100.
        size_t failAfter;
        TrackDataReader::Failure failure;
        const char* message;
    };
    for (const Case& c : { Case { "short", size_t(-1), TrackDataReader::FAILURE_SHORT,
                               "\"short\" ended before the length the track gives it." },
             Case { "failing", 100, TrackDataReader::FAILURE_READ, "Reading of \"failing\" failed." } }) {
        auto stream = std::make_shared<jobs_test::StringSource>(std::string(1000, 'x'), c.what);
        stream->failAfter(c.failAfter);
        const TrackData longer = TrackData::streamed(TrackData::MODE1, TrackData::SUBCHAN_NONE, stream, 2048);
        TrackDataReader r(&longer);
        ASSERT_EQ(r.openData(), 0);
        LogCapture log;
        EXPECT_EQ(r.readData(buf.data(), 2048), -1) << c.what;
        // Both reads return -1, so failure() is what tells a source that was too short from one
        // that broke.
        EXPECT_EQ(r.failure(), c.failure) << c.what;
        EXPECT_TRUE(log.contains(c.message, logERR)) << log.dump();
    }

    // A piece without a source cannot be written.
    LogCapture log;
    EXPECT_EQ(TrackData::streamed(TrackData::MODE1, TrackData::SUBCHAN_NONE, nullptr, 2048).check(3), 2);
    EXPECT_TRUE(log.contains("Track 3: The streamed data has no source.", logERR));
}

// Two audio tracks over one raw file: 2 blocks and 1 block of counting samples.
struct TwoTrackDisc {
    TempDir dir;
    std::string raw;
    Toc toc;
    TwoTrackDisc()
    {
        raw = dir.write("disc.raw", pcm(588 * 3));
        Track a(TrackData::AUDIO, TrackData::SUBCHAN_NONE), b(TrackData::AUDIO, TrackData::SUBCHAN_NONE);
        // The second piece begins at byte 588 * 2 * 4 = 4704, where the first one ends. The disc
        // therefore plays the file from start to end without a gap or overlap.
        TrackData first(raw.c_str(), 0, 0, 588 * 2), second(raw.c_str(), 588 * 2 * 4, 0, 588);
        // With the swap on, the output differs from the file in a known way, which shows that the
        // flag survives the copying into track and toc.
        first.setSwapSamples(true);
        second.setSwapSamples(true);
        a.appendPiece(first);
        b.appendPiece(second);
        // Both tracks are locals that end with this constructor, so the tests depend on the toc
        // keeping tracks of its own.
        toc.appendTrack(&a);
        toc.appendTrack(&b);
    }
};

TEST(TocSampleReader, ReadsAcrossTrackBoundariesAndSeeks)
{
    TwoTrackDisc disc;
    TocSampleReader reader(&disc.toc);
    ASSERT_EQ(reader.openData(), 0);
    std::vector<uint8_t> buf(588 * 3 * 4);
    EXPECT_EQ(reader.readSamples(buf.data(), 1000), 1000);
    // The first track ends at sample 1176, inside this read. Of the 2000 samples requested, the
    // 1764 - 1000 = 764 that are left arrive in one call.
    EXPECT_EQ(reader.readSamples(buf.data() + 4000, 2000), 588 * 3 - 1000);
    EXPECT_EQ(buf, swapped(pcm(588 * 3)));
    EXPECT_EQ(reader.readSamples(buf.data(), 10), 0);

    EXPECT_EQ(reader.seekSample(588 * 3), 10);
    // Five samples into the second track. The seek starts from the end of the disc, so it has to
    // go back as well as find the right track.
    ASSERT_EQ(reader.seekSample(588 * 2 + 5), 0);
    std::vector<uint8_t> tail(8);
    EXPECT_EQ(reader.readSamples(tail.data(), 2), 2);
    EXPECT_EQ(tail, swapped(pcm(588 * 2 + 7).substr((588 * 2 + 5) * 4)));
    // Back into the first track, while the reader has the second one open.
    ASSERT_EQ(reader.seekSample(3), 0);
    EXPECT_EQ(reader.readSamples(tail.data(), 2), 2);
    EXPECT_EQ(tail, swapped(pcm(5).substr(12)));

    Toc empty;
    TocSampleReader none(&empty);
    // A toc without tracks opens without error and has nothing to deliver.
    EXPECT_EQ(none.openData(), 0);
    EXPECT_EQ(none.readSamples(buf.data(), 10), 0);
}

TEST(TrackCursor, WalksTheTracksWithTheirPositions)
{
    Toc toc;
    for (int pregap : { 0, 150, 0 }) {
        // Each track is 1000 blocks of silence. Its start value is a pregap inside these blocks,
        // so it moves the start of the track but not the end.
        Track t(TrackData::AUDIO, TrackData::SUBCHAN_NONE);
        t.appendPiece(TrackData(uint64_t(588) * 1000));
        t.setStart(MsfTime(pregap));
        toc.appendTrack(&t);
    }
    TrackCursor cursor(&toc);
    MsfTime start, end;
    // Start and end in blocks from the beginning of the disc. The second track occupies blocks
    // 1000 to 2000, and its pregap of 150 puts the start at 1150.
    int expected[3][2] = { { 0, 1000 }, { 1150, 2000 }, { 2000, 3000 } };
    const Track* t = cursor.first(&start, &end);
    for (auto& row : expected) {
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(start.blocks(), row[0]);
        EXPECT_EQ(end.blocks(), row[1]);
        t = cursor.next(&start, &end);
    }
    EXPECT_EQ(t, nullptr);
    // After the last track the cursor stays at the end, and asking again is allowed. The positions
    // may be left out.
    EXPECT_EQ(cursor.next(), nullptr);
    // first() starts over from any position and gives the toc's own track, not a copy.
    EXPECT_EQ(cursor.first(), toc.firstEntry()->track);
}

} // namespace
