// The Image Browser over a home folder of its own: the folder tree (sub-folders only, filled
// once, shell order, link loops, paths too long to name), the thumbnail list it fills, pictures
// inserted as undo steps or made the background, hiding and showing, the layout of its
// controls and its end while a loader runs.
#include "labelapp/browser/ImageBrowserDlg.h"
#include "labelapp/view/tests/ViewTesting.h"
#include "labeldoc/objects/Image.h"
#include "platform/mfc/mfctesting.h"
#include "platform/win/MessageBox.h"
#include "testing/TempDir.h"
#include "testing/gui/GuiSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTreeWidgetItem>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using gui_test::pumpUntil;
using testing_support::sourcePath;
using testing_support::TempDir;

// Gives the path of a picture in the source tree; HomeFolder copies from there, so a test that
// damages a picture only touches its copy.
std::string fixture(const std::string& name)
{
    return sourcePath("labelapp/browser/tests/fixtures/" + name);
}

// Keeps an environment variable set for the fixture's life.
class ScopedEnv
{
public:
    // The name is kept as a pointer and not copied, so it must outlive the object; the fixture
    // passes string literals.
    ScopedEnv(const char* name, const std::string& value)
        : name_(name)
    {
        // The old value is copied before setenv runs, because the pointer getenv returned may no
        // longer be valid once the variable changes.
        if (const char* old = std::getenv(name)) {
            had_ = true;
            old_ = old;
        }
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        // A variable that was unset before is removed again rather than set to an empty string,
        // which a reader of the environment could tell apart.
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

// The home folder: Pictures (three PNGs and a text file), Empty (a file, no folder), Nested
// (one folder), Loop (a link back to itself), Deep (folders down past MAX_PATH), a hidden
// folder and a file.
class HomeFolder
{
public:
    // Builds the whole folder tree on disk before any window exists, since the browser reads it as
    // soon as it opens.
    HomeFolder()
        : home(dir_.path() / "home")
        , config(dir_.path() / "config")
    {
        fs::create_directories(home / "Pictures");
        for (const char* name : { "red.png", "green.png", "blue.png" })
            fs::copy_file(fixture(name), home / "Pictures" / name);
        // A file in Pictures that the thumbnail list must leave out; labels() in the tests names
        // only the three PNGs.
        dir_.write("home/Pictures/notes.txt", "not a picture");
        fs::create_directories(home / "Empty");
        dir_.write("home/Empty/file.txt", "x");
        fs::create_directories(home / "Nested" / "Inner");
        fs::create_directories(home / "Loop");
        // The link resolves to its own parent, so a tree that followed it would find "again"
        // inside "again" without end.
        fs::create_directory_symlink(home / "Loop", home / "Loop" / "again");
        fs::path deep = home / "Deep";
        // Each name has 56 characters, "level1" and fifty x, so five levels with their separators
        // add 285 characters to the home path. That alone passes MAX_PATH (260), while each single
        // name stays short enough for the file system to create.
        for (int i = 1; i <= 5; ++i)
            deep /= "level" + std::to_string(i) + std::string(50, 'x');
        fs::create_directories(deep);
        deepest = deep.string();
        fs::create_directories(home / ".hidden");
        dir_.write("home/file.txt", "x");
        fs::create_directories(config);
    }

private:
    // Declared ahead of home and config because members are initialised in order of declaration
    // and both paths are built from this folder.
    TempDir dir_;

public:
    fs::path home;
    fs::path config;
    std::string deepest;
};

// Opens the browser over a HomeFolder. The folder and the two environment variables are members,
// so they are in place before SetUp creates the browser, and the variables get their old values
// back when the fixture is destroyed.
class ImageBrowser : public ViewTest
{
public:
    void SetUp() override
    {
        ViewTest::SetUp();
        command(ID_ZOOM_100);
        command(ID_TOOL_IMAGE_BROWSER);
        // A fatal failure in SetUp keeps the test body from running, so the bodies can use
        // browser() without a null check of their own.
        ASSERT_NE(browser(), nullptr);
        ASSERT_TRUE(browser()->IsWindowVisible());
    }

    // Asks the view again at each call, so after the browser was closed and made anew this gives
    // the new one. A reference from tree() or list() must not be kept across that.
    CImageBrowserDlg* browser() const { return static_cast<CImageBrowserDlg*>(view()->ImageBrowser()); }
    CShellTreeCtrl& tree() const { return browser()->m_tree; }
    CThumbnailListCtrl& list() const { return browser()->m_list; }
    CString caption() const
    {
        CString text;
        browser()->GetWindowText(text);
        return text;
    }
    std::string path(const char* name) const { return (home_.home / name).string(); }

    // Direct children only, in the order of the tree's sibling chain, so a comparison with a
    // vector checks the sorting and shows an item inserted twice.
    std::vector<std::string> childTexts(HTREEITEM parent) const
    {
        std::vector<std::string> texts;
        for (HTREEITEM c = tree().GetChildItem(parent); c; c = tree().GetNextSiblingItem(c))
            texts.push_back(std::string(tree().GetItemText(c)));
        return texts;
    }
    // Exact match of the text among the direct children; null when there is none.
    HTREEITEM child(HTREEITEM parent, const std::string& text) const
    {
        for (HTREEITEM c = tree().GetChildItem(parent); c; c = tree().GetNextSiblingItem(c))
            if (std::string(tree().GetItemText(c)) == text)
                return c;
        return nullptr;
    }
    HTREEITEM homeItem() const { return tree().GetRootItem(); }
    int childCount(HTREEITEM parent) const { return int(childTexts(parent).size()); }

    // Selects a tree item and waits until the list has loaded what it asked for.
    void selectFolder(HTREEITEM item)
    {
        // The selection is made through the control, so the browser reacts as it does to a click.
        // A failed ASSERT leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(tree().SelectItem(item));
        // Pictures arrive while messages are pumped, so a test that reads the list without this
        // wait could find it half filled.
        ASSERT_TRUE(pumpUntil([this] { return list().LiveLoaders() == 0; }));
    }
    std::set<std::string> labels() const
    {
        // A set, because the tests do not depend on the list's order. It would hide duplicates,
        // which is why some tests check GetItemCount as well.
        std::set<std::string> out;
        for (int i = 0; i < list().GetItemCount(); ++i)
            out.insert(std::string(list().GetItemText(i, 0)));
        return out;
    }
    void selectAllPictures()
    {
        for (int i = 0; i < list().GetItemCount(); ++i)
            list().SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
    }
    // One entry is in the undo list before the first step, so it is taken off: after three inserts
    // the count is 4 and this returns 3.
    int undoSteps() const { return int(doc()->m_undo.GetCount()) - 1; }

private:
    HomeFolder home_;
    // Reads home_, so it must stay declared after it.
    ScopedEnv homeEnv_ { "HOME", home_.home.string() };
    ScopedEnv configEnv_ { "XDG_CONFIG_HOME", home_.config.string() };

protected:
    const HomeFolder& home() const { return home_; }
};

} // namespace

TEST_F(ImageBrowser, TheTreeStartsAtHomeWithItsSubFoldersInOrder)
{
    ASSERT_NE(homeItem(), nullptr);
    EXPECT_EQ(std::string(tree().GetItemText(homeItem())), "Home");
    // Desktop (none in this home) would follow Home; then the file system's root.
    HTREEITEM next = tree().GetNextSiblingItem(homeItem());
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(std::string(tree().GetItemText(next)), "/");
    // Home is open and selected: its folders only, no hidden one, no files.
    EXPECT_EQ(tree().GetSelectedItem(), homeItem());
    EXPECT_EQ(std::string(caption()), home().home.string());
    // Loop's siblings are sorted by name; ".hidden" and "file.txt" from the home folder must be
    // missing.
    EXPECT_EQ(
        childTexts(homeItem()), (std::vector<std::string> { "Deep", "Empty", "Loop", "Nested", "Pictures" }));
    // Empty holds a file but no folder, so it gets no expand button; a button here would mean that
    // files were counted.
    EXPECT_FALSE(tree().ItemHasChildren(child(homeItem(), "Empty")));
    EXPECT_FALSE(tree().ItemHasChildren(child(homeItem(), "Pictures")));
    EXPECT_TRUE(tree().ItemHasChildren(child(homeItem(), "Nested")));
}

TEST_F(ImageBrowser, AFolderIsFilledOnceWhetherExpandedOrSelectedFirst)
{
    // Expanded, collapsed, then opened by the user's click: one child.
    HTREEITEM nested = child(homeItem(), "Nested");
    // The first expansion is what inserts the children; the later ones must find them there and
    // add nothing. A second fill would show as "Inner" twice.
    ASSERT_TRUE(tree().Expand(nested, TVE_EXPAND));
    EXPECT_EQ(childTexts(nested), (std::vector<std::string> { "Inner" }));
    tree().Expand(nested, TVE_COLLAPSE);
    // The tree handle is the Qt item itself, so this opens it from the Qt side, past
    // CTreeCtrl::Expand, the way a click on the button does.
    reinterpret_cast<QTreeWidgetItem*>(nested)->setExpanded(true);
    EXPECT_TRUE(tree().GetItemState(nested, TVIS_EXPANDED) & TVIS_EXPANDED);
    EXPECT_EQ(childTexts(nested), (std::vector<std::string> { "Inner" }));

    // Selected before it was ever expanded: filled then, not again when expanded.
    HTREEITEM loop = child(homeItem(), "Loop");
    // Selecting also fills an item that has sub-folders not yet inserted, so the item has its
    // child before any expansion.
    selectFolder(loop);
    EXPECT_EQ(childTexts(loop), (std::vector<std::string> { "again" }));
    ASSERT_TRUE(tree().Expand(loop, TVE_EXPAND));
    // Closed and opened once more from the Qt side, so both ways of expanding are tried on an item
    // that a selection filled.
    reinterpret_cast<QTreeWidgetItem*>(loop)->setExpanded(false);
    reinterpret_cast<QTreeWidgetItem*>(loop)->setExpanded(true);
    EXPECT_EQ(childTexts(loop), (std::vector<std::string> { "again" }));
}

TEST_F(ImageBrowser, ALinkBackToItsOwnFolderEndsTheTree)
{
    HTREEITEM loop = child(homeItem(), "Loop");
    ASSERT_TRUE(tree().Expand(loop, TVE_EXPAND));
    HTREEITEM again = child(loop, "again");
    ASSERT_NE(again, nullptr);
    // The link is listed as a folder but offers no button, which is what stops the descent.
    EXPECT_FALSE(tree().ItemHasChildren(again));
    selectFolder(again);
    // The caption shows the path through the link, not the folder it resolves to.
    EXPECT_EQ(std::string(caption()), path("Loop/again"));
    EXPECT_EQ(tree().GetChildItem(again), nullptr);
}

TEST_F(ImageBrowser, SelectingAFolderNamesItAndListsItsPicturesWithExtensions)
{
    selectFolder(child(homeItem(), "Pictures"));
    EXPECT_EQ(std::string(caption()), path("Pictures"));
    EXPECT_EQ(labels(), (std::set<std::string> { "blue.png", "green.png", "red.png" }));
}

TEST_F(ImageBrowser, AFolderWithoutAPathLeavesCaptionAndListAlone)
{
    // Gives caption and list a known content first, so the checks at the end can tell "left alone"
    // from "emptied".
    selectFolder(child(homeItem(), "Pictures"));
    // Down to a folder whose path does not fit MAX_PATH.
    HTREEITEM item = child(homeItem(), "Deep");
    // Each folder on the way holds exactly one sub-folder, so the first child is always the next
    // level. Expanding comes first because the child does not exist before it; the loop ends at
    // level5, which has no button.
    while (tree().ItemHasChildren(item)) {
        ASSERT_TRUE(tree().Expand(item, TVE_EXPAND));
        item = tree().GetChildItem(item);
        ASSERT_NE(item, nullptr);
    }
    // Checks the premise: with a shorter path the folder could be named and the checks below would
    // prove nothing.
    ASSERT_GE(home().deepest.size(), size_t(MAX_PATH));
    selectFolder(item);
    EXPECT_EQ(tree().GetSelectedItem(), item);
    EXPECT_EQ(std::string(caption()), path("Pictures"));
    EXPECT_EQ(std::string(list().m_folder), path("Pictures"));
    EXPECT_EQ(list().GetItemCount(), 3);
}

TEST_F(ImageBrowser, InsertImagePutsEverySelectedPictureAtOnePointAsItsOwnStep)
{
    selectFolder(child(homeItem(), "Pictures"));
    selectAllPictures();
    // Cleared so that the IsModified check at the end can only be satisfied by the insertion.
    doc()->SetModifiedFlag(FALSE);
    browser()->SendMessage(WM_COMMAND, IDC_BROWSER_INSERT, 0);

    ASSERT_EQ(objectCount(), 3);
    // The margin point 20 pixels down, at 10 pixels a millimetre in 0.01 mm.
    const CPoint at(10 * view()->Geometry().MarginX(), -10 * (view()->Geometry().MarginY() + 20));
    for (int i = 0; i < 3; ++i) {
        CBaseObject* o = objectAt(i);
        EXPECT_TRUE(o->IsKindOf(RUNTIME_CLASS(CImage)));
        EXPECT_EQ(CPoint(o->m_x, o->m_y), at) << i;
    }
    EXPECT_EQ(undoSteps(), 3);
    // Three pictures went in, but only the last one inserted stays selected.
    ASSERT_EQ(selectionCount(), 1);
    EXPECT_EQ(page()->m_selection.GetHead(), objectAt(2));
    EXPECT_TRUE(doc()->IsModified());

    // Undoing once takes back a single picture, which shows that the three were not joined into
    // one step.
    command(ID_EDIT_UNDO);
    EXPECT_EQ(objectCount(), 2);
}

// Ctrl+A typed in the list, as the keyboard sends it: every picture, then Insert Image takes
// them all; the page behind keeps its own selection.
TEST_F(ImageBrowser, CtrlAInTheListChoosesEveryPictureForInsertImage)
{
    selectFolder(child(homeItem(), "Pictures"));
    // A page object that a Ctrl+A reaching the page would select; it also makes the final count 4,
    // one shape and three pictures.
    CBaseObject* onPage = addShape(100, -100, 500, 500);
    list().SetFocus();
    {
        // Control is held for this block only, so it is up again before the insert command is
        // sent.
        mfc_testing::HoldKeys control({ VK_CONTROL });
        // The text is the control character 1 that Ctrl+A produces, as a real keyboard event
        // carries it.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, "\x01");
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::ControlModifier, "\x01");
        QApplication::sendEvent(gui_test::widget(&list()), &press);
        QApplication::sendEvent(gui_test::widget(&list()), &release);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(list().GetSelectedCount(), 3u);
    EXPECT_FALSE(onPage->m_bSelected);
    browser()->SendMessage(WM_COMMAND, IDC_BROWSER_INSERT, 0);
    EXPECT_EQ(objectCount(), 4);
}

// The others go in; one box afterwards says which was left out and why.
TEST_F(ImageBrowser, APictureThatNoLongerLoadsIsSkippedAndSaidSo)
{
    selectFolder(child(homeItem(), "Pictures"));
    selectAllPictures();
    const fs::path green = home().home / "Pictures" / "green.png";
    // Cut after the list has loaded, so the thumbnail is still there to be selected. Ten bytes
    // keep the 8-byte PNG signature and almost nothing after it, so the picture cannot be decoded.
    fs::resize_file(green, 10);
    // Must exist before the command is sent, because the message box comes up while the command
    // runs and is answered from this script.
    platform::ScriptedMessageBoxes boxes({ IDOK });
    browser()->SendMessage(WM_COMMAND, IDC_BROWSER_INSERT, 0);
    EXPECT_EQ(objectCount(), 2);
    EXPECT_EQ(undoSteps(), 2);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(
        boxes.boxes()[0].text, "Can not open file " + green.string() + "\nThe file is damaged (Read Error).");
}

TEST_F(ImageBrowser, SetAsBackgroundTakesTheFirstSelectedPictureAsOneStep)
{
    selectFolder(child(homeItem(), "Pictures"));
    browser()->SendMessage(WM_COMMAND, IDC_BROWSER_SET_BACKGROUND, 0);
    EXPECT_EQ(page()->m_pBackground, nullptr); // nothing selected: nothing done
    EXPECT_EQ(undoSteps(), 0);

    selectAllPictures();
    doc()->SetModifiedFlag(FALSE);
    browser()->SendMessage(WM_COMMAND, IDC_BROWSER_SET_BACKGROUND, 0);
    ASSERT_NE(page()->m_pBackground, nullptr);
    // All three pictures are selected, yet one background means one step.
    EXPECT_EQ(undoSteps(), 1);
    EXPECT_TRUE(doc()->IsModified());
    // The background belongs to the page itself and is not counted among its objects.
    EXPECT_EQ(objectCount(), 0);
    command(ID_EDIT_UNDO);
    EXPECT_EQ(page()->m_pBackground, nullptr);
}

TEST_F(ImageBrowser, TheCloseButtonHidesAndTheNextCommandShowsTheSameFolder)
{
    HTREEITEM pictures = child(homeItem(), "Pictures");
    selectFolder(pictures);
    // A selection other than the first item, so that finding it after hiding and showing proves
    // the list was not rebuilt.
    list().SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    CImageBrowserDlg* first = browser();

    first->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(first->IsWindowVisible());
    command(ID_TOOL_IMAGE_BROWSER);
    // The same pointer: closing hid the window without destroying it, so tree, caption and
    // selection are kept.
    EXPECT_EQ(browser(), first);
    EXPECT_TRUE(first->IsWindowVisible());
    EXPECT_EQ(tree().GetSelectedItem(), pictures);
    EXPECT_EQ(std::string(caption()), path("Pictures"));
    EXPECT_EQ(list().GetItemCount(), 3);
    EXPECT_EQ(list().GetNextItem(-1, LVNI_SELECTED), 1);

    // OK hides it too.
    first->SendMessage(WM_COMMAND, IDC_BROWSER_OK, 0);
    EXPECT_FALSE(first->IsWindowVisible());
}

TEST_F(ImageBrowser, CloseStopsTheLoaderAndHides)
{
    // Selected directly and not through selectFolder, which would wait for the loader to finish.
    ASSERT_TRUE(tree().SelectItem(child(homeItem(), "Pictures")));
    browser()->SendMessage(WM_CLOSE, 0, 0);
    // No messages are pumped after the close, so the handler itself must have ended the loader by
    // the time it returns.
    EXPECT_EQ(list().LiveLoaders(), 0);
    EXPECT_EQ(list().GetItemCount(), 0);
    EXPECT_FALSE(browser()->IsWindowVisible());
}

TEST_F(ImageBrowser, ControlsFollowTheSize)
{
    CWnd* ok = browser()->GetDlgItem(IDC_BROWSER_OK);
    // Fixes the button at 75 by 23 so the expected places do not depend on the font: in 600 by 400
    // its left is 520, leaving 5 pixels at the right, and its top is 374, leaving 3 below.
    ok->SetWindowPos(nullptr, 0, 0, 75, 23, SWP_NOMOVE | SWP_NOZORDER);
    const CRect treeBefore = gui_test::clientRectOf(browser(), IDC_BROWSER_TREE);
    // The message carries the size in its parameter, so the layout is computed for 600 by 400
    // whatever size the window really has.
    browser()->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(600, 400));

    const struct {
        UINT id;
        CPoint at;
    } buttons[] = { { IDC_BROWSER_OK, { 520, 374 } }, { IDC_BROWSER_INSERT, { 435, 374 } },
        { IDC_BROWSER_SET_BACKGROUND, { 345, 374 } } };
    for (const auto& b : buttons)
        EXPECT_EQ(gui_test::clientRectOf(browser(), b.id).TopLeft(), b.at) << b.id;

    const CRect tree = gui_test::clientRectOf(browser(), IDC_BROWSER_TREE);
    EXPECT_EQ(tree.TopLeft(), treeBefore.TopLeft());
    // The tree keeps its width and grows in height only; the list takes the change in width.
    EXPECT_EQ(tree.Width(), treeBefore.Width());
    EXPECT_EQ(tree.Height(), 358);
    const CRect list = gui_test::clientRectOf(browser(), IDC_BROWSER_LIST);
    EXPECT_EQ(list.Width(), 600 - tree.Width() - 10);
    EXPECT_EQ(list.Height(), 358);
    EXPECT_EQ(gui_test::clientRectOf(browser(), IDC_BROWSER_SPLITTER).Height(), 358);
}

TEST_F(ImageBrowser, DeletedWhileItsLoaderRuns)
{
    ASSERT_TRUE(tree().SelectItem(child(homeItem(), "Pictures")));
    // The loader waits for the window's thread to take its first message.
    EXPECT_GT(list().LiveLoaders(), 0);
    // Destroys the browser while its loader still runs; messages the loader has yet to send must
    // not reach the deleted list.
    view()->CloseImageBrowser();
    command(ID_TOOL_IMAGE_BROWSER); // made again
    ASSERT_NE(browser(), nullptr);
    // The new browser starts at the home folder again, unlike one that was only hidden and keeps
    // its last folder.
    EXPECT_EQ(std::string(caption()), home().home.string());
}
