// The data-disc burner's window during long work, on a tree of 200,000 small files in 20,200
// folders (made here) and a simulated CD-R:
//   - the longest time the window's thread does not answer (a message sent to the main dialog
//     from another thread every 2 ms, the longest wait for its answer) during the paste of the
//     tree, its Save to ISO, the start of its burn (the click on Burn to the write under way:
//     every file checked, the image's tree built) and the copy of the pasted folder into
//     another folder of the layout (Copy, then Paste in the new folder: every file read again),
//     and during the paste of one folder holding 20,000 files (into a layout of its own)
//     (goal at most 100 ms each);
//   - Save to ISO through the dialog (the command to its end, the file synced and renamed) against
//     `genisoimage -R -J` on the same tree, judged on CPU time as the ISO bench is
//     (testing/bench/RatioFigure.h), the wall time printed beside it (goal at most 0.7).
#include "controls/ComponentConfig.h"
#include "datadisc/Components.h"
#include "datadisc/TessalyDlg.h"
#include "platform/mfc/mfctesting.h"
#include "platform/outside/ChildProcess.h"
#include "platform/win/DropFiles.h"
#include "platform/win/MessageBox.h"
#include "resources/tessaly/resource.h"
#include "testing/TempDir.h"
#include "testing/bench/AnswerWatch.h"
#include "testing/bench/Failure.h"
#include "testing/bench/RatioFigure.h"
#include "testing/bench/SyncFile.h"
#include "testing/drive/SimAspi.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;
using namespace bench_support;

namespace
{

int g_failures = 0;

void goal(const char* what, double ms, double limit)
{
    const bool met = ms <= limit;
    g_failures += met ? 0 : 1;
    printf("%-6s %-66s %8.1f ms  goal <= %.0f ms  %s\n", "window", what, ms, limit, met ? "met" : "NOT MET");
    fflush(stdout);
}

// 200 folders of 100 folders of 10 files of 20 to 60 bytes.
void makeTree(const fs::path& root)
{
    for (int a = 0; a < 200; ++a) {
        for (int b = 0; b < 100; ++b) {
            const fs::path folder = root / ("album " + std::to_string(a)) / ("disc" + std::to_string(b));
            fs::create_directories(folder);
            for (int f = 0; f < 10; ++f)
                std::ofstream(folder / ("note" + std::to_string(f) + ".txt"))
                    << std::string(size_t(20 + (a * 7 + b * 13 + f) % 41), char('a' + f));
        }
    }
}

// The user's paste of the folder.
void pasteFolder(CTessalyDlg& dlg, const std::string& folder)
{
    if (!::OpenClipboard(nullptr))
        fail("the clipboard");
    ::EmptyClipboard();
    ::SetClipboardData(CF_HDROP, platform::MakeDropFiles({ folder }));
    ::CloseClipboard();
    dlg.SendMessage(WM_COMMAND, ID_EDIT_PASTE_ROWS, 0);
}

void saveToIso(CTessalyDlg& dlg, const std::string& iso, platform::ScriptedMessageBoxes& boxes)
{
    fs::remove(iso);
    mfc_testing::scriptFileDialogs({ { iso } });
    dlg.SendMessage(WM_COMMAND, ID_SAVE_TO_ISO, 0);
    if (boxes.boxes().empty() || boxes.boxes().back().text != "ISO File Created successfully!")
        fail("Save to ISO: " + (boxes.boxes().empty() ? std::string("no box") : boxes.boxes().back().text));
}

void show(CTessalyDlg& dlg)
{
    if (!dlg.Create(IDD_TESSALY_DIALOG))
        fail("the dialog");
    dlg.ShowWindow(SW_SHOW);
    QApplication::processEvents();
}

void click(CTessalyDlg& dlg, int id)
{
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(dlg.GetDlgItem(id)->m_hWnd));
}

// The pumped wait for `done`, at most 10 minutes.
void pumpUntil(const std::function<bool()>& done, const char* what)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            fail(what);
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

int rowOf(CTessalyDlg& dlg, const char* name)
{
    for (int i = 0; i < dlg.List().GetItemCount(); ++i)
        if (dlg.List().GetItemText(i, 0) == name)
            return i;
    fail(std::string("no row ") + name);
    return -1;
}

void openRow(CTessalyDlg& dlg, const char* name)
{
    NMITEMACTIVATE n {};
    n.hdr.hwndFrom = dlg.List().m_hWnd;
    n.hdr.idFrom = IDC_DISC_LIST;
    n.hdr.code = NM_DBLCLK;
    n.iItem = rowOf(dlg, name);
    dlg.SendMessage(WM_NOTIFY, WPARAM(IDC_DISC_LIST), LPARAM(&n));
}

} // namespace

int bench(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    testing_support::TempDir dir;
    const fs::path tree = dir.path() / "tree";
    makeTree(tree);
    testing_support::SimAspi sim;
    sim.addDrive("cdr");
    platform::ScriptedMessageBoxes boxes;
    controls::SetComponentConfig(TessalyComponents());
    AfxEnableControlContainer();
    // One folder of many files, in a dialog of its own.
    {
        const fs::path flat = dir.path() / "flat";
        fs::create_directories(flat);
        for (int i = 0; i < 20000; ++i)
            std::ofstream(flat / ("photo" + std::to_string(i) + ".jpg")) << i;
        CTessalyDlg flatDlg;
        show(flatDlg);
        {
            AnswerWatch watch(flatDlg.m_hWnd);
            pasteFolder(flatDlg, flat.string());
            if (flatDlg.Writer().GetLayoutFileCount() != 20000)
                fail("the paste of one folder: " + std::to_string(flatDlg.Writer().GetLayoutFileCount())
                    + " files");
            goal("longest unanswered time during the paste of one folder of 20,000 files", watch.longestMs(),
                100);
        }
        flatDlg.DestroyWindow();
    }
    CTessalyDlg dlg;
    show(dlg);

    {
        AnswerWatch watch(dlg.m_hWnd);
        const auto start = std::chrono::steady_clock::now();
        pasteFolder(dlg, tree.string());
        const double seconds
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (dlg.Writer().GetLayoutFileCount() != 200000)
            fail("the paste: " + std::to_string(dlg.Writer().GetLayoutFileCount()) + " files");
        printf("paste of 200,000 files in 20,200 folders: %.2f s\n", seconds);
        goal("longest unanswered time during the paste", watch.longestMs(), 100);
    }
    const std::string iso = (dir.path() / "ours.iso").string();
    {
        AnswerWatch watch(dlg.m_hWnd);
        saveToIso(dlg, iso, boxes);
        goal("longest unanswered time during its Save to ISO", watch.longestMs(), 100);
    }

    const std::string peerIso = (dir.path() / "genisoimage.iso").string();
    const Side ours { "ours", [&] {
                         const Cost cost = measure([&] { saveToIso(dlg, iso, boxes); });
                         return cost;
                     } };
    const Side peer { "genisoimage", [&] {
                         fs::remove(peerIso);
                         const std::vector<std::string> command
                             = { "genisoimage", "-quiet", "-R", "-J", "-o", peerIso, tree.string() };
                         const Cost cost = measure([&] {
                             if (!outside::RunChild(command).succeeded())
                                 fail("genisoimage");
                         });
                         syncFile(peerIso);
                         return cost;
                     } };
    compare({ "iso", "Save to ISO of 200,000 files / genisoimage -R -J", Clock::Cpu, 0.7 }, ours, peer);
    printf("sizes: ours %ju bytes, genisoimage %ju bytes\n", uintmax_t(fs::file_size(iso)),
        uintmax_t(fs::file_size(peerIso)));

    // The burn as the user starts it: Burn, Yes to the question.
    {
        AnswerWatch watch(dlg.m_hWnd);
        boxes.answer(IDYES);
        const auto start = std::chrono::steady_clock::now();
        click(dlg, IDC_BURN);
        const double seconds
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (g_burnState != kBurnWriting)
            fail("the burn did not start: "
                + (boxes.boxes().empty() ? std::string() : boxes.boxes().back().text));
        printf("start of the burn of 200,000 files: %.2f s\n", seconds);
        goal("longest unanswered time during the start of its burn", watch.longestMs(), 100);
    }
    pumpUntil([] { return g_burnState == kBurnIdle; }, "the burn's end");
    if (boxes.boxes().back().text != "Writing is successful!")
        fail("the burn: " + boxes.boxes().back().text);

    // The pasted folder copied inside the layout into a new folder.
    dlg.List().SetItemState(rowOf(dlg, "tree"), LVIS_SELECTED, LVIS_SELECTED);
    dlg.SendMessage(WM_COMMAND, ID_EDIT_COPY_ROWS, 0);
    click(dlg, IDC_NEW_FOLDER);
    openRow(dlg, "NEW");
    {
        AnswerWatch watch(dlg.m_hWnd);
        const auto start = std::chrono::steady_clock::now();
        dlg.SendMessage(WM_COMMAND, ID_EDIT_PASTE_ROWS, 0);
        const double seconds
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (dlg.Writer().GetLayoutFileCount() != 400000
            || !dlg.Writer().LayoutPathExists("\\NEW\\tree\\album 199\\disc99\\note9.txt"))
            fail("the copy: " + std::to_string(dlg.Writer().GetLayoutFileCount()) + " files");
        printf("copy of the folder of 200,000 files inside the layout: %.2f s\n", seconds);
        goal("longest unanswered time during the copy of its folder in the layout", watch.longestMs(), 100);
    }
    dlg.DestroyWindow();
    return g_failures > 0 ? 1 : exitStatus();
}

int main(int argc, char** argv)
{
    return bench_support::runUnwinding([&] { return bench(argc, argv); });
}
