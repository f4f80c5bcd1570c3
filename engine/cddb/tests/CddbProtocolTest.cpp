/*
 * Checks the CDDB protocol helpers without a network: disc ids, query words, server entries, line
 * splitting, match lines, record parsing and the transfer of a record into a Toc's CD-TEXT. Disc
 * ids are compared with those libdiscid computes for the same table of contents, while the other
 * tests use literal input and expected values. Tables of contents come from makeToc, so block
 * counts and pauses are the only disc data the tests vary. The tests share no state, and each
 * builds its own objects.
 */
#include "engine/cddb/CddbProtocol.h"

#include "engine/disc/Toc.h"

#include <discid/discid.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// The pregap is part of blocks, not added to it: a track of 4500 blocks with a pregap of 150 has
// its index 1 at block 150 and still takes up 4500 blocks on the disc.
struct TrackSpec {
    int blocks;
    int pregap;
    bool audio;
};

std::unique_ptr<Toc> makeToc(const std::vector<TrackSpec>& tracks)
{
    auto toc = std::make_unique<Toc>();
    for (const TrackSpec& t : tracks) {
        Track track(t.audio ? TrackData::AUDIO : TrackData::MODE1, TrackData::SUBCHAN_NONE);
        // Lengths are given in blocks but TrackData counts samples for audio and bytes for data,
        // hence 588 stereo samples or 2048 user bytes per block.
        if (t.audio)
            track.appendPiece(TrackData(uint64_t(t.blocks) * 588));
        else
            track.appendPiece(
                TrackData(TrackData::MODE1, TrackData::SUBCHAN_NONE, uint64_t(t.blocks) * 2048));
        // Moves index 1 behind the pause, which shifts the start offset that disc ids and queries
        // use but leaves the track's length alone.
        track.setStart(MsfTime(t.pregap));
        toc->appendTrack(&track);
    }
    return toc;
}

// The freedb id libdiscid computes for the same table of contents.
std::string libdiscidId(const Toc& toc)
{
    // discid_put expects the lead-out at index 0 and the track starts from index 1, all including
    // the 150 blocks (2 s) before the program area. Leaving out the 150 would shift the seconds
    // and so change the digit sums.
    std::vector<int> offsets { toc.length().blocks() + 150 };
    for (const TocTrackEntry* e = toc.firstEntry(); e; e = e->next)
        offsets.push_back(e->start.blocks() + 150);
    DiscId* disc = discid_new();
    std::string id;
    // The returned id belongs to the DiscId handle, so it is copied into a std::string before
    // discid_free. On failure the id stays empty and the test is marked as failed with libdiscid's
    // own message.
    if (discid_put(disc, 1, toc.trackCount(), offsets.data()))
        id = discid_get_freedb_id(disc);
    else
        ADD_FAILURE() << discid_get_error_msg(disc);
    discid_free(disc);
    return id;
}

TEST(CddbDiscId, AgreesWithLibdiscidForAudioTocs)
{
    const std::vector<std::vector<TrackSpec>> tocs = {
        { { 4500, 0, true } },
        { { 17000, 0, true }, { 20123, 150, true }, { 300, 0, true }, { 45000, 75, true } },
        // The first track with a pause of its own before index 1.
        { { 9000, 150, true }, { 12000, 0, true } },
        // 99 short tracks: digit sums, the count byte and a length over an hour.
        std::vector<TrackSpec>(99, TrackSpec { 3000, 0, true }),
        std::vector<TrackSpec>(20, TrackSpec { 17123, 33, true }),
    };
    for (const auto& spec : tocs) {
        auto toc = makeToc(spec);
        EXPECT_EQ(cddbDiscIdText(cddbDiscId(*toc)), libdiscidId(*toc)) << spec.size() << " tracks";
    }
}

TEST(CddbDiscId, CountsAudioTracksOnlyAndQueriesEveryTrack)
{
    // A data track first: the id is built from the two audio tracks; the query lists all three.
    auto toc = makeToc({ { 1500, 0, false }, { 4500, 150, true }, { 3000, 0, true } });
    // The id packs a digit sum, a playing time in seconds and a track count: here 16, 98 and 2,
    // which gives 0x10006202.
    uint32_t id = cddbDiscId(*toc);
    EXPECT_EQ(id & 0xFF, 2u);
    // Audio from 1650 + 150 blocks (24 s) to 9000 + 150 blocks (122 s).
    EXPECT_EQ((id >> 8) & 0xFFFF, 122u - 24u);
    EXPECT_EQ(id >> 24, (2u + 4) + (8 + 2)); // digit sums of 24 and 82 (6000 + 150 blocks)
    // The offsets are 0, 1650 and 6000 blocks plus 150 each. The last word is the end of the disc
    // in seconds, 9150 / 75 = 122, and not the 98 seconds of playing time held in the id.
    std::vector<std::string> expected { "cddb", "query", cddbDiscIdText(id), "3", "150", "1800", "6150",
        "122" };
    EXPECT_EQ(cddbQueryWords(*toc), expected);
    // The leading zero must be kept, so that the text has eight digits even when the top byte is
    // below 0x10.
    EXPECT_EQ(cddbDiscIdText(0x0a0b0c0d), "0a0b0c0d");
}

TEST(CddbServerEntry, ParsesEveryForm)
{
    // An item reads host[:port][:path[:proxy[:proxyPort]]]. A field starting with a slash is the
    // path, so the port before it can be left out. Without a path the port defaults to 888, with
    // one to 80, and the proxy port also defaults to 80. Numbers follow C notation: 0x1f90 is 8080
    // and 010 is octal 8.
    struct Case {
        const char* item;
        const char* host;
        int port;
        const char* path;
        const char* proxy;
        int proxyPort;
    } cases[] = {
        { "freedb.org", "freedb.org", 888, "", "", 0 },
        { "freedb.org:8880", "freedb.org", 8880, "", "", 0 },
        { "freedb.org:/~cddb/cddb.cgi", "freedb.org", 80, "/~cddb/cddb.cgi", "", 0 },
        { "freedb.org:0x1f90:/cgi", "freedb.org", 8080, "/cgi", "", 0 },
        { "freedb.org:010", "freedb.org", 8, "", "", 0 },
        { "freedb.org:/cgi:proxy.lan", "freedb.org", 80, "/cgi", "proxy.lan", 80 },
        { "freedb.org:/cgi:proxy.lan:3128", "freedb.org", 80, "/cgi", "proxy.lan", 3128 },
        { "freedb.org:8000:/cgi:10.0.0.1:0x0c38", "freedb.org", 8000, "/cgi", "10.0.0.1", 3128 },
    };
    for (const Case& c : cases) {
        // A fresh object per item keeps values of the previous case from hiding a field the parser
        // did not set.
        CddbServer s;
        ASSERT_TRUE(parseCddbServer(c.item, &s)) << c.item;
        EXPECT_EQ(s.host, c.host) << c.item;
        EXPECT_EQ(s.port, c.port) << c.item;
        EXPECT_EQ(s.path, c.path) << c.item;
        EXPECT_EQ(s.http(), *c.path != '\0') << c.item;
        EXPECT_EQ(s.proxyHost, c.proxy) << c.item;
        EXPECT_EQ(s.proxyPort, c.proxyPort) << c.item;
    }
    // These cover an empty host, an empty field, ports outside 1 to 65535, trailing characters
    // after a number and a field too many.
    for (const char* bad : { "", ":888", "host:", "host:0", "host:65536", "host:88x", "host::proxy",
             "host:/cgi:proxy:3128:more", "host:/cgi:proxy:port" }) {
        CddbServer s;
        EXPECT_FALSE(parseCddbServer(bad, &s)) << bad;
    }
    // Blanks, tabs and commas all separate entries, and runs of them produce no empty entry. A
    // null list counts as an empty one.
    EXPECT_EQ(splitCddbServerList(" a:1, b,,c\td "), (std::vector<std::string> { "a:1", "b", "c", "d" }));
    EXPECT_TRUE(splitCddbServerList(nullptr).empty());
}

TEST(CddbLines, SplitsReceivedBytesWithoutLosingAny)
{
    std::string long1500(1500, 'x');
    // A line is cut after 1023 characters, so the 1500 x's come out as 1023 and 477. Line ends and
    // surrounding blanks are removed.
    std::string buffer = "210 Found\r\n  padded  \t\n" + long1500 + "\n" + "partial";
    std::vector<std::string> lines;
    std::string line;
    while (takeCddbLine(&buffer, false, &line))
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "210 Found");
    EXPECT_EQ(lines[1], "padded");
    EXPECT_EQ(lines[2], std::string(1023, 'x'));
    EXPECT_EQ(lines[3], std::string(477, 'x'));
    EXPECT_EQ(buffer, "partial"); // waits for its line end
    // With true as second argument the rest of the buffer counts as a line although no newline
    // follows. Once the buffer is empty the call returns false, which ends a reading loop.
    EXPECT_TRUE(takeCddbLine(&buffer, true, &line));
    EXPECT_EQ(line, "partial");
    EXPECT_FALSE(takeCddbLine(&buffer, true, &line));

    // A newline right after 1023 bytes ends that line; it does not make an empty one.
    buffer = std::string(1023, 'y') + "\nz\n";
    ASSERT_TRUE(takeCddbLine(&buffer, false, &line));
    EXPECT_EQ(line.size(), 1023u);
    ASSERT_TRUE(takeCddbLine(&buffer, false, &line));
    EXPECT_EQ(line, "z");

    // A response line needs exactly three digits followed by white space; the code's value does
    // not matter, so 999 passes while a bare 200 does not.
    for (const char* response : { "200 rock 1 x", "211\tFound", "999 x" })
        EXPECT_TRUE(isCddbResponseLine(response)) << response;
    for (const char* other : { "HTTP/1.0 200 OK", "200", "20 x", "2000 x", "" })
        EXPECT_FALSE(isCddbResponseLine(other)) << other;
}

TEST(CddbMatchLine, AcceptsOnlyPlainCategoriesAndDiscIds)
{
    CddbMatch m;
    // The escapes are decoded before the title is cut at its first line break: \t becomes a real
    // tab, and "Second line" is dropped. The exact flag is simply taken from the second argument.
    ASSERT_TRUE(parseCddbMatch(" rock 8a0b7c0d \tThe Artist / Tab\\tbed\\nSecond line", true, &m));
    EXPECT_EQ(m.category, "rock");
    EXPECT_EQ(m.discId, "8a0b7c0d");
    EXPECT_EQ(m.title, "The Artist / Tab\tbed");
    EXPECT_TRUE(m.exact);
    ASSERT_TRUE(parseCddbMatch("misc 8A0B7C0D x", false, &m));
    EXPECT_FALSE(m.exact);

    // The category must be lower-case letters and the id exactly eight hex digits of either case,
    // so dots and slashes are refused in both. A line without a title is refused too.
    for (const char* bad : { "../../etc 8a0b7c0d title", "rock/.. 8a0b7c0d title", "Rock 8a0b7c0d title",
             "rock ../8a0b7c title", "rock 8a0b7c0 title", "rock 8a0b7c0d0 title", "rock 8a0b7c0g title",
             "rock 8a0b7c0d", "rock", "" })
        EXPECT_FALSE(parseCddbMatch(bad, false, &m)) << bad;
}

TEST(CddbRecord, CollectsKeysEscapesAndRepeats)
{
    // The parser is told the track count in advance; TTITLE3 is therefore out of range and, like
    // TTITLEx, accepted as a line but not stored.
    CddbRecordParser parser(3);
    const char* lines[] = {
        "# xmcd",
        "#",
        "DISCID=8a0b7c0d",
        "DTITLE=The Artist / The",
        "dtitle= Album",
        "TTITLE0=First\\tSong",
        "TTITLE1=Back\\\\slash\\nnext \\x",
        "ttitle0= (live)",
        "TTITLE2=",
        "TTITLE3=Beyond the last track",
        "TTITLEx=Not a number",
        "EXTD=Liner",
        "EXTD= notes",
        "EXTT1=Bonus",
        "PLAYORDER=",
    };
    for (const char* l : lines)
        EXPECT_EQ(parser.addLine(l), CddbRecordParser::LINE) << l;
    // A malformed line is reported but leaves the fields collected so far intact, as the entry
    // below shows.
    EXPECT_EQ(parser.addLine("no equals sign"), CddbRecordParser::INVALID);
    EXPECT_EQ(parser.addLine("=value"), CddbRecordParser::INVALID);
    EXPECT_EQ(parser.addLine("."), CddbRecordParser::END);

    CddbEntry e = parser.entry("rock");
    EXPECT_EQ(e.discArtist, "The Artist");
    EXPECT_EQ(e.discTitle, "The Album");
    EXPECT_EQ(e.discExtended, "Liner notes");
    EXPECT_EQ(e.category, "rock");
    EXPECT_EQ(e.trackCount, 3);
    // Repeated keys are joined with nothing in between, so the blank in " (live)" comes from the
    // record. The unknown escape \x is kept as written.
    EXPECT_EQ(
        e.trackTitles, (std::vector<std::string> { "First\tSong (live)", "Back\\slash\nnext \\x", "" }));
    EXPECT_EQ(e.trackExtended, (std::vector<std::string> { "", "Bonus", "" }));
}

TEST(CddbRecord, SplitsDtitleAtTheFirstSlash)
{
    // Blanks around the dividing slash are dropped. Without a slash the whole text serves as both
    // artist and title, whereas an empty side of an existing slash stays empty.
    struct Case {
        const char* dtitle;
        const char* artist;
        const char* title;
    } cases[] = {
        { "DTITLE=Artist / Album", "Artist", "Album" },
        { "DTITLE=AC/DC / Back in Black", "AC", "DC / Back in Black" },
        { "DTITLE=No Slash Here", "No Slash Here", "No Slash Here" },
        { "DTITLE=Artist   /", "Artist", "" },
        { "DTITLE=/  Album", "", "Album" },
    };
    for (const Case& c : cases) {
        CddbRecordParser parser(1);
        parser.addLine(c.dtitle);
        CddbEntry e = parser.entry("misc");
        EXPECT_EQ(e.discArtist, c.artist) << c.dtitle;
        EXPECT_EQ(e.discTitle, c.title) << c.dtitle;
    }
}

std::string itemText(const Toc& toc, int track, int packType)
{
    const CdTextItem* item = toc.findCdTextItem(track, 0, packType);
    return item ? item->text() : "<none>";
}

TEST(CddbCdText, MapsTheRecordToConsistentCdText)
{
    auto toc = makeToc({ { 4500, 0, true }, { 4500, 0, true }, { 4500, 0, true } });
    CddbEntry e;
    // The tab here and the line break in the first track title must each turn into a single space
    // in the CD-TEXT.
    e.discTitle = "The\tAlbum";
    e.discArtist = "The Artist";
    e.category = "rock";
    e.trackCount = 3;
    e.trackTitles = { "One\nline", "", "Three" };
    e.trackExtended = { "", "", "" };
    ASSERT_TRUE(addCddbEntryToToc(toc.get(), e));

    EXPECT_EQ(toc->cdTextLanguage(0), 9);
    EXPECT_EQ(itemText(*toc, 0, CdTextItem::TITLE), "The Album");
    EXPECT_EQ(itemText(*toc, 0, CdTextItem::PERFORMER), "The Artist");
    EXPECT_EQ(itemText(*toc, 0, CdTextItem::MESSAGE), "<none>"); // no EXTD and no EXTT at all
    EXPECT_EQ(itemText(*toc, 1, CdTextItem::TITLE), "One line");
    EXPECT_EQ(itemText(*toc, 2, CdTextItem::TITLE), ""); // missing: an empty text
    // The record has no performer per track, so the disc artist is used for the tracks as well.
    EXPECT_EQ(itemText(*toc, 3, CdTextItem::PERFORMER), "The Artist");
    const CdTextItem* genre = toc->findCdTextItem(0, 0, CdTextItem::GENRE);
    ASSERT_NE(genre, nullptr);
    EXPECT_EQ(genre->data()[0], 0);
    EXPECT_EQ(genre->data()[1], 23); // "Rock Music"
    EXPECT_EQ(toc->checkCdTextData(), 0);

    // A message on one track gives every track and the disc a MESSAGE; no genre for "misc".
    auto second = makeToc({ { 4500, 0, true }, { 4500, 0, true } });
    CddbEntry m;
    m.category = "misc";
    m.trackCount = 2;
    m.trackTitles = { "", "" };
    m.trackExtended = { "", "Bonus" };
    ASSERT_TRUE(addCddbEntryToToc(second.get(), m));
    EXPECT_EQ(itemText(*second, 0, CdTextItem::MESSAGE), "");
    EXPECT_EQ(itemText(*second, 2, CdTextItem::MESSAGE), "Bonus");
    // Both titles are empty, so no TITLE is created at all; empty texts only fill gaps when some
    // other track or the disc has one.
    EXPECT_EQ(itemText(*second, 1, CdTextItem::TITLE), "<none>");
    EXPECT_EQ(second->findCdTextItem(0, 0, CdTextItem::GENRE), nullptr);

    // A record without any text adds nothing, not even the language.
    auto third = makeToc({ { 4500, 0, true } });
    CddbEntry empty;
    empty.category = "rock";
    empty.trackCount = 1;
    empty.trackTitles = { "" };
    empty.trackExtended = { "" };
    EXPECT_FALSE(addCddbEntryToToc(third.get(), empty));
    EXPECT_EQ(third->cdTextLanguage(0), -1);
    EXPECT_EQ(third->cdText().itemCount(), 0);
}

} // namespace
