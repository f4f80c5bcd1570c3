// Adding files and folders of the computer, drops, and copying rows through the clipboard.
#include "datadisc/tests/TessalyHarness.h"
#include "platform/win/DropFiles.h"

using datadisc_test::Harness;
using Rows = std::vector<std::string>;

namespace
{

// The names of the clipboard's file list (empty when it has none).
std::vector<std::string> clipboardNames()
{
    std::vector<std::string> names;
    if (!::OpenClipboard(nullptr))
        return names;
    platform::DropFileList list;
    if (HANDLE block = ::GetClipboardData(CF_HDROP); block && platform::ReadDropFiles((HGLOBAL)block, list))
        names = list.names;
    ::CloseClipboard();
    return names;
}

void putOnClipboard(const std::vector<std::string>& names)
{
    ASSERT_TRUE(::OpenClipboard(nullptr));
    ::EmptyClipboard();
    ::SetClipboardData(CF_HDROP, platform::MakeDropFiles(names));
    ::CloseClipboard();
}

// \A holding the layout folder B with the file x, and the file y.
void makeTreeA(Harness& h)
{
    h.dlg.Writer().AddLayoutFile("\\A\\B", nullptr);
    h.dlg.Writer().AddLayoutFile("\\A\\B\\x", h.localFile("x", "xx").c_str());
    h.dlg.Writer().AddLayoutFile("\\A\\y", h.localFile("y", "yy").c_str());
    h.dlg.Writer().AddLayoutFile("\\C", nullptr);
    h.dlg.Refresh();
}

} // namespace

TEST(TessalyAdding, LocalFilesAndFoldersGoIntoTheShownFolder)
{
    Harness h;
    const std::string song = h.localFile("Music/a.mp3", "not really audio");
    h.localFile("Photos/one.jpg", "1");
    h.localFile("Photos/trip/two.jpg", "2");
    h.localFile("Photos/.hidden", "3");
    h.addLocal(song);
    h.addLocal(h.localFolder("Photos"));
    EXPECT_EQ(h.rows(), (Rows { "Photos", "a.mp3" }));
    EXPECT_STREQ(h.dlg.List().RowRecord(1)->m_strPath, song.c_str());
    EXPECT_STREQ(h.dlg.List().RowRecord(0)->m_strPath, "\\Photos");
    for (const char* path : { "\\Photos\\one.jpg", "\\Photos\\trip\\two.jpg", "\\Photos\\.hidden" })
        EXPECT_TRUE(h.dlg.Writer().LayoutPathExists(path)) << path;

    h.open("Photos");
    h.addLocal(song);
    EXPECT_TRUE(h.dlg.Writer().LayoutPathExists("\\Photos\\a.mp3"));
    EXPECT_EQ(h.text(IDC_FILE_COUNT), "Files: 5");
}

// A single added file gets the disc name it gets inside an added folder: a name that is not
// UTF-8 is cleaned up (it was refused without a word), a backslash stays in the name (it made
// a folder).
TEST(TessalyAdding, ASingleFileIsNamedAsInsideAFolder)
{
    Harness h;
    h.addLocal(h.localFile("caf\xe9.txt", "latin-1"));
    h.addLocal(h.localFile("a\\b.txt", "backslash"));
    EXPECT_EQ(h.rows(), (Rows { "caf_.txt", "a_b.txt" }));
    EXPECT_EQ(h.dlg.Writer().GetLayoutFolderCount(), 0);
    EXPECT_EQ(h.text(IDC_FILE_COUNT), "Files: 2");
}

// A dropped name that is gone is said in the one box after the drop (before, nothing was).
TEST(TessalyAdding, DroppedFilesAreAddedAndTheListIsRebuiltOnce)
{
    Harness h;
    const std::string song = h.localFile("Music/a.mp3", "a");
    const std::string photos = h.localFolder("Photos");
    h.localFile("Photos/p.png", "p");
    h.dlg.SendMessage(
        WM_DROPFILES, (WPARAM)mfc_testing::makeDrop({ song, photos, h.dir.file("gone.txt") }, { 5, 5 }));
    EXPECT_EQ(h.rows(), (Rows { "Photos", "a.mp3" }));
    EXPECT_TRUE(h.dlg.Writer().LayoutPathExists("\\Photos\\p.png"));
    EXPECT_EQ(h.boxTexts(),
        Rows { "1 file or folder was left out of the disk layout:\r\n\r\nFiles or folders no longer there: "
               "1\r\n    "
            + h.dir.file("gone.txt") });
}

TEST(TessalyCopying, ALayoutFolderIsCopiedWithItsSubtree)
{
    Harness h;
    makeTreeA(h);
    h.select({ "A" });
    h.command(ID_EDIT_COPY_ROWS);
    EXPECT_EQ(clipboardNames(), Rows { "\\A" });
    h.open("C");
    h.command(ID_EDIT_PASTE_ROWS);
    for (const char* path : { "\\C\\A", "\\C\\A\\B", "\\C\\A\\B\\x", "\\C\\A\\y" })
        EXPECT_TRUE(h.dlg.Writer().LayoutPathExists(path)) << path;
    EXPECT_EQ(h.rows(), Rows { "A" });
    EXPECT_EQ(h.dlg.LayoutCopy().Depth(), 0u);
    EXPECT_FALSE(h.dlg.LayoutCopy().Active());

    // Into its own subfolder: refused; into a folder whose name only begins alike: copied.
    h.press(IDC_UP_FOLDER);
    h.open("A");
    h.open("B");
    h.command(ID_EDIT_PASTE_ROWS);
    EXPECT_EQ(h.boxTexts(), Rows { "Can not duplicate directory '\\A' to its own" });
    EXPECT_FALSE(h.dlg.Writer().LayoutPathExists("\\A\\B\\A"));
    h.press(IDC_UP_FOLDER);
    h.press(IDC_UP_FOLDER);
    h.dlg.Writer().AddLayoutFile("\\AB", nullptr);
    h.dlg.Refresh();
    h.open("AB");
    h.command(ID_EDIT_PASTE_ROWS);
    EXPECT_TRUE(h.dlg.Writer().LayoutPathExists("\\AB\\A\\B\\x"));
}

TEST(TessalyCopying, FilesCarryTheirLocalPathAndMixWithLayoutFolders)
{
    Harness h;
    makeTreeA(h);
    h.open("A");
    h.select({ "B", "y" });
    h.command(ID_EDIT_COPY_ROWS);
    EXPECT_EQ(clipboardNames(), (Rows { "\\A\\B", h.localFile("y", "yy") }));
    h.press(IDC_UP_FOLDER);
    h.open("C");
    h.command(ID_EDIT_PASTE_ROWS);
    EXPECT_EQ(h.rows(), (Rows { "B", "y" }));
    EXPECT_TRUE(h.dlg.Writer().LayoutPathExists("\\C\\B\\x"));
}

TEST(TessalyCopying, CopyWithNothingSelectedKeepsTheClipboardAndPasteFollowsIt)
{
    Harness h;
    const std::string file = h.localFile("keep.txt", "k");
    putOnClipboard({ file });
    h.command(ID_EDIT_COPY_ROWS);
    EXPECT_EQ(clipboardNames(), Rows { file });

    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_LIST_MENU));
    CMenu* popup = menu.GetSubMenu(0);
    h.dlg.SendMessage(WM_INITMENUPOPUP, (WPARAM)popup->m_hMenu, 0);
    EXPECT_FALSE(popup->GetMenuState(ID_EDIT_PASTE_ROWS, MF_BYCOMMAND) & MF_GRAYED);
    putOnClipboard({});
    h.dlg.SendMessage(WM_INITMENUPOPUP, (WPARAM)popup->m_hMenu, 0);
    EXPECT_TRUE(popup->GetMenuState(ID_EDIT_PASTE_ROWS, MF_BYCOMMAND) & MF_GRAYED);
}

TEST(TessalyCopying, CutAsksFirstAndACutFolderIsNotPastedEmpty)
{
    Harness h;
    makeTreeA(h);
    h.select({ "A" });
    h.boxes.answer(IDNO);
    h.command(ID_EDIT_CUT_ROWS);
    EXPECT_EQ(h.boxTexts(), Rows { "Are you sure you want to remove the folder 'A' and all its contents?" });
    EXPECT_EQ(h.rows(), (Rows { "C", "A" }));
    EXPECT_EQ(clipboardNames(), Rows { "\\A" });

    h.select({ "A" });
    h.boxes.answer(IDYES);
    h.command(ID_EDIT_CUT_ROWS);
    EXPECT_EQ(h.rows(), Rows { "C" });
    h.open("C");
    h.command(ID_EDIT_PASTE_ROWS);
    EXPECT_EQ(h.boxTexts().back(), "The folder '\\A' is no longer on the disk layout.");
    EXPECT_FALSE(h.dlg.Writer().LayoutPathExists("\\C\\A"));
}

// Where a copy cannot go as it is, it is never dropped without a word: a file under the copy's
// name leaves the copy a name of its own, and folders past the deepest level are said (before,
// both were left out silently).
TEST(TessalyCopying, ACopyMeetingAFileOrPastTheDeepestLevelIsKeptOrSaid)
{
    Harness h;
    makeTreeA(h);
    h.dlg.Writer().AddLayoutFile("\\C\\A", h.localFile("a-file", "a").c_str());
    h.select({ "A" });
    h.command(ID_EDIT_COPY_ROWS);
    h.open("C");
    h.command(ID_EDIT_PASTE_ROWS);
    EXPECT_EQ(h.rows(), (Rows { "A~1", "A" }));
    EXPECT_TRUE(h.dlg.Writer().LayoutPathExists("\\C\\A~1\\B\\x"));
    EXPECT_TRUE(h.dlg.Writer().LayoutPathExists("\\C\\A~1\\y"));
    EXPECT_EQ(h.boxTexts(), Rows {});
    h.press(IDC_UP_FOLDER);

    // Two chains of 60 folders; the first copied to the end of the second reaches 120 levels.
    std::string chain;
    for (int i = 1; i < 60; ++i)
        chain += "/l" + std::to_string(i);
    h.localFile("deep" + chain + "/end.txt", "end");
    h.localFile("deep2" + chain + "/end.txt", "end");
    h.addLocal(h.dir.file("deep"));
    h.addLocal(h.dir.file("deep2"));
    h.select({ "deep" });
    h.command(ID_EDIT_COPY_ROWS);
    h.open("deep2");
    for (int i = 1; i < 60; ++i)
        h.open(("l" + std::to_string(i)).c_str());
    h.command(ID_EDIT_PASTE_ROWS);
    ASSERT_EQ(h.boxTexts().size(), 1u);
    EXPECT_EQ(h.boxTexts()[0].rfind("1 file or folder was left out of the disk layout:\r\n\r\nFolders nested "
                                    "deeper than 100 levels: 1\r\n    \\deep\\l1\\",
                  0),
        0u)
        << h.boxTexts()[0];
    EXPECT_EQ(h.boxTexts()[0].substr(h.boxTexts()[0].size() - 8), "\\l39\\l40");
    std::string copied = std::string("\\deep2") + chain + "\\deep";
    for (int i = 1; i < 40; ++i)
        copied += "\\l" + std::to_string(i);
    std::replace(copied.begin(), copied.end(), '/', '\\');
    EXPECT_TRUE(h.dlg.Writer().LayoutPathExists(copied.c_str()));
    EXPECT_FALSE(h.dlg.Writer().LayoutPathExists((copied + "\\l40").c_str()));
}
