// The CDDB lookup of an audio CD burnt by the writer control onto a simulated drive, by the
// label designer started with CDSUITE_ASPI naming that drive, against a CDDB server of the
// test's own on 127.0.0.1. cd-info reads the disc's tracks and libdiscid makes its disc id.
#include "labelapp/app/tests/ZelvaneTesting.h"
#include "labelapp/tracksdlg/TrackInfoDlg.h"
#include "labeldoc/docclass/ZelvaneDoc.h"
#include "platform/aspi/sim/CueExport.h"
#include "platform/aspi/sim/ImageFile.h"
#include "platform/win/Mci.h"
#include "platform/win/MessageBox.h"
#include "resources/zelvane/resource.h"
#include "testing/LoopbackServer.h"
#include "testing/burn/AudioDiscBurn.h"
#include "testing/gui/Driver.h"
#include "testing/gui/Pump.h"

#include <QApplication>
#include <QCursor>
#include <discid/discid.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using testing_support::TempDir;
using zelvane_test::Zelvane;

namespace
{

// Collects what the command prints until its end. A command that cannot be started gives an empty
// string and the exit status is dropped, so callers judge by the text.
std::string output(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// What cd-info reads of a disc: the track starts and the lead-out, in blocks from 0.
struct DiscLayout {
    std::vector<int> starts;
    // Stays -1 when no lead-out line is found.
    int leadOut = -1;
};

DiscLayout readWithCdInfo(const std::string& cue)
{
    DiscLayout layout;
    const std::string text = output(
        "cd-info --no-header --no-device-info --no-disc-mode --no-cddb --cue-file '" + cue + "' 2>/dev/null");
    size_t at = 0;
    for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        int number, m, s, f, lsn;
        char kind[16] = {};
        // Only a track line fills all six fields; headings and other text fail and are skipped. A
        // line such as "1: 00:02:00 000000 audio" gives lsn 0 and kind "audio". The width 15
        // leaves room for the closing zero in kind.
        if (std::sscanf(text.c_str() + at, " %d: %d:%d:%d %d %15s", &number, &m, &s, &f, &lsn, kind) != 6)
            continue;
        if (std::string(kind) == "audio")
            layout.starts.push_back(lsn);
        else if (std::string(kind) == "leadout")
            layout.leadOut = lsn;
    }
    return layout;
}

// The freedb disc id of the layout, by libdiscid.
std::string discIdOf(const DiscLayout& layout)
{
    // libdiscid wants the lead-out at index 0 and track n at index n, so 100 entries hold the 99
    // tracks a CD can have.
    int offsets[100] = {};
    // Disc ids count from the start of the two-second lead-in, 2 * 75 = 150 blocks before block 0;
    // a track starting at 0 is passed as 150.
    offsets[0] = layout.leadOut + 150;
    for (size_t i = 0; i < layout.starts.size(); ++i)
        offsets[i + 1] = layout.starts[i] + 150;
    DiscId* disc = discid_new();
    std::string id;
    // The id belongs to the handle, so it is copied before the handle is freed. A refused layout
    // leaves it empty, which the caller's length check catches.
    if (discid_put(disc, 1, int(layout.starts.size()), offsets))
        id = discid_get_freedb_id(disc);
    discid_free(disc);
    return id;
}

} // namespace

TEST_F(Zelvane, TheCddbLookupReadsTheAudioCdBurntInTheSimulatedDrive)
{
    // Three tracks of 5, 7.3 and 12 seconds, burnt as the audio burner burns them.
    TempDir work;
    std::vector<std::string> waves;
    for (const char* seconds : { "5", "7.3", "12" }) {
        waves.push_back(work.file(std::string("track ") + seconds + ".wav"));
        ASSERT_EQ(std::system(("ffmpeg -loglevel error -nostdin -y -f lavfi -i sine=frequency=440:duration="
                      + std::string(seconds) + " -ac 2 -ar 44100 '" + waves.back() + "'")
                                  .c_str()),
            0);
    }
    // The same image serves twice: exported for cd-info to read, and later as the program's drive.
    const std::string image = work.file("audio.simcd");
    std::string error;
    ASSERT_TRUE(testing_support::BurnAudioDisc(image, waves, &error)) << error;

    // The server knows this disc only, by the query cd-info's and libdiscid's reading gives.
    std::string exportError;
    {
        // The block closes this reader of the image before the program is started on it.
        std::unique_ptr<aspi::sim::ImageFile> disc = aspi::sim::ImageFile::openForReading(image, exportError);
        ASSERT_TRUE(disc) << exportError;
        ASSERT_TRUE(
            aspi::sim::exportCueBin(*disc, work.file("audio.cue"), work.file("audio.bin"), exportError))
            << exportError;
    }
    const DiscLayout layout = readWithCdInfo(work.file("audio.cue"));
    ASSERT_EQ(layout.starts.size(), 3u);
    const std::string id = discIdOf(layout);
    // A freedb id is eight hexadecimal digits.
    ASSERT_EQ(id.size(), 8u);
    std::string query = "cmd=cddb+query+" + id + "+3";
    std::string record
        = "210 misc " + id + " CD database entry follows\r\n# xmcd\r\n#\r\n# Track frame offsets:\r\n";
    for (int start : layout.starts) {
        query += "+" + std::to_string(start + 150);
        record += "#\t" + std::to_string(start + 150) + "\r\n";
    }
    // Whole seconds, rounded down: a lead-out at block 1800 would give (1800 + 150) / 75 = 26.
    const std::string seconds = std::to_string((layout.leadOut + 150) / 75);
    // The closing "&" keeps the length from matching the beginning of a longer number.
    query += "+" + seconds + "&";
    record += "#\r\n# Disc length: " + seconds
        + " seconds\r\n#\r\n# Submitted via: test 1.0\r\n#\r\nDISCID=" + id
        + "\r\nDTITLE=Burnt Artist / Burnt "
          "Album\r\nDYEAR=2024\r\nTTITLE0=Five\r\nTTITLE1=Seven\r\nTTITLE2=Twelve\r\n"
          "EXTD=\r\nEXTT0=\r\nEXTT1=\r\nEXTT2=\r\nPLAYORDER=\r\n.\r\n";
    // The handler holds id, query and record by reference, so they are declared before the server
    // and outlive it. The read request is tested first; a query differing in any offset or in the
    // length gets 202, and the lookup then finds no titles.
    testing_support::LoopbackServer server(testing_support::httpHandler([&](const std::string& request) {
        if (request.find("cmd=cddb+read+misc+" + id + "&") != std::string::npos)
            return record;
        return request.find(query) != std::string::npos ? "200 misc " + id + " Burnt Artist / Burnt Album\r\n"
                                                        : std::string("202 No match for disc ID.\r\n");
    }));

    // The program started with the simulated drive as its drive.
    setenv("CDSUITE_ASPI", ("sim:" + image).c_str(), 1);
    // A destructor does the clean-up because a failed ASSERT returns early; later tests in this
    // process must not inherit the simulated drive.
    struct DrivesBack {
        ~DrivesBack()
        {
            unsetenv("CDSUITE_ASPI");
            platform::SetCdAudioProvider(nullptr);
        }
    } drivesBack;
    start();

    auto* doc = static_cast<CZelvaneDoc*>(frame()->GetActiveDocument());
    ASSERT_NE(doc, nullptr);
    CTrackInfoDlg dlg(doc, frame());
    // The site is replaced before the button is pressed, so the lookup goes to the test's server.
    dlg.m_cddbSite.m_strHost = "127.0.0.1";
    dlg.m_cddbSite.m_nPort = server.port();
    ASSERT_TRUE(dlg.Create(IDD_TRACKINFO, frame()));
    dlg.ShowWindow(SW_SHOW);
    platform::ScriptedMessageBoxes boxes;
    gui_test::press(dlg, IDC_QUERY_CDDB);
    // The lookup runs on its worker under the wait cursor.
    EXPECT_TRUE(dlg.IsLookingUp());
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    ASSERT_TRUE(gui_test::pumpUntil([&] { return !dlg.IsLookingUp(); }, 30000));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The streamed text is evaluated only on failure, when there is a first box to read.
    EXPECT_TRUE(boxes.boxes().empty()) << boxes.boxes().at(0).text;

    ASSERT_EQ(dlg.m_list.GetItemCount(), 3);
    const char* titles[] = { "Five", "Seven", "Twelve" };
    // Times show whole seconds: the 7.3-second track reads 00:07.
    const char* times[] = { "00:05", "00:07", "00:12" };
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(std::string(dlg.m_list.GetItemText(row, 1)), "Burnt Artist");
        EXPECT_EQ(std::string(dlg.m_list.GetItemText(row, 2)), titles[row]);
        EXPECT_EQ(std::string(dlg.m_list.GetItemText(row, 3)), times[row]);
    }
    EXPECT_EQ(gui_test::text(dlg, IDC_ALBUM_TITLE), "Burnt Album");
    EXPECT_EQ(gui_test::text(dlg, IDC_ALBUM_YEAR), "2024");
    // One query and one read, with no repeats.
    ASSERT_EQ(server.received().size(), 2u);
    dlg.DestroyWindow();
}
