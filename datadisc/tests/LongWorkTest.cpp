// Long work leaves the window's thread: the reading of a pasted folder and Save to ISO run on a
// thread of their own while the window's thread keeps handling its messages (a timer of the
// window's thread fires during the command), the dialog taking no input meanwhile and an add
// that arrives waiting for its turn. How long the thread stays away is `make bench`'s figure.
#include "datadisc/tests/TessalyHarness.h"
#include "platform/outside/tests/OutsideTestSupport.h"

#include <QTimer>

using datadisc_test::copyLikeAFileManager;
using datadisc_test::Harness;
using datadisc_test::pumpUntil;
using Rows = std::vector<std::string>;

namespace
{

// Calls `look` from the window's thread's event loop until the command under way is done or
// `look` says it saw what it waited for.
class Watcher
{
public:
    explicit Watcher(std::function<bool()> look)
        : look_(std::move(look))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (look_())
                timer_.stop();
        });
        timer_.start(0);
    }

private:
    std::function<bool()> look_;
    QTimer timer_;
};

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
