#include "engine/disc/Track.h"

#include "testing/LogCapture.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <sstream>

using testing_support::LogCapture;
using testing_support::TempDir;

namespace
{

// A track of `blocks` blocks of silence, with an optional pre-gap.
Track silentTrack(int blocks, int pregap = 0)
{
    Track t(TrackData::AUDIO, TrackData::SUBCHAN_NONE);
    t.appendPiece(TrackData(uint64_t(blocks) * 588));
    t.setStart(MsfTime(pregap));
    return t;
}

TEST(Track, PadsAudioToWholeBlocksAndReplacesThePaddingOnAppend)
{
    Track t(TrackData::AUDIO, TrackData::SUBCHAN_NONE);
    EXPECT_EQ(t.sampleAddressed(), -1);
    ASSERT_EQ(t.appendPiece(TrackData("a.raw", 0, 0, 1000)), 0);
    EXPECT_EQ(t.sampleAddressed(), 1);
    EXPECT_EQ(t.length().blocks(), 2);
    ASSERT_EQ(t.pieceCount(), 2);
    EXPECT_TRUE(t.hasPadding());
    EXPECT_FALSE(t.lastPiece()->isData());
    EXPECT_EQ(t.lastPiece()->kind(), TrackData::PIECE_ZERO);
    EXPECT_EQ(t.lastPiece()->length(), 176u);
    EXPECT_EQ(t.lastPiece()->position(), 1000u);

    ASSERT_EQ(t.appendPiece(TrackData("b.raw", 0, 0, 176)), 0);
    EXPECT_EQ(t.pieceCount(), 2);
    EXPECT_FALSE(t.hasPadding());
    EXPECT_EQ(t.length().blocks(), 2);
    EXPECT_STREQ(t.lastPiece()->fileName(), "b.raw");

    // Padding links are refused, and addressing cannot be mixed.
    EXPECT_EQ(t.appendPiece(TrackDataChain(false, TrackData(10))), 1);
    EXPECT_EQ(t.appendPiece(TrackData(TrackData::AUDIO, TrackData::SUBCHAN_NONE, "d.bin", 0, 2352)), 2);
    EXPECT_EQ(t.pieceCount(), 2);
    EXPECT_EQ(t.length().blocks(), 2);
}

TEST(Track, PadsDataRunsWithZeroData)
{
    Track t(TrackData::MODE1, TrackData::SUBCHAN_NONE);
    ASSERT_EQ(
        t.appendPiece(TrackData(TrackData::MODE1, TrackData::SUBCHAN_NONE, "d.iso", 0, 2048 * 10 + 100)), 0);
    EXPECT_EQ(t.sampleAddressed(), 0);
    EXPECT_EQ(t.length().blocks(), 11);
    ASSERT_EQ(t.pieceCount(), 2);
    EXPECT_EQ(t.lastPiece()->mode(), TrackData::MODE1);
    EXPECT_EQ(t.lastPiece()->length(), 1948u);
    EXPECT_EQ(t.appendPiece(TrackData("a.raw", 0, 0, 588)), 2);

    // Each run of one mode is padded on its own.
    ASSERT_EQ(t.appendPiece(TrackData(TrackData::MODE2_FORM2, TrackData::SUBCHAN_RW, 10)), 0);
    EXPECT_EQ(t.pieceCount(), 4);
    EXPECT_EQ(t.length().blocks(), 12);
    EXPECT_EQ(t.lastPiece()->length(), 2420u - 10);
    EXPECT_EQ(t.findPieceAt(0)->length(), 20580u);
    EXPECT_EQ(t.findPieceAt(20580)->isData(), false);
    EXPECT_EQ(t.findPieceAt(2048 * 11)->mode(), TrackData::MODE2_FORM2);
    EXPECT_EQ(t.findPieceAt(2048 * 12), nullptr);
}

TEST(Track, IndexMarksAndBounds)
{
    Track t = silentTrack(1000, 100); // 900 blocks after index 1

    struct Step {
        const char* what;
        int (Track::*op)(MsfTime);
        int offset;
        int result;
    } steps[] = {
        { "insert 500", &Track::insertIndexMark, 500, 0 },
        { "insert 200 goes first", &Track::insertIndexMark, 200, 0 },
        { "insert existing", &Track::insertIndexMark, 500, 2 },
        { "insert 0", &Track::insertIndexMark, 0, 2 },
        { "insert at length - start", &Track::insertIndexMark, 900, 2 },
        { "append after the last", &Track::appendIndexMark, 600, 0 },
        { "append descending", &Track::appendIndexMark, 550, 4 },
        { "append equal", &Track::appendIndexMark, 600, 4 },
        { "append 0", &Track::appendIndexMark, 0, 3 },
        { "append past the end", &Track::appendIndexMark, 900, 2 },
    };
    for (const Step& s : steps)
        EXPECT_EQ((t.*s.op)(MsfTime(s.offset)), s.result) << s.what;
    ASSERT_EQ(t.indexCount(), 3);
    EXPECT_EQ(t.indexMark(0).blocks(), 200);
    EXPECT_EQ(t.indexMark(1).blocks(), 500);
    EXPECT_EQ(t.indexMark(2).blocks(), 600);
    EXPECT_EQ(t.indexMark(3).blocks(), 0);
    EXPECT_EQ(t.indexMark(-1).blocks(), 0);

    Track full = silentTrack(200);
    for (int i = 1; i <= 98; ++i)
        ASSERT_EQ(full.appendIndexMark(MsfTime(i)), 0);
    EXPECT_EQ(full.appendIndexMark(MsfTime(150)), 1);
    EXPECT_EQ(full.insertIndexMark(MsfTime(150)), 1);
    EXPECT_EQ(full.setEnd(MsfTime(150)), 3);
    EXPECT_EQ(full.end().blocks(), 0);
}

TEST(Track, StartAndEnd)
{
    Track t = silentTrack(1000);
    EXPECT_EQ(t.setStart(MsfTime(1000)), 1);
    EXPECT_EQ(t.setStart(MsfTime(150)), 0);
    EXPECT_EQ(t.setEnd(MsfTime(1000)), 1);
    EXPECT_EQ(t.setEnd(MsfTime(100)), 2);
    EXPECT_EQ(t.setEnd(MsfTime(150)), 2);
    EXPECT_EQ(t.setEnd(MsfTime(900)), 0);
    EXPECT_EQ(t.end().blocks(), 900);
    ASSERT_EQ(t.indexCount(), 1);
    EXPECT_EQ(t.indexMark(0).blocks(), 750) << "the post-gap gets an index mark relative to index 1";
    EXPECT_EQ(t.setEnd(MsfTime(0)), 0);
    EXPECT_EQ(t.end().blocks(), 0);
}

TEST(Track, Isrc)
{
    struct Case {
        const char* text;
        int result;
    } cases[] = {
        { "USABC0412345", 0 },
        { "12ABC0412345", 0 },
        { "usabc0412345", 1 },
        { "USABC04123456", 1 },
        { "USABC041234", 1 },
        { "USABC04A2345", 1 },
        { "US-BC0412345", 1 },
    };
    for (const Case& c : cases) {
        Track t(TrackData::AUDIO, TrackData::SUBCHAN_NONE);
        EXPECT_EQ(t.setIsrc(c.text), c.result) << c.text;
        EXPECT_EQ(t.isrcValid(), c.result == 0) << c.text;
        if (c.result == 0) {
            EXPECT_EQ(t.isrc(), c.text);
        }
    }
    Track t(TrackData::AUDIO, TrackData::SUBCHAN_NONE);
    t.setIsrc("GBAYE0600123");
    EXPECT_EQ(std::string(t.isrcCountry(), 2), "GB");
    EXPECT_EQ(std::string(t.isrcOwner(), 3), "AYE");
    EXPECT_EQ(t.isrcYear()[1], 6);
    EXPECT_EQ(t.isrcSerial()[4], 3);
    EXPECT_EQ(t.setIsrc("bad"), 1);
    EXPECT_TRUE(t.isrcValid()) << "a refused text keeps the old code";
    EXPECT_EQ(t.setIsrc(nullptr), 0);
    EXPECT_FALSE(t.isrcValid());
}

TEST(Track, CheckRefusesTracksShorterThanFourSecondsAfterIndexOne)
{
    struct Case {
        int blocks, pregap, result;
    } cases[] = { { 299, 0, 1 }, { 300, 0, 0 }, { 450, 150, 0 }, { 450, 151, 1 } };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(silentTrack(c.blocks, c.pregap).check(3), c.result) << c.blocks << "/" << c.pregap;
        EXPECT_EQ(log.contains("Track 3: Length is shorter than 4 seconds.", logERR), c.result == 1);
    }

    LogCapture log;
    Track missing(TrackData::MODE1, TrackData::SUBCHAN_NONE);
    missing.appendPiece(
        TrackData(TrackData::MODE1, TrackData::SUBCHAN_NONE, "/nonexistent/x.iso", 0, 2048 * 300));
    EXPECT_EQ(missing.check(1), 2);
    EXPECT_TRUE(log.contains("Track 1: Cannot open data file \"/nonexistent/x.iso\"")) << log.dump();
}

TEST(Track, CopiesDeeply)
{
    Track a = silentTrack(400, 150);
    a.appendIndexMark(MsfTime(10));
    a.setIsrc("USABC0412345");
    a.setCopyPermitted(true);
    a.addCdTextItem(new CdTextItem(CdTextItem::TITLE, 0, "x"));
    Track b(a);
    a.appendPiece(TrackData(588u * 10));
    EXPECT_EQ(b.length().blocks(), 400);
    EXPECT_EQ(a.length().blocks(), 410);
    EXPECT_EQ(b.start().blocks(), 150);
    EXPECT_EQ(b.indexCount(), 1);
    EXPECT_EQ(b.isrc(), "USABC0412345");
    EXPECT_TRUE(b.copyPermitted());
    EXPECT_EQ(b.cdText().itemCount(), 1);
    EXPECT_NE(b.firstPiece(), a.firstPiece());
}

TEST(Track, EncodeZeroDataCookedBlocks)
{
    struct Case {
        int mode, sub;
        size_t length;
    } cases[] = {
        { TrackData::AUDIO, TrackData::SUBCHAN_NONE, 2352 },
        { TrackData::MODE1, TrackData::SUBCHAN_RW, 2048 + 96 },
        { TrackData::MODE1_RAW, TrackData::SUBCHAN_NONE, 2048 },
        { TrackData::MODE2_FORM2, TrackData::SUBCHAN_RW, 2432 },
        { TrackData::MODE2_FORM1, TrackData::SUBCHAN_RW_RAW, 2336 + 96 },
        { TrackData::MODE0, TrackData::SUBCHAN_NONE, 2336 },
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> buf(2600, 0xAA);
        Track::encodeZeroData(1, c.mode, c.sub, 150, buf.data());
        for (size_t i = 0; i < buf.size(); ++i) {
            uint8_t expected = i >= c.length                               ? 0xAA
                : (c.mode == TrackData::MODE2_FORM2 && (i == 2 || i == 6)) ? 0x20
                                                                           : 0;
            ASSERT_EQ(buf[i], expected) << "mode " << c.mode << " byte " << i;
        }
    }
    LogCapture log;
    std::vector<uint8_t> buf(2600, 0xAA);
    Track::encodeZeroData(2, TrackData::AUDIO, 0, 150, buf.data());
    EXPECT_TRUE(log.contains("Illegal sector encoding mode.", logERR));
    EXPECT_EQ(buf[0], 0xAA);
}

TEST(Track, PrintsTocFileLines)
{
    Track t(TrackData::AUDIO, TrackData::SUBCHAN_NONE);
    t.appendPiece(TrackData(588u * 150));
    TrackData file("/tmp/a b.wav", 44, 588, 588 * 300);
    file.setSwapSamples(true);
    t.appendPiece(file);
    t.appendPiece(TrackData("-", 0, 0, 1000));
    t.setStart(MsfTime(150));
    t.appendIndexMark(MsfTime(75));
    t.setIsrc("USABC0412345");
    t.setPreEmphasis(true);
    std::ostringstream out;
    t.print(out);
    EXPECT_EQ(out.str(),
        "TRACK AUDIO\n"
        "NO COPY\n"
        "PRE_EMPHASIS\n"
        "TWO_CHANNEL_AUDIO\n"
        "ISRC \"USABC0412345\"\n"
        "SILENCE 00:02:00\n"
        "FILE \"/tmp/a b.wav\" SWAP #44 00:00:01 00:04:00\n"
        "FILE \"-\" 0 1000\n"
        "SILENCE 176\n"
        "START 00:02:00\n"
        "INDEX 00:01:00\n");

    Track d(TrackData::MODE2_FORM_MIX, TrackData::SUBCHAN_RW);
    d.appendPiece(TrackData(TrackData::MODE2_FORM_MIX, TrackData::SUBCHAN_RW, 2432u * 2));
    d.appendPiece(
        TrackData(TrackData::MODE2_FORM_MIX, TrackData::SUBCHAN_RW, "c:\\123\\\"x\".bin", 7, 2432u * 3));
    d.appendPiece(TrackData::fifo(TrackData::MODE2_FORM_MIX, TrackData::SUBCHAN_RW, "/p", 2432));
    d.setCopyPermitted(true);
    std::ostringstream data;
    d.print(data);
    EXPECT_EQ(data.str(),
        "TRACK MODE2_FORM_MIX RW\n"
        "COPY\n"
        "ZERO MODE2_FORM_MIX RW 00:00:02\n"
        "DATAFILE \"c:\\134123\\134\\\"x\\\".bin\" #7 00:00:03 // length in bytes: 7296\n"
        "FIFO \"/p\" 00:00:01 // length in bytes: 2432\n");
}

} // namespace
