// READ_CDDB: the toc file gains the CD-TEXT of the disc's CDDB record.
#include "JobRun.h"
#include "engine/cddb/CddbProtocol.h"
#include "testing/LoopbackServer.h"

#include <gtest/gtest.h>

using namespace jobs_test;

namespace
{

// Both tracks are silence, so the toc file needs no audio file beside it, and their lengths alone
// shape the disc id.
const char* kTocText = "CD_DA\nTRACK AUDIO\nSILENCE 00:04:00\nTRACK AUDIO\nSILENCE 00:05:00\n";

// Computes the id with the client's own functions, so that the scripted replies carry the id of
// this very toc. A toc that cannot be read gives an empty string.
std::string discId(const std::string& tocPath)
{
    std::unique_ptr<Toc> toc(Toc::read(tocPath.c_str()));
    return toc ? cddbDiscIdText(cddbDiscId(*toc)) : "";
}

} // namespace

TEST(CddbJob, AnExactMatchIsWrittenIntoTheTocFile)
{
    testing_support::TempDir dir;
    const std::string tocPath = dir.write("disc.toc", kTocText);
    const std::string id = discId(tocPath);
    // The handler holds id by reference, so id has to be declared before the server and outlive
    // it.
    testing_support::LoopbackServer server(testing_support::cddbpHandler(
        "201 loopback CDDBP server ready", [&](const std::string& command) -> std::string {
            if (command.rfind("cddb hello ", 0) == 0)
                return "200 Hello.\r\n";
            if (command.rfind("cddb query ", 0) == 0)
                return "200 rock " + id + " The Artist / The Album\r\n";
            // The entry spans several lines and ends with a line holding a single dot. TTITLE
            // counts from 0, so TTITLE1 belongs to track 2.
            if (command.rfind("cddb read ", 0) == 0)
                return "210 rock " + id + " CD database entry follows\r\nDISCID=" + id
                    + "\r\nDTITLE=The Artist / The Album\r\nTTITLE0=First\r\nTTITLE1=Second\r\n.\r\n";
            return "500 Unrecognized command.\r\n";
        }));
    const std::string servers = "127.0.0.1:" + std::to_string(server.port());

    JobRun r(READ_CDDB, tocPath);
    r.job.cddbServers = const_cast<char*>(servers.c_str());
    r.job.cddbTimeout = 5;
    EXPECT_EQ(r.run(), 0) << r.t.log.dump();
    // The lookup works from the toc file alone, so no recorder driver may be created.
    EXPECT_EQ(r.script.driversMade, 0);
    EXPECT_EQ(r.texts(logDEBUG).front(), "Start of READ_CDDB");
    EXPECT_EQ(r.texts(logDEBUG).back(), "End of READ_CDDB");

    std::unique_ptr<Toc> toc(Toc::read(tocPath.c_str()));
    ASSERT_TRUE(toc);
    // Reading the file again proves that the titles reached the disc and not just the job's
    // memory.
    const CdTextItem* title = toc->findCdTextItem(2, 0, CdTextItem::TITLE);
    ASSERT_NE(title, nullptr) << testing_support::TempDir::read(tocPath);
    EXPECT_EQ(title->text(), "Second");
}

TEST(CddbJob, NoLookupLeavesTheTocFileAlone)
{
    testing_support::TempDir dir;
    const std::string tocPath = dir.write("disc.toc", kTocText);
    const std::string refused = "127.0.0.1:" + std::to_string(testing_support::closedPort());
    struct Case {
        const char* servers;
        int result;
    };
    // No server list at all gives 1, while a list whose only server cannot be reached gives 2.
    const Case cases[] = { { nullptr, 1 }, { refused.c_str(), 2 } };
    for (const Case& c : cases) {
        JobRun r(READ_CDDB, tocPath);
        r.job.cddbServers = const_cast<char*>(c.servers);
        r.job.cddbTimeout = 5;
        EXPECT_EQ(r.run(), c.result) << r.t.log.dump();
        // The whole text is compared, so even rewriting the toc in another layout would fail here.
        EXPECT_EQ(testing_support::TempDir::read(tocPath), kTocText);
    }
}
