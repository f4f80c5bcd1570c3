/*
 * Checks time arithmetic and the disc table of contents on small discs built in memory: track
 * positions and lookup, catalog, modes, CD-TEXT checks, choice of parser and writing to disk. Many
 * tests start from the same three silent tracks, so the numbers they expect follow from that
 * layout. Failures are checked twice, by return value and by the message a LogCapture collects;
 * the capture has to exist before the call that logs. Files are touched only in the read and write
 * tests, the latter inside a temporary folder.
 */
#include "engine/disc/Toc.h"

#include "testing/LogCapture.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <memory>

using testing_support::LogCapture;
using testing_support::TempDir;

namespace
{

// blocks is the whole track including the pre-gap; pregap only moves the start mark.
// silentTrack(2000, 150) thus takes up 2000 blocks, with 1850 after the start.
Track silentTrack(int blocks, int pregap = 0)
{
    Track t(TrackData::AUDIO, TrackData::SUBCHAN_NONE);
    t.appendPiece(TrackData(uint64_t(blocks) * 588));
    t.setStart(MsfTime(pregap));
    return t;
}

// Lays the tracks out at blocks 0 to 1000, 1000 to 3000 with the start at 1150, and 3000 to 3500.
// Several tests rely on these numbers.
std::unique_ptr<Toc> threeTracks()
{
    auto toc = std::make_unique<Toc>();
    Track a = silentTrack(1000), b = silentTrack(2000, 150), c = silentTrack(500);
    EXPECT_EQ(toc->appendTrack(&a), 0);
    toc->appendTrack(&b);
    toc->appendTrack(&c);
    return toc;
}

TEST(MsfTime, ConvertsBetweenBlocksAndFields)
{
    struct Case {
        int32_t blocks;
        // 4576 is 4500 + 75 + 1, one minute, one second and one frame, at 75 frames a second.
        const char* text;
    } cases[] = { { 0, "00:00:00" }, { 300, "00:04:00" }, { 4576, "01:01:01" },
        { 74 * 4500 + 59 * 75 + 74, "74:59:74" } };
    for (const Case& c : cases)
        EXPECT_EQ(MsfTime(c.blocks).text(), c.text);
    MsfTime t(74, 59, 74);
    EXPECT_EQ(t.blocks(), 74 * 4500 + 59 * 75 + 74);
    EXPECT_EQ(t.minute(), 74);
    EXPECT_EQ(t.frame(), 74);
    // Differences may go below zero, and the fields then carry the sign: -150 blocks are -2
    // seconds.
    EXPECT_EQ((MsfTime(100) - MsfTime(250)).blocks(), -150);
    EXPECT_EQ((MsfTime(100) - MsfTime(250)).second(), -2);
    EXPECT_EQ((MsfTime(4500) + MsfTime(1)).text(), "01:00:01");
    EXPECT_EQ(MsfTime(2).samples(), 1176);
}

TEST(Toc, AppendComputesPositionsAndFindsTracks)
{
    auto toc = threeTracks();
    ASSERT_EQ(toc->trackCount(), 3);
    // Columns are number, absoluteStart, start and end. Only track 2 has a pre-gap, so only there
    // do the two starts differ, and each end equals the next absoluteStart.
    int expected[3][4] = { { 1, 0, 0, 1000 }, { 2, 1000, 1150, 3000 }, { 3, 3000, 3000, 3500 } };
    const TocTrackEntry* e = toc->firstEntry();
    for (auto& row : expected) {
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->number, row[0]);
        EXPECT_EQ(e->absoluteStart.blocks(), row[1]);
        EXPECT_EQ(e->start.blocks(), row[2]);
        EXPECT_EQ(e->end.blocks(), row[3]);
        e = e->next;
    }
    // After three steps the list must be used up, which rules out a surplus entry.
    EXPECT_EQ(e, nullptr);
    EXPECT_EQ(toc->length().blocks(), 3500);
    EXPECT_EQ(toc->lastEntry()->previous->number, 2);

    EXPECT_EQ(toc->findTrackBySample(0)->number, 1);
    // Ranges are half open: sample 587999 is the last of track 1, and 588000 already belongs to
    // track 2 although it lies in that track's pre-gap. Sample 3500 * 588 is one past the disc and
    // finds nothing.
    EXPECT_EQ(toc->findTrackBySample(1000 * 588 - 1)->number, 1);
    EXPECT_EQ(toc->findTrackBySample(1000 * 588)->number, 2);
    EXPECT_EQ(toc->findTrackBySample(3500 * 588), nullptr);
    EXPECT_EQ(toc->findTrackEntry(3)->end.blocks(), 3500);
    EXPECT_EQ(toc->findTrackEntry(4), nullptr);
    EXPECT_EQ(toc->checkTracks(), 0);
}

TEST(Toc, Catalog)
{
    Toc toc;
    EXPECT_EQ(toc.setCatalog("0123456789012"), 0);
    EXPECT_TRUE(toc.catalogValid());
    // The digits are stored as numbers, not characters, hence 2 and not '2'.
    EXPECT_EQ(toc.catalog()[12], 2);
    // Twelve digits, and then a letter among thirteen characters, are refused. Both must leave the
    // earlier catalog in place, which the text check below confirms.
    EXPECT_EQ(toc.setCatalog("012345678901"), 1);
    EXPECT_EQ(toc.setCatalog("01234567890A2"), 1);
    EXPECT_EQ(toc.catalogText(), "0123456789012");
    // Null is no error; it clears the catalog.
    EXPECT_EQ(toc.setCatalog(nullptr), 0);
    EXPECT_FALSE(toc.catalogValid());
    EXPECT_EQ(toc.catalogText(), "");
}

TEST(Toc, ModesAndNames)
{
    Toc toc;
    // A disc without tracks reports AUDIO rather than failing.
    EXPECT_EQ(toc.firstDataMode(), TrackData::AUDIO);
    Track data(TrackData::MODE2_FORM1, TrackData::SUBCHAN_NONE);
    data.appendPiece(TrackData(TrackData::MODE2_FORM1, TrackData::SUBCHAN_NONE, 2048 * 300));
    Track raw(TrackData::MODE1_RAW, TrackData::SUBCHAN_NONE);
    raw.appendPiece(TrackData(TrackData::MODE1_RAW, TrackData::SUBCHAN_NONE, 2352 * 300));
    // Has no pieces at all, yet is appended like the others.
    Track zero(TrackData::MODE0, TrackData::SUBCHAN_NONE);
    Track audio = silentTrack(300);
    toc.appendTrack(&data);
    toc.appendTrack(&raw);
    toc.appendTrack(&zero);
    toc.appendTrack(&audio);
    int a = -1, m1 = -1, m2 = -1;
    // Four tracks but only three counted: MODE0 falls into none of the groups. Callers may pass
    // null for counts they don't need, as the call further down does.
    toc.countTracksByMode(&a, &m1, &m2);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(m1, 1);
    EXPECT_EQ(m2, 1);
    toc.countTracksByMode(nullptr, nullptr, nullptr);
    EXPECT_EQ(toc.firstDataMode(), TrackData::MODE2_FORM1);
    EXPECT_EQ(toc.lastDataMode(), TrackData::AUDIO);
    EXPECT_STREQ(Toc::discTypeName(Toc::CD_ROM_XA), "CD_ROM_XA");
    EXPECT_EQ(Toc::discTypeName(4), nullptr);
    EXPECT_STREQ(TrackData::modeName(TrackData::MODE2_RAW), "MODE2_RAW");
    EXPECT_EQ(TrackData::modeName(9), nullptr);
    EXPECT_EQ(TrackData::subChannelName(3), nullptr);
}

TEST(Toc, AddsCdTextToExistingTracksOnly)
{
    auto toc = threeTracks();
    LogCapture log;
    // The disc has three tracks, so this one is reported and not stored; the lookup for track 5
    // below must stay null.
    toc->addCdTextItem(5, new CdTextItem(CdTextItem::TITLE, 0, "x"));
    EXPECT_TRUE(log.contains("Track 5 is not available.", logERR));
    EXPECT_EQ(log.lines[0].where, "Toc::addCdTextItem");
    toc->addCdTextItem(0, new CdTextItem(CdTextItem::TITLE, 0, "disc"));
    toc->addCdTextItem(2, new CdTextItem(CdTextItem::TITLE, 0, "two"));
    EXPECT_EQ(toc->findCdTextItem(0, 0, CdTextItem::TITLE)->text(), "disc");
    EXPECT_EQ(toc->findCdTextItem(2, 0, CdTextItem::TITLE)->text(), "two");
    EXPECT_EQ(toc->findCdTextItem(5, 0, CdTextItem::TITLE), nullptr);
    toc->setCdTextLanguage(1, 9);
    EXPECT_EQ(toc->cdTextLanguage(1), 9);
    // A block whose language was never set reads as -1, even when a later block has one.
    EXPECT_EQ(toc->cdTextLanguage(0), -1);
}

// Each case fills a fresh three-track disc and names the result and one message to expect. In
// these cases, gaps in the language numbers or a field present on only part of the disc give 2,
// while a field missing altogether or from one language gives 1.
TEST(Toc, ChecksCdTextData)
{
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table can't capture anything.
        void (*fill)(Toc&);
        int result;
        const char* message;
    } cases[] = {
        { "complete",
            [](Toc& t) {
                t.setCdTextLanguage(0, 9);
                // 0 is the disc and 1 to 3 are its tracks, so both fields are defined everywhere.
                for (int n = 0; n <= 3; ++n) {
                    t.addCdTextItem(n, new CdTextItem(CdTextItem::TITLE, 0, "t"));
                    t.addCdTextItem(n, new CdTextItem(CdTextItem::PERFORMER, 0, "p"));
                }
            },
            0, nullptr },
        { "blocks 0 and 2",
            [](Toc& t) {
                t.setCdTextLanguage(0, 9);
                t.setCdTextLanguage(2, 9);
            },
            2, "CD-TEXT: Language number 2: Language numbers are not continuously used." },
        { "block 1 alone", [](Toc& t) { t.setCdTextLanguage(1, 9); }, 2,
            "CD-TEXT: Language number 1: Language numbers must start at 0." },
        { "title on two of three tracks",
            [](Toc& t) {
                t.setCdTextLanguage(0, 9);
                t.addCdTextItem(0, new CdTextItem(CdTextItem::TITLE, 0, "d"));
                t.addCdTextItem(1, new CdTextItem(CdTextItem::TITLE, 0, "1"));
                // Track 3 is left without a title. The performer is missing too, which alone gives
                // 1, so the expected 2 also shows that the higher result is kept.
                t.addCdTextItem(2, new CdTextItem(CdTextItem::TITLE, 0, "2"));
            },
            2, "CD-TEXT: Language 0: TITLE field not defined for all tracks or disc." },
        { "no performer", [](Toc& t) { t.setCdTextLanguage(0, 9); }, 1,
            "CD-TEXT: Language 0: PERFORMER field is not defined." },
        { "genre in one of two blocks",
            [](Toc& t) {
                t.setCdTextLanguage(0, 9);
                t.setCdTextLanguage(1, 9);
                // Set for block 0 only, while block 1 has a language but no genre.
                t.addCdTextItem(0, new CdTextItem(0, 0, 23, nullptr));
            },
            1, "CD-TEXT: GENRE field not defined for all languages." },
        { "UPC_EAN without track ISRC",
            [](Toc& t) {
                t.setCdTextLanguage(0, 9);
                t.addCdTextItem(0, new CdTextItem(CdTextItem::UPC_EAN, 0, "1"));
            },
            2, "CD-TEXT: Language 0: ISRC field not defined for all tracks." },
        { "songwriter on the disc only",
            [](Toc& t) {
                t.setCdTextLanguage(0, 9);
                t.addCdTextItem(0, new CdTextItem(CdTextItem::SONGWRITER, 0, "s"));
            },
            2, "CD-TEXT: Language 0: SONGWRITER field not defined for all tracks or disc." },
    };
    for (const Case& c : cases) {
        auto toc = threeTracks();
        c.fill(*toc);
        // Created after the fill, so that only messages from the check itself are captured.
        LogCapture log;
        EXPECT_EQ(toc->checkCdTextData(), c.result) << c.what << "\n" << log.dump();
        if (c.message) {
            EXPECT_TRUE(log.contains(c.message)) << c.what << "\n" << log.dump();
        }
    }
}

// None of the paths exist, so every read fails, and the kind named in the message reveals which
// parser was chosen. Case doesn't matter, only the last extension counts, and anything but cue is
// read as a toc file.
TEST(Toc, ReadChoosesTheParserByExtension)
{
    struct Case {
        const char* path;
        const char* kind;
    } cases[] = {
        { "/nonexistent/a.CUE", "CUE" },
        { "/nonexistent/a.cue", "CUE" },
        { "/nonexistent/a.cue.txt", "TOC" },
        { "/nonexistent/a", "TOC" },
        { "/nonexistent/a.toc", "TOC" },
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(Toc::read(c.path), nullptr);
        EXPECT_TRUE(log.contains(
            std::string("Cannot open ") + c.kind + "-file '" + c.path + "' for reading: ", logERR))
            << log.dump();
    }
    LogCapture log;
    // Null is handled as an empty path and goes to the toc parser.
    EXPECT_EQ(Toc::read(nullptr), nullptr);
    EXPECT_TRUE(log.contains("Cannot open TOC-file '' for reading: "));
}

TEST(Toc, WriteReplacesTheFileOnlyWhenComplete)
{
    TempDir dir;
    auto toc = threeTracks();
    toc->setCatalog("1234567890123");
    toc->setDiscType(Toc::CD_DA);
    std::string path = dir.write("out.toc", "old");
    // A link planted where a fixed temporary name would be is never written through.
    const std::string victim = dir.write("victim", "keep");
    std::filesystem::create_symlink(victim, path + ".tmp");
    ASSERT_EQ(toc->write(path.c_str()), 0);
    EXPECT_EQ(TempDir::read(victim), "keep");
    std::string text = TempDir::read(path);
    // rfind with position 0 matches only at the beginning, so this tests for a prefix. It also
    // shows that the old content is gone.
    EXPECT_EQ(text.rfind("CD_DA\n\nCATALOG \"1234567890123\"\n\n// Track 1\nTRACK AUDIO\n", 0), 0u) << text;
    EXPECT_NE(text.find("\n// Track 3\n"), std::string::npos);
    // The three entries are out.toc, victim and the link itself.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 3); // nothing staged left

    LogCapture log;
    // The folder doesn't exist, so writing must fail with 1 and name the target path, not a
    // temporary one.
    std::string bad = dir.file("missing/out.toc");
    EXPECT_EQ(toc->write(bad.c_str()), 1);
    EXPECT_TRUE(log.contains("Cannot open file \"" + bad + "\" for writing: ", logERR));
}

} // namespace

TEST(Toc, AppendRefusesADiscBeyondThirtyTwoBitAddresses)
{
    LogCapture log;
    Toc toc;
    // 1500000000 blocks fit a signed 32-bit address, whose limit is 2147483647, but twice that is
    // 3000000000 and doesn't. The second append must therefore fail and leave the track count and
    // length as they were.
    Track huge = silentTrack(1500000000);
    EXPECT_EQ(toc.appendTrack(&huge), 0);
    EXPECT_EQ(toc.appendTrack(&huge), 1);
    EXPECT_EQ(toc.trackCount(), 1);
    EXPECT_EQ(toc.length().blocks(), 1500000000);
    EXPECT_TRUE(log.contains("exceeds the largest disc address")) << log.dump();
}
