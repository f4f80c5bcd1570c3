// The movie list of the main window: the disc type chosen by the first movie, the probe's
// questions, reordering and removal, list files and dropped files.
#include "MorvellTestSupport.h"
#include "resources/morvell/resource.h"
#include "testing/gui/FileDialogs.h"

#include <filesystem>
#include <sys/stat.h>

namespace
{

using namespace morvell_test;
using testing_support::sourcePath;

std::string fixture(const char* name)
{
    return sourcePath(std::string("videocd/tests/fixtures/") + name);
}

// Runs the main window with one fake drive. The tests press its real buttons and compare the
// visible rows with the record chain behind them.
class MovieListUi : public ProgramFixture
{
protected:
    void SetUp() override
    {
        // The order matters: the base class redirects the folders and resets the settings, and the
        // drive has to exist before the window opens.
        ProgramFixture::SetUp();
        drives_ = std::make_unique<FakeDrives>(std::vector<std::pair<std::string, int>> { { "RW", 1 } });
        dlg_ = openMain();
    }
    void TearDown() override
    {
        // The reverse of SetUp, so the window is gone before its drive and the folders it was
        // given.
        closeMain(dlg_);
        drives_.reset();
        ProgramFixture::TearDown();
    }
    // Gives the number and name columns as "1:a.mpg 2:b.mpg ", with a blank after the last row
    // too. It also checks that the record behind a row has the same index and name, so comparing
    // the rows tests the chain as well.
    std::string rows()
    {
        std::string s;
        for (int i = 0; i < movieList(*dlg_).GetItemCount(); ++i) {
            s += std::string(movieList(*dlg_).GetItemText(i, 1)) + ":"
                + std::string(movieList(*dlg_).GetItemText(i, 2)) + " ";
            const MovieRecord* r = dlg_->MovieAt(i);
            EXPECT_TRUE(r && r->index == i && r->name == std::string(movieList(*dlg_).GetItemText(i, 2)));
        }
        return s;
    }
    // Sets the state of all rows, so just the given one stays selected; -1 matches none and clears
    // the selection.
    void select(int row)
    {
        for (int i = 0; i < movieList(*dlg_).GetItemCount(); ++i)
            movieList(*dlg_).SetItemState(i, i == row ? LVIS_SELECTED : 0, LVIS_SELECTED);
    }
    // Gives the first selected row, or -1 when there is none.
    int selected() { return movieList(*dlg_).GetNextItem(-1, LVNI_SELECTED); }
    // Copies of a fixture under other names.
    std::string copy(const char* from, const std::string& name)
    {
        // An existing file of that name is overwritten. The copies live in files_, so a test can
        // name movies freely without touching the fixtures.
        std::string to = files_.file(name);
        std::filesystem::copy_file(fixture(from), to, std::filesystem::copy_options::overwrite_existing);
        return to;
    }

    std::unique_ptr<FakeDrives> drives_;
    std::unique_ptr<CVqCDRDlg> dlg_;
    TempDir files_;
};

TEST_F(MovieListUi, TheFirstMovieChoosesTheDiscType)
{
    platform::ScriptedMessageBoxes boxes;
    ASSERT_EQ(dlg_->VideoType(), 2);
    // The window starts as VCD, type 2. As the first movie is MPEG-2, the type changes to 3
    // without a question. AddMovieFile gives -1 for a movie it added and 0 for one it did not.
    EXPECT_EQ(dlg_->AddMovieFile(0, fixture("ntsc-svcd.mpg").c_str()), -1);
    EXPECT_EQ(dlg_->VideoType(), 3);
    EXPECT_EQ(videoTypeBox(*dlg_).GetCurSel(), 1);
    const std::string vcd = fixture("pal-vcd.mpg");
    // With a movie in the list the type is fixed, so the MPEG-1 file is turned away instead of
    // changing it back.
    EXPECT_EQ(dlg_->AddMovieFile(1, vcd.c_str()), 0);
    EXPECT_EQ(texts(boxes),
        std::vector<std::string> {
            "File " + vcd + " is a mpeg1 file,\nCan not add a mpeg1 file to svcd file list." });
    EXPECT_EQ(movieList(*dlg_).GetItemCount(), 1);
    // The clip lasts less than a whole second, so its length shows as zero.
    EXPECT_EQ(std::string(movieList(*dlg_).GetItemText(0, 3)), "0:00:00");

    // A changed type is refused while movies are listed.
    choose(*dlg_, IDC_VIDEO_TYPE, 0);
    // The refused choice is also undone on screen: the combo box goes back to item 1, which stands
    // for type 3.
    EXPECT_EQ(dlg_->VideoType(), 3);
    EXPECT_EQ(videoTypeBox(*dlg_).GetCurSel(), 1);
    EXPECT_EQ(boxes.boxes().back().text,
        "VCD support mpeg1 file only,you must remove\nall the files in the movies list at first.");

    // Once the list is empty the next movie chooses the type again, here back to 2.
    press(*dlg_, IDC_CLEAR_LIST);
    EXPECT_EQ(dlg_->AddMovieFile(0, vcd.c_str()), -1);
    EXPECT_EQ(dlg_->VideoType(), 2);
    // The still and the movie are both VCD files but get different results, 3 and 1; an empty path
    // gives 0.
    EXPECT_EQ(dlg_->CheckMovieType(fixture("vcd-still.mpg").c_str()), 3);
    EXPECT_EQ(dlg_->CheckMovieType(fixture("ntsc-vcd.mpg").c_str()), 1);
    EXPECT_EQ(dlg_->CheckMovieType(""), 0);
}

TEST_F(MovieListUi, AFileThatFailsTheProbeIsAddedOnlyWhenTheUserSaysSo)
{
    std::string text = files_.write("notes.mpg", "not an mpeg stream at all");
    // The answers are used in order: No for the first attempt, Yes for the second with the same
    // file.
    platform::ScriptedMessageBoxes boxes({ IDNO, IDYES });
    EXPECT_EQ(dlg_->AddMovieFile(0, text.c_str()), 0);
    EXPECT_EQ(movieList(*dlg_).GetItemCount(), 0);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    const auto box = boxes.boxes()[0];
    EXPECT_EQ(box.caption, "Problem Verifying \"notes.mpg\"");
    EXPECT_EQ(box.type, (UINT)(MB_YESNO | MB_ICONWARNING));
    // Said to be no movie, not a read error.
    EXPECT_EQ(box.text, "File " + text + " is not an MPEG-1 or MPEG-2 movie.\n\nAdd it anyway?");

    EXPECT_EQ(dlg_->AddMovieFile(0, text.c_str()), -1);
    ASSERT_EQ(movieList(*dlg_).GetItemCount(), 1);
    // A movie added without a known length shows 1000 seconds, 16 minutes and 40 seconds, but adds
    // nothing to the total.
    EXPECT_EQ(std::string(movieList(*dlg_).GetItemText(0, 3)), "0:16:40");
    EXPECT_EQ(dlg_->TotalSeconds(), 0);
    select(0);
    // Removal must not subtract the 1000 seconds either, or the total would fall below zero.
    press(*dlg_, IDC_REMOVE);
    EXPECT_EQ(dlg_->TotalSeconds(), 0); // the stand-in length never counted
}

TEST_F(MovieListUi, AStartCodeWithoutAMovieIsNoMpeg)
{
    // A pack header and nothing else: the probe finds no sequence header.
    const std::string fake = files_.write("fake.mpg", std::string("\0\0\1\xBA\x21\0\0\0\0\0\0\0", 12));
    platform::ScriptedMessageBoxes boxes({ IDNO });
    EXPECT_EQ(dlg_->AddMovieFile(0, fake.c_str()), 0);
    EXPECT_EQ(movieList(*dlg_).GetItemCount(), 0);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "Problem Verifying \"fake.mpg\"");
    EXPECT_EQ(boxes.boxes()[0].text, "File " + fake + " is not an MPEG-1 or MPEG-2 movie.\n\nAdd it anyway?");

    // A file that cannot be opened keeps the system's reason.
    platform::ScriptedMessageBoxes missing({ IDNO });
    EXPECT_EQ(dlg_->AddMovieFile(0, files_.file("gone.mpg").c_str()), 0);
    ASSERT_EQ(missing.boxes().size(), 1u);
    // Only the absence of "MPEG" is checked, so the test does not depend on the wording of the
    // system's reason.
    EXPECT_EQ(missing.boxes()[0].text.find("MPEG"), std::string::npos) << missing.boxes()[0].text;
}

TEST_F(MovieListUi, ReorderingAndRemoving)
{
    // Four copies of one clip differ only in name, so the order can be read from the rows. The row
    // count is passed as the position, which appends.
    for (const char* n : { "a.mpg", "b.mpg", "c.mpg", "d.mpg" })
        dlg_->AddMovieFile(movieList(*dlg_).GetItemCount(), copy("pal-vcd.mpg", n).c_str());
    ASSERT_EQ(rows(), "1:a.mpg 2:b.mpg 3:c.mpg 4:d.mpg ");
    struct Step {
        int button;
        int select;
        const char* rows;
        int selectedAfter;
    };
    // The steps build on each other. `select` is the row chosen before the press, and
    // `selectedAfter` shows that the selection follows a moved movie: after MOVE_BOTTOM on row 0,
    // a.mpg is selected at row 3.
    const Step steps[] = {
        { IDC_MOVE_UP, 0, "1:a.mpg 2:b.mpg 3:c.mpg 4:d.mpg ", 0 }, // the top row stays
        { IDC_MOVE_DOWN, 3, "1:a.mpg 2:b.mpg 3:c.mpg 4:d.mpg ", 3 }, // so does the bottom one
        { IDC_MOVE_UP, 2, "1:a.mpg 2:c.mpg 3:b.mpg 4:d.mpg ", 1 },
        { IDC_MOVE_BOTTOM, 0, "1:c.mpg 2:b.mpg 3:d.mpg 4:a.mpg ", 3 },
        { IDC_MOVE_TOP, 2, "1:d.mpg 2:c.mpg 3:b.mpg 4:a.mpg ", 0 },
        { IDC_MOVE_DOWN, 1, "1:d.mpg 2:b.mpg 3:c.mpg 4:a.mpg ", 2 },
        { IDC_REMOVE, 3, "1:d.mpg 2:b.mpg 3:c.mpg ", 2 }, // the new last row
        { IDC_REMOVE, 0, "1:b.mpg 2:c.mpg ", 0 },
    };
    for (const Step& s : steps) {
        select(s.select);
        press(*dlg_, s.button);
        EXPECT_EQ(rows(), s.rows);
        EXPECT_EQ(selected(), s.selectedAfter) << s.rows;
    }
    platform::ScriptedMessageBoxes boxes;
    // Rows b.mpg and c.mpg are still listed here. With nothing selected the move only shows a
    // message.
    select(-1);
    press(*dlg_, IDC_MOVE_UP);
    EXPECT_EQ(texts(boxes), std::vector<std::string> { "No item was selected!" });
    press(*dlg_, IDC_REMOVE);
    // Row 0 is chosen and removed twice, which takes b.mpg and then c.mpg and leaves neither a
    // selection nor a record.
    select(0);
    press(*dlg_, IDC_REMOVE);
    select(0);
    press(*dlg_, IDC_REMOVE);
    EXPECT_EQ(movieList(*dlg_).GetItemCount(), 0);
    EXPECT_EQ(selected(), -1);
    EXPECT_TRUE(dlg_->Movies().IsEmpty());
}

TEST_F(MovieListUi, ListFilesAreSavedAndOpened)
{
    platform::ScriptedMessageBoxes boxes({ IDOK, IDCANCEL });
    // An empty list is refused with a message before any file is written.
    press(*dlg_, IDC_SAVE_LIST);
    EXPECT_EQ(texts(boxes), std::vector<std::string> { "You must add one record at least." });

    const std::string a = copy("pal-vcd.mpg", "a.mpg"), b = copy("ntsc-vcd.mpg", "b.mpg");
    dlg_->AddMovieFile(0, a.c_str());
    dlg_->AddMovieFile(1, b.c_str());
    // Two answers for two saves: the button takes "movies", which gets the extension .vcd, and the
    // menu command takes "other.VCD", whose upper-case extension is kept.
    mfc_testing::scriptFileDialogs({ { files_.file("movies") }, { files_.file("other.VCD") } });
    press(*dlg_, IDC_SAVE_LIST);
    sendCommand(*dlg_, ID_CMD_SAVE_LIST);
    EXPECT_EQ(TempDir::read(files_.file("movies.vcd")),
        "[S/VCD file list]\nVcd type=2\nFile count=2\nFile 1=" + a + "\nFile 2=" + b + "\n");
    EXPECT_TRUE(std::filesystem::exists(files_.file("other.VCD")));
    auto calls = mfc_testing::fileDialogCalls();
    ASSERT_GE(calls.size(), 2u);
    // Counted from the end, so dialogs recorded earlier do not matter. The button and the menu
    // command open dialogs with different titles.
    EXPECT_EQ(calls[calls.size() - 2].title, "Save file list at:");
    EXPECT_EQ(calls.back().title, "Save movies list at:");
    // Saved over a longer list, the file holds the new list alone.
    const std::string longer = files_.write("longer.vcd",
        "[S/VCD file list]\nVcd type=3\nFile count=4\nFile 1=/x/1.mpg\nFile 2=/x/2.mpg\nFile 3=/x/3.mpg\n"
        "File 4=/x/4.mpg\n");
    mfc_testing::scriptFileDialogs({ { longer } });
    press(*dlg_, IDC_SAVE_LIST);
    // The old file had four entries and type 3; nothing of either may remain.
    EXPECT_EQ(TempDir::read(longer),
        "[S/VCD file list]\nVcd type=2\nFile count=2\nFile 1=" + a + "\nFile 2=" + b + "\n");

    // Opening: bad files are refused, a missing entry is asked about.
    const std::string bad4
        = files_.write("four.vcd", "[S/VCD file list]\nVcd type=4\nFile count=1\nFile 1=" + a + "\n");
    const std::string noCount
        = files_.write("nocount.vcd", "[S/VCD file list]\nVcd type=2\nFile 1=" + a + "\n");
    const std::string gap = files_.write("gap.vcd",
        "[S/VCD file list]\nVcd type=2\nFile count=3\nFile 1=" + a + "\nFile 2=" + files_.file("gone.mpg")
            + "\nFile 3=" + b + "\n");
    // One answer for each box in turn: OK to the two refused files, OK to the first question about
    // the gap, Cancel to the second.
    platform::ScriptedMessageBoxes openBoxes({ IDOK, IDOK, IDOK, IDCANCEL });
    mfc_testing::scriptFileDialogs({ { bad4 }, { noCount }, { gap }, { gap } });
    press(*dlg_, IDC_OPEN_LIST);
    press(*dlg_, IDC_OPEN_LIST);
    // Type 4 and a missing file count are both refused before the current list is cleared, so the
    // two movies stay.
    EXPECT_EQ(movieList(*dlg_).GetItemCount(), 2); // untouched so far
    press(*dlg_, IDC_OPEN_LIST); // OK on the missing file: goes on
    // The opened list replaces the old one: there are two rows, not four. The missing entry is
    // skipped and b.mpg moves up to number 2.
    EXPECT_EQ(rows(), "1:a.mpg 2:b.mpg ");
    press(*dlg_, IDC_OPEN_LIST); // Cancel: stops
    // Cancel keeps what was loaded before the gap, so a.mpg stays and b.mpg is not reached.
    EXPECT_EQ(rows(), "1:a.mpg ");
    auto shown = texts(openBoxes);
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0], "File " + bad4 + " is not a valid s/vcd list file!");
    EXPECT_EQ(shown[1], "File " + noCount + " is not a valid s/vcd list file!");
    EXPECT_EQ(shown[2], "Could not find file " + files_.file("gone.mpg") + ".\nContinue?");
    EXPECT_EQ(shown[3], shown[2]);

    // An SVCD list switches the type.
    const std::string svcd = files_.write(
        "svcd.vcd", "[S/VCD file list]\nVcd type=3\nFile count=1\nFile 1=" + fixture("pal-svcd.mpg") + "\n");
    mfc_testing::scriptFileDialogs({ { svcd } });
    press(*dlg_, IDC_OPEN_LIST);
    // The list held a VCD movie until now, yet the type changes without a refusal, unlike a choice
    // made by hand in the combo box.
    EXPECT_EQ(dlg_->VideoType(), 3);
    EXPECT_EQ(videoTypeBox(*dlg_).GetCurSel(), 1);
    EXPECT_EQ(rows(), "1:pal-svcd.mpg ");
}

TEST_F(MovieListUi, APathWithALineBreakIsNotWrittenIntoAListFile)
{
    const std::string a = copy("pal-vcd.mpg", "a.mpg");
    // A line break is allowed in a file name here. Written as it stands, this one path would
    // become three lines, the second of which reads as an entry "File 3".
    const std::string odd = copy("pal-vcd.mpg", "b.mpg\nFile 3=evil.mpg\n[x].mpg");
    dlg_->AddMovieFile(0, a.c_str());
    dlg_->AddMovieFile(1, odd.c_str());
    // Such a movie is accepted into the list; only saving it is refused.
    ASSERT_EQ(movieList(*dlg_).GetItemCount(), 2);
    const std::string list
        = files_.write("movies.vcd", "[S/VCD file list]\nVcd type=2\nFile count=1\nFile 1=" + a + "\n");
    const std::string before = TempDir::read(list);
    platform::ScriptedMessageBoxes boxes({ IDOK });
    mfc_testing::scriptFileDialogs({ { list } });
    press(*dlg_, IDC_SAVE_LIST);
    EXPECT_EQ(texts(boxes),
        std::vector<std::string> {
            "Could not write file " + list + "!\nThe path of movie 2 holds a line break." });
    // The refusal comes before the existing file is touched, so it still holds its single entry.
    EXPECT_EQ(TempDir::read(list), before);
}

// A list file the user made read-only is not replaced: the save says it could not write it,
// and the file keeps its movies and its mode.
TEST_F(MovieListUi, AReadOnlyListFileIsNotReplaced)
{
    const std::string a = copy("pal-vcd.mpg", "a.mpg");
    dlg_->AddMovieFile(0, a.c_str());
    const std::string list
        = files_.write("kept.vcd", "[S/VCD file list]\nVcd type=3\nFile count=1\nFile 1=/x/1.mpg\n");
    // The folder stays writable, so replacing the file by a rename would still succeed; the save
    // has to respect the mode of the file itself.
    ASSERT_EQ(chmod(list.c_str(), 0444), 0);
    platform::ScriptedMessageBoxes boxes({ IDOK });
    mfc_testing::scriptFileDialogs({ { list } });
    press(*dlg_, IDC_SAVE_LIST);
    EXPECT_EQ(
        texts(boxes), std::vector<std::string> { "Could not write file " + list + "!\nPermission denied" });
    EXPECT_EQ(TempDir::read(list), "[S/VCD file list]\nVcd type=3\nFile count=1\nFile 1=/x/1.mpg\n");
    // A failed save must not leave its temporary copy beside the list file.
    EXPECT_FALSE(TempDir::stagedCopyLeft(list));
    struct stat st;
    ASSERT_EQ(stat(list.c_str(), &st), 0);
    // The mask keeps the permission bits and drops the file type that st_mode also holds.
    EXPECT_EQ(st.st_mode & 0777, 0444u);
}

// Each cause of a failed save is named with the list file: a folder that is not there, a
// folder that is a file.
TEST_F(MovieListUi, AListFileThatCannotBeWrittenSaysWhy)
{
    const std::string a = copy("pal-vcd.mpg", "a.mpg");
    dlg_->AddMovieFile(0, a.c_str());
    // A plain file used as if it were a folder, which gives the second reason.
    const std::string notAFolder = files_.write("plain", "x");
    const struct {
        std::string file, reason;
    } cases[] = {
        { files_.file("gone/movies.vcd"), "No such file or directory" },
        { notAFolder + "/movies.vcd", "Not a directory" },
    };
    for (const auto& c : cases) {
        // New boxes for each case, so texts() holds the message of that case alone.
        platform::ScriptedMessageBoxes boxes({ IDOK });
        mfc_testing::scriptFileDialogs({ { c.file } });
        press(*dlg_, IDC_SAVE_LIST);
        EXPECT_EQ(
            texts(boxes), std::vector<std::string> { "Could not write file " + c.file + "!\n" + c.reason });
    }
    EXPECT_EQ(TempDir::read(notAFolder), "x");
}

// A list file names its movies as it likes: beside it or below it, with Windows separators,
// saved by a Windows editor with a byte-order mark.
TEST_F(MovieListUi, ListFileNamesAreFoundBesideTheListFile)
{
    // A folder apart from files_, so the relative names can be found only by starting from the
    // list file's own folder.
    TempDir lists;
    std::filesystem::create_directories(lists.path() / "sub");
    std::filesystem::copy_file(fixture("pal-vcd.mpg"), lists.file("n1.mpg"));
    std::filesystem::copy_file(fixture("ntsc-vcd.mpg"), lists.file("sub/n2.mpg"));
    // The three entries cover a bare name, a name below the folder with a backslash, and a full
    // path. The byte-order mark must not hide the section header, nor the carriage returns end up
    // in the names.
    const std::string list = lists.write("movies.vcd",
        "\xEF\xBB\xBF[S/VCD file list]\r\nVcd type=2\r\nFile count=3\r\nFile 1=n1.mpg\r\nFile "
        "2=sub\\n2.mpg\r\n"
        "File 3="
            + lists.file("sub/n2.mpg") + "\r\n");
    platform::ScriptedMessageBoxes boxes({ IDOK });
    mfc_testing::scriptFileDialogs({ { list } });
    press(*dlg_, IDC_OPEN_LIST);
    EXPECT_EQ(texts(boxes), std::vector<std::string> {});
    EXPECT_EQ(rows(), "1:n1.mpg 2:n2.mpg 3:n2.mpg ");
    ASSERT_EQ(movieList(*dlg_).GetItemCount(), 3);
    EXPECT_EQ(dlg_->MovieAt(0)->path, lists.file("n1.mpg"));
    // The backslash has become a slash, and the relative name a full path.
    EXPECT_EQ(dlg_->MovieAt(1)->path, lists.file("sub/n2.mpg"));
}

// Movies whose names hold double quotes and the like are added through the real dialog,
// typed into its name field or chosen in its list, with no question: the files "Best " and
// "Of" beside them are not taken for them.
TEST_F(MovieListUi, MoviesOfAnyNameAreAddedThroughTheRealDialog)
{
    const std::string best = copy("pal-vcd.mpg", "Best \"Of\" 2.mpg");
    copy("ntsc-vcd.mpg", "#1; two  blanks.mpg");
    files_.write("Best ", "not a movie");
    files_.write("Of", "not a movie");
    const std::string folder = files_.path().string();
    // Ends the scripted answers, so the real dialog opens and the callback below can work it.
    mfc_testing::endFileDialogScript();
    platform::ScriptedMessageBoxes boxes({ IDOK });
    // Registered before the button is pressed, because the dialog appears during the press. The
    // lambda captures by reference, so `folder` has to live until the dialog closes.
    gui_test::onNextFileDialog([&](QFileDialog* dlg) {
        dlg->setDirectory(QString::fromStdString(folder));
        gui_test::typeFileName(dlg, "Best \"Of\" 2.mpg");
        EXPECT_TRUE(gui_test::pressFileDialogButton(dlg));
    });
    press(*dlg_, IDC_ADD_FILES);
    // The window is disabled while the dialog is open; being enabled again is the sign that the
    // choice has been dealt with.
    pumpUntil([&] { return dlg_->IsWindowEnabled(); });
    EXPECT_EQ(rows(), "1:Best \"Of\" 2.mpg ");
    ASSERT_NE(dlg_->MovieAt(0), nullptr);
    EXPECT_EQ(dlg_->MovieAt(0)->path, best);

    gui_test::onNextFileDialog([&](QFileDialog* dlg) {
        dlg->setDirectory(QString::fromStdString(folder));
        EXPECT_TRUE(gui_test::chooseInFileList(dlg, { "#1; two  blanks.mpg", "Best \"Of\" 2.mpg" }));
        // Choosing in the list fills the name field with some delay, and pressing the button
        // before that would accept an empty name.
        gui_test::pumpUntil([&] { return !dlg->findChild<QLineEdit*>("fileNameEdit")->text().isEmpty(); });
        EXPECT_TRUE(gui_test::pressFileDialogButton(dlg));
    });
    press(*dlg_, IDC_ADD_FILES);
    pumpUntil([&] { return dlg_->IsWindowEnabled(); });
    // The new rows follow the old one in the order they were chosen. A movie already listed is
    // added again, so rows 1 and 3 are the same file.
    EXPECT_EQ(rows(), "1:Best \"Of\" 2.mpg 2:#1; two  blanks.mpg 3:Best \"Of\" 2.mpg ");
    EXPECT_EQ(texts(boxes), std::vector<std::string> {});
}

TEST_F(MovieListUi, DroppedFilesNeedAnMpgName)
{
    const std::string mpeg = copy("pal-vcd.mpg", "a.mpeg");
    const std::string upper = copy("pal-vcd.mpg", "b.MPG");
    const std::string mixed = copy("pal-vcd.mpg", "c.Mpg");
    // Three valid clips that differ only in the spelling of the extension, so the name alone
    // decides which are taken.
    HDROP drop = mfc_testing::makeDrop({ mpeg, upper, mixed }, POINT { 10, 10 });
    dlg_->SendMessage(WM_DROPFILES, (WPARAM)drop);
    pump();
    // "b.MPG" is accepted, while ".mpeg" and the mixed-case ".Mpg" are passed over, and numbering
    // starts at 1 for the one that is left.
    EXPECT_EQ(rows(), "1:b.MPG ");
    // The window must accept input again once the drop has been handled.
    EXPECT_TRUE(dlg_->IsWindowEnabled());
}

} // namespace
