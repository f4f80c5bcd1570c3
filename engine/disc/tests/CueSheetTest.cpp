/*
 * Writes cue sheets beside zero-filled BIN files in temporary folders, reads them into a Toc, and
 * compares the tracks, pieces and texts, or the logged refusal, with what the sheet says. Image
 * keeps a sheet and its BIN together, and a LogCapture is set up before the reading so that its
 * messages can be searched. Sheet times turn into blocks at 75 a second, so 00:02:00 is block 150.
 * Track lengths are checked in blocks, file offsets in bytes, and piece lengths in samples for
 * audio but bytes for data.
 */
#include "engine/disc/CueFileParser.h"
#include "engine/disc/Toc.h"

#include "testing/LogCapture.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <memory>

using testing_support::LogCapture;
using testing_support::sourcePath;
using testing_support::TempDir;

namespace
{

// A cue sheet and its BIN file in a fresh folder.
struct Image {
    // The pieces of a Toc name files in this folder, so a test keeps its Image in scope while it
    // checks the Toc.
    TempDir dir;
    std::string cue;
    Image(const std::string& text, uint64_t binSize, const std::string& binName = "x.bin")
    {
        cue = dir.write("x.cue", text);
        // UINT64_MAX asks for no BIN at all, which differs from 0: that writes an empty file.
        if (binSize != UINT64_MAX)
            dir.write(binName, std::string(binSize, '\0'));
    }
    // Takes ownership of the Toc that is returned; a refused sheet gives null.
    std::unique_ptr<Toc> read() const { return std::unique_ptr<Toc>(Toc::read(cue.c_str())); }
};

// Returns the text rather than the path, so that Image can write the sheet next to a BIN of the
// size the test wants.
std::string fixture(const std::string& name)
{
    return TempDir::read(sourcePath("engine/disc/tests/fixtures/cue/" + name));
}

// Passes over generated silence to the first piece that reads a file; null when the track has
// none.
const TrackDataChain* dataPiece(const Track* t)
{
    const TrackDataChain* p = t->firstPiece();
    while (p && p->kind() != TrackData::PIECE_FILE)
        p = p->next();
    return p;
}

TEST(CueSheet, TwoModeTwoTracksWithPregapInTheBin)
{
    // The BIN holds 1000 blocks, which the two tracks share out without a rest: 300 and 700.
    Image image(fixture("xa-two-tracks.cue"), 2352 * 1000);
    LogCapture log;
    auto toc = image.read();
    ASSERT_NE(toc, nullptr) << log.dump();
    EXPECT_EQ(toc->discType(), Toc::CD_ROM_XA);
    ASSERT_EQ(toc->trackCount(), 2);
    const Track* t1 = toc->findTrackEntry(1)->track;
    const Track* t2 = toc->findTrackEntry(2)->track;
    EXPECT_EQ(t1->mode(), TrackData::MODE2_RAW);
    EXPECT_EQ(t1->length().blocks(), 300);
    EXPECT_EQ(t1->start().blocks(), 0);
    EXPECT_EQ(t2->length().blocks(), 700);
    EXPECT_EQ(t2->start().blocks(), 150);
    // The track's own start counts from its pre-gap, the entry's start from the beginning of the
    // disc: 300 blocks of track 1 plus 150 of pre-gap put index 1 at 450.
    EXPECT_EQ(toc->findTrackEntry(2)->start.blocks(), 450);
    ASSERT_EQ(t2->pieceCount(), 1);
    // The piece begins with the pre-gap at block 300, not at index 1, because those 150 blocks lie
    // in the BIN.
    EXPECT_EQ(t2->firstPiece()->offset(), 300u * 2352);
    EXPECT_EQ(t2->firstPiece()->length(), 700u * 2352);
    EXPECT_EQ(std::string(t2->firstPiece()->fileName()), image.dir.file("x.bin"));
    EXPECT_EQ(toc->checkTracks(), 0) << log.dump();
}

TEST(CueSheet, AudioPregapFlagsIndexMarksAndCatalog)
{
    // 375 audio blocks, then 300 data blocks of 2048 bytes, then 100 bytes that do not fill a
    // block.
    const uint64_t size = 375 * 2352 + 300 * 2048 + 100;
    Image image(fixture("audio-data.cue"), size, "audio disc.bin");
    LogCapture log;
    auto toc = image.read();
    ASSERT_NE(toc, nullptr) << log.dump();
    EXPECT_EQ(toc->discType(), Toc::CD_ROM);
    EXPECT_EQ(toc->catalogText(), "0123456789012");
    const Track* audio = toc->findTrackEntry(1)->track;
    EXPECT_TRUE(audio->copyPermitted());
    EXPECT_TRUE(audio->preEmphasis());
    EXPECT_TRUE(audio->fourChannelAudio());
    EXPECT_EQ(audio->isrc(), "USABC0412345");
    // The 150 blocks of pre-gap are generated silence and add to the track, though the BIN
    // supplies only 375.
    EXPECT_EQ(audio->length().blocks(), 150 + 375);
    EXPECT_EQ(audio->start().blocks(), 150);
    ASSERT_EQ(audio->indexCount(), 1);
    EXPECT_EQ(audio->indexMark(0).blocks(), 75);
    const TrackDataChain* silence = audio->firstPiece();
    EXPECT_EQ(silence->kind(), TrackData::PIECE_ZERO);
    // An audio block of 2352 bytes is 588 samples of 4 bytes.
    EXPECT_EQ(silence->length(), 150u * 588);
    const TrackDataChain* samples = dataPiece(audio);
    ASSERT_NE(samples, nullptr);
    EXPECT_EQ(samples->offset(), 0u);
    EXPECT_EQ(samples->length(), 375u * 588);
    EXPECT_FALSE(samples->swapSamples()) << "MOTOROLA samples are big-endian already";

    const Track* data = toc->findTrackEntry(2)->track;
    EXPECT_FALSE(data->isrcValid());
    EXPECT_EQ(data->mode(), TrackData::MODE1);
    // Only the audio that is in the file moves the data along; the 150 silent blocks before it
    // take no bytes of the BIN.
    EXPECT_EQ(dataPiece(data)->offset(), 375u * 2352);
    // The 100 bytes after the last whole block are written, completed with zeros.
    EXPECT_EQ(dataPiece(data)->length(), 300u * 2048 + 100);
    EXPECT_EQ(data->length().blocks(), 301);
    EXPECT_TRUE(log.contains("audio disc.bin\" is not a multiple of block size: its last 100 bytes were "
                             "written as the last block of track 2, completed with 1948 bytes of zeros.",
        logWARN))
        << log.dump();
    EXPECT_TRUE(log.contains("ISRC: USABC0412345", logDEBUG));
}

TEST(CueSheet, BinaryAudioIsSwappedAndTrackOneMayStartLate)
{
    // Track 1 begins at block 150 and track 2 at block 525, which leaves 375 blocks of audio
    // between them.
    Image image(
        "FILE \"x.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:02:00\nTRACK 02 MODE1/2048\nINDEX 01 00:07:00\n",
        525 * 2352 + 300 * 2048);
    LogCapture log;
    auto toc = image.read();
    ASSERT_NE(toc, nullptr) << log.dump();
    const Track* audio = toc->findTrackEntry(1)->track;
    // BINARY samples are little-endian, the reverse of the MOTOROLA case, so the piece must ask
    // for swapping.
    EXPECT_TRUE(dataPiece(audio)->swapSamples());
    // The 150 blocks before the first index belong to no track.
    EXPECT_EQ(dataPiece(audio)->offset(), 150u * 2352);
    EXPECT_EQ(audio->length().blocks(), 375);
    // The byte offset counts the blocks before track 2 at the audio block size, since its own
    // 2048-byte blocks begin only here.
    EXPECT_EQ(dataPiece(toc->findTrackEntry(2)->track)->offset(), 525u * 2352);
    EXPECT_EQ(toc->findTrackEntry(2)->track->length().blocks(), 300);
}

TEST(CueSheet, RefusedSheets)
{
    const std::string head = "FILE \"x.bin\" BINARY\n";
    std::string hundredTracks = head, manyIndexes = head + "TRACK 01 MODE1/2048\n";
    // Each track starts one block after the one before, with the seconds carried at 75: i = 80
    // gives 00:11:5. The starts thus keep increasing, and the number of tracks is what the case
    // tests.
    for (int i = 0; i < 100; ++i)
        hundredTracks += "TRACK " + std::to_string(i + 1)
            + " MODE1/2048\nINDEX 01 00:" + std::to_string(10 + i / 75) + ":" + std::to_string(i % 75) + "\n";
    // Writes 101 INDEX lines, all numbered 01, with the frame going back to 0 after 74 to stay a
    // legal value.
    for (int i = 0; i <= 100; ++i)
        manyIndexes += "INDEX 01 00:02:" + std::to_string(i % 75) + "\n";
    struct Case {
        const char* what;
        std::string text;
        // The size matters where the sheet is sound but the BIN is not. In "BIN too short" track 2
        // starts at 00:05:00, block 375, exactly where a file of 375 blocks ends, so nothing is
        // left for it. The 1001 extra bytes of the audio case are 250 samples and one byte, which
        // cannot be completed with silence, unlike a rest that is a multiple of 4. Cases with 0
        // are refused before the length of the BIN counts.
        uint64_t bin;
        // Part of a logged message, not the whole of it, so a case can leave out the folder of the
        // BIN and other text that changes from run to run.
        std::string message;
    } cases[] = {
        { "first INDEX 00 alone", head + "TRACK 01 AUDIO\nINDEX 00 00:00:00\n", 2352 * 300,
            "x.cue:2: Track 1: Missing Index 1." },
        { "seconds of 60", head + "TRACK 01 AUDIO\nINDEX 01 00:60:00\n", 2352 * 300,
            "x.cue:3: Illegal second field: 60" },
        { "frames of 75", head + "TRACK 01 AUDIO\nINDEX 01 00:00:75\n", 2352 * 300,
            "x.cue:3: Illegal fraction field: 75" },
        { "huge minutes", head + "TRACK 01 AUDIO\nINDEX 01 900000:00:00\n", 2352 * 300,
            "x.cue:3: Illegal minute field: 900000" },
        { "number overflow", head + "TRACK 01 AUDIO\nINDEX 01 00:00:99999999999\n", 2352 * 300,
            "x.cue:3: syntax error at \"99999999999\" number out of range" },
        { "non-increasing starts",
            head + "TRACK 01 MODE1/2048\nINDEX 01 00:00:00\nTRACK 02 MODE1/2048\nINDEX 01 00:00:00\n",
            2048 * 300, "x.cue:5: Invalid start offset for track 2." },
        { "BIN too short",
            head + "TRACK 01 MODE1/2048\nINDEX 01 00:00:00\nTRACK 02 MODE1/2048\nINDEX 01 00:05:00\n",
            2048 * 375, "x.cue:5: Length of bin file \"" },
        { "missing BIN", head + "TRACK 01 MODE1/2048\nINDEX 01 00:00:00\n", UINT64_MAX,
            "x.cue:1: Cannot open bin file '" },
        { "audio ending in part of a sample", head + "TRACK 01 AUDIO\nINDEX 01 00:00:00\n", 2352 * 300 + 1001,
            "x.cue:3: Length of bin file \"" },
        { "a text beyond ISO 8859-1",
            head + "TRACK 01 AUDIO\n  TITLE \"Café 日本語 日\"\nINDEX 01 00:00:00\n", 2352 * 300,
            "x.cue:3: TITLE \"Café 日本語 日\" holds characters CD-TEXT cannot hold: "
            "日本語 (CD-TEXT is written in ISO 8859-1, Western European letters)." },
        { "unknown file type", "FILE \"x.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", 2352 * 300,
            "x.cue:1: Illegal token: WAVE" },
        { "lower-case title", head + "title \"x\"\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", 2352 * 300,
            "x.cue:2: Illegal token: title" },
        { "REM glued to its word", "REMARK x\n" + head + "TRACK 01 AUDIO\nINDEX 01 00:00:00\n", 2352 * 300,
            "x.cue:1: Illegal token: REMARK" },
        { "TITLE without a text", head + "TITLE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", 2352 * 300,
            "x.cue:3: Illegal token: \n" },
        { "CDTEXTFILE without a name", "CDTEXTFILE \"\"\n" + head + "TRACK 01 AUDIO\nINDEX 01 00:00:00\n",
            2352 * 300, "x.cue:1: CDTEXTFILE names no file." },
        { "CDTEXTFILE missing", "CDTEXTFILE \"none.cdt\"\n" + head + "TRACK 01 AUDIO\nINDEX 01 00:00:00\n",
            2352 * 300, "x.cue:1: Cannot read CD-TEXT file '" },
        { "CDTEXTFILE in a track", head + "TRACK 01 AUDIO\nCDTEXTFILE \"t.cdt\"\nINDEX 01 00:00:00\n",
            2352 * 300, "x.cue:3: syntax error at \"CDTEXTFILE\" missing { Index Pregap Flags Isrc Title" },
        { "FLAGS alone", head + "TRACK 01 AUDIO\nFLAGS\nINDEX 01 00:00:00\n", 2352 * 300,
            "x.cue:4: syntax error at \"INDEX\" missing { 4CH DCP PRE }" },
        { "no INDEX", head + "TRACK 01 AUDIO\nTRACK 02 AUDIO\n", 2352 * 300,
            "x.cue:3: syntax error at \"TRACK\" missing { Index Pregap Flags Isrc Title Performer Songwriter "
            "}" },
        { "no track", head, 2352 * 300,
            "x.cue:2: syntax error at \"EOF\" missing { File Catalog Title Performer Songwriter CdTextFile "
            "TrackDef }" },
        { "colon missing", head + "TRACK 01 AUDIO\nINDEX 01 00 00:00\n", 2352 * 300,
            "x.cue:3: syntax error at \"00\" missing :" },
        { "index 1 before the first index", head + "TRACK 01 AUDIO\nINDEX 00 00:04:00\nINDEX 01 00:02:00\n",
            2352 * 1000, "x.cue:4: Invalid offset for Index 1 of track 1." },
        { "descending index", head + "TRACK 01 AUDIO\nINDEX 01 00:02:00\nINDEX 02 00:01:00\n", 2352 * 1000,
            "x.cue:4: Invalid offset for index 2 of track 1." },
        { "100 tracks", hundredTracks, 0, "x.cue:200, Too many tracks." },
        // What the disc model cannot carry as written is refused, naming the line.
        { "POSTGAP",
            head + "TRACK 01 AUDIO\nINDEX 01 00:00:00\nPOSTGAP 00:02:00\nTRACK 02 AUDIO\nINDEX 01 00:10:00\n",
            2352 * 1500, "x.cue:4: Track 1: POSTGAP is not supported." },
        { "INDEX 00 and 02 without 01", head + "TRACK 01 AUDIO\nINDEX 00 00:00:00\nINDEX 02 00:04:00\n",
            2352 * 1000, "x.cue:4: Track 1: Missing Index 1." },
        { "first INDEX 02", head + "TRACK 01 AUDIO\nINDEX 02 00:00:00\nINDEX 03 00:04:00\n", 2352 * 1000,
            "x.cue:2: Track 1: Missing Index 1." },
        { "index numbers skip", head + "TRACK 01 AUDIO\nINDEX 01 00:00:00\nINDEX 03 00:04:00\n", 2352 * 1000,
            "x.cue:4: Index number 3 is out of sequence, expected 2." },
        { "track numbers skip",
            head + "TRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 03 AUDIO\nINDEX 01 00:10:00\n", 2352 * 1500,
            "x.cue:4: Track number 3 is out of sequence, expected 2." },
        { "first track 02", head + "TRACK 02 AUDIO\nINDEX 01 00:00:00\n", 2352 * 1000,
            "x.cue:2: Track number 2 is out of sequence, expected 1." },
        { "second FILE between tracks",
            head
                + "TRACK 01 AUDIO\nINDEX 01 00:00:00\nFILE \"y.bin\" BINARY\nTRACK 02 AUDIO\nINDEX 01 "
                  "00:00:00\n",
            2352 * 1000, "x.cue:4: Only one data file is supported." },
        { "short catalog", "CATALOG 012345678901\n" + head + "TRACK 01 AUDIO\nINDEX 01 00:00:00\n",
            2352 * 1000, "x.cue:1: Illegal catalog number: 012345678901." },
        { "bad ISRC", head + "TRACK 01 AUDIO\nISRC USABC0412ABC\nINDEX 01 00:00:00\n", 2352 * 1000,
            "x.cue:3: Illegal ISRC code: USABC0412ABC." },
        { "100 index entries", manyIndexes, 0, "Too many index marks." },
    };
    for (const Case& c : cases) {
        Image image(c.text, c.bin);
        LogCapture log;
        // The checks in this loop do not stop the test, so one wrong case still lets the others
        // run.
        EXPECT_EQ(image.read(), nullptr) << c.what;
        std::string message = c.message;
        // Messages that begin with the sheet's name are logged with its full path. The first five
        // characters, "x.cue", are replaced by it, so "x.cue:2: ..." becomes the path followed by
        // ":2: ..."; other messages are searched for as they stand.
        if (message.rfind("x.cue", 0) == 0)
            message = image.cue + message.substr(5);
        EXPECT_TRUE(log.contains(message)) << c.what << "\n" << log.dump();
    }
}

// Sheets saved by today's editors: a byte-order mark first, texts in UTF-8, which CD-TEXT
// carries as ISO 8859-1; sheets of older programs hold ISO 8859-1 already. A field a track
// lacks is empty, but the performer, which is the disc's.
TEST(CueSheet, TextsOfSheetsInUtf8AndIso8859)
{
    // Track 3 has no texts and tracks 1 and 2 lack some, so both the empty fields and the
    // performer taken from the disc can be checked.
    const std::string tracks
        = "FILE \"x.bin\" BINARY\nTRACK 01 AUDIO\nTITLE \"Café Müller\"\nINDEX 01 00:00:00\n"
          "TRACK 02 AUDIO\nTITLE \"Zwei\"\nSONGWRITER \"Ünal\"\nINDEX 01 00:05:00\n"
          "TRACK 03 AUDIO\nINDEX 01 00:10:00\n";
    struct Case {
        const char* what;
        // The byte-order mark is a string literal of its own because a hexadecimal escape takes in
        // every hexadecimal digit after it: joined to CATALOG, the last one would swallow the C
        // and the A.
        std::string text;
    } cases[] = {
        { "UTF-8", "CATALOG 0123456789012\nPERFORMER \"Die Band\"\nTITLE \"Album\"\n" + tracks },
        { "UTF-8 after a byte-order mark",
            "\xEF\xBB\xBF"
            "CATALOG 0123456789012\nPERFORMER \"Die Band\"\nTITLE \"Album\"\n"
                + tracks },
        { "ISO 8859-1",
            "CATALOG 0123456789012\nPERFORMER \"Die Band\"\nTITLE \"Album\"\nFILE \"x.bin\" BINARY\n"
            "TRACK 01 AUDIO\nTITLE \"Caf\xE9 M\xFCller\"\nINDEX 01 00:00:00\n"
            "TRACK 02 AUDIO\nTITLE \"Zwei\"\nSONGWRITER \"\xDCnal\"\nINDEX 01 00:05:00\n"
            "TRACK 03 AUDIO\nINDEX 01 00:10:00\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 1125 blocks are 15 seconds, which gives each of the three tracks 375 blocks.
        Image image(c.text, 2352 * 1125);
        LogCapture log;
        auto toc = image.read();
        ASSERT_NE(toc, nullptr) << log.dump();
        EXPECT_EQ(toc->catalogText(), "0123456789012");
        // Tells an item with an empty text from one that does not exist: the second gives
        // "(none)", which would fail the comparisons with "" below.
        auto text = [&](int track, int type) {
            const CdTextItem* item = toc->findCdTextItem(track, 0, type);
            return item ? item->text() : std::string("(none)");
        };
        // One expected value serves all three sheets: the UTF-8 pair C3 A9 must come out as the
        // single byte E9, and a sheet that already holds E9 must keep it.
        EXPECT_EQ(text(1, CdTextItem::TITLE), "Caf\xE9 M\xFCller");
        EXPECT_EQ(text(2, CdTextItem::SONGWRITER), "\xDCnal");
        EXPECT_EQ(text(3, CdTextItem::TITLE), "") << "not the album's";
        EXPECT_EQ(text(0, CdTextItem::SONGWRITER), "");
        EXPECT_EQ(text(1, CdTextItem::SONGWRITER), "");
        // The performer is the exception to the empty fields: track 3 names none and gets the
        // disc's.
        EXPECT_EQ(text(3, CdTextItem::PERFORMER), "Die Band");
        EXPECT_EQ(toc->checkCdTextData(), 0) << log.dump();
    }

    // Texts that are no UTF-8 stand as they are, byte for byte.
    for (const std::string& latin1 :
        { std::string("\xC3\xA9t\xE9"), std::string("\xE9\xE8"), std::string("\xFF") }) {
        // The first text starts with a valid UTF-8 pair but ends in a lone E9. The whole text must
        // then stay unconverted; changing just the valid pair would mix two readings in one title.
        // The others have no valid sequence at all: E9 needs continuation bytes after it, and FF
        // does not occur in UTF-8.
        Image image("FILE \"x.bin\" BINARY\nTRACK 01 AUDIO\nTITLE \"" + latin1 + "\"\nINDEX 01 00:00:00\n",
            2352 * 300);
        LogCapture log;
        auto toc = image.read();
        ASSERT_NE(toc, nullptr) << log.dump();
        EXPECT_EQ(toc->findCdTextItem(1, 0, CdTextItem::TITLE)->text(), latin1);
    }
}

// A BIN that ends in part of a block: the part is written, completed with silence or zeros, and
// a warning says so.
TEST(CueSheet, ABinEndingInPartOfABlockIsCompleted)
{
    struct Case {
        const char* mode;
        uint64_t blockSize;
        // Bytes beyond the last whole block. The audio case uses 1000, which is 250 whole samples
        // and leaves 1352 bytes of silence to add; the last case leaves a single byte, the
        // smallest possible filling.
        uint64_t over;
        const char* filler;
    } cases[] = {
        { "AUDIO", 2352, 1000, "silence" },
        { "MODE2/2352", 2352, 4, "zeros" },
        { "MODE1/2048", 2048, 2047, "zeros" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Image image(std::string("FILE \"x.bin\" BINARY\nTRACK 01 ") + c.mode + "\nINDEX 01 00:00:00\n",
            750 * c.blockSize + c.over);
        LogCapture log;
        auto toc = image.read();
        ASSERT_NE(toc, nullptr) << log.dump();
        const Track* track = toc->findTrackEntry(1)->track;
        // The part counts as a full block, so 750 becomes 751 in each mode.
        EXPECT_EQ(track->length().blocks(), 751);
        // Brings both kinds of length to bytes, as an audio piece counts samples of 4 bytes.
        const uint64_t unit = track->mode() == TrackData::AUDIO ? 4 : 1;
        // The piece keeps the true length of the file and is not rounded up to a block: for audio
        // 750 * 2352 + 1000 = 1765000 bytes, or 441250 samples.
        EXPECT_EQ(dataPiece(track)->length() * unit, 750 * c.blockSize + c.over);
        EXPECT_TRUE(log.contains("x.bin\" is not a multiple of block size: its last " + std::to_string(c.over)
                + " bytes were written as the last block of track 1, completed with "
                + std::to_string(c.blockSize - c.over) + " bytes of " + c.filler + ".",
            logWARN))
            << log.dump();
    }
}

// One reading must report errors from three different lines, which shows that the parser goes on
// after the first one.
TEST(CueSheet, ReportsEveryErrorOfABrokenSheet)
{
    Image image(fixture("broken.cue"), 2352 * 300);
    LogCapture log;
    EXPECT_EQ(image.read(), nullptr);
    const std::string p = image.cue;
    EXPECT_TRUE(log.contains(p + ":4: syntax error at \"INDEX\" missing { 4CH DCP PRE }")) << log.dump();
    EXPECT_TRUE(log.contains(p + ":5: Illegal token: GENRE")) << log.dump();
    EXPECT_TRUE(log.contains(p + ":6: Track 2: Missing Index 1.")) << log.dump();
    // What the parser printed while its output was captured is logged too, as a dump under the
    // parser's name.
    EXPECT_TRUE(log.contains("cueParser: Dump of 'stderr'", logDUMP)) << log.dump();
}

TEST(CueSheet, TheFileLineNamesTheBinWhereverItStands)
{
    // All cases share one folder and rewrite the same sheet.cue, so the BIN files lie ready
    // whichever one the FILE line names.
    TempDir dir;
    const std::string blocks(2352 * 300, '\0');
    dir.write("a b.bin", blocks);
    dir.write("sub/c.bin", blocks);
    dir.write("q.bin", blocks);
    // Has the sheet's own name, and is therefore the BIN taken when the sheet has no FILE line.
    dir.write("sheet.bin", blocks);
    const std::string track = "TRACK 01 MODE2/2352\nINDEX 01 00:00:00\n";
    struct Case {
        const char* what;
        std::string head;
        // Holds the full path with forward slashes, also where the sheet separates folders with a
        // backslash.
        std::string expected; // the BIN the toc reads, empty when the sheet is refused
        std::string error;
    } cases[] = {
        { "double quotes with a space", "FILE \"a b.bin\" BINARY\r\n", dir.file("a b.bin"), "" },
        { "after a catalog line", "CATALOG 0123456789012\nFILE \"q.bin\" BINARY\n", dir.file("q.bin"), "" },
        { "unquoted", "FILE q.bin BINARY\n", dir.file("q.bin"), "" },
        { "backslash separator", "FILE \"sub\\c.bin\" BINARY\n", dir.file("sub/c.bin"), "" },
        { "absolute name", "FILE \"" + dir.file("q.bin") + "\" BINARY\n", dir.file("q.bin"), "" },
        { "no file line", "CATALOG 0123456789012\n", dir.file("sheet.bin"), "" },
        { "named file missing", "FILE \"none.bin\" BINARY\n", "",
            "Cannot open bin file '" + dir.file("none.bin") + "': No such file or directory" },
        { "two data files", "FILE \"q.bin\" BINARY\nFILE \"sheet.bin\" BINARY\n", "",
            "sheet.cue:2: Only one data file is supported." },
    };
    for (const Case& c : cases) {
        const std::string cue = dir.write("sheet.cue", c.head + track);
        LogCapture log;
        std::unique_ptr<Toc> toc(Toc::read(cue.c_str()));
        // For a refused sheet the message is checked and the case ends here, as there is no track
        // to look at.
        if (c.expected.empty()) {
            EXPECT_EQ(toc, nullptr) << c.what;
            EXPECT_TRUE(log.contains(c.error, logERR)) << c.what << "\n" << log.dump();
            continue;
        }
        ASSERT_NE(toc, nullptr) << c.what << "\n" << log.dump();
        EXPECT_STREQ(dataPiece(toc->findTrackEntry(1)->track)->fileName(), c.expected.c_str()) << c.what;
    }
    // Without a sheet path there is nothing to look beside, so the result is empty even when a BIN
    // is named; a null path counts as an empty one.
    EXPECT_EQ(findCueBinFile("", "x.bin"), "");
    EXPECT_EQ(findCueBinFile(nullptr, ""), "");
    // The dot in the folder name must not be taken for the start of an extension: ".bin" is added
    // to "sheet", and "dir.d" stays whole.
    EXPECT_EQ(findCueBinFile("/nonexistent/dir.d/sheet", ""), "/nonexistent/dir.d/sheet.bin");
    // An extension in capitals is replaced like a small one, and the name is formed although no
    // such file exists.
    EXPECT_EQ(findCueBinFile("/nonexistent/sheet.CUE", ""), "/nonexistent/sheet.bin");

    // A single-quoted name with a space fails the parser.
    const std::string cue
        = dir.write("quoted.cue", "FILE 's p.bin' BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
    LogCapture log;
    EXPECT_EQ(Toc::read(cue.c_str()), nullptr);
    // Single quotes do not hold a name together: it ends at the space, and the rest, p.bin',
    // stands where the file type should be.
    EXPECT_TRUE(log.contains("Illegal token: p.bin'")) << log.dump();
}

// Calls the parser directly, without a BIN, to see the records before a Toc is built from them.
TEST(CueSheet, ParsesRecords)
{
    std::string text = fixture("unquoted.cue");
    std::vector<CueTrackRecord> records;
    LogCapture log;
    ASSERT_TRUE(parseCueSheet(text.data(), text.size(), "u.cue", &records)) << log.dump();
    // Must stop the test on a mismatch, because the lines below index both records.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].mode, TrackData::MODE1_RAW);
    EXPECT_EQ(records[0].flags, CueTrackRecord::FLAG_LITTLE_ENDIAN);
    EXPECT_EQ(records[1].mode, TrackData::MODE2_FORM_MIX);
    // 750 blocks are 00:10:00. As the track has a single index position, the first position and
    // the list hold the same value.
    EXPECT_EQ(records[1].firstIndexPosition, 750);
    EXPECT_EQ(records[1].indexPositions, std::vector<int32_t>({ 750 }));

    // With no records no track reads the BIN, so an existing file of any content will do, here the
    // sheet itself. The result is an empty Toc rather than null.
    Toc* empty
        = buildTocFromCue("e.cue", sourcePath("engine/disc/tests/fixtures/cue/unquoted.cue").c_str(), {});
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->trackCount(), 0);
    // buildTocFromCue hands the Toc over to the caller, who has to delete it.
    delete empty;
}

} // namespace
