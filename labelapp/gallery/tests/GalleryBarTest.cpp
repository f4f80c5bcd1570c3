// The art gallery bar over the editing view: its geometry, the Layouts list's commands and
// menu, backgrounds set with one click, and the Layouts list following the current page.
#include "labelapp/gallery/tests/GalleryTesting.h"

#include "labeldoc/document/FolderPath.h"
#include "labeldoc/document/LayoutFile.h"
#include "labeldoc/export/LayoutExport.h"
#include "labeldoc/objects/Image.h"
#include "labeldoc/objects/Numbers.h"
#include "platform/mfc/mfctesting.h"
#include "platform/win/Files.h"
#include "platform/win/MessageBox.h"
#include "resources/zelvane/resource.h"
#include "testing/gui/GuiSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace
{

TEST_F(GalleryBarTest, TabsAndPagesFillTheAreaBelowTheTitle)
{
    gallery().MoveWindow(0, 0, 240, 400);
    const CRect area = gallery().PageArea();
    EXPECT_GT(area.Height(), 300);
    CRect tabs, page;
    gallery().m_tabs.GetWindowRect(&tabs);
    gallery().ScreenToClient(&tabs);
    EXPECT_EQ(tabs, CRect(area.left, area.top, area.right, area.top + 27));
    for (CThumbnailListCtrl* list :
        { &gallery().m_listLayouts, &gallery().m_listStamps, &gallery().m_listBackgrounds }) {
        list->GetWindowRect(&page);
        gallery().ScreenToClient(&page);
        EXPECT_EQ(
            page, CRect(area.left, area.top + 25, area.right, area.bottom)); // over the strip's last 2 rows
    }
    // Three tabs with their icons, the Layouts page showing; choosing a tab shows its page alone.
    EXPECT_EQ(gallery().m_tabs.GetItemCount(), 3);
    EXPECT_EQ(gallery().m_tabImages.GetImageCount(), 3);
    EXPECT_NE(gallery().m_hDragCursor, nullptr);
    EXPECT_TRUE(gallery().m_listLayouts.IsWindowVisible());
    gallery().m_tabs.SetCurSel(2);
    NMHDR nm { gallery().m_tabs.GetSafeHwnd(), CArtGalleryBar::kTabsId, TCN_SELCHANGE };
    gallery().SendMessage(WM_NOTIFY, CArtGalleryBar::kTabsId, (LPARAM)&nm);
    EXPECT_EQ(gallery().m_nCurPage, 2);
    EXPECT_TRUE(gallery().m_listBackgrounds.IsWindowVisible());
    EXPECT_FALSE(gallery().m_listLayouts.IsWindowVisible());
}

TEST_F(GalleryBarTest, ListsShowTheShippedAndTheUsersFolders)
{
    const CString program(platform::ProgramFolder().c_str());
    EXPECT_EQ(gallery().m_listStamps.m_folder, program + "logo");
    EXPECT_EQ(gallery().m_listStamps.m_secondFolder, UserGalleryFolder("logo"));
    EXPECT_EQ(gallery().m_listBackgrounds.m_folder, program + "Backgrounds");
    EXPECT_TRUE(fs::is_directory(config_.file("compact-disc-suite/Backgrounds")));
    EXPECT_TRUE(fs::is_directory(config_.file("compact-disc-suite/logo")));
    // The Layouts list shows the current page's layouts, shipped and the user's.
    EXPECT_EQ(gallery().m_listLayouts.m_folder, GetLayoutFolder(CLabelDocument::discPage));
    view()->SendMessage(WM_SELECT_PAGE, CLabelDocument::backPage);
    EXPECT_EQ(gallery().m_listLayouts.m_folder, GetLayoutFolder(CLabelDocument::backPage));
    EXPECT_EQ(gallery().m_listLayouts.m_secondFolder, UserLayoutFolder(CLabelDocument::backPage));
}

TEST_F(GalleryBarTest, DeleteLayoutRemovesOnlyTheChosenLayoutsPair)
{
    // The user's folder holds a layout (X.JPG with X.lay), pictures that are no layout
    // thumbnails but have namesakes, and the shipped folder a layout of its own.
    TempDir shipped;
    const std::string user = config_.file("user-layouts/");
    fs::create_directories(user);
    for (const char* name : { "X.JPG", "cover.png", "cover.jpg", "a.jpeg" })
        writeFile(user + name, picture(name));
    for (const char* name : { "X.lay", "cover.lay", "a.lay" })
        writeFile(user + name, "layout");
    writeFile(shipped.file("S.jpg"), picture("S.jpg"));
    writeFile(shipped.file("S.lay"), "layout");
    CThumbnailListCtrl& list = gallery().m_listLayouts;
    loadLayouts(folderOf(shipped), user, 5);

    struct Case {
        const char* item;
        std::vector<std::string> gone;
    };
    const Case cases[] = {
        { "cover.png", {} },
        { "a.jpeg", {} },
        { "S.jpg", {} }, // shipped beside the program
        { "X.JPG", { user + "X.JPG", user + "X.lay" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        std::set<std::string> before = filesIn({ user, folderOf(shipped) });
        platform::ScriptedMessageBoxes boxes({ IDYES });
        selectOnly(list, c.item);
        gallery().SendMessage(WM_COMMAND, ID_DELETE_LAYOUT);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, "Delete selected layout?");
        EXPECT_EQ(boxes.boxes()[0].caption, "Warn");
        EXPECT_EQ(boxes.boxes()[0].type, UINT(MB_ICONQUESTION | MB_YESNO));
        std::set<std::string> after = filesIn({ user, folderOf(shipped) });
        for (const std::string& gone : c.gone)
            EXPECT_EQ(before.erase(gone), 1u) << gone;
        EXPECT_EQ(after, before);
        waitForList(list, c.gone.empty() ? 5 : 4);
    }
}

TEST_F(GalleryBarTest, DeleteLayoutAnsweredNoDeletesNothingAndDoesNotReload)
{
    const std::string user = config_.file("user-layouts/");
    fs::create_directories(user);
    writeFile(user + "mine.jpg", picture("mine.jpg"));
    writeFile(user + "mine.lay", "layout");
    loadLayouts("", user, 1);
    selectOnly(gallery().m_listLayouts, "mine.jpg");
    platform::ScriptedMessageBoxes boxes({ IDNO });
    gallery().SendMessage(WM_COMMAND, ID_DELETE_LAYOUT);
    EXPECT_EQ(boxes.boxes().size(), 1u);
    EXPECT_TRUE(fs::exists(user + "mine.jpg"));
    EXPECT_TRUE(fs::exists(user + "mine.lay"));
    EXPECT_EQ(gallery().m_listLayouts.LiveLoaders(), 0); // no reload started
    EXPECT_EQ(gallery().m_listLayouts.GetItemCount(), 1);
}

TEST_F(GalleryBarTest, OnlyTheLayoutsListWithASelectionHasAMenu)
{
    const std::string user = config_.file("user-layouts/");
    fs::create_directories(user);
    writeFile(user + "mine.jpg", picture("mine.jpg"));
    loadLayouts("", user, 1);
    // A menu, when shown, chooses Delete Layout, which asks first (answered No).
    auto menuShown = [this](CWnd& list, CPoint at) {
        mfc_testing::scriptMenuChoices({ ID_DELETE_LAYOUT });
        platform::ScriptedMessageBoxes boxes({ IDNO });
        gallery().SendMessage(WM_CONTEXTMENU, (WPARAM)list.GetSafeHwnd(), MAKELPARAM(at.x, at.y));
        gui_test::pump(); // the chosen command is posted
        mfc_testing::scriptMenuChoices({});
        return !boxes.boxes().empty();
    };
    EXPECT_FALSE(menuShown(gallery().m_listLayouts, CPoint(50, 50))); // nothing selected
    selectOnly(gallery().m_listLayouts, "mine.jpg");
    EXPECT_TRUE(menuShown(gallery().m_listLayouts, CPoint(50, 50)));
    EXPECT_TRUE(menuShown(gallery().m_listLayouts, CPoint(-1, -1))); // from the keyboard
    EXPECT_FALSE(menuShown(gallery().m_listStamps, CPoint(50, 50)));
    EXPECT_FALSE(menuShown(gallery().m_listBackgrounds, CPoint(50, 50)));
}

// Ctrl+A in the Layouts list, which takes one layout, chooses nothing; the page keeps its own
// selection.
TEST_F(GalleryBarTest, CtrlAInTheLayoutsListChoosesNothing)
{
    const std::string user = config_.file("user-layouts/");
    fs::create_directories(user);
    writeFile(user + "one.jpg", picture("one.jpg"));
    writeFile(user + "two.jpg", picture("two.jpg"));
    loadLayouts("", user, 2);
    CBaseObject* onPage = addShape(100, -100, 500, 500);
    CThumbnailListCtrl& list = gallery().m_listLayouts;
    list.SetFocus();
    {
        mfc_testing::HoldKeys control({ VK_CONTROL });
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, "\x01");
        QApplication::sendEvent(gui_test::widget(&list), &press);
    }
    gui_test::pump();
    EXPECT_EQ(list.GetSelectedCount(), 0u);
    EXPECT_FALSE(onPage->m_bSelected);
}

TEST_F(GalleryBarTest, ALayoutGoesBelowThePagesObjectsOnceAndForgetsTheShownOne)
{
    // A layout of two shapes, written from another page.
    TempDir dir;
    CCoverPage source;
    source.m_objects.AddTail(makeShape(100, -100));
    source.m_objects.AddTail(makeShape(300, -300));
    ASSERT_TRUE(WriteLayoutFile(source, CString(folderOf(dir).c_str()), "two"));
    source.Clear();
    writeFile(dir.file("two.jpg"), picture("two.jpg"));
    loadLayouts(folderOf(dir), "", 1);

    CBaseObject* own = addShape(1000, -1000, 500, 500);
    const int steps = int(doc()->m_undo.GetCount());
    auto doubleClick = [this] {
        NMITEMACTIVATE nm {};
        nm.hdr = { gallery().m_listLayouts.GetSafeHwnd(), CArtGalleryBar::kLayoutsId, NM_DBLCLK };
        nm.iItem = 0;
        gallery().SendMessage(WM_NOTIFY, CArtGalleryBar::kLayoutsId, (LPARAM)&nm);
    };
    doubleClick();
    ASSERT_EQ(objectCount(), 3);
    EXPECT_TRUE(objectAt(0)->m_bFromLayout);
    EXPECT_EQ(objectAt(0)->m_x, 100);
    EXPECT_EQ(objectAt(1)->m_x, 300);
    EXPECT_EQ(objectAt(2), own);
    EXPECT_EQ(int(doc()->m_undo.GetCount()), steps + 1);

    // A layout object selected, shown in the property bar and being dragged: applying the
    // layout again deletes it, and neither the bar nor the gesture keeps it (ASan).
    CBaseObject* shown = objectAt(0);
    view()->SelectObject(shown);
    ASSERT_EQ(shownInBar(), shown);
    view()->Gesture().Hover(CZelvaneView::dragMove, shown);
    doubleClick();
    EXPECT_EQ(shownInBar(), nullptr);
    EXPECT_EQ(view()->Gesture().DragObject(), nullptr);
    EXPECT_EQ(view()->Gesture().DragMode(), int(CZelvaneView::dragIdle));
    ASSERT_EQ(objectCount(), 3); // one copy of the layout
    EXPECT_EQ(objectAt(2), own);
    EXPECT_EQ(selectionCount(), 0);
    paint();

    // Insert Layout does the same for the selected item; a missing file changes nothing, without
    // a word.
    selectOnly(gallery().m_listLayouts, "two.jpg");
    gallery().SendMessage(WM_COMMAND, ID_INSERT_LAYOUT);
    EXPECT_EQ(objectCount(), 3);
    view()->SelectObject(own);
    fs::remove(dir.file("two.lay"));
    const int before = int(doc()->m_undo.GetCount());
    platform::ScriptedMessageBoxes boxes;
    doubleClick();
    EXPECT_EQ(objectCount(), 3);
    EXPECT_EQ(shownInBar(), own);
    EXPECT_EQ(int(doc()->m_undo.GetCount()), before);
    EXPECT_TRUE(boxes.boxes().empty());

    // One holding a shape past a document's limits changes nothing either, and is said with its
    // name (before, it was passed over as silently as a missing one).
    CCoverPage far;
    CBaseObject* beyond = makeShape(100, -100);
    beyond->m_x = 10 * kMaxCoordinate;
    far.m_objects.AddTail(beyond);
    writeFile(dir.file("two.lay"), ObjectListBytes(far.m_objects));
    far.Clear();
    doubleClick();
    EXPECT_EQ(objectCount(), 3);
    EXPECT_EQ(int(doc()->m_undo.GetCount()), before);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, dir.file("two.lay") + " has a bad format.");
    EXPECT_EQ(boxes.boxes()[0].type & MB_ICONMASK, UINT(MB_ICONEXCLAMATION));
}

TEST_F(GalleryBarTest, ABackgroundIsSetWithOneClickAsOneUndoStep)
{
    TempDir dir;
    writeFile(dir.file("sky.png"), picture("sky.png"));
    CThumbnailListCtrl& list = gallery().m_listBackgrounds;
    list.LoadFolder(folderOf(dir).c_str());
    waitForList(list, 1);
    const int steps = int(doc()->m_undo.GetCount());
    auto activate = [&] {
        NMITEMACTIVATE nm {};
        nm.hdr = { list.GetSafeHwnd(), CArtGalleryBar::kBackgroundsId, LVN_ITEMACTIVATE };
        nm.iItem = 0;
        LRESULT result = gallery().SendMessage(WM_NOTIFY, CArtGalleryBar::kBackgroundsId, (LPARAM)&nm);
        EXPECT_EQ(result, 0);
    };
    activate(); // nothing selected: nothing happens
    EXPECT_EQ(page()->m_pBackground, nullptr);
    selectOnly(list, "sky.png");
    doc()->SetModifiedFlag(FALSE);
    activate();
    ASSERT_NE(page()->m_pBackground, nullptr);
    EXPECT_TRUE(doc()->IsModified());
    EXPECT_EQ(int(doc()->m_undo.GetCount()), steps + 1);
    command(ID_EDIT_UNDO);
    EXPECT_EQ(page()->m_pBackground, nullptr);
}

} // namespace
