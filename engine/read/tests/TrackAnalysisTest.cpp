// Track analysis of the read side over a described disc: the index search, the sub-channel
// scan, the catalog pick, data-track read-through and the sector-mode test.
#include "engine/read/tests/FakeDisc.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>

using read_test::FakeDisc;
using read_test::FakeDiscDriver;
using read_test::FakeTrack;
using testing_support::LogCapture;

namespace
{

// Track 1 from 0 (indexes at 1000 and 1200), track 2 with a 150-block pre-gap from 4850.
FakeDisc twoAudioTracks()
{
    FakeDisc disc;
    disc.tracks.push_back({ 0, 0, 0, { 1000, 1200 } });
    disc.tracks.push_back({ 0, 4850, 5000, {} });
    disc.leadOut = 9000;
    return disc;
}

struct Analysis {
    MsfTime positions[98];
    int count = -1;
    long pregap = -1;
    char isrc[13] = "x";
    unsigned char ctl = 0xFF;
};

} // namespace

TEST(FindIndex, FindsTheLastBlockBeforeAnIndex)
{
    FakeDiscDriver d(twoAudioTracks());
    EXPECT_EQ(d.findIndex(1, 2, 0, 4999), 999);
    EXPECT_EQ(d.findIndex(1, 3, 999, 4999), 1199);
    EXPECT_EQ(d.findIndex(2, 0, 0, 4999), 4849);
    EXPECT_EQ(d.findIndex(1, 4, 1199, 4999), 0); // no such index
    EXPECT_EQ(d.findIndex(1, 2, 500, 500), 0); // empty range
}

TEST(FindIndex, AProbeInTheNextTracksPreGapMovesTheSearchLeft)
{
    // The next track's pre-gap fills most of the range, so the first probe lands in it: its
    // (track, index) is past the wanted one although its index number is lower.
    FakeDisc disc;
    disc.tracks.push_back({ 0, 0, 0, { 200 } });
    disc.tracks.push_back({ 0, 300, 1000, {} });
    disc.leadOut = 2000;
    FakeDiscDriver d(disc);
    EXPECT_EQ(d.findIndex(1, 2, 0, 999), 199);
    EXPECT_EQ(d.findIndex(1, 3, 199, 999), 0); // no phantom index 3 in the pre-gap
}

TEST(AnalyzeTrackSearch, IndexMarksPreGapAndControl)
{
    FakeDisc disc = twoAudioTracks();
    disc.tracks[0].control = 0x1 | 0x2; // pre-emphasis, copy permitted
    FakeDiscDriver d(disc);
    LogCapture log;
    Analysis a;
    ASSERT_EQ(
        d.analyzeTrackSearch(TrackData::AUDIO, 1, 0, 5000, a.positions, &a.count, &a.pregap, a.isrc, &a.ctl),
        0);
    // Where the indexes and the pre-gap begin, as the sub-channel scan finds them too.
    ASSERT_EQ(a.count, 2);
    EXPECT_EQ(a.positions[0].blocks(), 1000);
    EXPECT_EQ(a.positions[1].blocks(), 1200);
    EXPECT_EQ(a.pregap, 150);
    EXPECT_EQ(a.ctl, 0x80 | 0x3);
    EXPECT_STREQ(a.isrc, "");
    EXPECT_TRUE(log.contains("Found index 2 at 00:13:25", logINFO)) << log.dump();

    // Without a following pre-gap the search finds none; an index 2 three blocks before the
    // end of the track is still found.
    FakeDisc tail;
    tail.tracks.push_back({ 0, 0, 0, { 4997 } });
    tail.tracks.push_back({ 0, 5000, 5000, {} });
    tail.leadOut = 9000;
    FakeDiscDriver t(tail);
    Analysis b;
    ASSERT_EQ(
        t.analyzeTrackSearch(TrackData::AUDIO, 1, 0, 5000, b.positions, &b.count, &b.pregap, b.isrc, &b.ctl),
        0);
    EXPECT_EQ(b.pregap, 0);
    ASSERT_EQ(b.count, 1);
    EXPECT_EQ(b.positions[0].blocks(), 4997);
}

TEST(AnalyzeTrackScan, IndexesInOrderPreGapIsrcAndEarlyReturn)
{
    FakeDisc disc = twoAudioTracks();
    disc.tracks[0].indexes = { 1000, 1200 };
    disc.isrcAt[10] = "DEA123400001"; // in the first transfer: not taken
    disc.isrcAt[100] = "GBXYZ9900002";
    disc.badCrc = { 50, 51 };
    FakeDiscDriver d(disc);
    LogCapture log;
    Analysis a;
    ASSERT_EQ(
        d.analyzeTrackScan(TrackData::AUDIO, 1, 0, 5000, a.positions, &a.count, &a.pregap, a.isrc, &a.ctl),
        0);
    ASSERT_EQ(a.count, 2);
    EXPECT_EQ(a.positions[0].blocks(), 1000);
    EXPECT_EQ(a.positions[1].blocks(), 1200);
    EXPECT_EQ(a.pregap, 150); // the first pre-gap record counts down from 00:02:00
    EXPECT_STREQ(a.isrc, "GBXYZ9900002");
    EXPECT_EQ(a.ctl, 0x80);
    EXPECT_TRUE(log.contains("Found 2 Q sub-channels with CRC errors.", logWARN));
    // The scan stops at the first index-0 record of track 2 (block 4850).
    const auto& last = d.subChannelReads.back();
    EXPECT_LE(last.lba, 4850);
    EXPECT_GT(last.lba + last.count, 4850);
    for (const auto& r : d.subChannelReads)
        EXPECT_LE(r.count, d.scanRecordCount());
}

TEST(AnalyzeTrackScan, AnIndexThatSkipsANumberStopsTheMarks)
{
    FakeDisc disc;
    disc.tracks.push_back({ 0, 0, 0, { 100, 200, 300 } });
    disc.leadOut = 1000;
    disc.catalogAt[150] = "1234567890123"; // hides index 3's first record...
    for (long b = 200; b < 300; ++b) // ...and index 3 is never seen at all
        disc.badCrc.insert(b);
    FakeDiscDriver d(disc);
    LogCapture log;
    Analysis a;
    ASSERT_EQ(
        d.analyzeTrackScan(TrackData::AUDIO, 1, 0, 1000, a.positions, &a.count, nullptr, a.isrc, &a.ctl), 0);
    ASSERT_EQ(a.count, 1); // index 2 only: index 4 follows index 2
    EXPECT_EQ(a.positions[0].blocks(), 100);

    d.failSubChannels = true;
    EXPECT_EQ(
        d.analyzeTrackScan(TrackData::AUDIO, 1, 0, 1000, a.positions, &a.count, nullptr, a.isrc, &a.ctl), 1);
}

TEST(ReadCatalogScan, TheMedianOfTheReadableCatalogs)
{
    FakeDisc disc = twoAudioTracks();
    const char* values[] = { "0000000000009", "5555555555555", "5555555555555", "0000000000001",
        "5555555555555", "5555555555555", "5555555555555" };
    for (int i = 0; i < 7; ++i)
        disc.catalogAt[100 + 100 * i] = values[i];
    disc.catalogAt[50] = "9999999999999"; // fails its CRC
    disc.badCrc.insert(50);
    FakeDiscDriver d(disc);
    char catalog[14] = "x";
    ASSERT_EQ(d.readCatalogScan(catalog, 0, 9000), 0);
    EXPECT_STREQ(catalog, "5555555555555");
    // At most the first 5000 blocks are read.
    long last = 0;
    for (const auto& r : d.subChannelReads)
        last = r.lba + r.count;
    EXPECT_EQ(last, 5000);

    FakeDiscDriver none(twoAudioTracks());
    ASSERT_EQ(none.readCatalogScan(catalog, 0, 300), 0);
    EXPECT_STREQ(catalog, "");
    EXPECT_EQ(none.readCatalogScan(catalog, 10, 10), 0);
    none.failSubChannels = true;
    EXPECT_EQ(none.readCatalogScan(catalog, 0, 300), 1);
}

TEST(AnalyzeDataTrack, UnreadableBlocksAtTheEnd)
{
    struct Case {
        long unreadable;
        bool warning;
    };
    for (const Case& c : { Case { 0, false }, Case { 150, false }, Case { 301, true } }) {
        FakeDisc disc;
        disc.tracks.push_back({ 0x4, 0, 0, {} });
        disc.leadOut = 10000;
        disc.readableEnd = 10000 - c.unreadable;
        FakeDiscDriver d(disc);
        LogCapture log;
        long unreadable = -1;
        ASSERT_EQ(d.analyzeDataTrack(TrackData::MODE1, 1, 0, 10000, &unreadable), 0);
        EXPECT_EQ(unreadable, c.unreadable);
        EXPECT_EQ(log.contains("appears to have length", logWARN), c.warning) << c.unreadable;
        for (const auto& r : d.dataReads)
            EXPECT_LE(r.count * 2352, d.maxTransfer());
    }
    FakeDisc bad;
    bad.tracks.push_back({ 0x4, 0, 0, {} });
    bad.leadOut = 1000;
    bad.unreadable.insert(500);
    FakeDiscDriver d(bad);
    LogCapture log;
    long unreadable = 0;
    EXPECT_EQ(d.analyzeDataTrack(TrackData::MODE1, 3, 0, 1000, &unreadable), 1);
    EXPECT_TRUE(log.contains("Analyzing of track 3 failed.", logERR));
}

TEST(SectorMode, HeaderAndSubHeaderDecideTheMode)
{
    struct Case {
        uint8_t mode;
        uint8_t subHeader[8];
        TrackData::Mode expected;
    };
    const Case cases[] = {
        { 1, {}, TrackData::MODE1 },
        { 2, { 0, 0, 0x08, 0, 0, 0, 0x08, 0 }, TrackData::MODE2_FORM1 },
        { 2, { 1, 2, 0x20, 0, 1, 2, 0x20, 0 }, TrackData::MODE2_FORM2 },
        { 2, { 1, 0, 0x08, 0, 2, 0, 0x08, 0 }, TrackData::MODE2 }, // copies differ in byte 0
        { 2, { 0, 0, 0x08, 0, 0, 0, 0x20, 0 }, TrackData::MODE2 }, // copies differ in byte 2
        { 0, {}, TrackData::MODE0 },
        { 3, {}, TrackData::MODE0 },
    };
    for (const Case& c : cases) {
        unsigned char sector[2340] = { 0x00, 0x02, 0x00 };
        sector[3] = c.mode;
        std::memcpy(sector + 4, c.subHeader, 8);
        EXPECT_EQ(CdrDriverRead::sectorMode(sector), c.expected) << int(c.mode);
    }
}
