// The writer control hosted by class id in a dialog: the wrapper's calls, and the events of a
// burn, an erase and the listings reaching the dialog's sink map with their argument types.
#include "platform/mfc/afxdisp.h"
#include "writer/hosted/CDWriterXP.h"
#include "writer/hosted/tests/resource.h"
#include "writer/tests/WriterBurn.h"
#include "writer/tests/WriterTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace writer_test;
using testing_support::TempDir;

namespace
{

// Records what reaches the sink map as lines of text, the event's name followed by its arguments,
// so that a test can compare a whole run with a list of strings. Values that differ from run to
// run stay out of the lines: the progress amount goes to lastDone and file times go to dates.
class CWriterHostDlg : public CDialog
{
public:
    CWriterHostDlg()
        : CDialog(IDD_WRITER_HOST)
    {
    }
    void DoDataExchange(CDataExchange* dx) override
    {
        CDialog::DoDataExchange(dx);
        // Ties m_writer to the window that Create made from the template. The member's constructor
        // has registered the control's factory by then, which the template's class id needs.
        DDX_Control(dx, IDC_WRITER, m_writer);
    }

    void OnClosingDisc() { log("ClosingDisc"); }
    void OnClosingSession() { log("ClosingSession"); }
    void OnEraseComplete() { log("EraseComplete"); }
    void OnWriteCancelled() { log("WriteCancelled"); }
    void OnWriteComplete() { log("WriteComplete"); }
    void OnWritePreparing() { log("WritePreparing"); }
    void OnTrackWriteStart(short track, LONG size) { log("TrackWriteStart", { track, size }); }
    void OnWriteProgress(short track, LONG done, short buffer)
    {
        lastDone = done;
        // The buffer level is folded to 1 when it lies in 0 to 100, so a good record for track 1
        // reads "WriteProgress 1 1" whatever the level was.
        log("WriteProgress", { track, buffer >= 0 && buffer <= 100 });
    }
    void OnWriteError(LONG zero, LONG code) { log("WriteError", { zero, code }); }
    void OnClosingTrack(short track) { log("ClosingTrack", { track }); }
    void OnFileError(LONG kind, LPCTSTR file) { log("FileError " + std::string(file), { kind }); }
    void OnTrackListed(LPCTSTR path, LONG fileSize, LONG length, LONG start, short index)
    {
        log("TrackListed " + std::string(path), { fileSize, length, start, index });
    }
    void OnLayoutEntryListed(
        LPCTSTR, LPCTSTR path, LPCTSTR name, LPCTSTR local, BOOL folder, DATE modified, LONG size)
    {
        dates.push_back(modified);
        log(std::string("LayoutEntryListed ") + path + " " + name + " [" + local + "]", { folder, size });
    }

    // One line per event; `onEvent` runs inside each handler.
    void log(const std::string& what, std::vector<long> args = {})
    {
        std::string line = what;
        for (long a : args)
            line += " " + std::to_string(a);
        events.push_back(line);
        // Runs after the line is stored, so an event whose hook destroys the window is still the
        // last one recorded.
        if (onEvent)
            onEvent(line);
    }

    // Looks at the last event alone. WriteError is matched by its start because its two numbers
    // follow the name.
    bool ended() const
    {
        if (events.empty())
            return false;
        const std::string& e = events.back();
        return e == "WriteComplete" || e == "WriteCancelled" || e == "EraseComplete"
            || e.rfind("WriteError", 0) == 0;
    }

    // The events without the progress records, whose number depends on the drive's pace.
    std::vector<std::string> milestones() const
    {
        std::vector<std::string> out;
        for (const std::string& e : events)
            if (e.rfind("WriteProgress", 0) != 0)
                out.push_back(e);
        return out;
    }

    CCDWriterXP m_writer;
    std::vector<std::string> events;
    std::vector<DATE> dates;
    LONG lastDone = 0;
    std::function<void(const std::string&)> onEvent;
    DECLARE_EVENTSINK_MAP()
};

// The numbers are the ids given to FireEvent, and each VTS list repeats the argument types packed
// in WriterHost.cpp; a handler's parameters must agree with both.
BEGIN_EVENTSINK_MAP(CWriterHostDlg, CDialog)
ON_EVENT(CWriterHostDlg, IDC_WRITER, 1, OnClosingDisc, VTS_NONE)
ON_EVENT(CWriterHostDlg, IDC_WRITER, 2, OnClosingSession, VTS_NONE)
ON_EVENT(CWriterHostDlg, IDC_WRITER, 4, OnEraseComplete, VTS_NONE)
ON_EVENT(CWriterHostDlg, IDC_WRITER, 5, OnWriteCancelled, VTS_NONE)
ON_EVENT(CWriterHostDlg, IDC_WRITER, 6, OnWriteComplete, VTS_NONE)
ON_EVENT(CWriterHostDlg, IDC_WRITER, 7, OnWritePreparing, VTS_NONE)
ON_EVENT(CWriterHostDlg, IDC_WRITER, 9, OnTrackWriteStart, VTS_I2 VTS_I4)
ON_EVENT(CWriterHostDlg, IDC_WRITER, 10, OnWriteProgress, VTS_I2 VTS_I4 VTS_I2)
ON_EVENT(CWriterHostDlg, IDC_WRITER, 11, OnWriteError, VTS_I4 VTS_I4)
ON_EVENT(CWriterHostDlg, IDC_WRITER, 12, OnClosingTrack, VTS_I2)
ON_EVENT(CWriterHostDlg, IDC_WRITER, 17, OnTrackListed, VTS_BSTR VTS_I4 VTS_I4 VTS_I4 VTS_I2)
ON_EVENT(CWriterHostDlg, IDC_WRITER, 22, OnLayoutEntryListed,
    VTS_BSTR VTS_BSTR VTS_BSTR VTS_BSTR VTS_BOOL VTS_DATE VTS_I4)
ON_EVENT(CWriterHostDlg, IDC_WRITER, 23, OnFileError, VTS_I4 VTS_BSTR)
END_EVENTSINK_MAP()

// A dialog hosting the control over one simulated recorder.
struct HostedWriter {
    // Declared before the dialog, so the clock and the simulated drive outlive the control that
    // uses them.
    platform::FakeClock clock;
    testing_support::SimAspi sim;
    CWriterHostDlg dlg;

    explicit HostedWriter(const std::string& media = "cdr")
    {
        // The drive comes first, as SelectDrive(0) below needs one to pick, and control hosting is
        // enabled before Create makes the dialog's items.
        sim.addDrive(media);
        AfxEnableControlContainer();
        EXPECT_TRUE(dlg.Create(IDD_WRITER_HOST));
        EXPECT_NE(dlg.m_writer.control(), nullptr);
        EXPECT_EQ(dlg.m_writer.SelectDrive(0), TRUE);
    }
    ~HostedWriter()
    {
        // A test may have destroyed the window already.
        if (dlg.m_hWnd)
            dlg.DestroyWindow();
    }
    bool waitEnd()
    {
        // The window is tested first, since control() is null once it has gone. Otherwise both an
        // ending event and an idle control are awaited, so the checks that follow don't run while
        // work is still finishing.
        return pumpUntil([this] { return !dlg.m_hWnd || (!dlg.m_writer.control()->busy() && dlg.ended()); });
    }
    // Handles what is queued now.
    static void pump()
    {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
    }
};

} // namespace

// Burns one file with the disc closed at the end and checks the order of the events, the size they
// announce and the disc's status before and after.
TEST(HostedWriter, ALayoutBurnReachesTheSinkMapInOrder)
{
    TempDir dir;
    HostedWriter host;
    CCDWriterXP& w = host.dlg.m_writer;
    EXPECT_EQ(w.GetDriveCount(), 1);
    EXPECT_EQ(w.GetDriveName(0), "[0,0,0]");
    EXPECT_EQ(w.GetVolumeLabel(), "New Disk");
    EXPECT_EQ(w.GetDiscStatus(), 0);
    ASSERT_TRUE(w.AddLayoutFile("\\a.bin", dir.write("a.bin", content(300 * 1024, 1)).c_str()));
    w.SetWriteMode(1);
    w.SetCloseDisc(TRUE);
    w.SetVolumeLabel("Backup");
    EXPECT_EQ(w.GetVolumeLabel(), "Backup");
    // Read once the layout is complete: the same number must come back in TrackWriteStart, and
    // progress may not exceed it.
    const long size = w.GetLayoutSize();
    ASSERT_GT(size, 0);
    w.PrepareWrite(TRUE);
    ASSERT_EQ(w.StartWrite(), TRUE);
    EXPECT_TRUE(host.dlg.events.empty()); // never raised inside the call
    ASSERT_TRUE(host.waitEnd());

    const std::string start = "TrackWriteStart 1 " + std::to_string(size);
    EXPECT_EQ(host.dlg.milestones(),
        (std::vector<std::string> {
            "WritePreparing", start, "ClosingSession", "ClosingDisc", "WriteComplete" }));
    // One well-formed progress record is enough, as their count varies.
    EXPECT_NE(std::find(host.dlg.events.begin(), host.dlg.events.end(), "WriteProgress 1 1"),
        host.dlg.events.end());
    EXPECT_LE(host.dlg.lastDone, size);
    EXPECT_EQ(w.GetDiscStatus(), 2);
}

// An erase raises a single event, so the whole list is compared and not just its end.
TEST(HostedWriter, ErasesEndWithEraseCompleteOrWriteError)
{
    struct Case {
        const char* name;
        BOOL quick;
        bool fails;
        std::string last;
    };
    for (const Case& c : { Case { "quick", TRUE, false, "EraseComplete" },
             Case { "whole disc", FALSE, false, "EraseComplete" },
             Case { "failure", TRUE, true, "WriteError 0 1036" } }) {
        SCOPED_TRACE(c.name);
        HostedWriter host("cdrw");
        // The drive exists only once the host is built; the fault is in place before EraseDisc
        // meets it.
        if (c.fails)
            host.sim.drive(0).addFault(aspi::sim::Fault::eraseFailure());
        CCDWriterXP& w = host.dlg.m_writer;
        EXPECT_EQ(w.DriveSupports(7), TRUE);
        EXPECT_EQ(w.IsDiscRewritable(), TRUE);
        ASSERT_EQ(w.EraseDisc(c.quick), TRUE);
        ASSERT_TRUE(host.waitEnd());
        EXPECT_EQ(host.dlg.events, std::vector<std::string> { c.last });
    }
}

// Checks the lines with no message pumping between call and comparison, which holds only if the
// events are raised inside the call.
TEST(HostedWriter, ListingsRaiseTheirEventsDuringTheCall)
{
    TempDir dir;
    HostedWriter host;
    CCDWriterXP& w = host.dlg.m_writer;
    const std::string local = dir.write("b.txt", content(5000, 2));
    ASSERT_TRUE(w.AddLayoutFile("\\docs", nullptr));
    ASSERT_TRUE(w.AddLayoutFile("\\b.txt", local.c_str()));
    ASSERT_TRUE(w.ListLayoutFolder("\\"));
    // The folder has an empty local path, flag 1 and size 0; the file has its path, flag 0 and its
    // 5000 bytes.
    EXPECT_EQ(host.dlg.events,
        (std::vector<std::string> { "LayoutEntryListed \\docs docs [] 1 0",
            "LayoutEntryListed \\b.txt b.txt [" + local + "] 0 5000" }));
    // The file's time as a local DATE: a day after 2020 began.
    ASSERT_EQ(host.dlg.dates.size(), 2u);
    EXPECT_GT(host.dlg.dates[1], COleDateTime(2020, 1, 1, 0, 0, 0).m_dt);
    EXPECT_FALSE(w.ListLayoutFolder("\\b.txt"));

    // Listing again from inside a handler, as a copy through the layout does.
    host.dlg.events.clear();
    host.dlg.onEvent = [&](const std::string& e) {
        // The space after "\docs" keeps the match to the folder's own entry. The nested listing's
        // "\docs\inner" doesn't match, so the handler doesn't call itself without end.
        if (e.rfind("LayoutEntryListed \\docs ", 0) == 0)
            w.AddLayoutFile("\\docs\\inner", nullptr), w.ListLayoutFolder("\\docs");
    };
    ASSERT_TRUE(w.ListLayoutFolder("\\"));
    // docs, inner from the nested listing, then b.txt from the outer one, which carries on where
    // it was.
    EXPECT_EQ(host.dlg.events.size(), 3u);
    host.dlg.onEvent = nullptr;

    host.dlg.events.clear();
    const std::string wave = writeWaveSamples(dir, "t.wav", std::string(44100 * 4, '\0')); // 1 s
    ASSERT_EQ(w.InsertTrack(wave.c_str(), 1), TRUE);
    ASSERT_EQ(w.InsertTrack(wave.c_str(), 2), TRUE);
    EXPECT_EQ(w.GetTrackCount(), 2);
    // In sectors, 75 to the second: each 1 s track takes 4 * 75 = 300, so two make 600, and 600 /
    // 75 gives the 8 seconds formatted below.
    EXPECT_EQ(w.GetTotalTime(), 600); // each padded to 4 s
    EXPECT_EQ(w.FormatTime(600), "00:08");
    w.ListTracks();
    // A 44-byte header and 176400 bytes of samples, 176444 in all. The listing gives the file's
    // size, not the padded track's.
    const std::string bytes = std::to_string(44 + 44100 * 4);
    EXPECT_EQ(host.dlg.events,
        (std::vector<std::string> { "TrackListed " + wave + " " + bytes + " 300 0 1",
            "TrackListed " + wave + " " + bytes + " 300 300 2" }));
}

// The dialog object stays alive while its window goes, so the recorded events can still be read
// afterwards.
TEST(HostedWriter, AHandlerMayDestroyTheControl)
{
    TempDir dir;
    // Mid-write on the first progress record, at the end of a write, and inside a listing.
    for (const char* when : { "WriteProgress", "WriteComplete", "LayoutEntryListed" }) {
        SCOPED_TRACE(when);
        HostedWriter host;
        CCDWriterXP& w = host.dlg.m_writer;
        ASSERT_TRUE(w.AddLayoutFile("\\a.bin", dir.write("a.bin", content(2 << 20, 3)).c_str()));
        ASSERT_TRUE(w.AddLayoutFile("\\b", nullptr));
        host.dlg.onEvent = [&](const std::string& e) {
            // The window check keeps a later matching event from destroying it a second time.
            if (e.rfind(when, 0) == 0 && host.dlg.m_hWnd)
                host.dlg.DestroyWindow();
        };
        if (std::string(when) == "LayoutEntryListed") {
            // The call still answers TRUE although its window went while it was listing.
            EXPECT_TRUE(w.ListLayoutFolder("\\"));
        } else {
            ASSERT_EQ(w.StartWrite(), TRUE);
            ASSERT_TRUE(pumpUntil([&] { return !host.dlg.m_hWnd; }));
        }
        EXPECT_EQ(host.dlg.m_hWnd, nullptr);
        EXPECT_EQ(w.control(), nullptr);
        const size_t seen = host.dlg.events.size();
        // Handles messages left in the queue, which must not reach the dialog as events any more.
        host.pump();
        EXPECT_EQ(host.dlg.events.size(), seen); // nothing after the window went
        EXPECT_EQ(host.dlg.events.back().rfind(when, 0), 0u);
    }
}

TEST(HostedWriter, AWrapperWithoutAWindowAnswersNothing)
{
    CCDWriterXP w;
    EXPECT_EQ(w.control(), nullptr);
    EXPECT_EQ(w.GetDriveCount(), 0);
    EXPECT_EQ(w.StartWrite(), FALSE);
    // Without a window the status is 3, distinct from the 0 that the burn test gets before
    // writing.
    EXPECT_EQ(w.GetDiscStatus(), 3);
    EXPECT_EQ(w.GetVolumeLabel(), "");
    w.AbortWrite();
}
