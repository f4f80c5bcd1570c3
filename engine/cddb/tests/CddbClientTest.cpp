// The client against loopback cddbp and HTTP servers.
#include "engine/cddb/Cddb.h"

#include "engine/disc/Toc.h"
#include "testing/LogCapture.h"
#include "testing/LoopbackServer.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using testing_support::cddbpHandler;
using testing_support::closedPort;
using testing_support::Connection;
using testing_support::httpHandler;
using testing_support::LogCapture;
using testing_support::LoopbackServer;
using testing_support::TempDir;

namespace
{

// Carries no line end, unlike kWelcome: code that sends it raw, as in WholeReplyIsBounded, has to
// append CR LF.
const char* kGreeting = "201 loopback CDDBP server v1.5PL2 ready at Mon Jan 01 00:00:00 2024";
const char* kWelcome = "200 Hello and welcome unknown@unknown running vqCDRtools 1.0.0.0.\r\n";

// Two audio tracks of 17000 and 20000 blocks: 150 and 17150 + 150, 37000 blocks = 493 s + 2.
std::unique_ptr<Toc> twoTrackToc()
{
    auto toc = std::make_unique<Toc>();
    for (int blocks : { 17000, 20000 }) {
        Track t(TrackData::AUDIO, TrackData::SUBCHAN_NONE);
        // An audio block holds 588 stereo samples (44100 / 75), and the length is given in
        // samples.
        t.appendPiece(TrackData(uint64_t(blocks) * 588));
        toc->appendTrack(&t);
    }
    return toc;
}

std::string discId()
{
    // Computed by the code under test, so these tests check that the id is used consistently, not
    // its value. For this toc it is 0e01ed02: digit sum 14, 493 seconds, 2 tracks.
    return cddbDiscIdText(cddbDiscId(*twoTrackToc()));
}

std::string queryWords()
{
    return "cddb query " + discId() + " 2 150 17150 495";
}

// A record as the server sends it, CR LF line ends and the closing ".".
std::string recordReply(const std::string& category, const std::string& title = "The Album")
{
    // TTITLE1 comes in two lines to exercise the joining of repeated keys. EXTD holds a backslash
    // and an "n", not a real newline, so the escape is decoded by the client.
    return "210 " + category + " " + discId() + " CD database entry follows (until terminating `.')\r\n"
        + "# xmcd\r\n#\r\nDISCID=" + discId() + "\r\nDTITLE=The Artist / " + title
        + "\r\nTTITLE0=First\r\nTTITLE1=Sec\r\nTTITLE1=ond\r\nEXTD=Live\\nin Paris\r\n.\r\n";
}

// The record file's text: the record's lines without the closing ".".
std::string recordFileText(const std::string& title = "The Album")
{
    // Has to match recordReply line for line. The file keeps the lines as received, with escapes
    // undecoded and repeated keys unjoined, but with LF line ends.
    return "# xmcd\n#\nDISCID=" + discId() + "\nDTITLE=The Artist / " + title
        + "\nTTITLE0=First\nTTITLE1=Sec\nTTITLE1=ond\nEXTD=Live\\nin Paris\n";
}

// A cddbp server that greets, welcomes, answers the query with `query` and a read with the
// record of the category read.
LoopbackServer cddbpServer(std::string query)
{
    // The handler keeps its own copy of `query`, since it runs after this function has returned.
    return LoopbackServer(cddbpHandler(kGreeting, [query](const std::string& command) -> std::string {
        if (command.rfind("cddb hello ", 0) == 0)
            return kWelcome;
        if (command.rfind("cddb query ", 0) == 0)
            return query;
        // "cddb read " is 10 characters long, so the text from there to the next blank is the
        // category: "rock" in "cddb read rock 0e01ed02".
        if (command.rfind("cddb read ", 0) == 0)
            return recordReply(command.substr(10, command.find(' ', 10) - 10));
        return "500 Unrecognized command.\r\n";
    }));
}

std::string serverEntry(const LoopbackServer& server)
{
    return "127.0.0.1:" + std::to_string(server.port());
}

std::string cdText(const Toc& toc, int track, int packType)
{
    const CdTextItem* item = toc.findCdTextItem(track, 0, packType);
    // Tells an absent item from one with an empty text, which addCddbEntryToToc writes on purpose.
    return item ? item->text() : "<none>";
}

CddbPrompter noPrompt()
{
    return [](const char*, const char*, int, int, int*) {
        // For lookups that must not ask: being called fails the test, and the 2 returned counts as
        // no selection.
        ADD_FAILURE() << "the chooser was asked";
        return 2;
    };
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(CddbClient, ExactMatchOverCddbpIsReadWithoutAsking)
{
    LoopbackServer server = cddbpServer("200 rock " + discId() + " The Artist / The Album\r\n");
    auto toc = twoTrackToc();
    LogCapture log;
    // The null argument is the local record folder, so no record file is involved; the 5 is the
    // time-out in seconds.
    ASSERT_EQ(readCddb(toc.get(), serverEntry(server).c_str(), nullptr, 5, noPrompt()), 0) << log.dump();

    std::vector<std::string> expected { "cddb hello unknown unknown vqCDRtools 1.0.0.0", queryWords(),
        "cddb read rock " + discId(), "quit" };
    // Compares the complete session, so an extra, missing or reordered command fails the test.
    EXPECT_EQ(server.lines(), expected);
    EXPECT_TRUE(
        log.contains("Reading CDDB record for: " + discId() + "-rock-The Artist / The Album", logINFO));
    EXPECT_TRUE(log.contains("QUIT response: 230 Bye.", logDEBUG));
    EXPECT_EQ(cdText(*toc, 0, CdTextItem::TITLE), "The Album");
    EXPECT_EQ(cdText(*toc, 0, CdTextItem::PERFORMER), "The Artist");
    // The escaped newline in EXTD was decoded, then turned into a blank because CD-TEXT takes one
    // line.
    EXPECT_EQ(cdText(*toc, 0, CdTextItem::MESSAGE), "Live in Paris");
    EXPECT_EQ(cdText(*toc, 1, CdTextItem::TITLE), "First");
    // Joined from the two TTITLE1 lines.
    EXPECT_EQ(cdText(*toc, 2, CdTextItem::TITLE), "Second");
    EXPECT_EQ(cdText(*toc, 2, CdTextItem::PERFORMER), "The Artist");
    EXPECT_EQ(cdText(*toc, 2, CdTextItem::MESSAGE), "");
    EXPECT_EQ(toc->checkCdTextData(), 0);
}

TEST(CddbClient, QueryOutcomesWithoutARecord)
{
    // Result 1 means that the server knows no such disc, 2 that the lookup failed. The third reply
    // ends before its closing ".", so the one match already received must not be offered. The last
    // has a category but neither disc id nor title, which parseCddbMatch rejects.
    struct Case {
        const char* reply;
        int result;
        const char* message;
    } cases[] = {
        { "202 No match for disc ID.\r\n", 1, "No CDDB record found for this toc-file." },
        { "403 Database entry is corrupt.\r\n", 2, "QUERY failed: 403 Database entry is corrupt." },
        { "211 Found inexact matches\r\nrock 11111111 One\r\n<close>", 2, "EOF while reading QUERY data." },
        { "200 rock\r\n", 2, "Received invalid QUERY response: 200 rock" },
    };
    for (const Case& c : cases) {
        LoopbackServer server = cddbpServer(c.reply);
        auto toc = twoTrackToc();
        LogCapture log;
        EXPECT_EQ(readCddb(toc.get(), serverEntry(server).c_str(), nullptr, 5, noPrompt()), c.result)
            << c.reply;
        EXPECT_TRUE(log.contains(c.message)) << log.dump();
        // A lookup without a record must leave the toc without CD-TEXT.
        EXPECT_EQ(toc->cdText().itemCount(), 0);
    }
}

TEST(CddbClient, GreetingAndHandshakeRefusals)
{
    // The first two servers fail at the greeting, the others after it, at the handshake. With a
    // single server in the list, each failure also ends in the message that no server can be
    // connected.
    struct Case {
        const char* greeting;
        const char* hello;
        const char* message;
    } cases[] = {
        { "432 No connections allowed: permission denied", "",
            "Connection to server denied: 432 No connections allowed" },
        { "", "", "EOF while waiting for server greeting." },
        { kGreeting, "431 Handshake not successful, closing connection.\r\n",
            "Server handshake failed: 431 Handshake" },
        { kGreeting, "", "EOF while waiting for server handshake response." },
    };
    for (const Case& c : cases) {
        // The lambda returns std::string, so it captures a string rather than the table's pointer.
        std::string hello = c.hello;
        LoopbackServer server(cddbpHandler(c.greeting, [hello](const std::string&) { return hello; }));
        auto toc = twoTrackToc();
        LogCapture log;
        EXPECT_EQ(readCddb(toc.get(), serverEntry(server).c_str(), nullptr, 5, noPrompt()), 2) << c.message;
        EXPECT_TRUE(log.contains(c.message, logERR)) << log.dump();
        EXPECT_TRUE(log.contains("Cannot connect to any CDDB server.", logERR));
    }
}

TEST(CddbClient, InexactMatchesAreOfferedToTheChooser)
{
    LoopbackServer server = cddbpServer("211 Found inexact matches, list follows (until terminating `.')\r\n"
                                        "rock 11111111 First Album\r\n"
                                        "classical 22222222 Second\\tAlbum\r\n.\r\n");
    auto toc = twoTrackToc();
    std::string message, prompt;
    int minimum = -1, maximum = -1;
    // Records what the chooser is shown, then picks entry 2. The entries count from 1 because 0
    // stands for none; the return value 1 says that an answer was given.
    auto chooser = [&](const char* m, const char* p, int lo, int hi, int* value) {
        message = m;
        prompt = p;
        minimum = lo;
        maximum = hi;
        *value = 2;
        return 1;
    };
    LogCapture log;
    ASSERT_EQ(readCddb(toc.get(), serverEntry(server).c_str(), nullptr, 5, chooser), 0) << log.dump();
    // The whole text is compared, column padding included. The "\t" escape in the second title
    // arrives as a real tab.
    EXPECT_EQ(message,
        "Found following inexact matches:\r\n    DISKID   CATEGORY     TITLE"
        "\r\n 1. 11111111 rock         First Album"
        "\r\n 2. 22222222 classical    Second\tAlbum");
    EXPECT_EQ(prompt, "Select match, 0 for none [0-2]?");
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, 2);
    EXPECT_EQ(server.lines()[2], "cddb read classical 22222222");
    const CdTextItem* genre = toc->findCdTextItem(0, 0, CdTextItem::GENRE);
    // Stops the test here, because the next line dereferences the item.
    ASSERT_NE(genre, nullptr);
    // The genre code is stored high byte first, so index 1 is its low byte.
    EXPECT_EQ(genre->data()[1], 5); // "Classical"
}

TEST(CddbClient, NoMatchChosen)
{
    // Four ways to select nothing from a list of one: 0 for none, a return value other than 1
    // although the number is valid, a number above the maximum, and a negative one.
    struct Case {
        int answer;
        int value;
    } cases[] = { { 1, 0 }, { 2, 1 }, { 1, 2 }, { 1, -1 } };
    for (const Case& c : cases) {
        LoopbackServer server = cddbpServer("211 Found inexact matches\r\nmisc 11111111 Only One\r\n.\r\n");
        auto toc = twoTrackToc();
        std::string message;
        auto chooser = [&](const char* m, const char*, int, int, int* value) {
            message = m;
            *value = c.value;
            return c.answer;
        };
        LogCapture log;
        EXPECT_EQ(readCddb(toc.get(), serverEntry(server).c_str(), nullptr, 5, chooser), 1);
        // With one entry the heading uses the singular; InexactMatchesAreOfferedToTheChooser
        // covers the plural. The text is cut at the first CR to leave just the heading.
        EXPECT_EQ(message.substr(0, message.find('\r')), "Found following inexact match:");
        EXPECT_TRUE(log.contains("No match selected.", logERR));
        // No selection means that no record may be requested.
        for (const std::string& line : server.lines())
            EXPECT_NE(line.rfind("cddb read", 0), 0u) << line;
    }
    // Without a chooser an inexact match is not taken.
    LoopbackServer server = cddbpServer("211 Found inexact matches\r\nmisc 11111111 Only One\r\n.\r\n");
    auto toc = twoTrackToc();
    // A null chooser gives the same result as a refusal, not an error.
    EXPECT_EQ(readCddb(toc.get(), serverEntry(server).c_str(), nullptr, 5, nullptr), 1);
}

TEST(CddbClient, OverlongRecordLineArrivesInPieces)
{
    std::string title(1500, 'a');
    std::string reply = "210 rock " + discId() + " follows\r\nDTITLE=x\r\nTTITLE0=" + title + "\r\n.\r\n";
    // The handler refers to `reply` on this stack frame; declared after it, the server is
    // destroyed first.
    LoopbackServer server(cddbpHandler(kGreeting, [&](const std::string& command) -> std::string {
        if (command.rfind("cddb hello", 0) == 0)
            return kWelcome;
        if (command.rfind("cddb query", 0) == 0)
            return "200 rock " + discId() + " x\r\n";
        return reply;
    }));
    auto toc = twoTrackToc();
    LogCapture log;
    // The second piece has no "=", so addLine calls it invalid and the whole record is refused
    // rather than stored with a shortened title.
    EXPECT_EQ(readCddb(toc.get(), serverEntry(server).c_str(), nullptr, 5, noPrompt()), 2);
    // 8 + 1500 characters: 1023 in the first line, the other 485 in the next.
    EXPECT_TRUE(log.contains("READ data: TTITLE0=" + std::string(1015, 'a'), logDEBUG));
    // Compared for equality, so that a piece which is too long fails as well.
    bool rest = std::any_of(log.lines.begin(), log.lines.end(),
        [](const auto& l) { return l.text == "READ data: " + std::string(485, 'a'); });
    EXPECT_TRUE(rest) << log.dump();
    EXPECT_TRUE(log.contains("Received invalid database entry.", logERR));
    EXPECT_TRUE(log.contains("Reading of CDDB record failed.", logERR));
    EXPECT_EQ(server.lines().back(), "quit"); // the record was read to its end: still in step
    // DTITLE=x was valid and came first, yet nothing of a refused record may reach the toc.
    EXPECT_EQ(toc->cdText().itemCount(), 0);
}

TEST(CddbClient, StalledServerIsCutOffByTheTimeout)
{
    // The first server stalls before its greeting; the other two welcome the client and then stall
    // on the query, either in silence or with a trickle of bytes.
    struct Case {
        const char* name;
        const char* greeting;
        bool trickle;
        const char* message;
    } cases[] = {
        { "silent greeting", "<stall>", false, "EOF while waiting for server greeting." },
        { "silent query", kGreeting, false, "EOF while waiting for QUERY response." },
        // One byte every 100 ms never completes a line within the time-out.
        { "trickled query", kGreeting, true, "EOF while waiting for QUERY response." },
    };
    for (const Case& c : cases) {
        bool trickle = c.trickle;
        LoopbackServer server(cddbpHandler(c.greeting, [trickle](const std::string& command) -> std::string {
            // The hello has to succeed for the stall to hit the query.
            return command.rfind("cddb hello", 0) == 0 ? kWelcome : trickle ? "<trickle>" : "<stall>";
        }));
        auto toc = twoTrackToc();
        LogCapture log;
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(readCddb(toc.get(), serverEntry(server).c_str(), nullptr, 1, noPrompt()), 2) << c.name;
        double seconds = secondsSince(start);
        // The time-out is 1 second. The lower bound leaves a little room for timer inaccuracy. The
        // upper one catches a time-out that restarts with each byte received, which the trickling
        // server would keep alive.
        EXPECT_GE(seconds, 0.9) << c.name;
        EXPECT_LT(seconds, 2.5) << c.name;
        EXPECT_TRUE(log.contains("Timeout while reading data.", logERR)) << c.name << "\n" << log.dump();
        EXPECT_TRUE(log.contains(c.message, logERR)) << c.name << "\n" << log.dump();
    }
}

TEST(CddbClient, WholeReplyIsBounded)
{
    // A list that never ends, sent as fast as the client takes it.
    LoopbackServer endless([](Connection& c) {
        // Plays the server by hand: greeting, hello, welcome, query, then the list. The two reads
        // keep it in step with the client.
        c.send(std::string(kGreeting) + "\r\n");
        std::string line;
        c.readLine(&line);
        c.send(kWelcome);
        c.readLine(&line);
        if (!c.send("211 Found inexact matches\r\n"))
            return;
        std::string chunk;
        // Each line has 33 bytes, so a chunk has 3300 and roughly 318 chunks pass the limit of
        // 1048576 bytes.
        for (int i = 0; i < 100; ++i)
            chunk += "rock 11111111 Yet another title\r\n";
        // Ends when sending fails, which happens once the client has given up and closed the
        // connection.
        while (c.send(chunk)) { }
    });
    auto toc = twoTrackToc();
    LogCapture log;
    EXPECT_EQ(readCddb(toc.get(), serverEntry(endless).c_str(), nullptr, 5, noPrompt()), 2);
    // Each line is short and data keeps flowing, so neither the line limit nor the time-out would
    // end this reply; it takes the limit on the total.
    EXPECT_TRUE(log.contains("Reply of CDDB server exceeds 1048576 bytes.", logERR)) << log.lines.size();
}

TEST(CddbClient, FallsBackToTheNextServer)
{
    LoopbackServer server(cddbpHandler(kGreeting,
                              [](const std::string& command) -> std::string {
                                  return command.rfind("cddb hello", 0) == 0 ? kWelcome : "202 No match.\r\n";
                              }),
        "127.0.0.2");
    // A port where nothing listens, so the connection is refused at once instead of running into
    // the time-out.
    uint16_t refused = closedPort();
    auto toc = twoTrackToc();
    LogCapture log;
    Cddb cddb(toc.get());
    cddb.setTimeout(1);
    EXPECT_TRUE(cddb.addServer(("127.0.0.1:" + std::to_string(refused)).c_str()));
    // Refused although the port differs: the host alone decides what counts as a duplicate. That
    // is why the working server listens on 127.0.0.2.
    EXPECT_FALSE(cddb.addServer("127.0.0.1")); // the same host again
    EXPECT_TRUE(cddb.addServer("no-such-host.invalid"));
    EXPECT_TRUE(cddb.addServer(("127.0.0.2:" + std::to_string(server.port())).c_str()));
    // The client tries the servers in the order added: one refuses, one does not resolve, the
    // third answers.
    ASSERT_EQ(cddb.servers().size(), 3u);

    ASSERT_EQ(cddb.connectDb("unknown", "unknown", "vqCDRtools", "1.0.0.0"), 0) << log.dump();
    EXPECT_TRUE(
        log.contains("Connecting to cddbp://127.0.0.1:" + std::to_string(refused) + " ...", logDEBUG));
    EXPECT_TRUE(log.contains(
        "Failed to connect to '127.0.0.1:" + std::to_string(refused) + ": Connection refused.", logWARN));
    EXPECT_TRUE(log.contains("Cannot resolve hostname 'no-such-host.invalid' - skipping.", logWARN));
    EXPECT_TRUE(log.contains("Hostname: 127.0.0.2 -> IP: 127.0.0.2", logDEBUG));
    ASSERT_NE(cddb.connectedServer(), nullptr);
    EXPECT_EQ(cddb.connectedServer()->host, "127.0.0.2");
    // Finding no match is a successful query with an empty list. readCddb is what turns it into
    // result 1.
    EXPECT_EQ(cddb.queryDb(), 0);
    EXPECT_TRUE(cddb.matches().empty());

    // No server at all answers.
    Cddb none(toc.get());
    none.addServer(("127.0.0.1:" + std::to_string(refused)).c_str());
    // connectDb reports 1 when no server can be reached, where readCddb returns 2 for the same
    // failure.
    EXPECT_EQ(none.connectDb("u", "h", "c", "v"), 1);
    EXPECT_EQ(none.connectedServer(), nullptr);
}

TEST(CddbClient, HttpDirectAndThroughAProxy)
{
    auto reply = [](const std::string& request) -> std::string {
        // Commands travel in the URL with each blank turned into "+".
        if (request.find("?cmd=cddb+query+") != std::string::npos)
            return "200 rock " + discId() + " The Artist / The Album\r\n";
        if (request.find("?cmd=cddb+read+rock+") != std::string::npos)
            return recordReply("rock");
        return "500 Unrecognized command.\r\n";
    };
    LoopbackServer server(httpHandler(reply));
    std::string port = std::to_string(server.port());
    struct Case {
        std::string entry;
        std::string requestStart;
        std::string hostHeader;
    } cases[] = {
        { "127.0.0.1:" + port + ":/~cddb/cddb.cgi", "GET /~cddb/cddb.cgi?cmd=", "Host: 127.0.0.1" },
        // Only the proxy is resolved and connected to; it gets the whole URL.
        { "cddb.example:/~cddb/cddb.cgi:127.0.0.1:" + port,
            "GET http://cddb.example:80/~cddb/cddb.cgi?cmd=", "Host: cddb.example" },
    };
    // Over HTTP there is no handshake: each request carries the hello fields itself.
    const std::string hello = "&hello=unknown+unknown+vqCDRtools+1.0.0.0&proto=1 HTTP/1.0";
    // Both cases use the same server, whose counts keep growing, so each case compares against the
    // state before it.
    int connectionsBefore = 0;
    for (const Case& c : cases) {
        size_t linesBefore = server.lines().size();
        auto toc = twoTrackToc();
        LogCapture log;
        ASSERT_EQ(readCddb(toc.get(), c.entry.c_str(), nullptr, 5, noPrompt()), 0) << log.dump();
        EXPECT_EQ(cdText(*toc, 2, CdTextItem::TITLE), "Second");

        std::vector<std::string> lines = server.lines();
        // Drops the lines of the earlier case.
        lines.erase(lines.begin(), lines.begin() + long(linesBefore));
        std::string query = c.requestStart + "cddb+query+" + discId() + "+2+150+17150+495" + hello;
        std::string read = c.requestStart + "cddb+read+rock+" + discId() + hello;
        // Two complete requests, the query and then the read, each ended by the empty line that
        // closes the HTTP headers.
        std::vector<std::string> expected { query, c.hostHeader, "User-Agent: vqCDRtools/1.0.0.0",
            "Accept: text/plain", "", read, c.hostHeader, "User-Agent: vqCDRtools/1.0.0.0",
            "Accept: text/plain", "" };
        EXPECT_EQ(lines, expected) << c.entry;
        // One connection per command, and no quit.
        EXPECT_EQ(server.connections() - connectionsBefore, 2);
        connectionsBefore = server.connections();
    }
}

TEST(CddbClient, LocalRecordFiles)
{
    TempDir tmp;
    // The base folder has to exist beforehand; the client creates the category folder but not this
    // one, as the "missing" case below shows.
    std::filesystem::create_directory(tmp.path() / "cddb");
    std::string localDir = tmp.file("cddb");
    std::string recordPath = tmp.file("cddb/rock/" + discId());
    std::string exact = "200 rock " + discId() + " The Artist / The Album\r\n";

    // Written on the first read, with the category folder.
    {
        LoopbackServer server = cddbpServer(exact);
        auto toc = twoTrackToc();
        LogCapture log;
        ASSERT_EQ(readCddb(toc.get(), serverEntry(server).c_str(), localDir.c_str(), 5, noPrompt()), 0)
            << log.dump();
        // The file holds the lines as sent, without the response line and without the closing ".".
        EXPECT_EQ(TempDir::read(recordPath), recordFileText());
    }
    // Never overwritten, and the record is still used.
    {
        std::string id = discId();
        LoopbackServer server(cddbpHandler(kGreeting, [&](const std::string& command) -> std::string {
            if (command.rfind("cddb hello", 0) == 0)
                return kWelcome;
            if (command.rfind("cddb query", 0) == 0)
                return exact;
            // A different title shows which source is used: the file keeps the old album while the
            // toc gets the new one.
            return recordReply("rock", "Other Album");
        }));
        auto toc = twoTrackToc();
        LogCapture log;
        ASSERT_EQ(readCddb(toc.get(), serverEntry(server).c_str(), localDir.c_str(), 5, noPrompt()), 0);
        EXPECT_TRUE(
            log.contains("Existing local CDDB record for rock/" + id + " will not be overwritten.", logWARN));
        EXPECT_EQ(TempDir::read(recordPath), recordFileText());
        EXPECT_EQ(cdText(*toc, 0, CdTextItem::TITLE), "Other Album");
    }
    // A record cut off before its "." leaves no file behind.
    {
        std::string id = discId();
        LoopbackServer server(cddbpHandler(kGreeting, [&](const std::string& command) -> std::string {
            if (command.rfind("cddb hello", 0) == 0)
                return kWelcome;
            if (command.rfind("cddb query", 0) == 0)
                return "200 jazz " + id + " x\r\n";
            std::string r = recordReply("jazz");
            // The last 3 characters are "." and CR LF, so the reply ends right after the last data
            // line.
            return r.substr(0, r.size() - 3) + "<close>";
        }));
        auto toc = twoTrackToc();
        LogCapture log;
        EXPECT_EQ(readCddb(toc.get(), serverEntry(server).c_str(), localDir.c_str(), 5, noPrompt()), 2);
        EXPECT_TRUE(log.contains("EOF while reading database entry.", logERR)) << log.dump();
        // is_empty throws for a missing path, so this also shows that the category folder had been
        // created before the read failed.
        EXPECT_TRUE(std::filesystem::is_empty(tmp.path() / "cddb" / "jazz"));
    }
    // Directory problems are reported; the lookup goes on without a file.
    tmp.write("plainfile", "x");
    // A plain file takes the name of a category folder, so the folder for "blues" cannot be
    // created.
    tmp.write("cddb/blues", "not a folder");
    struct Case {
        std::string dir;
        std::string category;
        std::string message;
    } cases[] = {
        { tmp.file("missing"), "rock",
            "Local CDDB directory \"" + tmp.file("missing") + "\" does not exist." },
        { tmp.file("plainfile"), "rock", "\"" + tmp.file("plainfile") + "\" is not a directory." },
        { localDir, "blues", "\"" + tmp.file("cddb/blues") + "\" is not a directory." },
    };
    for (const Case& c : cases) {
        LoopbackServer server = cddbpServer("200 " + c.category + " " + discId() + " x\r\n");
        auto toc = twoTrackToc();
        LogCapture log;
        // Problems with the local folder do not change the result: the record still arrives and
        // the lookup returns 0.
        EXPECT_EQ(readCddb(toc.get(), serverEntry(server).c_str(), c.dir.c_str(), 5, noPrompt()), 0);
        EXPECT_TRUE(log.contains(c.message, logERR)) << log.dump();
    }
}

TEST(CddbClient, RefusesRecordNamesThatLeaveTheLocalDirectory)
{
    TempDir tmp;
    // The local folder lies two levels down, so a path that climbs out of it by one or two levels
    // stays within the temporary folder and shows up in the listing at the end.
    std::filesystem::create_directories(tmp.path() / "base" / "cddb");
    std::string localDir = tmp.file("base/cddb");
    // The first category contains dots and slashes, and the second disc id has 10 characters
    // instead of 8 hexadecimal digits. In the list, one bad entry rejects the whole reply although
    // the entry before it is valid.
    struct Case {
        std::string query;
        std::string message;
    } cases[] = {
        { "200 ../.. 12345678 Evil\r\n", "Received invalid QUERY response: 200 ../.. 12345678 Evil" },
        { "200 rock ../../../x Evil\r\n", "Received invalid QUERY response: 200 rock ../../../x Evil" },
        { "211 Found\r\nrock 12345678 Fine\r\n.. 12345678 Evil\r\n.\r\n",
            "Received invalid QUERY data: .. 12345678 Evil" },
    };
    for (const Case& c : cases) {
        LoopbackServer server = cddbpServer(c.query);
        auto toc = twoTrackToc();
        LogCapture log;
        EXPECT_EQ(readCddb(toc.get(), serverEntry(server).c_str(), localDir.c_str(), 5, noPrompt()), 2);
        EXPECT_TRUE(log.contains(c.message, logERR)) << log.dump();
        // The refusal comes before the read command, so the bad name is not sent back to the
        // server either.
        for (const std::string& line : server.lines())
            EXPECT_NE(line.rfind("cddb read", 0), 0u) << line;
    }
    // Asked directly, the client sends nothing for such a name.
    LoopbackServer server = cddbpServer("202 No match.\r\n");
    auto toc = twoTrackToc();
    Cddb cddb(toc.get());
    cddb.setLocalDir(localDir.c_str());
    cddb.addServer(serverEntry(server).c_str());
    ASSERT_EQ(cddb.connectDb("u", "h", "c", "v"), 0);
    LogCapture log;
    // readDb checks the names itself, without relying on the query to have filtered them; a null
    // disc id is refused in the same way.
    EXPECT_EQ(cddb.readDb("..", "12345678"), 1);
    EXPECT_EQ(cddb.readDb("rock", "../../x"), 1);
    EXPECT_EQ(cddb.readDb("rock", nullptr), 1);
    EXPECT_EQ(server.lines().size(), 1u); // the hello only
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(tmp.path()))
        names.push_back(e.path().lexically_relative(tmp.path()).string());
    // The exact listing shows that no file or folder was created at any level. The order is fixed
    // because each folder holds at most one entry.
    EXPECT_EQ(names, (std::vector<std::string> { "base", "base/cddb" }));
}

} // namespace
