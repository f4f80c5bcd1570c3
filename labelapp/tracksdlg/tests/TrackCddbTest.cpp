// The CDDB lookup of the disc in the drive against a loopback HTTP server, directly and through
// the settings' proxy: rows and album strings from the record, play times from the table of
// contents (none for titles past it), the messages of each failure with what they quote of the
// reply, and the lookup on its worker: the dialog answering meanwhile, Cancel ending it.
#include "labelapp/tracksdlg/tests/DialogFixture.h"

#include "labelapp/settings/AppSettings.h"
#include "labelapp/tracks/CddbClient.h"
#include "platform/win/Mci.h"
#include "platform/win/MessageBox.h"
#include "testing/LoopbackServer.h"
#include "testing/gui/Driver.h"
#include "testing/gui/Pump.h"

#include <QTimer>

using namespace tracks_test;
using testing_support::httpHandler;
using testing_support::LoopbackServer;

namespace
{

// Two tracks from 0:02:00 and 3:10:20, lead-out 6:00:00: disc id 0c016602.
class TwoTrackDisc : public platform::CdAudioProvider
{
public:
    bool inserted = true;
    std::vector<std::string> Devices() override { return { "/dev/sr0" }; }
    MCIERROR ReadToc(const std::string&, platform::CdAudioToc* toc) override
    {
        if (!inserted)
            return MCIERR_DEVICE_NOT_READY;
        toc->tracks = { { 0, true }, { 14120, true } };
        toc->leadOutLba = 26850;
        return 0;
    }
};

const char* kMatch = "200 rock 0c016602 The Artist / The Album\r\n";
// Three titles for a disc of two tracks.
const char* kRecord
    = "210 rock 0c016602 CD database entry follows (until terminating `.')\r\n"
      "# xmcd\r\n#\r\n# Track frame offsets:\r\n#\t150\r\n#\t14270\r\n#\r\n"
      "# Disc length: 360 seconds\r\n#\r\n# Submitted via: loopback 1.0\r\n#\r\nDISCID=0c016602\r\n"
      "DTITLE=The Artist / The Album\r\nDYEAR=1999\r\nTTITLE0=One\r\nTTITLE1=Two\r\n"
      "TTITLE2=Bonus\r\nEXTD=\r\nEXTT0=\r\nEXTT1=\r\nEXTT2=\r\nPLAYORDER=\r\n.\r\n";

// Answers the query with `query` and the read with `read`.
LoopbackServer::Handler cddbServer(std::string query, std::string read)
{
    return httpHandler([query, read](const std::string& request) {
        return request.find("cddb+query") != std::string::npos ? query : read;
    });
}

class TrackCddb : public DialogTest
{
protected:
    void SetUp() override
    {
        previous = platform::SetCdAudioProvider(disc);
        saved = { theSettings.m_bUseProxy, theSettings.m_bUseAuthentication, theSettings.m_nProxyPort,
            theSettings.m_strProxyAddress, theSettings.m_strProxyUserName, theSettings.m_strProxyPassword };
        AddTrack("old", "track", "1:00");
        doc.m_strAlbumTitle = "Old Album";
        Open();
    }
    void TearDown() override
    {
        theSettings.m_bUseProxy = saved.useProxy;
        theSettings.m_bUseAuthentication = saved.useAuthentication;
        theSettings.m_nProxyPort = saved.port;
        theSettings.m_strProxyAddress = saved.address;
        theSettings.m_strProxyUserName = saved.user;
        theSettings.m_strProxyPassword = saved.password;
        platform::SetCdAudioProvider(previous);
        DialogTest::TearDown();
    }

    // The lookup started, then waited for.
    void Query(const LoopbackServer& server)
    {
        Start(server);
        ASSERT_TRUE(gui_test::pumpUntil([&] { return !dlg->IsLookingUp(); }));
    }
    void Start(const LoopbackServer& server)
    {
        dlg->m_cddbSite.m_strHost = "127.0.0.1";
        dlg->m_cddbSite.m_nPort = server.port();
        gui_test::press(*dlg, IDC_QUERY_CDDB);
    }
    std::string Text(int id) const
    {
        CString text;
        dlg->GetDlgItemText(id, text);
        return std::string(text);
    }

    std::shared_ptr<TwoTrackDisc> disc = std::make_shared<TwoTrackDisc>();
    std::shared_ptr<platform::CdAudioProvider> previous;
    struct {
        int useProxy, useAuthentication, port;
        CString address, user, password;
    } saved;
};

TEST_F(TrackCddb, FillsTheRowsAndAlbumAndLeavesPlayTimesPastTheTableEmpty)
{
    LoopbackServer server(cddbServer(kMatch, kRecord));
    platform::ScriptedMessageBoxes boxes;
    Query(server);
    EXPECT_TRUE(boxes.boxes().empty()) << boxes.boxes().at(0).text;
    EXPECT_EQ(Rows(),
        (std::vector<Row> { { "1", "The Artist", "One", "03:08" }, { "2", "The Artist", "Two", "02:50" },
            { "3", "The Artist", "Bonus", "" } }));
    EXPECT_EQ(Text(IDC_ALBUM_ARTIST), "The Artist");
    EXPECT_EQ(Text(IDC_ALBUM_TITLE), "The Album");
    EXPECT_EQ(Text(IDC_ALBUM_YEAR), "1999");
    const std::vector<std::string> sent = server.received();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].rfind("GET /~cddb/cddb.cgi?cmd=cddb+query+0c016602+2+150+14270+360&", 0), 0u)
        << sent[0];
    EXPECT_EQ(sent[1].rfind("GET /~cddb/cddb.cgi?cmd=cddb+read+rock+0c016602&", 0), 0u) << sent[1];

    // OK keeps them in the document.
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    ASSERT_EQ(doc.m_tracks.size(), 3u);
    EXPECT_EQ(std::string(doc.m_tracks[2]->m_strTitle), "Bonus");
    EXPECT_EQ(std::string(doc.m_strAlbumYear), "1999");
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(TrackCddb, GoesThroughTheProxyOfTheSettingsWithItsCredentials)
{
    LoopbackServer proxy(cddbServer(kMatch, kRecord));
    theSettings.m_bUseProxy = 1;
    theSettings.m_strProxyAddress = "127.0.0.1";
    theSettings.m_nProxyPort = proxy.port();
    theSettings.m_bUseAuthentication = 1;
    theSettings.m_strProxyUserName = "user";
    theSettings.m_strProxyPassword = "secret";
    dlg->m_cddbSite.m_strHost = "cddb.example.org";
    gui_test::press(*dlg, IDC_QUERY_CDDB);
    ASSERT_TRUE(gui_test::pumpUntil([&] { return !dlg->IsLookingUp(); }));
    EXPECT_EQ(Rows().size(), 3u);
    const std::vector<std::string> sent = proxy.received();
    ASSERT_EQ(sent.size(), 2u);
    for (const std::string& request : sent) {
        EXPECT_EQ(request.rfind("GET http://cddb.example.org/~cddb/cddb.cgi?cmd=cddb+", 0), 0u) << request;
        EXPECT_NE(request.find("\r\nProxy-Authorization: Basic dXNlcjpzZWNyZXQ=\r\n"), std::string::npos)
            << request;
    }

    // Without authentication no credentials go out.
    theSettings.m_bUseAuthentication = 0;
    gui_test::press(*dlg, IDC_QUERY_CDDB);
    ASSERT_TRUE(gui_test::pumpUntil([&] { return !dlg->IsLookingUp(); }));
    ASSERT_EQ(proxy.received().size(), 4u);
    EXPECT_EQ(proxy.received()[2].find("Proxy-Authorization"), std::string::npos);
}

TEST_F(TrackCddb, EachFailureShowsItsMessageAndLeavesTheListEmpty)
{
    struct Case {
        const char* what;
        bool inserted;
        std::string query, read;
        std::string message; // the start of the message
    } cases[] = {
        { "no disc", false, kMatch, kRecord,
            "error retrieving the DISC ID,make sure there is a CD in your CD-ROM drive" },
        { "no match", true, "202 No match for disc ID 0c016602.\r\n", kRecord, "No match found!" },
        { "not an answer", true, "500 Command syntax error.\r\n", kRecord,
            "Failed to Query,error:500 Command syntax error.\r\n" },
        { "no record", true, kMatch, "401 rock 0c016602 No such CD entry in database.\r\n",
            "Failed to read,error:" }, // the whole reply, cut short without a terminator
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dlg->AddTrackRow(CTrackInfo());
        disc->inserted = c.inserted;
        LoopbackServer server(cddbServer(c.query, c.read));
        platform::ScriptedMessageBoxes boxes({ IDOK });
        Query(server);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text.substr(0, c.message.size()), c.message);
        EXPECT_TRUE(Rows().empty());
        EXPECT_EQ(Text(IDC_ALBUM_TITLE), "Old Album");
    }

    // A server that answers with more than the client takes: the box quotes its first lines.
    {
        std::string flood;
        for (int i = 0; flood.size() < 2 * CCddbClient::kMaxReplyBytes; ++i)
            flood += "line " + std::to_string(i) + " of what the server has to say\r\n";
        LoopbackServer server(cddbServer(kMatch, flood));
        platform::ScriptedMessageBoxes boxes({ IDOK });
        Query(server);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        const std::string text = boxes.boxes()[0].text;
        EXPECT_EQ(text.rfind("Failed to read,error:HTTP/1.0 200", 0), 0u) << text;
        EXPECT_LE(text.size(), 500u);
        EXPECT_LE(std::count(text.begin(), text.end(), '\n'), 8);
        EXPECT_EQ(text.substr(text.size() - 3), "...");
    }

    // Cancel after a failed lookup leaves the document's tracks as they were.
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    ASSERT_EQ(doc.m_tracks.size(), 1u);
    EXPECT_EQ(std::string(doc.m_tracks[0]->m_strArtist), "old");
    EXPECT_FALSE(doc.IsModified());
}

// A server that answers a byte at a time, never quite finishing: only the reply's 30 s deadline
// would end the lookup.
LoopbackServer::Handler tricklingServer()
{
    return [](testing_support::Connection& c) {
        std::string line;
        while (c.readLine(&line) && !line.empty()) { }
        c.trickle(
            "HTTP/1.0 200 OK\r\n\r\n210 rock 0c016602 entry follows\r\n" + std::string(100000, '#'), 20);
    };
}

TEST_F(TrackCddb, TheDialogAnswersDuringTheLookupAndCancelEndsIt)
{
    LoopbackServer server(tricklingServer());
    platform::ScriptedMessageBoxes boxes;
    Start(server);
    ASSERT_TRUE(dlg->IsLookingUp());
    ASSERT_TRUE(gui_test::pumpUntil([&] { return server.connections() > 0; }));
    // What would change the rows waits; Cancel does not.
    for (int id : { IDC_QUERY_CDDB, IDOK, IDC_TRACK_IMPORT, IDC_TRACK_ADD, IDC_TRACK_LIST, IDC_ALBUM_TITLE })
        EXPECT_FALSE(dlg->GetDlgItem(id)->IsWindowEnabled()) << id;
    EXPECT_TRUE(dlg->GetDlgItem(IDCANCEL)->IsWindowEnabled());
    EXPECT_FALSE(gui_test::click(*dlg, IDOK));

    // The window's events go on meanwhile.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);
    ASSERT_TRUE(gui_test::pumpUntil([&] { return ticks >= 10; }));
    EXPECT_TRUE(dlg->IsLookingUp());

    // Cancel ends the lookup, long before its deadline, and leaves the dialog open and empty.
    gui_test::press(*dlg, IDCANCEL);
    ASSERT_TRUE(gui_test::pumpUntil([&] { return !dlg->IsLookingUp(); }, 10000));
    EXPECT_TRUE(dlg->IsWindowVisible());
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(Text(IDC_ALBUM_TITLE), "Old Album");
    EXPECT_TRUE(dlg->GetDlgItem(IDC_QUERY_CDDB)->IsWindowEnabled());
    EXPECT_TRUE(dlg->GetDlgItem(IDOK)->IsWindowEnabled());

    // A lookup after it works as ever; closing the dialog during another ends that one too.
    LoopbackServer answering(cddbServer(kMatch, kRecord));
    Query(answering);
    EXPECT_EQ(Rows().size(), 3u);
    Start(server);
    ASSERT_TRUE(dlg->IsLookingUp());
    dlg->DestroyWindow();
    EXPECT_FALSE(dlg->IsLookingUp());
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(TrackCddb, AsksTheServerOfTheSettings)
{
    const CString savedServer = theSettings.m_strCddbServer;
    EXPECT_EQ(std::string(dlg->m_cddbSite.m_strHost), CAppSettings::kDefaultCddbServer);
    theSettings.m_strCddbServer = "cddb.example.net";
    CTrackInfoDlg other(&doc, nullptr);
    EXPECT_EQ(std::string(other.m_cddbSite.m_strHost), "cddb.example.net");
    theSettings.m_strCddbServer = savedServer;
}

} // namespace
