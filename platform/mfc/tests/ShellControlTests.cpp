// The Explorer-style shell controls over a fixture folder: the tree selects, the list and the
// combo follow; the list in its four views with multiple selection; opening a folder, going up,
// and keys reported to the parent.
#include "platform/mfc/afxshell.h"
#include "testing/TempDir.h"
#include "testing/gui/GuiSupport.h"

#include <QComboBox>
#include <QListView>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace gui_test;

namespace
{

using testing_support::TempDir;
namespace fs = std::filesystem;

// The message map below routes by these ids, so each control must be created with its own one or
// its notifications never reach the log.
constexpr UINT kTree = 201, kList = 202, kCombo = 203;

// Parent of the three controls. It writes the notifications it handles into one log, in the order
// they arrive, so a test can check both what was told and how often.
class CExplorerHost : public CWnd
{
public:
    CShellFolderTree tree;
    CShellFileList list;
    CShellAddressCombo combo;
    std::vector<std::string> log;

    afx_msg void OnTreeSelChanged(NMHDR*, LRESULT*)
    {
        CString path;
        // The path is asked for while the notification is being answered, so the log also proves
        // that the tree already has its new selection by then. A place without a file-system path
        // is logged as "tree none".
        log.push_back(tree.GetSelectedPath(path) ? "tree " + std::string(path) : "tree none");
    }
    afx_msg void OnListKey(NMHDR* nm, LRESULT*)
    {
        // The cast holds because LVN_KEYDOWN passes an NMLVKEYDOWN, whose first member is the
        // NMHDR.
        log.push_back("key " + std::to_string(reinterpret_cast<NMLVKEYDOWN*>(nm)->wVKey));
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CExplorerHost, CWnd)
ON_NOTIFY(TVN_SELCHANGED, kTree, OnTreeSelChanged)
ON_NOTIFY(LVN_KEYDOWN, kList, OnListKey)
END_MESSAGE_MAP()

class ShellControlTest : public ::testing::Test
{
protected:
    // Fills the folder first and then builds the windows. Two folders, two plain files and one dot
    // file give four visible rows.
    void SetUp() override
    {
        fs::create_directories(dir.path() / "Music");
        fs::create_directories(dir.path() / "Pictures" / "2020");
        dir.write("a.txt", "a");
        dir.write("b.mp3", "b");
        dir.write(".hidden", "h");
        root = dir.path().string();
        ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "Explorer", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10,
            10, 700, 400, nullptr, nullptr));
        ASSERT_TRUE(
            host.tree.Create(WS_VISIBLE | WS_TABSTOP | WS_BORDER, CRect(0, 30, 200, 390), &host, kTree));
        ASSERT_TRUE(host.combo.Create(WS_VISIBLE | WS_TABSTOP, CRect(205, 2, 600, 26), &host, kCombo));
        ASSERT_TRUE(host.list.Create(
            WS_VISIBLE | WS_TABSTOP | LVS_REPORT | WS_BORDER, CRect(205, 30, 690, 390), &host, kList));
        // The links are made once all three windows exist. The tree drives the list and the combo,
        // and both know the tree so that a folder opened or chosen in them can become its
        // selection.
        host.tree.SetRelatedControls(&host.list, &host.combo);
        host.list.SetRelatedTree(&host.tree);
        host.combo.SetRelatedTree(&host.tree);
        pump();
    }
    void TearDown() override { host.DestroyWindow(); }
    // Qt's model lists the folder on its own thread.
    bool listed(int count)
    {
        // The count has to be waited for: read straight after a folder change, it could still be
        // that of the folder before or of a listing half done.
        return pumpUntil([&] { return host.list.GetItemCount() == count; });
    }
    // Copies the paths into standard strings, in the order the list gives them, so that they can
    // be compared and printed.
    std::vector<std::string> selected()
    {
        CStringArray paths;
        host.list.GetSelectedPaths(paths);
        std::vector<std::string> out;
        for (int i = 0; i < paths.GetSize(); ++i)
            out.push_back((LPCTSTR)paths[i]);
        return out;
    }
    // Members are destroyed in reverse order, so the host and its controls are gone before the
    // folder they show. Keep dir ahead of host.
    TempDir dir;
    std::string root;
    CExplorerHost host;
};

TEST_F(ShellControlTest, TheListAndTheComboFollowTheTreeFromTheDesktop)
{
    auto* tree = qobject_cast<QTreeWidget*>(widget(&host.tree));
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* desktop = tree->topLevelItem(0);
    EXPECT_EQ(desktop->text(0), "Desktop");
    // Only a lower bound, as the locations after Home may differ between machines.
    ASSERT_GE(desktop->childCount(), 2);
    EXPECT_EQ(desktop->child(0)->text(0), "Home");

    // Drops what set-up may have logged. The exact comparison below then shows that one SelectPath
    // call gives one notification, not several.
    host.log.clear();
    ASSERT_TRUE(host.tree.SelectPath(root.c_str()));
    CString path;
    ASSERT_TRUE(host.tree.GetSelectedPath(path));
    EXPECT_EQ(std::string(path), root);
    EXPECT_EQ(host.log, (std::vector<std::string> { "tree " + root }));
    ASSERT_TRUE(host.list.GetCurrentFolder(path));
    EXPECT_EQ(std::string(path), root);
    EXPECT_TRUE(listed(4)); // two folders and two files, the dot file hidden
    ASSERT_TRUE(host.combo.GetCurrentFolder(path));
    EXPECT_EQ(std::string(path), root);
    auto* combo = qobject_cast<QComboBox*>(widget(&host.combo));
    // The combo shows only the last name of the path, while GetCurrentFolder gives the whole path.
    EXPECT_EQ(combo->currentText().toStdString(), fs::path(root).filename().string());
    EXPECT_FALSE(combo->itemIcon(combo->currentIndex()).isNull());

    // Opening a folder in the list selects it in the tree.
    auto* report = widget(&host.list)->findChild<QTreeView*>();
    ASSERT_NE(report, nullptr);
    QModelIndex music;
    // Looks among the children of the view's root index, because the rows of the shown folder are
    // not the top level of the model. Four rows are there, as listed(4) has waited for them.
    for (int r = 0; r < 4; ++r) {
        QModelIndex i = report->model()->index(r, 0, report->rootIndex());
        if (i.data().toString() == "Music")
            music = i;
    }
    ASSERT_TRUE(music.isValid());
    // The signal is emitted directly, so no row position is needed. Its handlers run inside the
    // emit, which is why the tree can be asked on the next line without pumping.
    emit report->doubleClicked(music);
    ASSERT_TRUE(host.tree.GetSelectedPath(path));
    EXPECT_EQ(std::string(path), root + "/Music");
    // Music is empty, so the count must fall from four to zero.
    EXPECT_TRUE(listed(0));
    // Choosing the parent in the combo, then up to the parent with the tree.
    int parentItem = combo->currentIndex() - 1;
    // The combo now stands on Music with its parent one entry above, so current index - 1 is the
    // fixture folder. activated is emitted by hand because setting the index from code does not
    // send it.
    emit combo->activated(parentItem);
    ASSERT_TRUE(host.tree.GetSelectedPath(path));
    EXPECT_EQ(std::string(path), root);
    EXPECT_TRUE(host.tree.SelectParent());
    ASSERT_TRUE(host.list.GetCurrentFolder(path));
    EXPECT_EQ(std::string(path), fs::path(root).parent_path().string());
    EXPECT_TRUE(host.tree.SelectPath(nullptr)); // the desktop: no file-system path
    EXPECT_FALSE(host.tree.GetSelectedPath(path));
    // The list and the combo follow there too: no folder of the one shown before.
    EXPECT_FALSE(host.list.GetCurrentFolder(path));
    EXPECT_FALSE(host.combo.GetCurrentFolder(path));
    EXPECT_EQ(combo->currentText().toStdString(), "");
    // An empty path alone would not prove that the old rows are gone, so the view's own root is
    // checked too.
    EXPECT_FALSE(report->rootIndex().isValid());
    EXPECT_FALSE(host.tree.SelectPath((root + "/missing").c_str()));
}

TEST_F(ShellControlTest, TheListShowsItsFolderInFourViewsWithMultipleSelection)
{
    ASSERT_TRUE(host.list.DisplayFolder(root.c_str()));
    ASSERT_TRUE(listed(4));
    QWidget* w = widget(&host.list);
    // One window holds two views: the tree view serves the report and the list view serves the
    // other three, with only one of them visible at a time.
    auto* report = w->findChild<QTreeView*>();
    auto* icons = w->findChild<QListView*>();
    struct Case {
        UINT view;
        bool report;
        QListView::ViewMode mode;
        QListView::Flow flow;
        int iconSize;
    };
    // Mode, flow and icon size are compared only for the list view, so those of the report row go
    // unused. Small icons and list differ in nothing but the flow.
    const Case cases[] = {
        { LVS_REPORT, true, QListView::ListMode, QListView::TopToBottom, 16 },
        { LVS_ICON, false, QListView::IconMode, QListView::LeftToRight, 32 },
        { LVS_SMALLICON, false, QListView::ListMode, QListView::LeftToRight, 16 },
        { LVS_LIST, false, QListView::ListMode, QListView::TopToBottom, 16 },
    };
    for (const Case& c : cases) {
        host.list.SetView(c.view);
        pump();
        EXPECT_EQ(host.list.GetView(), c.view);
        // The type bits of the window style must follow SetView, as code may read the view from
        // the style instead of calling GetView.
        EXPECT_EQ(host.list.GetStyle() & LVS_TYPEMASK, c.view);
        EXPECT_EQ(report->isVisible(), c.report) << c.view;
        EXPECT_EQ(icons->isVisible(), !c.report) << c.view;
        if (!c.report) {
            EXPECT_EQ(icons->viewMode(), c.mode) << c.view;
            EXPECT_EQ(icons->flow(), c.flow) << c.view;
            EXPECT_EQ(icons->iconSize().width(), c.iconSize) << c.view;
        }
        // Folders first, then files; the selection is given in list order.
        host.list.SelectItem(3);
        // TRUE adds to the selection, where the call before it replaced it. The rows are Music 0,
        // Pictures 1, a.txt 2, b.mp3 3; picking 3 and then 0 must still give Music first.
        host.list.SelectItem(0, TRUE);
        EXPECT_EQ(host.list.GetSelectedCount(), 2);
        EXPECT_EQ(selected(), (std::vector<std::string> { root + "/Music", root + "/b.mp3" })) << c.view;
    }
    // Without TRUE the two rows selected before are dropped, leaving Pictures alone.
    host.list.SelectItem(1);
    EXPECT_EQ(selected(), (std::vector<std::string> { root + "/Pictures" }));
    // The path exists but is a file, so it must be refused.
    EXPECT_FALSE(host.list.DisplayFolder((root + "/a.txt").c_str()));

    host.log.clear();
    // The last case left the list view visible, so the key goes there. The parent is told during
    // the key event, hence no pumping before the log is read.
    QTest::keyClick(icons, Qt::Key_Return);
    EXPECT_EQ(host.log, (std::vector<std::string> { "key " + std::to_string(VK_RETURN) }));
}

} // namespace
