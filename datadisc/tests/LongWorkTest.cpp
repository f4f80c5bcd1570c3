// Long work leaves the window's thread: the reading of a pasted folder, Save to ISO, the start of
// a large layout's burn and the copy of a layout folder run on a thread of their own while the
// window's thread keeps handling its messages (a timer of the window's thread fires during the
// command), the dialog taking no input meanwhile and an add that arrives waiting for its turn.
// How long the thread stays away is `make bench`'s figure.
#include "datadisc/tests/TessalyHarness.h"
#include "platform/outside/tests/OutsideTestSupport.h"
#include "testing/gui/LoopWatcher.h"

#include <filesystem>
#include <set>

using datadisc_test::copyLikeAFileManager;
using datadisc_test::DiscFiles;
using datadisc_test::discFiles;
using datadisc_test::Harness;
using datadisc_test::pumpUntil;
using Watcher = gui_test::LoopWatcher;
using Rows = std::vector<std::string>;
namespace fs = std::filesystem;

namespace
{

// A local folder of `folders` x `files` files (hard links of one file: the disc stores it once)
// pasted into the root, with one file of its own, "tree/own.txt".
std::string pasteLargeTree(Harness& h, int folders, int files)
{
    const std::string shared = h.localFile("shared.txt", "same bytes\n");
    for (int f = 0; f < folders; ++f) {
        const fs::path folder = fs::path(h.dir.file("tree")) / ("f" + std::to_string(f));
        fs::create_directories(folder);
        for (int i = 0; i < files; ++i)
            fs::create_hard_link(shared, folder / ("n" + std::to_string(i) + ".txt"));
    }
    const std::string own = h.localFile("tree/own.txt", "own\n");
    copyLikeAFileManager({ h.dir.file("tree") });
    h.command(ID_EDIT_PASTE_ROWS);
    EXPECT_EQ(h.dlg.Writer().GetLayoutFileCount(), folders * files + 1);
    return own;
}

} // namespace

// Before: the folder was read inside the command, so nothing of the window's thread ran.
TEST(TessalyLongWork, APastedFolderIsReadAwayFromTheWindowsThreadAndAddsArrivingWait)
{
    Harness h;
    const std::string folder = h.localFolder("tree");
    for (int i = 0; i < 50; ++i)
        h.localFile("tree/sub" + std::to_string(i % 5) + "/f" + std::to_string(i) + ".txt", "x");
    const std::string later = h.localFile("later.txt", "later");
    bool seen = false;
    Watcher watcher([&] {
        if (!h.dlg.LongWorkRunning())
            return false;
        seen = !h.dlg.IsWindowEnabled();
        // As the File Explorer sends it: it waits for the paste.
        h.dlg.SendMessage(WM_ADD_LOCAL_PATH, (WPARAM)later.c_str(), 0);
        EXPECT_FALSE(h.dlg.Writer().LayoutPathExists("\\later.txt"));
        return true;
    });
    copyLikeAFileManager({ folder });
    h.command(ID_EDIT_PASTE_ROWS);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(h.dlg.IsWindowEnabled());
    EXPECT_EQ(h.dlg.Writer().GetLayoutFileCount(), 50);
    EXPECT_TRUE(pumpUntil([&] { return h.dlg.Writer().LayoutPathExists("\\later.txt"); }));
    EXPECT_EQ(h.rows(), (Rows { "tree", "later.txt" }));
    EXPECT_EQ(h.boxTexts(), Rows {});
}

// Before: the image was made inside the command, its box never painted.
TEST(TessalyLongWork, SaveToIsoRunsAwayFromTheWindowsThreadUnderItsBox)
{
    Harness h;
    h.localFile("tree/readme.txt", "read me\n");
    h.addLocal(h.dir.file("tree"));
    const std::string iso = h.dir.file("layout.iso");
    bool seen = false;
    Watcher watcher([&] {
        if (!h.dlg.LongWorkRunning())
            return false;
        CPleaseWaitDlg* box = h.dlg.PleaseWaitDlg();
        CString text;
        if (box)
            box->GetDlgItemText(IDC_WAIT_TEXT, text);
        seen = box && box->IsWindowVisible() && text == "Creating ISO file......" && !h.dlg.IsWindowEnabled();
        return true;
    });
    mfc_testing::scriptFileDialogs({ { iso } });
    h.command(ID_SAVE_TO_ISO);
    EXPECT_TRUE(seen);
    EXPECT_EQ(h.boxTexts(), Rows { "ISO File Created successfully!" });
    EXPECT_EQ(h.dlg.PleaseWaitDlg(), nullptr);
    EXPECT_TRUE(h.dlg.IsWindowEnabled());
    const std::string out = h.dir.file("out");
    outside_test::capture({ "xorriso", "-osirrox", "on", "-indev", iso, "-extract", "/", out });
    EXPECT_EQ(testing_support::TempDir::read(out + "/tree/readme.txt"), "read me\n");
}

// A layout of 5,000 entries and more: every file is checked before the question and again, with
// the image's tree built, when the write starts; both away from the window's thread, the status
// line saying the write prepares. Before, both ran inside the click.
TEST(TessalyLongWork, ALargeLayoutsBurnStartsAwayFromTheWindowsThread)
{
    Harness h;
    const std::string own = pasteLargeTree(h, 50, 100);
    // The status lines seen while long work ran during a click on Burn.
    std::set<std::string> statuses;
    bool clicked = false;
    Watcher watcher([&] {
        if (clicked && h.dlg.LongWorkRunning() && !h.dlg.IsWindowEnabled())
            statuses.insert(h.text(IDC_SIZE_TEXT));
        return false;
    });

    // A file rewritten since it was added is refused by the check, with the reason.
    {
        std::ofstream(own, std::ios::binary) << "rewritten\n";
        clicked = true;
        h.press(IDC_BURN);
        clicked = false;
        EXPECT_TRUE(pumpUntil([&] { return !h.boxTexts().empty(); }));
        EXPECT_EQ(h.boxTexts(),
            Rows { "Error reading file: " + own + "\r\n\r\n" + own
                + " changed after it was added; add it again" });
        EXPECT_EQ(g_burnState, kBurnIdle);
        EXPECT_TRUE(h.sim.drive(0).disc().blank());
        h.open("tree");
        h.addLocal(own);
    }
    EXPECT_FALSE(statuses.empty());
    statuses.clear();

    clicked = true;
    const DiscFiles files = datadisc_test::burnAndReadBack(h);
    EXPECT_TRUE(statuses.count("Preparing to Write....")) << statuses.size();
    EXPECT_TRUE(h.dlg.IsWindowEnabled());
    EXPECT_EQ(files.size(), 5001u);
    EXPECT_EQ(files.at("tree/own.txt"), "rewritten\n");
    EXPECT_EQ(files.at("tree/f49/n99.txt"), "same bytes\n");
}

// A layout folder copied into another: the listing answers the window's thread as it goes, the
// files are read again away from it, and what is gone is said. Before, the whole copy ran inside
// the command.
TEST(TessalyLongWork, ALayoutFolderIsCopiedAwayFromTheWindowsThread)
{
    Harness h;
    h.localFile("tree/a/one.txt", "one\n");
    const std::string gone = h.localFile("tree/a/b/gone.txt", "gone\n");
    h.localFile("tree/a/b/two.txt", "two\n");
    h.localFolder("tree/empty");
    copyLikeAFileManager({ h.dir.file("tree") });
    h.command(ID_EDIT_PASTE_ROWS);
    h.dlg.Writer().AddLayoutFile("\\copies", nullptr);
    h.dlg.Refresh();
    h.select({ "tree" });
    h.command(ID_EDIT_COPY_ROWS);
    fs::remove(gone);
    h.open("copies");
    bool seen = false;
    Watcher watcher([&] {
        seen = seen || (h.dlg.LongWorkRunning() && !h.dlg.IsWindowEnabled());
        return false;
    });
    h.command(ID_EDIT_PASTE_ROWS);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(h.dlg.IsWindowEnabled());
    EXPECT_EQ(h.boxTexts(),
        Rows { "1 file or folder was left out of the disk layout:\r\n\r\nFiles or folders no longer there: "
               "1\r\n    "
            + gone });
    EXPECT_TRUE(h.dlg.Writer().LayoutPathExists("\\copies\\tree\\empty"));
    h.dlg.Writer().RemoveLayoutItem("\\tree\\a\\b\\gone.txt");
    const DiscFiles files = datadisc_test::burnAndReadBack(h);
    EXPECT_EQ(files,
        (DiscFiles { { "tree/a/one.txt", "one\n" }, { "tree/a/b/two.txt", "two\n" },
            { "copies/tree/a/one.txt", "one\n" }, { "copies/tree/a/b/two.txt", "two\n" } }));
}
