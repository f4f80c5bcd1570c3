// The main dialog's start, navigation and editing over the hosted writer control.
#include "datadisc/tests/TessalyHarness.h"
#include "platform/mfc/mfctesting.h"

#include <QApplication>
#include <QTest>
#include <optional>

using datadisc_test::Harness;
using Rows = std::vector<std::string>;

TEST(TessalyStart, ShowsTheDriveTheEmptyLayoutAndTheSettings)
{
    Harness h;
    EXPECT_EQ(h.dlg.DriveCombo().GetCount(), 1);
    CString drive;
    h.dlg.DriveCombo().GetLBText(0, drive);
    // A result of 0 means that the text begins with the address; the drive's name after it is left
    // unchecked.
    EXPECT_EQ(drive.Find("[0,0,0]: "), 0) << (LPCTSTR)drive;
    EXPECT_EQ(h.dlg.SelectedDrive(), 0);
    EXPECT_GT(h.dlg.SpeedCombo().GetCount(), 0);
    EXPECT_EQ(h.text(IDC_VOLUME_LABEL), "New Disk");
    // A static control draws a doubled ampersand as a single one, but reading its text back gives
    // both.
    EXPECT_EQ(h.text(IDC_SIZE_TEXT), "Drag && drop files and directory to the list.");
    EXPECT_EQ(h.dlg.IsDlgButtonChecked(IDC_CLOSE_DISC), 1u);
    EXPECT_TRUE(h.rows().empty());
    EXPECT_FALSE(h.dlg.UpButton().IsWindowEnabled());
    EXPECT_EQ(h.dlg.PathCombo().GetCount(), 1);
    EXPECT_TRUE(h.boxTexts().empty());
}

TEST(TessalyStart, WithoutARecorderSaysSoAndRefusesToBurnAnEmptyLayoutFirst)
{
    Harness h("cdr", false);
    EXPECT_EQ(h.boxTexts(),
        Rows { "There are no compatible CDR drives reported.\nSome older CDR drives are not currently "
               "supported." });
    EXPECT_EQ(h.dlg.SelectedDrive(), -1);
    // The layout is checked before the drive: with no drive selected and nothing to burn, the
    // empty layout is what gets reported. The missing drive is named once a file has been added.
    h.press(IDC_BURN);
    EXPECT_EQ(h.boxTexts().back(), "No Items selected!");
    h.dlg.Writer().AddLayoutFile("\\x", h.localFile("x", "x").c_str());
    h.press(IDC_BURN);
    EXPECT_EQ(h.boxTexts().back(), "A drive is not selected or does not exist.");
}

TEST(TessalyEditing, NewFoldersAreNumberedAndRenamedByTheirNewName)
{
    Harness h;
    for (int i = 0; i < 3; ++i)
        h.press(IDC_NEW_FOLDER); // each edit left as it is
    h.dlg.Refresh();
    h.dlg.List().SortByCurrentColumn();
    EXPECT_EQ(h.rows(), (Rows { "NEW", "NEW1", "NEW2" }));
    h.select({ "NEW1" });
    h.command(ID_RENAME);
    EXPECT_TRUE(h.dlg.LabelEdit().Rename());
    EXPECT_FALSE(h.dlg.LabelEdit().NewFolder());
    // The row is looked up by name at this point because sorting decides where NEW1 stands.
    h.endLabelEdit(h.rowOf("NEW1"), "Music");
    EXPECT_TRUE(h.dlg.Writer().LayoutPathExists("\\Music"));
    EXPECT_FALSE(h.dlg.Writer().LayoutPathExists("\\NEW1"));
    // The end of the edit clears the state, so a later event is not taken for the end of this
    // rename.
    EXPECT_FALSE(h.dlg.LabelEdit().Rename());
    EXPECT_EQ(h.rows(), (Rows { "Music", "NEW", "NEW2" })); // sorted again after the edit

    h.open("Music");
    h.press(IDC_NEW_FOLDER);
    EXPECT_TRUE(h.dlg.LabelEdit().NewFolder());
    // Numbering starts again in each of the two folders used here: NEW is taken at the root but
    // still free inside \Music.
    EXPECT_STREQ(h.dlg.LabelEdit().OldName(), "NEW");
    h.endLabelEdit(0, "Live");
    EXPECT_TRUE(h.dlg.Writer().LayoutPathExists("\\Music\\Live"));
    EXPECT_EQ(h.rows(), Rows { "Live" });
}

TEST(TessalyEditing, FilesAreRenamedAsFilesAndRefusedNamesLeaveTheEntry)
{
    Harness h;
    // A null local path makes a layout folder; with a local path the entry is a file under the
    // given disc name.
    h.dlg.Writer().AddLayoutFile("\\A", nullptr);
    h.dlg.Writer().AddLayoutFile("\\b.txt", h.localFile("b.txt", "b").c_str());
    h.dlg.Refresh();
    // Each refusal says why (before, the name was silently put back).
    const std::string invalid = "is not a valid name (1 to 255 bytes, without \\, /, control characters, "
                                "'.' or '..').";
    struct Case {
        const char* name;
        std::string box;
    } cases[] = {
        { "a\\b", "Can not rename: 'a\\b' " + invalid },
        { "..", "Can not rename: '..' " + invalid },
        { "", "Can not rename: '' " + invalid },
        { "A", "Can not rename: 'A' is already in this folder." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The boxes add up over the loop, so the count is taken before each case to show that the
        // refusal brings exactly one more.
        const size_t before = h.boxTexts().size();
        h.select({ "b.txt" });
        h.command(ID_RENAME);
        EXPECT_FALSE(h.dlg.LabelEdit().OfFolder());
        h.endLabelEdit(h.rowOf("b.txt"), c.name);
        EXPECT_EQ(h.rows(), (Rows { "A", "b.txt" }));
        ASSERT_EQ(h.boxTexts().size(), before + 1);
        EXPECT_EQ(h.boxTexts().back(), c.box);
    }
    h.select({ "b.txt" });
    h.command(ID_RENAME);
    h.endLabelEdit(h.rowOf("b.txt"), "c.txt");
    EXPECT_EQ(h.rows(), (Rows { "A", "c.txt" }));
    // The rename changes the disc name alone: the record still points to the local b.txt. The file
    // is at row 1 because the folder A comes first.
    EXPECT_STREQ(h.dlg.List().RowRecord(1)->m_strPath, h.localFile("b.txt", "b").c_str());
}

TEST(TessalyNavigation, DoubleClickUpAndThePathCombo)
{
    Harness h;
    // The parents A and A\B are not added separately; adding the deepest folder creates them.
    h.dlg.Writer().AddLayoutFile("\\A\\B\\C", nullptr);
    h.dlg.Writer().AddLayoutFile("\\A\\x.txt", h.localFile("x.txt", "x").c_str());
    h.dlg.Refresh();
    h.open("A");
    EXPECT_STREQ(h.dlg.DiscFolder(), "\\A");
    EXPECT_EQ(h.rows(), (Rows { "B", "x.txt" }));
    EXPECT_TRUE(h.dlg.UpButton().IsWindowEnabled());
    h.open("x.txt"); // a file: nothing opens
    EXPECT_STREQ(h.dlg.DiscFolder(), "\\A");
    h.open("B");
    EXPECT_STREQ(h.dlg.DiscFolder(), "\\A\\B");
    // The three levels are the root, \A and \A\B.
    EXPECT_EQ(h.dlg.PathCombo().GetCount(), 3);

    ASSERT_TRUE(gui_test::choose(h.dlg, IDC_PATH_COMBO, 1));
    EXPECT_STREQ(h.dlg.DiscFolder(), "\\A");
    // A choice made in the combo does not refill it, so the deeper level \A\B can still be picked.
    // This is also what lets the test go from the root back to row 1 below.
    EXPECT_EQ(h.dlg.PathCombo().GetCount(), 3); // the combo keeps its levels
    // The root chosen in the combo: Up has nowhere to go.
    ASSERT_TRUE(gui_test::choose(h.dlg, IDC_PATH_COMBO, 0));
    EXPECT_STREQ(h.dlg.DiscFolder(), "\\");
    EXPECT_FALSE(h.dlg.UpButton().IsWindowEnabled());
    ASSERT_TRUE(gui_test::choose(h.dlg, IDC_PATH_COMBO, 1));
    EXPECT_TRUE(h.dlg.UpButton().IsWindowEnabled());

    h.press(IDC_UP_FOLDER);
    EXPECT_STREQ(h.dlg.DiscFolder(), "\\");
    EXPECT_FALSE(h.dlg.UpButton().IsWindowEnabled());
    EXPECT_FALSE(gui_test::click(h.dlg, IDC_UP_FOLDER)); // disabled at the root
    EXPECT_STREQ(h.dlg.DiscFolder(), "\\");
    EXPECT_EQ(h.rows(), Rows { "A" });

    // The state is a global that the dialog looks at, so setting it by hand is enough to stand for
    // a running write. The double click on A must then leave the folder at the root.
    g_burnState = kBurnWriting; // navigation waits while a write runs
    h.open("A");
    EXPECT_STREQ(h.dlg.DiscFolder(), "\\");
}

TEST(TessalyNavigation, TheVolumeLabelNamesTheRootLevelAsItIsTyped)
{
    Harness h;
    h.dlg.Writer().AddLayoutFile("\\A", nullptr);
    h.dlg.Refresh();
    h.open("A");
    h.dlg.SetDlgItemText(IDC_VOLUME_LABEL, "Backup"); // the edit tells the dialog of each change
    // Still two levels with A open: the new label changes the text of row 0 and leaves the shown
    // folder alone.
    ASSERT_EQ(h.dlg.PathCombo().GetCount(), 2);
    EXPECT_STREQ(h.dlg.PathCombo().Level(0)->m_strText, "Backup");
    EXPECT_STREQ(h.dlg.PathCombo().Level(1)->m_strText, "A");
}

TEST(TessalyEditing, DeleteAsksByWhatIsSelected)
{
    const struct {
        std::vector<const char*> selected;
        int answer;
        std::string text, caption;
        Rows left;
    } cases[] = {
        { { "A", "b.txt" }, IDNO, "Are you sure you want to delete these 2 items?",
            "Confirm Multiple File Delete", { "A", "b.txt" } },
        { { "A", "b.txt" }, IDYES, "Are you sure you want to delete these 2 items?",
            "Confirm Multiple File Delete", {} },
        { { "A" }, IDYES, "Are you sure you want to remove the folder 'A' and all its contents?",
            "Confirm Folder Delete", { "b.txt" } },
        { { "b.txt" }, IDYES, "Are you sure you want to delete 'b.txt'?", "Confirm File Delete", { "A" } },
    };
    // Each case gets a new harness, since a confirmed delete changes the layout and the box list
    // must start empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Harness h;
        h.dlg.Writer().AddLayoutFile("\\A\\inner", nullptr);
        h.dlg.Writer().AddLayoutFile("\\b.txt", h.localFile("b.txt", "b").c_str());
        h.dlg.Refresh();
        // The answer has to be set before the button is pressed, because the question is asked
        // while the press is being handled.
        h.boxes.answer(c.answer);
        for (const char* name : c.selected)
            h.dlg.List().SetItemState(h.rowOf(name), LVIS_SELECTED, LVIS_SELECTED);
        h.press(IDC_DELETE);
        ASSERT_EQ(h.boxes.boxes().size(), 1u);
        EXPECT_EQ(h.boxes.boxes()[0].text, c.text);
        EXPECT_EQ(h.boxes.boxes()[0].caption, c.caption);
        EXPECT_EQ(h.boxes.boxes()[0].type, UINT(MB_YESNO | MB_ICONQUESTION));
        EXPECT_EQ(h.rows(), c.left);
        // The folder inner lies under A, so it must exist exactly when A still has a row; rowOf
        // gives a negative number for a name that is not shown.
        EXPECT_EQ(h.dlg.Writer().LayoutPathExists("\\A\\inner"), h.rowOf("A") >= 0);
    }
}

TEST(TessalyEditing, StatusTextsFollowTheLayout)
{
    Harness h;
    h.dlg.Writer().AddLayoutFile("\\A\\one", h.localFile("one", std::string(5000, 'x')).c_str());
    h.dlg.Writer().AddLayoutFile("\\two", h.localFile("two", "2").c_str());
    h.dlg.Refresh();
    EXPECT_EQ(h.text(IDC_SIZE_TEXT).find("After burn disk size will be: "), 0u) << h.text(IDC_SIZE_TEXT);
    // The sizes depend on the disc and the layout, so just the fixed words around them are
    // compared.
    EXPECT_NE(h.text(IDC_SIZE_TEXT).find(" MB, Free disk space: "), std::string::npos);
    // The counts cover the whole layout, not just the shown folder: \A\one is counted although the
    // root lists only A and two.
    EXPECT_EQ(h.text(IDC_FILE_COUNT), "Files: 2");
    EXPECT_EQ(h.text(IDC_FOLDER_COUNT), "Directories: 1");
    h.select({ "A", "two" });
    h.boxes.answer(IDYES);
    h.press(IDC_DELETE);
    EXPECT_EQ(h.text(IDC_SIZE_TEXT), "Drag && drop files and directory to the list.");
    EXPECT_EQ(h.text(IDC_FILE_COUNT), "");

    // Past 2 GB the size is still the layout's (a sparse file; it was shown as 2048.00 MB).
    const std::string big = h.dir.file("big.bin");
    // One byte creates the file, then resize_file extends it to 3 << 30 bytes without writing
    // them. That is 3072 times 1048576, hence the 3072 MB below. The ull suffix matters, as the
    // shift would overflow a 32-bit int.
    std::ofstream(big, std::ios::binary).put('b');
    std::filesystem::resize_file(big, 3ull << 30);
    h.addLocal(big);
    EXPECT_NE(h.text(IDC_SIZE_TEXT).find("After burn disk size will be: 3072."), std::string::npos)
        << h.text(IDC_SIZE_TEXT);
}

// The counts below the list count a new folder as soon as it is made.
TEST(TessalyEditing, ANewFolderIsCountedAtOnce)
{
    Harness h;
    h.dlg.Writer().AddLayoutFile("\\two", h.localFile("two", "2").c_str());
    h.dlg.Refresh();
    EXPECT_EQ(h.text(IDC_FOLDER_COUNT), "Directories: 0");
    h.press(IDC_NEW_FOLDER);
    // Checked while the label edit is still open, before a name is given. Ending the edit renames
    // the folder and must not count it twice.
    EXPECT_EQ(h.text(IDC_FOLDER_COUNT), "Directories: 1");
    h.endLabelEdit(0, "Music");
    EXPECT_EQ(h.text(IDC_FOLDER_COUNT), "Directories: 1");
    EXPECT_EQ(h.text(IDC_FILE_COUNT), "Files: 1");
}

// Keys typed into the volume label are the edit's: Delete and Ctrl+A/C/V/X reach it instead of
// deleting or selecting the layout's rows; in the list they keep their commands.
TEST(TessalyKeys, KeysTypedIntoTheVolumeLabelBelongToIt)
{
    Harness h;
    h.dlg.ShowWindow(SW_SHOW);
    h.dlg.Writer().AddLayoutFile("\\A", nullptr);
    h.dlg.Writer().AddLayoutFile("\\B", nullptr);
    h.dlg.Refresh();
    h.select({ "A" });
    // Returns whether the dialog took the key for itself; false means that the key goes on to the
    // focused control. A key-down message does not say whether Ctrl is down, so the key is held in
    // the simulated keyboard state. The optional releases it when the lambda returns, and stays
    // empty when Ctrl is not wanted.
    auto typed = [&](HWND focus, UINT key, bool control) {
        ::SetFocus(focus);
        std::optional<mfc_testing::HoldKeys> held;
        if (control)
            held.emplace(std::initializer_list<int> { VK_CONTROL });
        MSG msg {};
        msg.hwnd = focus;
        msg.message = WM_KEYDOWN;
        msg.wParam = key;
        return h.dlg.PreTranslateMessage(&msg) != FALSE;
    };
    const HWND label = h.dlg.GetDlgItem(IDC_VOLUME_LABEL)->m_hWnd;
    for (auto [key, control] : { std::pair { UINT(VK_DELETE), false }, { UINT('A'), true },
             { UINT('C'), true }, { UINT('V'), true }, { UINT('X'), true } }) {
        SCOPED_TRACE(key);
        // A is selected in the list, so a command that ran by mistake would show: Delete would
        // bring up its question, and Ctrl+A would raise the selected count from 1 to 2.
        EXPECT_FALSE(typed(label, key, control));
        EXPECT_TRUE(h.boxTexts().empty());
        EXPECT_EQ(h.dlg.List().GetSelectedCount(), 1u);
        EXPECT_EQ(h.rows().size(), 2u);
    }
    // In the list, Ctrl+A selects every row.
    EXPECT_TRUE(typed(h.dlg.List().m_hWnd, 'A', true));
    EXPECT_EQ(h.dlg.List().GetSelectedCount(), 2u);
}

TEST(TessalyKeys, EscAndEnterNeitherCloseTheDialogNorPressAButton)
{
    Harness h;
    for (WPARAM key : { (WPARAM)VK_ESCAPE, (WPARAM)VK_RETURN }) {
        MSG msg {};
        msg.hwnd = h.dlg.List().m_hWnd;
        msg.message = WM_KEYDOWN;
        msg.wParam = key;
        // True means that the message was consumed here. Otherwise the standard dialog handling
        // would turn Esc into Cancel and Enter into a press of the default button.
        EXPECT_TRUE(h.dlg.PreTranslateMessage(&msg));
    }
    EXPECT_TRUE(::IsWindow(h.dlg.m_hWnd));
    EXPECT_TRUE(h.boxTexts().empty());
}

TEST(TessalyEditing, ARenameLeftAsItWasEndsAndLaterSelectionClicksRenameNothing)
{
    Harness h;
    h.dlg.ShowWindow(SW_SHOW);
    h.dlg.Writer().AddLayoutFile("\\A", nullptr);
    h.dlg.Writer().AddLayoutFile("\\B", nullptr);
    h.dlg.Refresh();
    h.dlg.List().SortByCurrentColumn();
    // Works on the Qt widget behind the list, so that keys and clicks arrive as real input events
    // and not through the harness's shortcuts.
    auto* view = qobject_cast<QTreeWidget*>(gui_test::widget(&h.dlg.List()));
    ASSERT_NE(view, nullptr);
    // Return accepts the unchanged text and Escape cancels the edit; both must end the rename with
    // the names as they were.
    for (Qt::Key key : { Qt::Key_Return, Qt::Key_Escape }) {
        SCOPED_TRACE(key);
        h.select({ "A" });
        h.command(ID_RENAME);
        // Pending events are run first, so that the editor is open and has the focus when it is
        // asked for. The ancestor check below makes sure that it is the list's own editor.
        gui_test::pump();
        QWidget* editor = QApplication::focusWidget();
        ASSERT_TRUE(editor && view->isAncestorOf(editor));
        QTest::keyClick(editor, key); // the name left as it was
        gui_test::pump();
        // Selection clicks: before, the first one was taken for the end of the rename, whose
        // listing of the rows freed the row the list was reporting.
        for (const char* name : { "B", "A" }) {
            // visualItemRect gives viewport coordinates, so the click is sent to the viewport and
            // not to the tree widget. The row is looked up again for each click.
            const QRect r = view->visualItemRect(view->topLevelItem(h.rowOf(name)));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
            gui_test::pump();
        }
        EXPECT_EQ(h.rows(), (Rows { "A", "B" }));
        EXPECT_TRUE(h.dlg.Writer().LayoutPathExists("\\A"));
        EXPECT_TRUE(h.boxTexts().empty());
    }
}
