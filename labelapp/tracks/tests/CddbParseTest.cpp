// The CDDB client's reading of query answers and xmcd records, and its Base64.
#include "labelapp/tracks/CddbClient.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

TEST(CddbBase64, EncodesTheRfc4648Vectors)
{
    const char* vectors[][2]
        = { { "", "" }, { "f", "Zg==" }, { "fo", "Zm8=" }, { "foo", "Zm9v" }, { "foob", "Zm9vYg==" },
              { "fooba", "Zm9vYmE=" }, { "foobar", "Zm9vYmFy" }, { "\xff\xfe\x00", "//4=" } };
    for (auto& v : vectors) {
        EXPECT_EQ(CCddbClient::Base64Encode(CString(v[0])).str(), v[1]);
        EXPECT_EQ(CCddbClient::Base64Size(int(strlen(v[0]))), int(strlen(v[1])) + 1);
    }
    // One line however long.
    EXPECT_EQ(CCddbClient::Base64Encode(CString(std::string(300, 'a'))).Find('\n'), -1);
}

TEST(CddbMatch, ParsesCategoryIdArtistAndTitle)
{
    struct Case {
        const char* line;
        bool ok;
        const char* category;
        DWORD id;
        const char* artist;
        const char* title;
    } cases[] = {
        { "rock 0c016602 The Artist / The Title", true, "rock", 0x0c016602, "The Artist", "The Title" },
        { "misc   8a0b7c0d   No Slash Here\r\n", true, "misc", 0x8a0b7c0d, "", "No Slash Here" },
        { "jazz 1f A/B/C", true, "jazz", 0x1f, "A", "B/C" },
        // Latin-1 from a level-5 server is read as such.
        { "folk 12345678 Bj\xf6rk / Debut", true, "folk", 0x12345678, "Bj\xc3\xb6rk", "Debut" },
        { ".", false, "", 0, "", "" },
        { "rock", false, "", 0, "", "" },
        { "rock 0c016602", false, "", 0, "", "" },
        { "rock 0c016602 ", false, "", 0, "", "" },
        { "rock zzzz A / B", false, "", 0, "", "" },
        // Only a lower-case word may be a category: it goes into the read request.
        { "Rock 0c016602 A / B", false, "", 0, "", "" },
        { "ro\rck 0c016602 A / B", false, "", 0, "", "" },
        { "rock&cmd=x 0c016602 A / B", false, "", 0, "", "" },
        { "rock%0d 0c016602 A / B", false, "", 0, "", "" },
        { "r\xc3\xb6\x63k 0c016602 A / B", false, "", 0, "", "" },
    };
    for (const Case& c : cases) {
        CCddbMatch m;
        ASSERT_EQ(bool(m.Parse(CString(c.line))), c.ok) << c.line;
        if (!c.ok)
            continue;
        EXPECT_EQ(m.m_strCategory.str(), c.category);
        EXPECT_EQ(m.m_dwDiscId, c.id);
        EXPECT_EQ(m.m_strArtist.str(), c.artist);
        EXPECT_EQ(m.m_strTitle.str(), c.title);
    }
}

TEST(CddbQueryReply, KeepsTheMatchesOrTheReply)
{
    CCddbClient client;
    CCddbMatchArray matches;

    ASSERT_TRUE(client.ParseQueryReply("200 rock 0c016602 Artist / Title\r\n", matches));
    ASSERT_EQ(matches.GetSize(), 1);
    EXPECT_EQ(matches[0].m_strTitle.str(), "Title");
    EXPECT_EQ(client.m_strLastReply.str(), "");

    // The list runs to the terminator (cut off by the reading); lines that are no match are skipped.
    ASSERT_TRUE(client.ParseQueryReply("211 close matches found\r\nrock 00000001 A / B\nNot a match\r\n"
                                       "classical 00000002 C / D",
        matches));
    ASSERT_EQ(matches.GetSize(), 2);
    EXPECT_EQ(matches[1].m_strCategory.str(), "classical");
    EXPECT_EQ(matches[1].m_dwDiscId, 2u);

    struct Failure {
        const char* body;
        int error; // 0: no error of its own
    } failures[] = {
        { "202 No match for disc ID 0c016602.\r\n", 0 },
        { "211 close matches found\r\nRock 00000001 A / B", 0 },
        { "500 Command syntax error.\r\n", WSAEPROTONOSUPPORT },
        { "200 ", WSAEPROTONOSUPPORT },
        { "200 Rock 00000001 A / B", WSAEPROTONOSUPPORT },
        { "<html>Not found</html>", WSAEPROTONOSUPPORT },
        { "", WSAEPROTONOSUPPORT },
    };
    for (const Failure& f : failures) {
        WSASetLastError(0);
        EXPECT_FALSE(client.ParseQueryReply(f.body, matches)) << f.body;
        EXPECT_EQ(matches.GetSize(), 0);
        EXPECT_EQ(client.m_strLastReply.str(), f.body);
        if (f.error) {
            EXPECT_EQ(WSAGetLastError(), f.error) << f.body;
        }
    }
}

// A good record, as lines; tests take lines out or put others in.
std::vector<std::string> recordLines()
{
    return { "# xmcd", "#", "# Track frame offsets:", "#\t150", "#\t14270", "#", "# Disc length: 360 seconds",
        "#", "# Revision: 3", "# Submitted via: CDex 1.70beta2 comment words", "#",
        "DISCID=0c016602,12345678", "DTITLE=The Artist / The Al", "DTITLE=bum", "DYEAR=1999", "DGENRE=Rock",
        "TTITLE0=One\\nTwo\\tThree\\\\", "TTITLE1=Sec", "TTITLE1=ond", "EXTD=Live", "EXTT0=", "EXTT1=x",
        "PLAYORDER=1,0,", "PLAYORDER=1" };
}

std::string join(const std::vector<std::string>& lines, const char* end = "\r\n")
{
    std::string text;
    for (const std::string& l : lines)
        text += l + end;
    return text;
}

TEST(CddbRecord, ReadsEveryField)
{
    CCddbClient client;
    CCddbDiscInfo info;
    for (const char* end : { "\r\n", "\n" }) {
        ASSERT_TRUE(client.ParseXmcd(CString(join(recordLines(), end)), info)) << client.m_strLastReply.str();
        ASSERT_EQ(info.m_offsets.GetSize(), 2);
        EXPECT_EQ(info.m_offsets[1], 14270u);
        EXPECT_EQ(info.m_nDiscLength, 360);
        EXPECT_EQ(info.m_nRevision, 3);
        EXPECT_EQ(info.m_strSubmitter.str(), "CDex");
        EXPECT_EQ(info.m_strSubmitterVersion.str(), "1.70beta2");
        EXPECT_EQ(info.m_strSubmitterComment.str(), "comment");
        EXPECT_EQ(info.m_dwDiscId, 0x0c016602u);
        EXPECT_EQ(info.m_strArtist.str(), "The Artist");
        EXPECT_EQ(info.m_strTitle.str(), "The Album");
        EXPECT_EQ(info.m_nYear, 1999);
        EXPECT_EQ(info.m_strGenre.str(), "Rock");
        ASSERT_EQ(info.m_titles.GetSize(), 2);
        EXPECT_EQ(info.m_titles[0].str(), "One\nTwo\tThree\\");
        EXPECT_EQ(info.m_titles[1].str(), "Second");
        EXPECT_EQ(info.m_strExtd.str(), "Live");
        EXPECT_EQ(info.m_extt[1].str(), "x");
        ASSERT_EQ(info.m_playOrder.GetSize(), 3);
        EXPECT_EQ(info.m_playOrder[2], 1u); // "1,0," continued by "1"
    }

    // Escapes are replaced one after the other: "\\n" gives a backslash and a line feed.
    CString key, value;
    ASSERT_TRUE(CCddbClient::ParseKeyValue("K=a\\\\nb=c", key, value));
    EXPECT_EQ(key.str(), "K");
    EXPECT_EQ(value.str(), "a\\\nb=c");
    EXPECT_FALSE(CCddbClient::ParseKeyValue("no equals sign", key, value));
}

TEST(CddbRecord, RefusesRecordsThatFailTheChecks)
{
    auto without = [](const std::string& prefix) {
        std::vector<std::string> lines;
        for (const std::string& l : recordLines())
            if (l.rfind(prefix, 0) != 0)
                lines.push_back(l);
        return lines;
    };
    auto with = [](const std::string& line) {
        std::vector<std::string> lines = recordLines();
        lines.push_back(line);
        return lines;
    };
    const std::pair<const char*, std::vector<std::string>> bad[] = {
        { "no xmcd", without("# xmcd") },
        { "no length", without("# Disc length") },
        { "no submitter", without("# Submitted") },
        { "no offsets", without("#\t1") },
        { "no disc id", without("DISCID") },
        { "only a short disc id",
            [&] {
                auto lines = without("DISCID");
                lines.push_back("DISCID=1234567");
                return lines;
            }() },
        { "no title", without("DTITLE") },
        { "title and extended counts differ", with("TTITLE2=Three") },
        { "submitter without version", with("# Submitted via: CDex") },
        { "TTITLE999999999", with("TTITLE999999999=x") },
        { "TTITLE2000000000", with("TTITLE2000000000=x") },
        { "TTITLE-5", with("TTITLE-5=x") },
        { "TTITLE99", with("TTITLE99=x") },
        { "TTITLE without a number", with("TTITLE=x") },
        { "EXTT4294967296", with("EXTT4294967296=x") },
    };
    CCddbClient client;
    CCddbDiscInfo info;
    for (const auto& [name, lines] : bad) {
        WSASetLastError(0);
        EXPECT_FALSE(client.ParseXmcd(CString(join(lines)), info)) << name;
        EXPECT_EQ(WSAGetLastError(), WSAEPROTONOSUPPORT) << name;
    }
    // The highest track a disc can have is taken, and titles out of order lose nothing.
    std::vector<std::string> lines = with("TTITLE98=last");
    lines.push_back("EXTT98=");
    lines.push_back("TTITLE0=, again");
    ASSERT_TRUE(client.ParseXmcd(CString(join(lines)), info));
    EXPECT_EQ(info.m_titles.GetSize(), 99);
    EXPECT_EQ(info.m_titles[98].str(), "last");
    EXPECT_EQ(info.m_titles[1].str(), "Second");
    EXPECT_EQ(info.m_titles[0].str(), "One\nTwo\tThree\\, again");
}

TEST(CddbReadReply, TakesOnlyAnEntryAsARecord)
{
    CCddbClient client;
    CCddbDiscInfo info;
    const std::string record
        = "210 rock 0c016602 CD database entry follows (until terminating `.')\r\n" + join(recordLines());
    ASSERT_TRUE(client.ParseReadReply(CString(record), info));
    EXPECT_EQ(client.m_strLastReply.str(), "");
    EXPECT_EQ(info.m_titles.GetSize(), 2);

    for (const char* body : { "401 rock 0c016602 No such CD entry in database.", "210 rock 0c016602 no lines",
             "500 Unrecognized command.\r\n# xmcd\r\nDTITLE=x" }) {
        WSASetLastError(0);
        info.m_strTitle = "untouched";
        EXPECT_FALSE(client.ParseReadReply(CString(body), info)) << body;
        EXPECT_EQ(WSAGetLastError(), WSAEPROTONOSUPPORT);
        EXPECT_EQ(client.m_strLastReply.str(), body);
        EXPECT_EQ(info.m_strTitle.str(), "untouched");
    }
}

TEST(CddbText, SplitsLinesAndFindsTheBody)
{
    CString text = "a\r\nb\nc\rd\r\n\r\ne";
    std::vector<std::string> lines;
    CString line;
    for (int pos = 0; CCddbClient::SplitLine(text, pos, line);)
        lines.push_back(line.str());
    EXPECT_EQ(lines, (std::vector<std::string> { "a", "b", "c\rd", "", "e" }));

    CString body;
    EXPECT_TRUE(CCddbClient::FindBody("HTTP/1.0 200 OK\r\nX: y\r\n\r\n200 ok\r\n\r\nmore", body));
    EXPECT_EQ(body.str(), "200 ok\r\n\r\nmore");
    EXPECT_FALSE(CCddbClient::FindBody("HTTP/1.0 200 OK\r\n", body));
    EXPECT_EQ(CCddbClient::ParseCode("21"), -1);
    EXPECT_EQ(CCddbClient::ParseCode("211 found"), 211);
    EXPECT_EQ(CCddbClient::ParseComment("#x").str(), "");
    EXPECT_EQ(CCddbClient::ParseComment("#  Revision: 3 \t").str(), "Revision: 3");
}

} // namespace
