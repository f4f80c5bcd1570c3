// The program started offscreen: settings at the first start and at close, the window's
// place from saved and edited values, the Help menu's tip item, the status panes, the
// Settings sheet's pages.
#include "labelapp/app/MainFrame.h"
#include "labelapp/app/SettingsSheet.h"
#include "labelapp/app/ZelvaneApp.h"
#include "labelapp/app/tests/ZelvaneTesting.h"
#include "labelapp/propbar/ObjPropDlg.h"
#include "labelapp/settings/AppSettings.h"
#include "labelapp/view/ZelvaneView.h"
#include "labeldoc/objects/Shape.h"
#include "platform/mfc/EditKeys.h"
#include "platform/mfc/mfctesting.h"
#include "platform/win/Profile.h"
#include "resources/zelvane/resource.h"
#include "testing/TempDir.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <gtest/gtest.h>

using zelvane_test::Zelvane;

namespace
{

TEST_F(Zelvane, TheFirstStartWritesTheSettingsAndOpensAtTheDefaultPlace)
{
    start();
    for (auto [section, key, value] :
        { std::tuple { "MainWindow", "Left", "30" }, { "MainWindow", "Width", "750" },
            { "General", "CDBBProxyPort", "80" }, { "default", "printdisc", "1" } })
        EXPECT_EQ(ini(section, key), value) << key;
    // The length need only be there; its value is not fixed by this test.
    EXPECT_NE(ini("ProxyAuthentication", "PasswordLength"), "<none>");
    // Left 30 plus width 750 gives the right edge 780; the bottom 530 comes from a height of 500.
    EXPECT_EQ(windowRect(), CRect(30, 30, 780, 530));
    CString title;
    frame()->GetWindowText(title);
    EXPECT_EQ(title, CString("Untitled - Kavora Zelvane"));
}

// Writes unusable values before the start, so that start-up is what reads and corrects them. A bad
// left edge or width gives the default rectangle again, while a bar size is brought to the nearest
// usable value.
TEST_F(Zelvane, EditedPlacesAndBarSizesFallBackToUsableOnes)
{
    WritePrivateProfileString("MainWindow", "Width", "0", theSettings.GetIniPath());
    WritePrivateProfileString("MainWindow", "Left", "-30000", theSettings.GetIniPath());
    WritePrivateProfileString("SCBar-121", "sizeVertCX", "-40", theSettings.GetIniPath());
    WritePrivateProfileString("SCBar-121", "sizeVertCY", "999999", theSettings.GetIniPath());
    start();
    EXPECT_EQ(windowRect(), CRect(30, 30, 780, 530));
    const CSize vert = frame()->m_wndArtGallery.m_szVert;
    // -40 becomes 24, and 999999 below becomes the height of the screen.
    EXPECT_EQ(vert.cx, 24);
    EXPECT_EQ(vert.cy, GetSystemMetrics(SM_CYSCREEN));
}

TEST_F(Zelvane, ClosingStoresTheWindowsPlaceAndTheSettings)
{
    start();
    frame()->MoveWindow(60, 40, 700, 480);
    // Changed in memory only: the value can reach the file only if closing stores the settings.
    theSettings.m_nOffsetX = 7;
    close();
    // The place is kept as corner and size, so the right edge 760 is not what is stored.
    EXPECT_EQ(ini("MainWindow", "Left"), "60");
    EXPECT_EQ(ini("MainWindow", "Top"), "40");
    EXPECT_EQ(ini("MainWindow", "Width"), "700");
    EXPECT_EQ(ini("MainWindow", "Height"), "480");
    EXPECT_EQ(ini("Print", "Offset_X"), "7");
    EXPECT_NE(ini("SCBar-121", "sizeVertCX"), "<none>");
}

// Runs two applications in turn in one process over the same settings file: the first hides two
// bars and closes, the second must read that state back.
TEST_F(Zelvane, HiddenBarsStayHiddenAtTheNextStart)
{
    start();
    frame()->SendMessage(WM_COMMAND, ID_VIEW_ALIGN_BAR);
    frame()->SendMessage(WM_COMMAND, ID_VIEW_PROPERTY_BAR);
    EXPECT_FALSE(frame()->m_wndAlignBar.IsVisible());
    close();
    // The first application has to end before the second starts, since only one instance runs per
    // user.
    app_.ExitInstance();

    CZelvaneApp again;
    ASSERT_TRUE(again.InitInstance());
    auto* next = static_cast<CMainFrame*>(again.m_pMainWnd);
    EXPECT_FALSE(next->m_wndAlignBar.IsVisible());
    EXPECT_FALSE(next->m_wndObjPropertyBar.IsVisible());
    // This bar was never switched off; it shows that the second start did not simply hide them
    // all.
    EXPECT_TRUE(next->m_wndObjectBar.IsVisible());
    next->DestroyWindow();
    // Posted events are handled while the second application still exists.
    QCoreApplication::processEvents();
}

TEST_F(Zelvane, TheFloatingPropertyBarComesBackWhereItWasClosed)
{
    start();
    CRect first;
    frame()->m_wndObjPropertyBar.m_pMiniFrame->GetWindowRect(&first);
    EXPECT_EQ(first.TopLeft(), CPoint(250, 300)); // the first start's place
    // A place unlike the first start's (250, 300), so that falling back to the default cannot pass
    // for restoring.
    frame()->FloatControlBar(&frame()->m_wndObjPropertyBar, CPoint(600, 500), CBRS_ALIGN_TOP);
    close();
    app_.ExitInstance();

    CZelvaneApp again;
    ASSERT_TRUE(again.InitInstance());
    auto* next = static_cast<CMainFrame*>(again.m_pMainWnd);
    ASSERT_TRUE(next->m_wndObjPropertyBar.IsFloating());
    CRect place;
    next->m_wndObjPropertyBar.m_pMiniFrame->GetWindowRect(&place);
    // The corner is compared and not the whole rectangle, so the test does not depend on the size
    // of the bar.
    EXPECT_EQ(place.TopLeft(), CPoint(600, 500));
    EXPECT_TRUE(next->m_wndObjPropertyBar.IsVisible());
    next->DestroyWindow();
    QCoreApplication::processEvents();
}

TEST_F(Zelvane, TheHelpMenuGetsTheTipItemOnce)
{
    start();
    CMenu* menu = frame()->GetMenu();
    ASSERT_NE(menu, nullptr);
    // The frame gets this message each time its menus are about to be used, so adding the item
    // must be repeatable. After three rounds the count of 7 below still allows for one tip item
    // and one separator.
    for (int i = 0; i < 3; ++i)
        frame()->SendMessage(WM_INITMENU, (WPARAM)menu->GetSafeHmenu());
    // Help is the last menu of the bar, found by position.
    CMenu* help = menu->GetSubMenu((int)menu->GetMenuItemCount() - 1);
    ASSERT_NE(help, nullptr);
    CString first, about;
    help->GetMenuString(0, first, MF_BYPOSITION);
    EXPECT_EQ(first, CString("Ti&p of the Day..."));
    EXPECT_EQ(help->GetMenuItemID(1), 0u); // separator
    help->GetMenuString(help->GetMenuItemCount() - 1, about, MF_BYPOSITION);
    EXPECT_EQ(about, CString("&About..."));
    EXPECT_EQ(help->GetMenuItemCount(), 7u);
}

TEST_F(Zelvane, ThePageInformationFollowsTheCurrentPagesStock)
{
    // A stock of one label of the kind and size.
    auto stock = [this](const char* file, const char* name, const char* kind, int width, int height) {
        // Sizes are written in hundredths of a millimetre: 11800 is shown as 118 in the pane.
        return program_.write(file,
            std::string("[general]\nname=") + name
                + "\npaper width=21000\npaper height=29700\nlabel number=1\n"
                + "[label.1]\nshape=rectangle\nsource.1=" + kind + "\nleft offset=1000\ntop offset=1000\n"
                + "width=" + std::to_string(width) + "\nheight=" + std::to_string(height) + "\n");
    };
    // The stocks are set before the start, so that the first document is made with them.
    theSettings.m_strDiscStock = stock("disc.ini", "Disc Labels", "cd disc", 11800, 11800);
    theSettings.m_strFrontInsideStock = stock("front.ini", "Booklet", "cd jewel front", 12100, 12000);
    theSettings.m_strBackStock = stock("back.ini", "Inlay", "cd jewel back", 15100, 11800);
    start();
    CView* view = frame()->GetActiveView();
    ASSERT_NE(view, nullptr);
    // Pages 1 and 2, front and inside, share the booklet stock and so the same text.
    const char* expected[] = { "Disc Labels - (118,118)mm", "Booklet - (121,120)mm", "Booklet - (121,120)mm",
        "Inlay - (151,118)mm" };
    for (int page = 0; page < 4; ++page) {
        view->SendMessage(WM_SELECT_PAGE, (WPARAM)page);
        // Messages sent directly do not pass through the message loop, so the idle step that
        // refreshes the pane is run by hand.
        app_.OnIdle(0);
        EXPECT_EQ(frame()->m_wndStatusBar.GetPaneText(1), CString(expected[page])) << page;
    }
    // The clock's texts change from run to run; they are only checked for being filled.
    EXPECT_FALSE(frame()->m_wndStatusBar.GetPaneText(frame()->m_nTimePane).IsEmpty());
    EXPECT_FALSE(frame()->m_wndStatusBar.GetPaneText(frame()->m_nDatePane).IsEmpty());
}

TEST_F(Zelvane, TheMessagePaneSpansTheBarWhileAMenuIsOpen)
{
    start();
    CStatusBar& bar = frame()->m_wndStatusBar;
    UINT id, style;
    int before, during, after;
    // The normal width is measured and not assumed, so the last check asks only that the pane gets
    // back what it had.
    bar.GetPaneInfo(0, id, style, before);
    CMenu* menu = frame()->GetMenu();
    CMenu* file = menu->GetSubMenu(0);
    // Sent in the order a real menu gives them: the title is selected first, then its popup is
    // about to open.
    frame()->SendMessage(WM_MENUSELECT, MAKEWPARAM(0, MF_POPUP), (LPARAM)menu->GetSafeHmenu());
    frame()->SendMessage(WM_INITMENUPOPUP, (WPARAM)file->GetSafeHmenu(), 0);
    bar.GetPaneInfo(0, id, style, during);
    EXPECT_EQ(during, 16384);
    frame()->SendMessage(WM_MENUSELECT, MAKEWPARAM(0xFFFF, 0), 0);
    bar.GetPaneInfo(0, id, style, after);
    EXPECT_EQ(after, before);
}

TEST_F(Zelvane, EscapeClosingAMenuGivesThePanesBack)
{
    start();
    CStatusBar& bar = frame()->m_wndStatusBar;
    UINT id, style;
    int before, during = 0, after;
    bar.GetPaneInfo(0, id, style, before);
    // Through the menu bar as a user does: one menu opened, the pointer on an item, the next
    // menu opened (the pane spans the bar now), then Escape.
    QMenuBar* menus = mfc_testing::menuBarOf(frame()->m_hWnd);
    ASSERT_NE(menus, nullptr);
    // Waits for a popup by turning the event loop. The limit of 200 is a number of rounds, not a
    // time, as a round ends early when no events are pending; the result tells whether a popup
    // came.
    const auto popupOpen = [] {
        for (int i = 0; i < 200 && !QApplication::activePopupWidget(); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return QApplication::activePopupWidget() != nullptr;
    };
    menus->setActiveAction(menus->actions().at(0));
    ASSERT_TRUE(popupOpen());
    QMenu* file = menus->actions().at(0)->menu();
    // No real pointer moves offscreen, so the signal it would cause is emitted directly.
    emit file->hovered(file->actions().at(0));
    menus->setActiveAction(menus->actions().at(1));
    ASSERT_TRUE(popupOpen());
    bar.GetPaneInfo(0, id, style, during);
    EXPECT_EQ(during, 16384);
    // The key goes to the popup itself, which has the keyboard while it is open.
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    // Closing posts further events; they must be handled before the width is read again.
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    bar.GetPaneInfo(0, id, style, after);
    EXPECT_EQ(after, before);
    // The panes must all still be there, not just the first at its old width.
    EXPECT_EQ(bar.GetCount(), 4);
}

TEST_F(Zelvane, TheInternetPageEnablesTheProxyFieldsByItsChecks)
{
    start();
    // Set before the page is created, so that its fields start from a proxy switched off.
    theSettings.m_bUseProxy = 0;
    theSettings.m_strProxyPassword = "secret";
    CMyPropertyPage2 page;
    ASSERT_TRUE(page.Create(IDD_PROPPAGE_INTERNET, frame()));
    auto enabled = [&](int id) { return page.GetDlgItem(id)->IsWindowEnabled() != FALSE; };
    for (int id :
        { IDC_PROXY_SERVER, IDC_PROXY_PORT, IDC_AUTHENTICATION, IDC_PROXY_USER, IDC_PROXY_PASSWORD })
        EXPECT_FALSE(enabled(id)) << id;
    page.CheckDlgButton(IDC_USE_PROXY, BST_CHECKED);
    // CheckDlgButton changes the mark without notifying the page, so the click message that
    // updates the fields is sent separately.
    page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_USE_PROXY, BN_CLICKED), 0);
    EXPECT_TRUE(enabled(IDC_PROXY_SERVER));
    EXPECT_TRUE(enabled(IDC_PROXY_PORT));
    EXPECT_TRUE(enabled(IDC_AUTHENTICATION));
    // User and password need both checks: with the proxy on but authentication off they stay
    // disabled.
    EXPECT_FALSE(enabled(IDC_PROXY_USER));
    page.CheckDlgButton(IDC_AUTHENTICATION, BST_CHECKED);
    page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_AUTHENTICATION, BN_CLICKED), 0);
    EXPECT_TRUE(enabled(IDC_PROXY_USER));
    EXPECT_TRUE(enabled(IDC_PROXY_PASSWORD));
    // The password entry keeps what the settings can store: 79 bytes of whole characters.
    page.SetDlgItemText(IDC_PROXY_PASSWORD, std::string(100, 'p').c_str());
    CString typed;
    page.GetDlgItemText(IDC_PROXY_PASSWORD, typed);
    EXPECT_EQ(typed, CString(std::string(79, 'p')));
    std::string accents;
    // Each accented letter takes two bytes, 158 in all. A cut at 79 bytes would split the 40th
    // letter, so 39 letters, 78 bytes, are kept.
    for (int i = 0; i < 79; ++i)
        accents += "\xc3\xa9";
    page.SetDlgItemText(IDC_PROXY_PASSWORD, accents.c_str());
    page.GetDlgItemText(IDC_PROXY_PASSWORD, typed);
    EXPECT_EQ(typed, CString(accents.substr(0, 78)));
    page.SetDlgItemText(IDC_PROXY_SERVER, "proxy.example");
    page.SetDlgItemText(IDC_PROXY_PORT, "3128");
    // Carries the fields over to the settings; the values below are read from there, not from the
    // page.
    page.OnOK();
    EXPECT_EQ(theSettings.m_bUseProxy, 1);
    EXPECT_EQ(theSettings.m_bUseAuthentication, 1);
    EXPECT_EQ(theSettings.m_nProxyPort, 3128);
    EXPECT_EQ(theSettings.m_strProxyAddress, CString("proxy.example"));
    page.DestroyWindow();
}

TEST_F(Zelvane, TheAlignmentAndDefaultPagesStoreTheirValues)
{
    start();
    CMyPropertyPage1 alignment;
    ASSERT_TRUE(alignment.Create(IDD_PROPPAGE_ALIGNMENT, frame()));
    alignment.SetDlgItemText(IDC_OFFSET_X, "100"); // the end of the arrows' range
    alignment.SetDlgItemText(IDC_EXPAND_HEIGHT, "-3");
    // This page stores its values through OnOK, the defaults page below through OnApply, so both
    // ways are covered.
    alignment.OnOK();
    EXPECT_EQ(theSettings.m_nOffsetX, 100);
    EXPECT_EQ(theSettings.m_nExpandHeight, -3);
    alignment.DestroyWindow();

    // Fixes the style the page opens with; 0 is the solid line, and choosing the dashed one must
    // store 1.
    theSettings.m_nBorderLineStyle = 0;
    CMyPropertyPage3 defaults;
    ASSERT_TRUE(defaults.Create(IDD_PROPPAGE_DEFAULT, frame()));
    EXPECT_TRUE(defaults.IsDlgButtonChecked(IDC_BORDER_SOLID));
    defaults.CheckRadioButton(IDC_BORDER_SOLID, IDC_BORDER_DASHED, IDC_BORDER_DASHED);
    defaults.CheckDlgButton(IDC_PRINT_BACK, BST_UNCHECKED);
    defaults.OnApply();
    EXPECT_EQ(theSettings.m_nBorderLineStyle, 1);
    EXPECT_EQ(theSettings.m_bPrintBack, 0);
    defaults.DestroyWindow();
}

TEST_F(Zelvane, TheSettingsSheetOpensWithoutApply)
{
    start();
    // Both start at the failing value, so the test cannot pass if the timer's function never meets
    // the sheet.
    bool found = false, apply = true;
    // The sheet is modal and the command below returns only when it closes. The check is therefore
    // queued first and runs inside the sheet's own event loop.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->windowTitle() == "Settings...") {
                found = true;
                auto* box = w->findChild<QDialogButtonBox*>();
                apply = box && box->button(QDialogButtonBox::Apply);
                // Without this click the sheet would stay open and the test would hang.
                box->button(QDialogButtonBox::Cancel)->click();
            }
        }
    });
    frame()->SendMessage(WM_COMMAND, ID_SETTINGS);
    EXPECT_TRUE(found);
    EXPECT_FALSE(apply);
}

} // namespace

TEST_F(Zelvane, AnEditThroughThePropertyBarIsOneUndoStepOfTheDocument)
{
    start();
    auto* view = static_cast<CZelvaneView*>(frame()->GetActiveView());
    CZelvaneDoc* doc = view->GetDocument();
    auto* shape = new CShape(CRect(100, -200, 1100, -900), CShape::rectangle, RGB(1, 2, 3), RGB(4, 5, 6));
    // The test does not delete the shape; it is left to the document from here.
    doc->AddObject(shape);
    view->SelectObject(shape);
    CObjPropertyBar& bar = frame()->m_wndObjPropertyBar;
    EXPECT_EQ(bar.CurrentObject(), shape);
    CObjPropDlg* dialog = bar.Dialog(CObjPropertyBar::kShape);
    ASSERT_TRUE(dialog->IsWindowVisible());

    // Counted after the shape was added, so a step made by that is not taken for the edit's.
    const int steps = (int)doc->m_undo.GetCount();
    CWnd* x = dialog->GetDlgItem(IDC_PROP_X);
    x->SetWindowText("700");
    // Leaving the field is what applies the edit. Setting its text does not move the focus, so the
    // message is sent by hand.
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PROP_X, EN_KILLFOCUS), (LPARAM)x->m_hWnd);
    EXPECT_EQ(shape->m_x, 700);
    EXPECT_EQ((int)doc->m_undo.GetCount(), steps + 1);
    EXPECT_TRUE(doc->IsModified());

    // Undo restores the page: the bar shows no object that went away.
    frame()->SendMessage(WM_COMMAND, ID_EDIT_UNDO);
    QCoreApplication::processEvents();
    CBaseObject* shown = bar.CurrentObject();
    // The pointer to the shape is not used after the undo, as the restored page may hold other
    // objects. The bar may show nothing, or an object the current page has now.
    EXPECT_TRUE(!shown || IsObjectOfPage(doc->m_pCurPage, shown));
}

// Keys typed into a field of the property bar are the field's: Delete, Shift+Delete and Ctrl+X
// leave the selected object alone; Ctrl+S still saves from there.
TEST_F(Zelvane, KeysTypedIntoAPropertyFieldBelongToTheField)
{
    start();
    auto* view = static_cast<CZelvaneView*>(frame()->GetActiveView());
    CZelvaneDoc* doc = view->GetDocument();
    auto* shape = new CShape(CRect(100, -200, 1100, -900), CShape::rectangle, RGB(1, 2, 3), RGB(4, 5, 6));
    doc->AddObject(shape);
    view->SelectObject(shape);
    CObjPropDlg* dialog = frame()->m_wndObjPropertyBar.Dialog(CObjPropertyBar::kShape);
    ASSERT_TRUE(dialog->IsWindowVisible());
    CWnd* field = dialog->GetDlgItem(IDC_PROP_X);
    field->SetFocus();
    QCoreApplication::processEvents();
    // Offers one key press to the frame while the given modifiers count as held; they are released
    // when the call returns. FALSE means that the frame left the key to the field.
    auto typed = [&](UINT key, std::initializer_list<int> held) {
        mfc_testing::HoldKeys keys(held);
        MSG msg {};
        msg.hwnd = field->m_hWnd;
        msg.message = WM_KEYDOWN;
        msg.wParam = key;
        return frame()->PreTranslateMessage(&msg) != FALSE;
    };
    EXPECT_FALSE(typed(VK_DELETE, {}));
    EXPECT_FALSE(typed(VK_DELETE, { VK_SHIFT }));
    EXPECT_FALSE(typed('X', { VK_CONTROL }));
    EXPECT_FALSE(typed('A', { VK_CONTROL }));
    QCoreApplication::processEvents();
    // The object is still on the page and still selected: Delete and Ctrl+X did not reach it, and
    // Ctrl+A did not change the selection.
    EXPECT_EQ(doc->m_pCurPage->m_objects.GetCount(), 1);
    EXPECT_EQ(doc->m_pCurPage->m_selection.GetCount(), 1);
    // Function keys and other commands are the frame's.
    EXPECT_FALSE(IsEditKeyMessage(nullptr));
    MSG save {};
    save.hwnd = field->m_hWnd;
    save.message = WM_KEYDOWN;
    save.wParam = 'S';
    // Stays held until the end of the test, so the check below sees Ctrl+S and not a plain S,
    // which would be typing.
    mfc_testing::HoldKeys control({ VK_CONTROL });
    EXPECT_FALSE(IsEditKeyMessage(&save));
}

// The menu texts are the program's own: no added mnemonics or key names.
TEST_F(Zelvane, TheMenuItemsCarryTheirOwnTexts)
{
    CMenu menu;
    // Loaded straight from the resources without starting the program, so what the running frame
    // does to its menus plays no part.
    ASSERT_TRUE(menu.LoadMenu(IDR_MAINFRAME));
    const struct {
        UINT id;
        const char* text;
    } items[] = {
        { ID_EDIT_DELETE, "&Delete" },
        { ID_CHANGE_LABEL_STOCK, "Change Label Stock..." },
        { ID_EDIT_TRACKS, "Edit Tracks Information..." },
        { ID_EXPORT_LAYOUT, "Export As Layouts..." },
        { ID_EXPORT_IMAGES, "Export Cover As Images..." },
        { ID_SHOW_GRID, "Show/Hide Grid" },
        { ID_HELP_CONTENTS, "Contents\tF1" },
        { ID_HELP_TECH_SUPPORT, "Tech Support" },
        { ID_HELP_HOMEPAGE, "HomePage" },
        { ID_EDIT_UNDO, "&Undo\tCtrl+Z" },
        { ID_EDIT_REDO, "Redo\tCtrl+Y" },
    };
    for (const auto& item : items) {
        CString text;
        // By command, an item is found in whichever submenu holds it. A tab in the text separates
        // the name from the key shown beside it.
        menu.GetMenuString(item.id, text, MF_BYCOMMAND);
        EXPECT_EQ(std::string(text), item.text) << item.id;
    }
}
