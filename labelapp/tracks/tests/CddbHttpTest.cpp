// The query and read commands against a loopback HTTP server and proxy (exact request bytes,
// scripted answers), and the reply reading against scripted servers on a fake clock (stall,
// trickle, oversized).
#include "labelapp/tracks/CddbClient.h"

#include "ScriptedSocket.h"
#include "platform/win/Clock.h"
#include "testing/LoopbackServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <pwd.h>
#include <unistd.h>

using cddb_script::Piece;
using cddb_script::ScriptedClient;
using cddb_script::ScriptedSocket;
using testing_support::Connection;
using testing_support::LoopbackServer;

namespace
{

const char* kHttpOk = "HTTP/1.0 200 OK\r\nServer: loopback\r\nContent-Type: text/plain\r\n\r\n";
const char* kQuery
    = "cmd=cddb+query+0c016602+2+150+14270+360&hello=john_q_public+my_host_local+MfcCDDB+1.24&proto=5";
const char* kRecord = "210 rock 0c016602 CD database entry follows (until terminating `.')\r\n"
                      "# xmcd\r\n#\r\n# Track frame offsets:\r\n#\t150\r\n#\t14270\r\n#\r\n"
                      "# Disc length: 360 seconds\r\n#\r\n# Submitted via: loopback 1.0\r\n#\r\n"
                      "DISCID=0c016602\r\nDTITLE=The Artist / The Album\r\nDYEAR=1999\r\n"
                      "TTITLE0=One\r\nTTITLE1=Two\r\nEXTD=\r\nEXTT0=\r\nEXTT1=\r\nPLAYORDER=\r\n.\r\n";

// A client whose hello words are fixed (the real ones come from the system).
class TestClient : public CCddbClient
{
public:
    CString GetClientUser() override { return "john q.public"; }
    CString GetClientHost() override { return "my-host.local"; }
};

// 0:02:00 and 3:10:20, lead-out 6:00:00 (disc id 0c016602).
const CCddbToc& twoTracks()
{
    static CCddbToc toc;
    if (toc.IsEmpty()) {
        toc.Add(CCddbMsf(0, 2, 0));
        toc.Add(CCddbMsf(3, 10, 20));
        toc.Add(CCddbMsf(6, 0, 0));
    }
    return toc;
}

// Reads the request, then sends `reply` byte for byte and closes.
LoopbackServer::Handler answer(std::string reply)
{
    return [reply](Connection& c) {
        std::string line;
        while (c.readLine(&line) && !line.empty()) { }
        c.send(reply);
    };
}

CCddbSite siteAt(const LoopbackServer& server)
{
    CCddbSite site;
    site.m_strHost = "127.0.0.1";
    site.m_nPort = server.port();
    return site;
}

TEST(CddbHttp, SendsTheExactRequestsDirectlyAndThroughAProxy)
{
    LoopbackServer server(answer(std::string(kHttpOk) + "200 rock 0c016602 The Artist / The Album\r\n"));
    TestClient client;
    CCddbMatchArray matches;
    ASSERT_TRUE(client.Query(siteAt(server), 0x0c016602, twoTracks(), matches))
        << client.m_strLastReply.str();
    ASSERT_EQ(matches.GetSize(), 1);
    EXPECT_EQ(matches[0].m_strCategory.str(), "rock");
    EXPECT_EQ(matches[0].m_strArtist.str(), "The Artist");

    // Through a proxy: the whole URL, the credentials as one Base64 line, then the Host line.
    CCddbSite remote;
    remote.m_strHost = "cddb.example.org";
    client.m_strProxyHost = "127.0.0.1";
    client.m_nProxyPort = server.port();
    client.m_strProxyUser = "user";
    client.m_strProxyPassword = "p\xc3\xa4ss:word";
    ASSERT_TRUE(client.Query(remote, 0x0c016602, twoTracks(), matches));
    client.m_strProxyUser.Empty();
    ASSERT_TRUE(client.Query(remote, 0x0c016602, twoTracks(), matches));

    const std::vector<std::string> sent = server.received();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], std::string("GET /~cddb/cddb.cgi?") + kQuery + " HTTP/1.0\r\n\r\n");
    EXPECT_EQ(sent[1],
        std::string("GET http://cddb.example.org/~cddb/cddb.cgi?") + kQuery
            + " HTTP/1.0\r\nProxy-Authorization: Basic dXNlcjpww6Rzczp3b3Jk\r\nHost: "
              "cddb.example.org\r\n\r\n");
    EXPECT_EQ(sent[2],
        std::string("GET http://cddb.example.org/~cddb/cddb.cgi?") + kQuery
            + " HTTP/1.0\r\nHost: cddb.example.org\r\n\r\n");
}

TEST(CddbHttp, ReadsTheRecordOfAMatch)
{
    LoopbackServer server(answer(std::string(kHttpOk) + kRecord));
    TestClient client;
    CCddbDiscInfo info;
    ASSERT_TRUE(client.Read(siteAt(server), "rock", 0x0c016602, info)) << client.m_strLastReply.str();
    EXPECT_EQ(info.m_strArtist.str(), "The Artist");
    EXPECT_EQ(info.m_strTitle.str(), "The Album");
    EXPECT_EQ(info.m_nYear, 1999);
    ASSERT_EQ(info.m_titles.GetSize(), 2);
    EXPECT_EQ(info.m_titles[1].str(), "Two");
    EXPECT_EQ(info.m_dwDiscId, 0x0c016602u);
    EXPECT_EQ(client.m_strLastReply.str(), "");
    EXPECT_EQ(server.received().at(0),
        "GET "
        "/~cddb/cddb.cgi?cmd=cddb+read+rock+0c016602&hello=john_q_public+my_host_local+MfcCDDB+1.24&proto=5 "
        "HTTP/1.0\r\n\r\n");
}

TEST(CddbHttp, SaysWhoAndWhereFromTheSystem)
{
    const passwd* user = ::getpwuid(::geteuid());
    ASSERT_NE(user, nullptr);
    std::string word = user->pw_name;
    for (char& c : word)
        if (!isalnum((unsigned char)c))
            c = '_';
    CCddbClient client;
    EXPECT_EQ(client.GetClientUser().str(), word);
    EXPECT_FALSE(client.GetClientHost().IsEmpty());
    EXPECT_EQ(client.GetClientHost().SpanIncluding(
                  "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_"),
        client.GetClientHost());
}

// What a command gives for the server's answer.
struct Answer {
    const char* name;
    std::string reply; // after the request; the server closes after it
    bool ok;
    std::string lastReply; // m_strLastReply afterwards
};

TEST(CddbHttp, QueryAnswersAndBrokenReplies)
{
    const std::string ok = kHttpOk;
    const Answer answers[] = {
        { "exact match", ok + "200 rock 0c016602 A / B\r\n", true, "" },
        { "list",
            ok
                + "211 Found inexact matches, list follows (until terminating `.')\r\nrock 0c016602 A / B\r\n"
                  "misc 0c016603 C / D\r\n.\r\n",
            true, "" },
        { "no match", ok + "202 No match found.\r\n", false, "202 No match found.\r\n" },
        { "server error", ok + "500 Internal error.\r\n", false, "500 Internal error.\r\n" },
        // A single-line answer needs no terminator; one cut short by the server still counts.
        { "no line end", ok + "202 No match", false, "202 No match" },
        { "no header end", "HTTP/1.0 200 OK\r\nServer: x\r\n", false, "HTTP/1.0 200 OK\r\nServer: x\r\n" },
        { "closed early", ok + "211 Found\r\nrock 0c016602 A / B\r\n", false,
            ok + "211 Found\r\nrock 0c016602 A / B\r\n" },
        { "nothing", "", false, "" },
        { "category with a CR", ok + "211 Found\r\nro\rck 0c016602 A / B\r\n.\r\n", false,
            "211 Found\r\nro\rck 0c016602 A / B" },
    };
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.name);
        LoopbackServer server(answer(a.reply));
        TestClient client;
        client.m_strLastReply = "";
        CCddbMatchArray matches;
        EXPECT_EQ(bool(client.Query(siteAt(server), 0x0c016602, twoTracks(), matches)), a.ok);
        EXPECT_EQ(client.m_strLastReply.str(), a.lastReply);
        EXPECT_EQ(matches.GetSize() > 0, a.ok);
    }
}

TEST(CddbHttp, ReadAnswersAndBrokenRecords)
{
    const std::string ok = kHttpOk;
    const std::string record = kRecord;
    const Answer answers[] = {
        // A record needs its terminator; a short answer without one ends with the connection.
        { "not found", ok + "401 rock 0c016602 No such CD entry in database.\r\n", false,
            ok + "401 rock 0c016602 No such CD entry in database.\r\n" },
        { "terminated error", ok + "401 rock 0c016602 No such CD entry.\r\n.\r\n", false,
            "401 rock 0c016602 No such CD entry." },
        { "record cut short", ok + record.substr(0, 200), false, ok + record.substr(0, 200) },
        { "bad record", ok + "210 rock 0c016602 entry\r\n# xmcd\r\nDTITLE=x\r\n.\r\n", false,
            "210 rock 0c016602 entry\r\n# xmcd\r\nDTITLE=x" },
    };
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.name);
        LoopbackServer server(answer(a.reply));
        TestClient client;
        CCddbDiscInfo info;
        EXPECT_EQ(bool(client.Read(siteAt(server), "rock", 0x0c016602, info)), a.ok);
        EXPECT_EQ(client.m_strLastReply.str(), a.lastReply);
    }
}

TEST(CddbHttp, GivesUpOnOversizedAndSilentServers)
{
    // A server that keeps sending: the reading stops at 1 MiB.
    LoopbackServer flood([](Connection& c) {
        std::string line;
        while (c.readLine(&line) && !line.empty()) { }
        std::string lines = std::string(kHttpOk) + "211 Found\r\n";
        while (c.send(lines))
            lines = std::string(4000, 'x') + "\r\n";
    });
    TestClient client;
    CCddbMatchArray matches;
    EXPECT_FALSE(client.Query(siteAt(flood), 0x0c016602, twoTracks(), matches));
    EXPECT_EQ(WSAGetLastError(), WSAEPROTONOSUPPORT);
    EXPECT_GE(client.m_strLastReply.GetLength(), CCddbClient::kMaxReplyBytes);
    EXPECT_LT(client.m_strLastReply.GetLength(), CCddbClient::kMaxReplyBytes + 8192);

    // A server that says nothing: the idle time-out, here shortened.
    LoopbackServer silent([](Connection& c) { c.stall(); });
    client.m_nTimeout = 50;
    client.m_strLastReply = "earlier";
    EXPECT_FALSE(client.Query(siteAt(silent), 0x0c016602, twoTracks(), matches));
    EXPECT_EQ(client.m_strLastReply.str(), "earlier"); // nothing arrived

    // Nobody listening, and a host that cannot be looked up.
    CCddbSite closed;
    closed.m_strHost = "127.0.0.1";
    closed.m_nPort = testing_support::closedPort();
    client.m_nLastError = 5;
    EXPECT_FALSE(client.Query(closed, 0x0c016602, twoTracks(), matches));
    EXPECT_EQ(client.m_nLastError, 0);
    EXPECT_EQ(client.m_strLastReply.str(), "earlier");
    CCddbSite nameless;
    CCddbDiscInfo info;
    EXPECT_FALSE(client.Read(nameless, "rock", 1, info));
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
    EXPECT_FALSE(client.Query(closed, 0x0c016602, CCddbToc(), matches)); // no table
}

// Scripted servers on the fake clock: the reading's time limits, measured exactly.
class CddbReplyTiming : public ::testing::Test
{
protected:
    platform::FakeClock clock;
    std::string sent;

    // The reading of one query reply from the script.
    BOOL readQuery(ScriptedClient& client, std::vector<Piece> pieces, bool closes, CString* reply)
    {
        ScriptedSocket socket(std::move(pieces), closes, &sent);
        socket.Create();
        return client.ReadReply(socket, "\r\n.\r\n", *reply, 4096, 1);
    }
};

TEST_F(CddbReplyTiming, AStalledServerEndsAfterTwoSecondsWithoutData)
{
    ScriptedClient client;
    CString reply;
    const ULONGLONG start = clock.now();
    EXPECT_FALSE(readQuery(client, { { 0, kHttpOk }, { 1500, "211 Fou" } }, false, &reply));
    EXPECT_EQ(WSAGetLastError(), WSAETIMEDOUT);
    EXPECT_EQ(client.m_strLastReply.str(), std::string(kHttpOk) + "211 Fou");
    // The last data came at 1500 ms; the reading gave up in the first poll after 3500 ms.
    EXPECT_GT(clock.now() - start, 3500u);
    EXPECT_LE(clock.now() - start, 3500u + 250u);
}

TEST_F(CddbReplyTiming, ATricklingServerEndsAtTheOverallDeadline)
{
    // A byte every 1.9 s never lets the idle time-out pass.
    std::vector<Piece> pieces;
    const std::string text = std::string(kHttpOk) + "211 Found inexact matches\r\n";
    for (size_t i = 0; i < text.size(); ++i)
        pieces.push_back({ DWORD(i * 1900), text.substr(i, 1) });
    ScriptedClient client;
    CString reply;
    const ULONGLONG start = clock.now();
    EXPECT_FALSE(readQuery(client, pieces, false, &reply));
    EXPECT_EQ(WSAGetLastError(), WSAETIMEDOUT);
    EXPECT_GT(clock.now() - start, 30000u);
    EXPECT_LE(clock.now() - start, 30000u + 250u);
    EXPECT_EQ(client.m_strLastReply.str(), text.substr(0, 16)); // 0 s, 1.9 s ... 28.5 s
}

TEST_F(CddbReplyTiming, ReadsAnswersThatComeInPieces)
{
    ScriptedClient client;
    CString reply;
    // A single-line answer is complete with its line end, not with its code.
    ASSERT_TRUE(readQuery(client,
        { { 0, "HTTP/1.0 200 OK\r\n\r\n" }, { 100, "200" }, { 1900, " rock 0c016602 A /" },
            { 3000, " B\r\n" } },
        false, &reply));
    EXPECT_EQ(reply.str(), "HTTP/1.0 200 OK\r\n\r\n200 rock 0c016602 A / B\r\n");
    // The terminator cuts the text where it starts, whatever follows it.
    ASSERT_TRUE(readQuery(client,
        { { 0, "HTTP/1.0 200 OK\r\n\r\n211 x\r\nrock 1 A\r\n.\r" }, { 10, "\nextra" } }, false, &reply));
    EXPECT_EQ(reply.str(), "HTTP/1.0 200 OK\r\n\r\n211 x\r\nrock 1 A");

    // Whole commands over scripted connections.
    client.connect = [this] {
        return std::make_unique<ScriptedSocket>(
            std::vector<Piece> { { 0, std::string(kHttpOk) + "200 rock 0c016602 A / B\r\n" } }, false, &sent);
    };
    CCddbSite site;
    site.m_strHost = "cddb.example.org";
    CCddbMatchArray matches;
    ASSERT_TRUE(client.Query(site, 0x0c016602, twoTracks(), matches));
    EXPECT_EQ(matches[0].m_strTitle.str(), "B");
    EXPECT_EQ(sent.rfind("GET /~cddb/cddb.cgi?cmd=cddb+query+0c016602+2+150+14270+360&hello=", 0), 0u);
}

} // namespace
