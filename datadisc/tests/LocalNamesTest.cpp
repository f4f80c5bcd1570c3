// Local names on their way to the disc: a name that is not UTF-8 keeps its bytes from a file
// manager's clipboard and from the File Explorer's list to the file read, and files whose disc
// names meet never replace one another. Every layout is burned and read back with xorriso.
#include "datadisc/tests/TessalyHarness.h"
#include "platform/aspi/sim/FlatExport.h"
#include "platform/mfc/mfctesting.h"
#include "platform/outside/tests/OutsideTestSupport.h"

#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QWindow>
#include <algorithm>
#include <map>

using datadisc_test::burnAndReadBack;
using datadisc_test::copyLikeAFileManager;
using datadisc_test::Harness;
using datadisc_test::pumpUntil;
using Rows = std::vector<std::string>;
using Files = datadisc_test::DiscFiles;

// Before, the file with the Latin-1 name was left out without a word (its URL made into text
// named no file), a\b.txt and a_b.txt kept one entry, and the second readme.txt replaced the
// first.
TEST(TessalyNames, PastedFilesKeepTheirNamesBytesAndNeverReplaceEachOther)
{
    Harness h;
    const std::string first = h.localFile("one/readme.txt", "first readme\n");
    const std::string second = h.localFile("two/readme.txt", "second readme\n");
    const std::string latin = h.localFile("caf\xe9.txt", "latin-1 name\n");
    const std::string backslash = h.localFile("a\\b.txt", "backslash\n");
    const std::string underscore = h.localFile("a_b.txt", "underscore\n");
    copyLikeAFileManager({ first });
    h.command(ID_EDIT_PASTE_ROWS);
    copyLikeAFileManager({ second });
    h.command(ID_EDIT_PASTE_ROWS);
    copyLikeAFileManager({ latin, backslash, underscore });
    h.command(ID_EDIT_PASTE_ROWS);
    ASSERT_EQ(h.rows(), (Rows { "readme.txt", "readme~1.txt", "caf_.txt", "a_b.txt", "a_b~1.txt" }));
    EXPECT_STREQ(h.dlg.List().RowRecord(2)->m_strPath, latin.c_str());
    EXPECT_TRUE(h.boxTexts().empty());

    // Copied from the list and pasted into a folder: the bytes go through the clipboard too.
    h.select({ "caf_.txt" });
    h.command(ID_EDIT_COPY_ROWS);
    h.press(IDC_NEW_FOLDER);
    h.open("NEW");
    h.command(ID_EDIT_PASTE_ROWS);
    EXPECT_EQ(h.rows(), Rows { "caf_.txt" });

    EXPECT_EQ(burnAndReadBack(h),
        (Files { { "readme.txt", "first readme\n" }, { "readme~1.txt", "second readme\n" },
            { "caf_.txt", "latin-1 name\n" }, { "NEW/caf_.txt", "latin-1 name\n" },
            { "a_b.txt", "backslash\n" }, { "a_b~1.txt", "underscore\n" } }));
}

// The File Explorer's list shows a name that is not UTF-8 and imports it by its bytes (before,
// the list left it out); names that meet get names of their own.
TEST(TessalyNames, TheFileExplorerListsAndImportsEveryName)
{
    Harness h;
    h.localFile("pick/caf\xe9.txt", "latin-1 name\n");
    h.localFile("pick/a\\b.txt", "backslash\n");
    h.localFile("pick/a_b.txt", "underscore\n");
    h.press(IDC_ADD_FILES);
    CFileExplorerDlg& explorer = *h.dlg.ExplorerDlg();
    ASSERT_TRUE(explorer.m_tree.SelectPath(h.dir.file("pick").c_str()));
    ASSERT_TRUE(pumpUntil([&] { return explorer.m_list.GetItemCount() == 3; }));
    for (int i = 0; i < 3; ++i)
        explorer.m_list.SelectItem(i, TRUE);
    CStringArray chosen;
    ASSERT_EQ(explorer.m_list.GetSelectedPaths(chosen), 3);
    std::vector<std::string> paths;
    for (INT_PTR i = 0; i < chosen.GetSize(); ++i)
        paths.push_back((LPCTSTR)chosen[i]);
    EXPECT_NE(std::find(paths.begin(), paths.end(), h.dir.file("pick/caf\xe9.txt")), paths.end());
    EXPECT_TRUE(gui_test::click(explorer, IDC_IMPORT));
    Rows rows = h.rows();
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (Rows { "a_b.txt", "a_b~1.txt", "caf_.txt" }));

    const Files disc = burnAndReadBack(h);
    EXPECT_EQ(disc.at("caf_.txt"), "latin-1 name\n");
    std::vector<std::string> both { disc.at("a_b.txt"), disc.at("a_b~1.txt") };
    std::sort(both.begin(), both.end());
    EXPECT_EQ(both, (std::vector<std::string> { "backslash\n", "underscore\n" }));
}

// Dropped from a file manager (its URLs): the file is added by its bytes (before, the drop named
// a file that does not exist and nothing was added).
TEST(TessalyNames, DroppedFilesKeepTheirNamesBytes)
{
    Harness h;
    const std::string latin = h.localFile("drop/caf\xe9.txt", "latin-1 name\n");
    QMimeData mime;
    mime.setData("text/uri-list",
        "file://" + QByteArray(latin.data(), qsizetype(latin.size())).toPercentEncoding("/") + "\r\n");
    // The window system hands the drag to the window, which passes it to the widget under it.
    QWidget* dialog = mfc_testing::widgetOf(h.dlg.m_hWnd);
    ASSERT_NE(dialog, nullptr);
    QWindow* window = dialog->window()->windowHandle();
    ASSERT_NE(window, nullptr);
    const QPointF at = dialog->mapTo(dialog->window(), QPointF(300, 400));
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    EXPECT_EQ(h.rows(), Rows { "caf_.txt" });
    ASSERT_EQ(h.dlg.List().GetItemCount(), 1);
    EXPECT_STREQ(h.dlg.List().RowRecord(0)->m_strPath, latin.c_str());
}
