// The File Explorer window of the main dialog: imports, the view menu, resizing, hiding.
#include "datadisc/DiscPaths.h"
#include "datadisc/tests/TessalyHarness.h"

using datadisc_test::Harness;
using datadisc_test::pumpUntil;
using Rows = std::vector<std::string>;

namespace
{

// Opens the explorer the way a user does, through the main dialog's button. The window belongs to
// the dialog, so the reference is good for as long as the harness lives. The check is an EXPECT
// because gtest's ASSERT macros need a function returning void.
CFileExplorerDlg& openExplorer(Harness& h)
{
    h.press(IDC_ADD_FILES);
    EXPECT_TRUE(h.dlg.ExplorerDlg() && h.dlg.ExplorerDlg()->IsWindowVisible());
    return *h.dlg.ExplorerDlg();
}

// The list is not taken to be filled when the selection returns, so messages are pumped until it
// holds the given number of entries, files and folders together.
void showFolder(CFileExplorerDlg& explorer, const std::string& folder, int entries)
{
    ASSERT_TRUE(explorer.m_tree.SelectPath(folder.c_str()));
    ASSERT_TRUE(pumpUntil([&] { return explorer.m_list.GetItemCount() == entries; }));
}

} // namespace

TEST(TessalyExplorer, ImportSendsTheSelectedEntriesOrTheTreesFolder)
{
    Harness h;
    h.localFile("pick/a.txt", "a");
    h.localFile("pick/b.txt", "b");
    h.localFile("pick/sub/c.txt", "c");
    h.localFile("other/d.txt", "d");
    CFileExplorerDlg& explorer = openExplorer(h);
    showFolder(explorer, h.dir.file("pick"), 3);
    for (int i = 0; i < 3; ++i)
        explorer.m_list.SelectItem(i, TRUE);
    CStringArray chosen;
    ASSERT_EQ(explorer.m_list.GetSelectedPaths(chosen), 3);
    EXPECT_TRUE(gui_test::click(explorer, IDC_IMPORT));
    // The files were added in the list's order, and the layout lists files in add order.
    Rows files;
    // The folder sub is kept out of the file names because the layout shows folders before files;
    // the expected rows name it separately, in front.
    for (INT_PTR i = 0; i < chosen.GetSize(); ++i)
        if (GetFileNamePart(chosen[i]) != "sub")
            files.push_back((LPCTSTR)GetFileNamePart(chosen[i]));
    EXPECT_EQ(h.rows(), (Rows { "sub", files[0], files[1] }));
    EXPECT_TRUE(h.dlg.Writer().LayoutPathExists("\\sub\\c.txt"));
    CString status;
    explorer.GetDlgItemText(IDC_IMPORT_STATUS, status);
    EXPECT_STREQ(status, "");

    showFolder(explorer, h.dir.file("other"), 1); // nothing chosen in the list: the folder
    EXPECT_TRUE(gui_test::click(explorer, IDC_IMPORT));
    // The new folder is placed by name among the folders, ahead of sub, while the two files stay
    // below in their earlier order.
    EXPECT_EQ(h.rows(), (Rows { "other", "sub", files[0], files[1] }));
    EXPECT_TRUE(h.dlg.Writer().LayoutPathExists("\\other\\d.txt"));
    EXPECT_TRUE(h.boxTexts().empty());
}

TEST(TessalyExplorer, TheViewMenuMarksTheModeAndClosingOnlyHides)
{
    Harness h;
    CFileExplorerDlg& explorer = openExplorer(h);
    EXPECT_EQ(explorer.m_nViewMode, 1);
    explorer.SendMessage(WM_COMMAND, ID_VIEW_LARGE);
    EXPECT_EQ(explorer.m_nViewMode, 2);
    EXPECT_EQ(explorer.m_list.GetView(), UINT(LVS_ICON));
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_VIEW_MENU));
    CMenu* popup = menu.GetSubMenu(0);
    // The check marks are set when a popup is about to open. The menu was loaded fresh from the
    // resource, so sending the message by hand shows that the handler marks the mode in use.
    explorer.SendMessage(WM_INITMENUPOPUP, (WPARAM)popup->m_hMenu, 0);
    EXPECT_TRUE(popup->GetMenuState(ID_VIEW_LARGE, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_FALSE(popup->GetMenuState(ID_VIEW_REPORT, MF_BYCOMMAND) & MF_CHECKED);

    EXPECT_TRUE(gui_test::click(explorer, IDC_EXPLORER_CLOSE));
    EXPECT_FALSE(explorer.IsWindowVisible());
    CFileExplorerDlg* first = h.dlg.ExplorerDlg();
    h.press(IDC_ADD_FILES);
    // The same pointer after closing and reopening means that the window was hidden and shown
    // again, which is also why the view mode of 2 is still there.
    EXPECT_EQ(h.dlg.ExplorerDlg(), first);
    EXPECT_TRUE(first->IsWindowVisible());
    EXPECT_EQ(first->m_nViewMode, 2);
}

TEST(TessalyExplorer, ResizingKeepsTheButtonsAtTheBottomRight)
{
    Harness h;
    CFileExplorerDlg& explorer = openExplorer(h);
    explorer.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(600, 400));
    // GetWindowRect gives screen coordinates; they are turned into client coordinates to be
    // comparable with the 600 by 400 sent above.
    auto rectOf = [&](CWnd& wnd) {
        CRect r;
        wnd.GetWindowRect(&r);
        explorer.ScreenToClient(&r);
        return r;
    };
    EXPECT_EQ(rectOf(explorer.m_tree).Height(), 320);
    EXPECT_EQ(rectOf(explorer.m_list).Height(), 320);
    const CRect import = rectOf(explorer.m_btnImport);
    EXPECT_EQ(import.right, 600 - 5);
    EXPECT_EQ(import.bottom, 400 - 10);
    const CRect close = rectOf(explorer.m_btnClose);
    // With buttons of equal width w, Import starts at 595 - w and Close ends at 585 - w, which
    // leaves a gap of 10 between them.
    EXPECT_EQ(close.left, 600 - 2 * import.Width() - 15);
    EXPECT_EQ(close.top, import.top);
}
