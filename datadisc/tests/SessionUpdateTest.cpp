// A multisession disc updated as users do it: burn a folder leaving the disc open, change a
// file, Import from disk, paste the folder again, burn; the new session read back with xorriso.
#include "datadisc/tests/TessalyHarness.h"

using datadisc_test::burnAndReadBack;
using datadisc_test::copyLikeAFileManager;
using datadisc_test::DiscFiles;
using datadisc_test::Harness;
using Rows = std::vector<std::string>;

namespace
{

constexpr const char* kImportQuestion
    = "Import previous data from disk will remove items in the main list,\r\n\r\n do you want to import disk "
      "data?";

// The row of `name`'s path: a local file's own path, or the disc path of one imported.
std::string rowPath(const Harness& h, const char* name)
{
    const int row = h.rowOf(name);
    return row < 0 ? std::string() : std::string((LPCTSTR)h.dlg.List().RowRecord(row)->m_strPath);
}

} // namespace

// Before: no question, and the new session held the old one.txt beside one~1.txt and
// two~1.txt.
TEST(TessalyUpdate, LocalFilesPastedOverTheImportedSessionReplaceItsFilesAfterOneQuestion)
{
    Harness h;
    const std::string fold = h.localFolder("fold");
    const std::string one = h.localFile("fold/one.txt", "one\n");
    const std::string two = h.localFile("fold/two.txt", "two\n");
    copyLikeAFileManager({ fold });
    h.command(ID_EDIT_PASTE_ROWS);
    h.dlg.CheckDlgButton(IDC_CLOSE_DISC, 0);
    ASSERT_EQ(burnAndReadBack(h), (DiscFiles { { "fold/one.txt", "one\n" }, { "fold/two.txt", "two\n" } }));

    h.localFile("fold/one.txt", "one, edited\n");
    h.localFile("fold/three.txt", "three\n");
    h.boxes.answer(IDYES);
    h.command(ID_IMPORT_FROM_DISC);
    const size_t base = h.boxTexts().size();

    // No keeps the disc's files and makes no copies beside them; the new file still comes.
    h.boxes.answer(IDNO);
    h.command(ID_EDIT_PASTE_ROWS);
    h.open("fold");
    EXPECT_EQ(h.rows(), (Rows { "one.txt", "three.txt", "two.txt" }));
    EXPECT_EQ(rowPath(h, "one.txt"), "\\fold\\one.txt");

    // The File Explorer's single file asks for its one file.
    h.boxes.answer(IDYES);
    h.addLocal(one);
    EXPECT_EQ(rowPath(h, "one.txt"), one);

    // The folder again: the file still imported is the one asked about.
    h.press(IDC_UP_FOLDER);
    h.boxes.answer(IDYES);
    h.command(ID_EDIT_PASTE_ROWS);
    h.open("fold");
    EXPECT_EQ(h.rows(), (Rows { "one.txt", "three.txt", "two.txt" }));
    EXPECT_EQ(rowPath(h, "two.txt"), two);
    const std::string many
        = "2 files imported from the disk have the same names as files being added.\r\n\r\nDo "
          "you want to replace them with the files being added? (No keeps the files of the disk.)";
    const std::string single
        = "1 file imported from the disk has the same name as a file being added.\r\n\r\nDo "
          "you want to replace it with the file being added? (No keeps the file of the disk.)";
    const Rows boxes = h.boxTexts();
    EXPECT_EQ(Rows(boxes.begin() + long(base), boxes.end()), (Rows { many, single, single }));
    EXPECT_EQ(boxes[base - 1], kImportQuestion);

    EXPECT_EQ(burnAndReadBack(h),
        (DiscFiles { { "fold/one.txt", "one, edited\n" }, { "fold/two.txt", "two\n" },
            { "fold/three.txt", "three\n" } }));
    EXPECT_EQ(h.sim.drive(0).disc().sessions.size(), 2u);
}
