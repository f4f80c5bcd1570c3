/*
 * Checks how the text of a toc file becomes tokens, then a Toc, and what is logged when the text
 * is refused. The lexer tests drive TocFileLexer directly, while the parser tests go through
 * parse() or Toc::read() and walk the resulting tracks and their chains of pieces. A LogCapture
 * set up before parsing collects the messages, and errors() reduces them to the lines that the
 * tests compare exactly. A refused text gives a null Toc, so tests that expect success assert the
 * pointer before they look inside. Expected positions are in blocks, 75 to the second, and text is
 * passed from memory unless the test needs real files.
 */
#include "engine/disc/TocFileParser.h"
#include "engine/disc/Toc.h"
#include "engine/disc/TocFileLexer.h"

#include "testing/LogCapture.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using testing_support::LogCapture;
using testing_support::TempDir;

namespace
{

// The caller owns the Toc, and null means the text was refused. The path is not opened for the
// text: it prefixes the messages and gives the folder that relative data file names start from.
std::unique_ptr<Toc> parse(const std::string& text, const char* path = "/discs/t.toc")
{
    return std::unique_ptr<Toc>(parseTocText(text.data(), text.size(), path));
}

// Stops at TOC_EOF and leaves that token out, so the size of the result is the number of real
// tokens.
std::vector<TocFileToken> lex(const std::string& text)
{
    TocFileLexer lexer(text.data(), text.size(), "t.toc");
    std::vector<TocFileToken> out;
    for (TocFileToken t = lexer.next(); t.kind != TOC_EOF; t = lexer.next())
        out.push_back(t);
    return out;
}

// Gives null when the disc has no track of that number. The Track stays part of the Toc, so it
// must not be used after the Toc is gone.
const Track* track(const Toc& toc, int n)
{
    const TocTrackEntry* e = toc.findTrackEntry(n);
    return e ? e->track : nullptr;
}

// The error-level lines and the captured "missing" lines, in order.
std::vector<std::string> errors(const LogCapture& log)
{
    std::vector<std::string> out;
    // rfind with position 0 is a prefix test. Other dump lines, such as the "Dump of 'stderr'"
    // heading, are left out, so the expected lists hold messages only.
    for (const auto& l : log.lines)
        if (l.level == logERR || (l.level == logDUMP && l.text.rfind("missing", 0) == 0))
            out.push_back(l.text);
    return out;
}

} // namespace

TEST(TocFileLexer, TokensStringsAndComments)
{
    // After C++ unescaping the lexer sees "a\"b\101\x\189\777" in quotes. ENDEN has no space in it
    // on purpose: keywords need no separator, so it splits into END and EN. The word TRACK inside
    // the comment must give no token.
    const auto t = lex("TRACK MODE2_FORM_MIX RW_RAW // a comment TRACK\n  CD_ROM_XA ENDEN 12:34 # { } ,\n"
                       "\"a\\\"b\\101\\x\\189\\777\"");
    // A string is not one token: its quotes, plain runs and escapes come separately, and the
    // parser joins them. There is no string token for the 89 of \189, so the octal token takes all
    // three digits and only its value stops at the 8.
    const std::vector<TocToken> kinds = { TOC_TRACK, TOC_MODE2_FORM_MIX, TOC_RW_RAW, TOC_CD_ROM_XA, TOC_END,
        TOC_LANG_EN, TOC_INTEGER, TOC_COLON, TOC_INTEGER, TOC_HASH, TOC_LBRACE, TOC_RBRACE, TOC_COMMA,
        TOC_BEGIN_STRING, TOC_STRING, TOC_STRING_QUOTE, TOC_STRING, TOC_STRING_OCTAL, TOC_STRING, TOC_STRING,
        TOC_STRING_OCTAL, TOC_STRING_OCTAL, TOC_END_STRING };
    // Sizes must match before the loop, since it indexes both lists with the same i.
    ASSERT_EQ(t.size(), kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i)
        EXPECT_EQ(t[i].kind, kinds[i]) << i << " " << t[i].text;
    // CD_ROM_XA stands after the newline that ends the comment, so that newline has to be counted
    // too.
    EXPECT_EQ(t[3].line, 2);
    EXPECT_EQ(t[6].text, "12");
    EXPECT_EQ(t[17].text, "A"); // \101
    EXPECT_EQ(t[18].text, "\\"); // a backslash that starts no escape
    EXPECT_EQ(t[20].text, "\001"); // \189: octal stops at the 8
    EXPECT_EQ(t[21].text, "\377"); // \777 cut to a byte
    // These names are what the "missing" lines of syntax errors print, so changing one changes the
    // messages expected in RefusedInputs. They often differ from the keyword: TRACK is listed as
    // TrackDef, but FILE as FILE.
    EXPECT_STREQ(tocTokenName(TOC_TRACK), "TrackDef");
    EXPECT_STREQ(tocTokenName(TOC_AUDIO_FILE_CLASS), "AudioFile");
    EXPECT_STREQ(tocTokenName(TOC_FILE), "FILE");
    EXPECT_STREQ(tocTokenName(TOC_SIZE_INFO), "SizeInfo");
    EXPECT_STREQ(tocTokenName(TOC_LANG_EN), "LangEn");
    EXPECT_STREQ(tocTokenName(TOC_LBRACE), "\\{");
    EXPECT_STREQ(tocTokenName(70), "\\}");
}

// Keywords are case-sensitive, so "track" is illegal, and it is reported as one word rather than
// letter by letter. The tab is dropped from the string and splits it into two string tokens, a and
// b, without ending it.
TEST(TocFileLexer, IllegalTokensAreReportedAndSkipped)
{
    LogCapture log;
    const std::string text = "TRACK track\n\"a\tb\"";
    TocFileLexer lexer(text.data(), text.size(), "t.toc");
    std::vector<TocToken> kinds;
    for (TocFileToken t = lexer.next(); t.kind != TOC_EOF; t = lexer.next())
        kinds.push_back(t.kind);
    EXPECT_EQ(kinds,
        (std::vector<TocToken> { TOC_TRACK, TOC_BEGIN_STRING, TOC_STRING, TOC_STRING, TOC_END_STRING }));
    EXPECT_EQ(lexer.errorCount(), 2);
    EXPECT_EQ(errors(log),
        (std::vector<std::string> { "t.toc:1: Illegal token: track", "t.toc:2: Illegal token: \t" }));
}

TEST(TocFileParser, ReadsTracksPiecesAndMarks)
{
    TempDir dir;
    // 20 blocks of 2048 bytes, the block size of MODE1, so that DATAFILE without a length gives
    // exactly 20 blocks.
    dir.write("data.bin", std::string(2048 * 20, '\0'));
    LogCapture log;
    // Times are minutes:seconds:blocks, so 00:01:00 is one second or 75 blocks. Track 3 also
    // writes a time with single digits, 0:4:0.
    auto toc = parse(R"(// a disc
CD_ROM
CATALOG "1234567890123"
TRACK MODE1
  COPY
  PREGAP 00:02:00
  DATAFILE "data.bin"
  ZERO MODE0 2336
  INDEX 00:00:10
TRACK AUDIO
  NO COPY PRE_EMPHASIS FOUR_CHANNEL_AUDIO
  ISRC "DEA123456789"
  FILE "a.raw" SWAP #44 1000 00:05:00
  SILENCE 00:01:00
  START 00:01:00
  END 00:05:00
  INDEX 00:02:00
TRACK AUDIO
  NO ISRC "USXYZ9912345" COPY NO COPY COPY
  AUDIOFILE "-" 0 00:04:00
  START
  FILE "b.raw" 0 0:4:0
)",
        (dir.path() / "disc.toc").c_str());
    ASSERT_NE(toc, nullptr) << log.dump();
    EXPECT_EQ(toc->discType(), Toc::CD_ROM);
    EXPECT_EQ(toc->catalogText(), "1234567890123");
    ASSERT_EQ(toc->trackCount(), 3);

    const Track* t1 = track(*toc, 1);
    EXPECT_EQ(t1->mode(), TrackData::MODE1);
    EXPECT_TRUE(t1->copyPermitted());
    EXPECT_EQ(t1->start().blocks(), 150);
    // The pre-gap of 2 seconds gives 150 blocks, the file 20, and the 2336 bytes of MODE0 zeros
    // one more.
    EXPECT_EQ(t1->length().blocks(), 150 + 20 + 1);
    const TrackDataChain* p = t1->firstPiece();
    ASSERT_NE(p, nullptr);
    // PREGAP leaves a piece of its own at the head of the chain, here zeros in the track's mode
    // because this is a data track.
    EXPECT_EQ(p->kind(), TrackData::PIECE_ZERO);
    EXPECT_EQ(p->length(), 150u * 2048);
    p = p->next();
    EXPECT_EQ(p->fileName(), (dir.path() / "data.bin").string()) << "relative to the toc file's folder";
    EXPECT_EQ(p->length(), 2048u * 20) << "length taken from the file";
    p = p->next();
    EXPECT_EQ(p->mode(), TrackData::MODE0);
    EXPECT_EQ(p->length(), 2336u);
    ASSERT_EQ(t1->indexCount(), 1);
    // Kept as written, 10 blocks, although the pre-gap is 150 blocks long: index marks count from
    // the track start, not from the beginning of the pre-gap.
    EXPECT_EQ(t1->indexMark(0).blocks(), 10);

    const Track* t2 = track(*toc, 2);
    EXPECT_FALSE(t2->copyPermitted());
    EXPECT_TRUE(t2->preEmphasis());
    EXPECT_TRUE(t2->fourChannelAudio());
    EXPECT_EQ(t2->isrc(), "DEA123456789");
    p = t2->firstPiece();
    EXPECT_TRUE(p->swapSamples());
    EXPECT_EQ(p->offset(), 44u);
    EXPECT_EQ(p->startSample(), 1000u) << "a plain number counts samples";
    // A block of audio is 588 samples, so 5 seconds are 588 * 75 * 5 = 220500 samples.
    EXPECT_EQ(p->length(), 588u * 75 * 5);
    EXPECT_EQ(t2->length().blocks(), 75 * 6);
    EXPECT_EQ(t2->start().blocks(), 75);
    ASSERT_EQ(t2->indexCount(), 2) << "the index mark and the post-gap's";
    EXPECT_EQ(t2->indexMark(0).blocks(), 150);
    // END 00:05:00 is block 375 counted from the beginning of the track, pre-gap included. Less
    // the start at 75 this gives the mark at 300, while end() keeps the 375.
    EXPECT_EQ(t2->indexMark(1).blocks(), 300);
    EXPECT_EQ(t2->end().blocks(), 375);

    const Track* t3 = track(*toc, 3);
    EXPECT_TRUE(t3->copyPermitted()) << "NO COPY COPY turns it on again";
    EXPECT_EQ(t3->firstPiece()->kind(), TrackData::PIECE_STDIN);
    EXPECT_EQ(t3->start().blocks(), 300) << "START alone: the length so far";
    EXPECT_TRUE(errors(log).empty()) << log.dump();
}

// NO is remembered across statements it does not fit, such as ISRC or TWO_CHANNEL_AUDIO, and is
// used up by the first COPY or PRE_EMPHASIS. In track 1 it turns COPY off and leaves PRE_EMPHASIS
// on; in track 2, where the order is swapped, it is the other way round.
TEST(TocFileParser, NoAppliesToTheNextCopyOrPreEmphasis)
{
    auto toc = parse("TRACK AUDIO NO ISRC \"DEA123456789\" COPY PRE_EMPHASIS SILENCE 00:05:00\n"
                     "TRACK AUDIO NO TWO_CHANNEL_AUDIO PRE_EMPHASIS COPY SILENCE 00:05:00\n");
    ASSERT_NE(toc, nullptr);
    EXPECT_FALSE(track(*toc, 1)->copyPermitted());
    EXPECT_TRUE(track(*toc, 1)->preEmphasis());
    EXPECT_FALSE(track(*toc, 2)->preEmphasis());
    EXPECT_TRUE(track(*toc, 2)->copyPermitted());
}

TEST(TocFileParser, FileNamesKeepEscapesAndTakeWindowsSeparators)
{
    LogCapture log;
    // The raw string passes the backslashes on to the lexer untouched. Each DATAFILE states its
    // length, so the parser need not open a file to learn it.
    auto toc = parse(R"(TRACK MODE1
DATAFILE "/x/a \"q\"\011t\012n\134b.bin" 2048
DATAFILE "sub\dir\c.bin" 2048
DATAFILE "/abs/d.bin" 2048
)",
        "rel/t.toc");
    ASSERT_NE(toc, nullptr) << log.dump();
    const TrackDataChain* p = track(*toc, 1)->firstPiece();
    // \011, \012 and \134 become a tab, a newline and a backslash. The backslash made by an escape
    // stays one, whereas those typed in the next name turn into slashes.
    EXPECT_STREQ(p->fileName(), "/x/a \"q\"\tt\nn\\b.bin");
    p = p->next();
    const std::string relative = p->fileName();
    // The toc path itself is relative here, yet the name comes out absolute.
    EXPECT_EQ(relative[0], '/') << relative;
    EXPECT_NE(relative.find("/rel/sub/dir/c.bin"), std::string::npos) << relative;
    // "/rel/sub/dir/c.bin" has 18 characters, so a match at size - 18 means the name ends with it.
    EXPECT_EQ(relative.find("/rel/sub/dir/c.bin"), relative.size() - 18) << relative;
    EXPECT_STREQ(p->next()->fileName(), "/abs/d.bin");
}

TEST(TocFileParser, CdText)
{
    LogCapture log;
    auto toc = parse(R"(CD_DA
CD_TEXT {
  LANGUAGE_MAP { 0 : EN 1 : 8 }
  LANGUAGE 0 {
    TITLE "Album \"One\""
    PERFORMER ""
    GENRE { 0, 23, 82, 111, 99, 107, 0 }
    UPC_EAN "4006381333931"
  }
  LANGUAGE 1 { TITLE "Eins" }
}
TRACK AUDIO
  CD_TEXT { LANGUAGE 0 { TITLE "Song" ISRC "DEA123456789" } }
  SILENCE 00:04:00
)");
    ASSERT_NE(toc, nullptr) << log.dump();
    EXPECT_EQ(toc->cdTextLanguage(0), 9);
    EXPECT_EQ(toc->cdTextLanguage(1), 8);
    // The first argument is the track, with 0 for the disc as a whole, and the second is the
    // language block.
    EXPECT_EQ(toc->findCdTextItem(0, 0, CdTextItem::TITLE)->text(), "Album \"One\"");
    // An empty text is allowed here, unlike an empty CATALOG string, and still holds one byte of
    // data.
    EXPECT_EQ(toc->findCdTextItem(0, 0, CdTextItem::PERFORMER)->dataLength(), 1);
    const CdTextItem* genre = toc->findCdTextItem(0, 0, CdTextItem::GENRE);
    ASSERT_NE(genre, nullptr);
    EXPECT_EQ(genre->dataKind(), CdTextItem::BINARY);
    EXPECT_EQ(genre->dataLength(), 7);
    EXPECT_EQ(genre->data()[1], 23);
    EXPECT_EQ(toc->findCdTextItem(0, 1, CdTextItem::TITLE)->text(), "Eins");
    EXPECT_EQ(toc->findCdTextItem(1, 0, CdTextItem::TITLE)->text(), "Song");
    EXPECT_EQ(toc->findCdTextItem(1, 0, CdTextItem::ISRC)->text(), "DEA123456789");
}

// Toc files saved by today's editors: a byte-order mark first (read from a file and from
// memory), CD-TEXT typed in UTF-8, which is written in ISO 8859-1; escapes are bytes, and typed
// text that is no UTF-8 stands as it is.
TEST(TocFileParser, TextsOfFilesInUtf8)
{
    // The literal is split after the mark because a hex escape in C++ takes all hex digits that
    // follow, and the C of CD_DA is one. In PERFORMER, \351 is a toc escape, while the raw E9
    // bytes are not valid UTF-8, as a t or a quote follows them.
    const std::string text = "\xEF\xBB\xBF"
                             "CD_DA\nCD_TEXT { LANGUAGE_MAP { 0 : EN }\n"
                             "  LANGUAGE 0 { TITLE \"Café Müller\" PERFORMER \"Caf\\351 \xE9t\xE9\" "
                             "SONGWRITER \"Grüße \\\"ß\\\"\" } }\n"
                             "TRACK AUDIO\nSILENCE 00:04:00\n";
    TempDir dir;
    const std::string path = dir.write("utf8.toc", text);
    LogCapture log;
    std::unique_ptr<Toc> fromFile(Toc::read(path.c_str()));
    auto fromText = parse(text);
    for (const Toc* toc : { fromFile.get(), fromText.get() }) {
        ASSERT_NE(toc, nullptr) << log.dump();
        EXPECT_EQ(toc->findCdTextItem(0, 0, CdTextItem::TITLE)->text(), "Caf\xE9 M\xFCller");
        EXPECT_EQ(toc->findCdTextItem(0, 0, CdTextItem::PERFORMER)->text(), "Caf\xE9 \xE9t\xE9");
        // Two-byte UTF-8 letters shrink to one byte each, and the escaped quotes survive the
        // conversion. The expected literal is split so that the e is not read as part of the hex
        // escape.
        EXPECT_EQ(toc->findCdTextItem(0, 0, CdTextItem::SONGWRITER)->text(),
            "Gr\xFC\xDF"
            "e \"\xDF\"");
    }

    log.clear();
    EXPECT_EQ(parse("CD_TEXT { LANGUAGE 0 { TITLE \"Ab \\351 日本 本\" } }\nTRACK AUDIO\nSILENCE 00:04:00\n",
                  "t.toc"),
        nullptr);
    // The character that occurs twice is listed once. The text is quoted with the escape already
    // turned into its byte, E9, beside the UTF-8 as typed.
    EXPECT_EQ(errors(log),
        std::vector<std::string> {
            "t.toc:1: TITLE \"Ab \xE9 日本 本\" holds characters CD-TEXT cannot hold: 日本 "
            "(CD-TEXT is written in ISO 8859-1, Western European letters)." });
}

// Each input is refused with exactly these messages (error lines, then the captured
// "missing" lines of syntax errors, in order).
TEST(TocFileParser, RefusedInputs)
{
    TempDir dir;
    const std::string missing = (dir.path() / "none.bin").string();
    const std::string track = "TRACK AUDIO\n";
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> messages;
    } cases[] = {
        { "no track", "CD_DA\n",
            { "t.toc:2: syntax error at \"EOF\" ",
                "missing  { TrackDef Catalog TocTypeCdda TocTypeCdrom TocTypeCdromXa TocTypeCdi CdText }" } },
        { "MODE0 track", "TRACK MODE0\nZERO 100\n",
            { "t.toc:1: syntax error at \"MODE0\" ",
                "missing  { Audio Mode1 Mode1Raw Mode2 Mode2Raw Mode2Form1 Mode2Form2 Mode2FormMix }" } },
        { "plain msf", track + "SILENCE 00:05:00\nSTART 5\n",
            { "t.toc:4: syntax error at \"EOF\" ", "missing : " } },
        { "empty string", "CATALOG \"\"\n" + track + "SILENCE 300\n",
            { "t.toc:1: syntax error at \"\"\" ", "missing  { StringQuote StringOctal String }" } },
        { "illegal catalog", "CATALOG \"12345\"\n" + track + "SILENCE 00:05:00\n",
            { "t.toc:1: Illegal catalog number: 12345." } },
        { "illegal isrc", track + "ISRC \"dea123456789\"\nSILENCE 00:05:00\n",
            { "t.toc:2: Illegal ISRC code: dea123456789." } },
        { "pregap zero", track + "PREGAP 0\nSILENCE 00:05:00\n", { "t.toc:2: Length of pregap is zero." } },
        { "start twice", track + "PREGAP 00:02:00\nSILENCE 00:05:00\nSTART\n",
            { "t.toc:4: Track start (end of pre-gap) already defined." } },
        { "end twice", track + "SILENCE 00:05:00\nEND 00:01:00\nEND\n",
            { "t.toc:4: Track end (start of post-gap) already defined." } },
        { "index beyond end", track + "FILE \"a.raw\" 0 00:03:00\nINDEX 00:05:00\n",
            { "t.toc:3: Index beyond track end." } },
        { "index at start", track + "SILENCE 00:05:00\nINDEX 0\n",
            { "t.toc:3: Index at start of track.\n" } },
        { "start behind end", track + "START 00:09:00\nSILENCE 00:05:00\n",
            { "t.toc:2: START 00:09:00 behind or at track end." } },
        { "end behind end", track + "SILENCE 00:05:00\nEND 00:06:00\n",
            { "t.toc:3: END 00:06:00 behind or at track end." } },
        { "end in pre-gap", track + "PREGAP 00:02:00\nSILENCE 00:05:00\nEND 00:01:00\n",
            { "t.toc:4: END 00:01:00 within pre-gap." } },
        { "mixing", track + "DATAFILE \"d.bin\" 2352\nFILE \"a.raw\" 0 588\n",
            { "t.toc:3: Mixing of FILE/AUDIOFILE/SILENCE and DATAFILE/ZERO statements not allowed.",
                "t.toc:3: PREGAP acts as SILENCE in audio tracks." } },
        { "file in data track", "TRACK MODE1\nFILE \"a.raw\" 0 588\n",
            { "t.toc:2: FILE/AUDIOFILE statements are only allowed for audio tracks." } },
        { "file with sub-channel", "TRACK AUDIO RW\nFILE \"a.raw\" 0 588\n",
            { "t.toc:2: FILE/AUDIOFILE statements are only allowed for audio tracks without sub-channel "
              "mode." } },
        { "silence 0", track + "SILENCE 0\n", { "t.toc:2: Length of silence is 0." } },
        { "silence in data track", "TRACK MODE1\nSILENCE 588\n",
            { "t.toc:2: SILENCE statements are only allowed for audio tracks." } },
        { "zero data 0", "TRACK MODE1\nZERO 0\n", { "t.toc:2: Length of zero data is 0." } },
        { "bad msf fields", track + "SILENCE 00:60:75\n",
            { "t.toc:2: Illegal second field: 60\n", "t.toc:2: Illegal fraction field: 75\n",
                "t.toc:2: Length of silence is 0." } },
        { "length unknown", "TRACK MODE1\nDATAFILE \"" + missing + "\"\n",
            { "Cannot open data file \"" + missing + "\": No such file or directory",
                "t.toc:2: Cannot determine length of track data specification." } },
        { "integer range", track + "SILENCE 99999999999999999999\n",
            { "t.toc:2: Integer out of range: 99999999999999999999", "t.toc:2: Length of silence is 0." } },
        { "language block 8", "CD_TEXT { LANGUAGE 8 { TITLE \"x\" } }\n" + track + "SILENCE 00:05:00\n",
            { "t.toc:1: Invalid block number, allowed range: [0..7]." } },
        { "language map", "CD_TEXT { LANGUAGE_MAP { 8 : 9 0 : 256 } }\n" + track + "SILENCE 00:05:00\n",
            { "t.toc:1: Invalid language number, allowed range: [0..7].",
                "t.toc:1: Invalid language code, allowed range: [0..255]." } },
        { "genre on a track", track + "CD_TEXT { LANGUAGE 0 { GENRE { 0, 1 } } }\nSILENCE 00:05:00\n",
            { "t.toc:2: Invalid CD-TEXT item for a track." } },
        { "binary data", "CD_TEXT { LANGUAGE 0 { TOC_INFO1 { 1, 256 } } }\n" + track + "SILENCE 00:05:00\n",
            { "t.toc:1: Illegal binary data: 256" } },
        { "tab in a string", "CATALOG \"123\t4567890123\"\n" + track + "SILENCE 00:05:00\n",
            { "t.toc:1: Illegal token: \t" } },
        { "two errors, both reported", track + "FOO SILENCE 00:05:00\nTRACK AUDIO\nSILENCE 0\n",
            { "t.toc:2: Illegal token: FOO", "t.toc:4: Length of silence is 0." } },
        { "recovery after a syntax error",
            track + "SILENCE 00:05:00 INDEX\nTRACK MODE0\nTRACK AUDIO SILENCE 0\n",
            { "t.toc:3: syntax error at \"TRACK\" ", "t.toc:3: syntax error at \"MODE0\" ",
                "t.toc:4: Length of silence is 0.", "missing Integer ",
                "missing  { Audio Mode1 Mode1Raw Mode2 Mode2Raw Mode2Form1 Mode2Form2 Mode2FormMix }" } },
    };
    for (const Case& c : cases) {
        // A fresh capture for each case, so that messages of one input cannot count for the next.
        LogCapture log;
        EXPECT_EQ(parse(c.text, "t.toc"), nullptr) << c.what;
        EXPECT_EQ(errors(log), c.messages) << c.what << "\n" << log.dump();
    }
}

TEST(TocFileParser, BinaryDataIsLimited)
{
    // Makes 3075 values, three above the limit of 3072, and the excess must be reported once, not
    // once per value.
    std::string values = "0";
    for (int i = 1; i < 3075; ++i)
        values += ", 1";
    LogCapture log;
    EXPECT_EQ(
        parse("CD_TEXT { LANGUAGE 0 { TOC_INFO2 { " + values + " } } }\nTRACK AUDIO SILENCE 300\n", "t.toc"),
        nullptr);
    EXPECT_EQ(
        errors(log), (std::vector<std::string> { "t.toc:1: Binary data exceeds maximum length (3072)." }));
}

TEST(TocFileParser, GivesUpOnInputThatIsNoTocFile)
{
    std::string noise;
    // Lowercase single letters are all illegal tokens, so without a limit on errors this input
    // would log 100000 messages.
    for (int i = 0; i < 100000; ++i)
        noise += char('a' + i % 26) + std::string(" ");
    LogCapture log;
    EXPECT_EQ(parse(noise, "t.toc"), nullptr);
    EXPECT_LT(log.lines.size(), 200u);
    EXPECT_TRUE(log.contains("Too many errors, giving up.", logERR));
}

TEST(TocFileParser, ADiscOfMoreThan99TracksIsRefused)
{
    std::string text = "CD_DA\n";
    for (int i = 0; i < 99; ++i)
        text += "TRACK AUDIO\nSILENCE 00:04:00\n";
    LogCapture log;
    ASSERT_NE(parse(text), nullptr) << log.dump();
    const int line = 2 + 2 * 99;
    text += "TRACK AUDIO\nSILENCE 00:04:00\n";
    EXPECT_EQ(parse(text), nullptr);
    // The log was not cleared after the first parse, so this also shows that 99 tracks raise no
    // error.
    EXPECT_EQ(errors(log),
        (std::vector<std::string> {
            "/discs/t.toc:" + std::to_string(line) + ": Too many tracks: a disc holds at most 99." }));

    Toc toc;
    // The two lines of one track are 12 + 17 = 29 characters, newlines included, so this cuts off
    // the hundredth track again.
    std::unique_ptr<Toc> full(parse(text.substr(0, text.size() - 29)));
    ASSERT_NE(full, nullptr);
    // Points into full, which has to live as long as last is used.
    const Track* last = track(*full, 99);
    ASSERT_NE(last, nullptr);
    log.clear();
    for (int i = 0; i < 99; ++i)
        ASSERT_EQ(toc.appendTrack(last), 0);
    // The limit also holds for tracks added by code: appendTrack returns 1 instead of 0 and leaves
    // the count as it was.
    EXPECT_EQ(toc.appendTrack(last), 1);
    EXPECT_EQ(toc.trackCount(), 99);
    EXPECT_TRUE(log.contains("A disc holds at most 99 tracks.", logERR)) << log.dump();
}

TEST(TocFileParser, ReadThroughTocRead)
{
    TempDir dir;
    const std::string path = dir.write("disc.toc", "CD_DA\nTRACK AUDIO\nSILENCE 00:04:00\n");
    LogCapture log;
    std::unique_ptr<Toc> toc(Toc::read(path.c_str()));
    ASSERT_NE(toc, nullptr) << log.dump();
    EXPECT_EQ(toc->trackCount(), 1);
    // 4 seconds of 75 blocks.
    EXPECT_EQ(toc->length().blocks(), 300);

    // Errors go to the log; the "missing" lines come as a dump under the parser's name.
    const std::string bad = dir.write("bad.toc", "TRACK\n");
    log.clear();
    EXPECT_EQ(Toc::read(bad.c_str()), nullptr);
    ASSERT_GE(log.lines.size(), 3u) << log.dump();
    EXPECT_EQ(log.lines[0].text, bad + ":2: syntax error at \"EOF\" ");
    EXPECT_EQ(log.lines[1].text, "tocParser: Dump of 'stderr'");
    EXPECT_EQ(log.lines[1].level, logDUMP);
}

TEST(TocFileParser, CorpusExamples)
{
    const std::string folder = testing_support::sourcePath("engine/disc/tests/fixtures/TocFile/");
    for (const char* name : { "audio-cdtext.toc", "data-tracks.toc", "escapes.toc" }) {
        LogCapture log;
        const std::string text = TempDir::read(folder + name);
        // An empty text would be refused as well, so this tells an unread fixture from a parser
        // failure.
        ASSERT_FALSE(text.empty()) << name;
        EXPECT_NE(parse(text), nullptr) << name << "\n" << log.dump();
    }
    LogCapture log;
    EXPECT_EQ(parse(TempDir::read(folder + "broken.toc")), nullptr);
    // Asks for a minimum, not exact messages: the parser has to keep going after the first error.
    // The "missing" lines count towards the 12.
    EXPECT_GE(errors(log).size(), 12u) << log.dump();
}
