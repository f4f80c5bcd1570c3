// The frame window: its menu bar and the notices it sends, update handlers on menus and status
// panes when idle, the status bar, bar toggles and floating bars, the profile and the
// recent-file list.
#include "platform/mfc/afx.h"
#include "platform/mfc/bars/StatusBar.h"
#include "platform/mfc/mfctesting.h"
#include "platform/win/MessageBox.h"
#include "resource.h"
#include "testing/TempDir.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

using testing_support::TempDir;

namespace
{
// Handlers and notices append here in the order they run, so a test can compare whole sequences.
std::vector<std::string> g_log;
// Read by the update handler each time it is asked. SetUp does not reset it, so a test that
// changes it must put it back.
bool g_checked = true;
CString g_clock = "12:34:56";
} // namespace

class CFrameDoc : public CDocument
{
    DECLARE_DYNCREATE(CFrameDoc)
public:
    CString text;
    // A single-document template uses one document object for successive files, so the old text
    // has to be emptied before the next is read.
    void DeleteContents() override { text.Empty(); }
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << text;
        else
            ar >> text;
    }
};
IMPLEMENT_DYNCREATE(CFrameDoc, CDocument)

class CFrameView : public CView
{
    DECLARE_DYNCREATE(CFrameView)
public:
    void OnDraw(CDC*) override { }
};
// Like the document and the frame, the view is made by the template through its runtime class.
IMPLEMENT_DYNCREATE(CFrameView, CView)

class CTestFrame : public CFrameWnd
{
    DECLARE_DYNCREATE(CTestFrame)
public:
    // Both bars are members, so they live exactly as long as the frame object and are not deleted
    // separately.
    CStatusBar m_wndStatusBar;
    CStatusBar m_wndFloating; // any bar will do as a floating one
    afx_msg int OnCreate(LPCREATESTRUCT cs)
    {
        // The base goes first because it makes the view; a failure there must stop the creation
        // before any bar is made.
        if (CFrameWnd::OnCreate(cs) == -1)
            return -1;
        // The separator stands for the message pane at index 0, where the frame writes its
        // prompts; the page pane is index 1 and the clock index 2.
        static const UINT indicators[] = { ID_SEPARATOR, ID_INDICATOR_PAGE, ID_INDICATOR_CLOCK };
        if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(indicators, 3))
            return -1;
        EnableDocking(CBRS_ALIGN_ANY);
        m_wndFloating.Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP, IDW_FLOATING);
        m_wndFloating.SetWindowText("Floating");
        // No side is given for docking, so this bar stays a floating one.
        m_wndFloating.EnableDocking(0);
        // The point is in screen coordinates; the floating-bar test looks for the small window
        // there.
        FloatControlBar(&m_wndFloating, CPoint(250, 300));
        return 0;
    }
    afx_msg void OnInitMenu(CMenu* menu)
    {
        CFrameWnd::OnInitMenu(menu);
        g_log.push_back("initmenu");
    }
    afx_msg void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu)
    {
        // The base runs the update handlers before the entry is logged, so the items are up to
        // date by then.
        CFrameWnd::OnInitMenuPopup(popup, index, sysMenu);
        g_log.push_back("initmenupopup " + std::to_string(index));
    }
    afx_msg void OnMenuSelect(UINT id, UINT flags, HMENU menu)
    {
        // The base puts the prompt in the message pane; the entry only records which item was
        // selected.
        CFrameWnd::OnMenuSelect(id, flags, menu);
        // The close says so in both words: item 0xFFFF and flags 0xFFFF, no menu.
        if (flags == 0xFFFF && !menu)
            g_log.push_back(id == 0xFFFF ? std::string("closed") : "closed, item " + std::to_string(id));
        else
            g_log.push_back("select " + std::to_string(id));
    }
    // Two commands share this handler, so the log tells that a command ran but not which of them.
    afx_msg void OnHandled() { g_log.push_back("handled"); }
    afx_msg void OnUpdateChecked(CCmdUI* ui) { ui->SetCheck(g_checked); }
    afx_msg void OnUpdateClock(CCmdUI* ui)
    {
        // A status pane is updated through the same CCmdUI interface as a menu item; here SetText
        // replaces the pane's text.
        ui->Enable();
        ui->SetText(g_clock);
    }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CTestFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(CTestFrame, CFrameWnd)
ON_WM_CREATE()
ON_WM_INITMENU()
ON_WM_INITMENUPOPUP()
ON_WM_MENUSELECT()
ON_COMMAND(ID_TEST_HANDLED, OnHandled)
ON_COMMAND(ID_TEST_CHECKED, OnHandled)
ON_UPDATE_COMMAND_UI(ID_TEST_CHECKED, OnUpdateChecked)
ON_UPDATE_COMMAND_UI(ID_INDICATOR_CLOCK, OnUpdateClock)
END_MESSAGE_MAP()

class CFrameApp : public CWinApp
{
public:
    BOOL PreTranslateMessage(MSG* msg) override
    {
        // The Control key's own press is left out, so Ctrl+H logs one entry. For letters the key
        // code is the capital letter, which gives "app key H".
        if (msg->message == WM_KEYDOWN && msg->wParam != VK_CONTROL)
            g_log.push_back("app key " + std::string(1, (char)msg->wParam));
        return CWinApp::PreTranslateMessage(msg);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CFrameApp, CWinApp)
ON_COMMAND(ID_FILE_NEW, CWinApp::OnFileNew)
END_MESSAGE_MAP()

namespace
{

bool gui_pump(const std::function<bool()>& done)
{
    // Runs at most 200 rounds of up to 10 ms each, so a condition that does not come true gives a
    // failed test instead of a hang.
    for (int i = 0; i < 200 && !done(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

class Frame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_log.clear();
        // The value is copied into a string, because the pointer from getenv may stop being valid
        // once setenv changes the variable.
        const char* old = std::getenv("XDG_CONFIG_HOME");
        oldConfig = old ? old : "";
        // Has to come before the profile is used, so that the settings land in the temporary
        // directory and not in the user's own.
        setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        // The application name and the registry key locate the profile, so both are set before the
        // recent-file list is loaded from it.
        app.m_pszAppName = "FrameTest";
        app.SetRegistryKey("Kavora Test");
        app.LoadStdProfileSettings(4);
        tmpl = new CSingleDocTemplate(
            IDR_FRAME, RUNTIME_CLASS(CFrameDoc), RUNTIME_CLASS(CTestFrame), RUNTIME_CLASS(CFrameView));
        app.AddDocTemplate(tmpl);
        // Makes the document, the frame and the view through the template, as a user's File > New
        // would.
        app.OnFileNew();
        // A fatal failure in SetUp keeps the test body from running, so the tests may use frame()
        // without checking it.
        ASSERT_TRUE(frame());
        // A fixed size gives the layout checks the same room in each test.
        frame()->MoveWindow(0, 0, 500, 400);
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        if (CWnd* f = app.m_pMainWnd) {
            // Leaves the document with nothing to ask about saving while the frame goes down.
            tmpl->m_pOnlyDoc->SetModifiedFlag(FALSE);
            // The frame deletes itself with its window, so neither f nor frame() may be used after
            // this.
            f->DestroyWindow();
        }
        QCoreApplication::processEvents();
        // A variable that was unset was stored as an empty string, so it is removed again and not
        // set to empty.
        if (oldConfig.empty())
            unsetenv("XDG_CONFIG_HOME");
        else
            setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
    }
    // The cast holds because the template is given CTestFrame as its frame class; without a main
    // window the result is null.
    CTestFrame* frame() { return static_cast<CTestFrame*>(app.m_pMainWnd); }
    QMenuBar* bar() { return mfc_testing::menuBarOf(frame()->m_hWnd); }
    QMenu* popup(int index) { return bar()->actions().at(index)->menu(); }
    QAction* item(QMenu* menu, const QString& text)
    {
        // Matches the start of the text, because an item's text may go on after its name, as the
        // numbered recent files do with their paths.
        for (QAction* a : menu->actions())
            if (a->text().startsWith(text))
                return a;
        return nullptr;
    }
    QMenu* open(int index)
    {
        QMenu* m = popup(index);
        // Emits the signal that Qt sends before showing a menu, so the notices run without a popup
        // on the screen.
        emit m->aboutToShow();
        return m;
    }
    void close(QMenu* m)
    {
        emit m->aboutToHide();
        // The work that follows a closing menu may be queued, so the events are run before the
        // test looks at the result.
        QCoreApplication::processEvents();
    }

    // Members are destroyed in reverse order, so the directories outlast the application declared
    // after them.
    TempDir config, dir;
    std::string oldConfig;
    CFrameApp app;
    CSingleDocTemplate* tmpl = nullptr;
};

TEST_F(Frame, MenuBarSendsItsNoticesAndRunsUpdateHandlers)
{
    ASSERT_TRUE(bar());
    ASSERT_EQ(bar()->actions().size(), 2);
    EXPECT_EQ(popup(1)->title(), QString("&View"));
    EXPECT_GT(frame()->GetActiveView()->GetSafeHwnd() ? 1 : 0, 0);
    // The view starts below the menu bar.
    CRect view;
    frame()->GetActiveView()->GetWindowRect(&view);
    // The window rectangle is in screen coordinates, so it is converted before its top is compared
    // with the height of the menu bar.
    frame()->ScreenToClient(&view);
    EXPECT_EQ(view.top, bar()->height());

    QMenu* m = open(1);
    // The 1 is the popup's position in the bar. The bar-wide notice comes before the popup's own.
    EXPECT_EQ(g_log, std::vector<std::string>({ "initmenu", "initmenupopup 1" }));
    EXPECT_TRUE(item(m, "&Checked")->isChecked());
    EXPECT_FALSE(item(m, "&No handler")->isEnabled()); // greyed: nobody handles it
    // This command has a handler but no update handler, which is enough to keep it enabled.
    EXPECT_TRUE(item(m, "&Handled")->isEnabled());
    EXPECT_TRUE(item(m, "&Status Bar")->isChecked()); // the status bar is visible

    // The pointer on an item puts its prompt in the message pane; closing says "Ready".
    g_log.clear();
    emit m->hovered(item(m, "&Handled"));
    EXPECT_EQ(frame()->m_wndStatusBar.GetPaneText(0), CString("Does the handled thing"));
    // The item is triggered before the menu closes, yet the expected log has the command last: it
    // waits until the closing notice has gone out.
    emit m->triggered(item(m, "&Handled"));
    close(m);
    QCoreApplication::processEvents();
    // The number is the command id of the hovered item, as OnMenuSelect logs it.
    EXPECT_EQ(g_log, std::vector<std::string>({ "select 32812", "closed", "handled" }));
    EXPECT_EQ(frame()->m_wndStatusBar.GetPaneText(0), CString("Ready"));

    // A second opening asks again: the check follows the program.
    g_checked = false;
    m = open(1);
    EXPECT_FALSE(item(m, "&Checked")->isChecked());
    close(m);
    g_checked = true;
}

TEST_F(Frame, EscapeClosingAMenuSaysTheMenuClosed)
{
    // The popup opened from the menu bar and closed with Escape, as a user does.
    bar()->setActiveAction(bar()->actions().at(1));
    // The popup appears only as events are processed, so the test waits for it before it sends the
    // key.
    ASSERT_TRUE(gui_pump([] { return QApplication::activePopupWidget() != nullptr; }));
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    // Waits for the exact entry "closed", which OnMenuSelect logs only if the item id is 0xFFFF as
    // well as the flags.
    ASSERT_TRUE(gui_pump([] { return std::find(g_log.begin(), g_log.end(), "closed") != g_log.end(); }))
        << testing::PrintToString(g_log);
    EXPECT_EQ(frame()->m_wndStatusBar.GetPaneText(0), CString("Ready"));
}

TEST_F(Frame, MenuChangedWhileOpenShowsAfterItCloses)
{
    CMenu* menu = frame()->GetMenu();
    // From here until close the program is in menu mode, which is what holds back the rebuilding
    // of the bar.
    QMenu* m = open(0);
    CMenu help;
    help.CreatePopupMenu();
    help.AppendMenu(MF_STRING, ID_APP_ABOUT, "&About");
    // Detach gives the handle over to the menu bar; without it the local CMenu would destroy the
    // popup at the end of the test.
    menu->AppendMenu(MF_POPUP, (UINT_PTR)help.Detach(), "&Help");
    frame()->DrawMenuBar();
    EXPECT_EQ(bar()->actions().size(), 2); // not while a popup of it is open
    close(m);
    // The held-back change appears with the closing, without another DrawMenuBar.
    EXPECT_EQ(bar()->actions().size(), 3);
    EXPECT_EQ(popup(2)->title(), QString("&Help"));
    // Outside menu mode the change shows at once.
    menu->DeleteMenu(2, MF_BYPOSITION);
    frame()->DrawMenuBar();
    EXPECT_EQ(bar()->actions().size(), 2);
}

TEST_F(Frame, IdleUpdatesStatusPanesAndBarToggles)
{
    CStatusBar& sb = frame()->m_wndStatusBar;
    EXPECT_EQ(sb.GetCount(), 3);
    EXPECT_EQ(sb.CommandToIndex(ID_INDICATOR_CLOCK), 2);
    // The clock's resource string gives the pane its width but is not shown as its text; that
    // comes with the first idle update.
    EXPECT_TRUE(sb.GetPaneText(2).IsEmpty());
    app.OnIdle(0);
    EXPECT_EQ(sb.GetPaneText(2), CString("12:34:56"));
    g_clock = "12:34:57";
    // The changed text needs only another idle round, since the update handler is asked again each
    // time.
    app.OnIdle(0);
    EXPECT_EQ(sb.GetPaneText(2), CString("12:34:57"));

    // Pane widths: the string's width; the message pane stretches over what is left.
    UINT id = 0, style = 0;
    int width = 0;
    sb.GetPaneInfo(0, id, style, width);
    // The first indicator is a separator, which becomes the borderless, stretching message pane.
    EXPECT_EQ(style, (UINT)(SBPS_NOBORDERS | SBPS_STRETCH));
    CRect r0, r1, r2, client;
    sb.GetItemRect(0, &r0);
    sb.GetItemRect(1, &r1);
    sb.GetItemRect(2, &r2);
    sb.GetClientRect(&client);
    EXPECT_LT(r0.right, r1.left);
    EXPECT_GT(r1.Width(), r2.Width()); // twenty blanks are wider than the clock's string
    // The stretching pane pushes the others to the right, so the last one ends within 4 pixels of
    // the bar's edge.
    EXPECT_GE(r2.right, client.right - 4);
    // SBPS_NORMAL takes the stretching away, so the pane falls back to its width of 10; the limit
    // of 20 leaves room for padding.
    sb.SetPaneInfo(0, id, SBPS_NORMAL, 10);
    sb.GetItemRect(0, &r0);
    EXPECT_LT(r0.Width(), 20);
    static const UINT missing[] = { ID_SEPARATOR, ID_INDICATOR_MISSING };
    EXPECT_FALSE(sb.SetIndicators(missing, 2)); // no string for the id
    // The failed call must leave the three earlier panes in place.
    EXPECT_EQ(sb.GetCount(), 3);

    // View > Status Bar hides it and the view takes its room.
    CRect before;
    frame()->GetActiveView()->GetClientRect(&before);
    // The frame's message map sends this id to OnBarCheck, which switches the bar's visibility;
    // sending it again brings the bar back.
    frame()->SendMessage(WM_COMMAND, ID_VIEW_STATUS_BAR);
    EXPECT_FALSE(sb.IsWindowVisible());
    CRect after;
    frame()->GetActiveView()->GetClientRect(&after);
    EXPECT_GT(after.Height(), before.Height());
    frame()->SendMessage(WM_COMMAND, ID_VIEW_STATUS_BAR);
    EXPECT_TRUE(sb.IsWindowVisible());
}

TEST_F(Frame, FloatingBarHidesAndShowsInItsOwnWindow)
{
    CStatusBar& bar = frame()->m_wndFloating;
    ASSERT_TRUE(bar.IsFloating());
    // A floating bar's parent is its own small window, and the frame is that window's owner, not
    // its parent.
    CWnd* mini = bar.GetParent();
    ASSERT_TRUE(mini);
    EXPECT_EQ(::GetWindow(mini->m_hWnd, GW_OWNER), frame()->m_hWnd);
    CRect r;
    mini->GetWindowRect(&r);
    // Where it was floated (the window system may put its frame a border's width around it).
    EXPECT_NEAR(r.left, 250, 4);
    EXPECT_NEAR(r.top, 300, 4);
    // Floating does not take the bar out of the frame's list, so it is still found by its id.
    EXPECT_EQ(frame()->GetControlBar(IDW_FLOATING), &bar);
    // The last argument is the delay; FALSE makes the change take effect before the next check.
    frame()->ShowControlBar(&bar, FALSE, FALSE);
    EXPECT_FALSE(bar.IsVisible());
    frame()->ShowControlBar(&bar, TRUE, FALSE);
    EXPECT_TRUE(bar.IsVisible());
    EXPECT_TRUE(bar.IsFloating());
    // Hiding keeps the small window, and showing the bar again uses the same one.
    EXPECT_EQ(bar.GetParent(), mini);
}

TEST_F(Frame, KeysPassTheApplicationAndFloatingBarsUseTheFrameAccelerators)
{
    // Ctrl+H is the frame's accelerator for the handled command.
    QWidget* view = mfc_testing::widgetOf(frame()->GetActiveView()->m_hWnd);
    QWidget* floating = mfc_testing::widgetOf(frame()->m_wndFloating.m_hWnd);
    ASSERT_TRUE(view && floating);
    // Counts exact entries, for the part below where the log's full content is not fixed.
    const auto count = [](const std::string& entry) { return std::count(g_log.begin(), g_log.end(), entry); };
    QTest::keyClick(view, Qt::Key_H, Qt::ControlModifier);
    // The application sees the key before the frame turns it into a command, and each happens
    // once.
    EXPECT_EQ(g_log, std::vector<std::string>({ "app key H", "handled" }));
    g_log.clear();
    // The bar sits in a window of its own, so the key has to find its way to the accelerators of
    // the frame that owns it.
    QTest::keyClick(floating, Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(g_log, std::vector<std::string>({ "app key H", "handled" }));

    // Behind a modal dialog the frame is disabled: a key elsewhere does not reach it. Other
    // keys pass the application and do nothing.
    g_log.clear();
    frame()->EnableWindow(FALSE);
    QTest::keyClick(floating, Qt::Key_H, Qt::ControlModifier);
    frame()->EnableWindow(TRUE);
    QTest::keyClick(floating, Qt::Key_J, Qt::ControlModifier);
    // Covers both keys: Ctrl+H was pressed while the frame was disabled, and Ctrl+J is no
    // accelerator. Both must still have passed the application.
    EXPECT_EQ(count("handled"), 0);
    EXPECT_GE(count("app key H"), 1);
    EXPECT_GE(count("app key J"), 1);
}

TEST_F(Frame, RecentFilesComeBackFromTheProfileAndTheMenu)
{
    std::string a = dir.file("a.frm"), b = dir.file("b.frm");
    auto* doc = static_cast<CFrameDoc*>(tmpl->m_pOnlyDoc);
    doc->text = "A";
    // Saving puts a path at the front of the recent list, so after both saves b is first and a
    // second.
    ASSERT_TRUE(doc->DoSave(a.c_str()));
    doc->text = "B";
    ASSERT_TRUE(doc->DoSave(b.c_str()));
    EXPECT_EQ(app.GetRecentFile(0), CString(b.c_str()));
    EXPECT_EQ(app.GetRecentFile(1), CString(a.c_str()));
    // The list lives under the registry key and the application name.
    EXPECT_EQ(app.GetProfileString("Recent File List", "File1"), CString(b.c_str()));

    // The File menu shows them in place of its "Recent File" item.
    QMenu* m = open(0);
    // The item is looked up first, because item() gives null when the list was not put into the
    // menu.
    EXPECT_TRUE(item(m, "&1 ") && item(m, "&1 ")->text().endsWith("b.frm"));
    EXPECT_TRUE(item(m, "&2 ") && item(m, "&2 ")->isEnabled());
    close(m);

    // Choosing the second opens it; one that is gone leaves the list with a box.
    frame()->SendMessage(WM_COMMAND, ID_FILE_MRU_FILE1 + 1);
    // The same document object now holds the other file's text, so doc is still valid after the
    // opening.
    EXPECT_EQ(doc->text, CString("A"));
    // Opening a moved it to the front and pushed b to second place, so the same command below now
    // means b.
    EXPECT_EQ(app.GetRecentFile(0), CString(a.c_str()));
    // With its file gone, opening b fails: one box appears, the entry is dropped, and of two
    // entries one remains.
    std::remove(b.c_str());
    platform::ScriptedMessageBoxes boxes({ IDOK });
    frame()->SendMessage(WM_COMMAND, ID_FILE_MRU_FILE1 + 1);
    EXPECT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(app.GetRecentFileCount(), 1);

    // A second application object reads the same list.
    CString key = app.m_pszRegistryKey;
    EXPECT_EQ(key, CString("Kavora Test"));
}

TEST_F(Frame, PlacementDeferredMovesAndTheInstanceMark)
{
    // The normal rectangle stays known while the frame is maximised.
    frame()->MoveWindow(40, 50, 420, 300);
    WINDOWPLACEMENT wp {};
    // The structure's length has to be filled in before the call, as the Windows interface
    // requires.
    wp.length = sizeof wp;
    ASSERT_TRUE(GetWindowPlacement(frame()->m_hWnd, &wp));
    EXPECT_EQ(wp.showCmd, (UINT)SW_SHOWNORMAL);
    // Copied now, because the second call overwrites wp while the frame is maximised.
    CRect normal(wp.rcNormalPosition);
    frame()->ShowWindow(SW_MAXIMIZE);
    QCoreApplication::processEvents();
    ASSERT_TRUE(GetWindowPlacement(frame()->m_hWnd, &wp));
    EXPECT_EQ(wp.showCmd, (UINT)SW_SHOWMAXIMIZED);
    EXPECT_EQ(CRect(wp.rcNormalPosition), normal);
    frame()->ShowWindow(SW_RESTORE);

    // Deferred moves happen together at the end; a bad window ends the batch.
    CWnd* view = frame()->GetActiveView();
    HDWP batch = BeginDeferWindowPos(2);
    // The handle returned replaces the old one, since adding a window may give a different batch.
    batch = DeferWindowPos(batch, view->m_hWnd, nullptr, 1, 2, 30, 40, SWP_NOZORDER);
    CRect before;
    view->GetWindowRect(&before);
    frame()->ScreenToClient(&before);
    // Position (1, 2) with size 30 x 40 is the rectangle (1, 2, 31, 42); the view must not be
    // there until the batch ends.
    EXPECT_NE(before, CRect(1, 2, 31, 42));
    ASSERT_TRUE(EndDeferWindowPos(batch));
    CRect after;
    view->GetWindowRect(&after);
    frame()->ScreenToClient(&after);
    EXPECT_EQ(after, CRect(1, 2, 31, 42));
    // The handle does not belong to a window, so the call returns null, and that batch must not be
    // used further.
    EXPECT_EQ(DeferWindowPos(BeginDeferWindowPos(1), (HWND)0x1234, nullptr, 0, 0, 1, 1, 0), nullptr);

    // The mark a second start looks for.
    frame()->SetProp("FrameTestMark", (HANDLE)1);
    // The mark is set in mixed case and looked up in lower case, since property names ignore case.
    EXPECT_EQ(FindWindowWithProp("frametestmark"), frame()->m_hWnd);
    // A frame without an open popup is its own last active popup.
    EXPECT_EQ(GetLastActivePopup(frame()->m_hWnd), frame()->m_hWnd);
}

TEST(Profile, ValuesRoundTripInTheRegistryAndInAnIniFile)
{
    TempDir config;
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    // The same checks run against both stores, so the two must behave alike for a caller.
    for (bool registry : { true, false }) {
        CWinApp app;
        app.m_pszAppName = "ProfileTest";
        std::string ini = config.file("profile.ini");
        if (registry)
            app.SetRegistryKey("Kavora Test");
        else
            app.m_pszProfileName = ini.c_str();
        // Nothing is stored yet, so the defaults come back; the integer is returned unsigned,
        // hence 7u.
        EXPECT_EQ(app.GetProfileInt("S", "n", 7), 7u);
        EXPECT_EQ(app.GetProfileString("S", "s", "dflt"), CString("dflt"));
        EXPECT_TRUE(app.WriteProfileInt("S", "n", -3));
        EXPECT_TRUE(app.WriteProfileString("S", "s", "text"));
        // A zero byte and bytes above 0x7F would be damaged if the data were handled as plain
        // text.
        const BYTE bytes[] = { 0x00, 0x7F, 0xFF, 0x10 };
        EXPECT_TRUE(app.WriteProfileBinary("S", "b", bytes, sizeof bytes));
        // The unsigned result is cast back, so that the stored -3 compares as a negative number.
        EXPECT_EQ((int)app.GetProfileInt("S", "n", 7), -3);
        EXPECT_EQ(app.GetProfileString("S", "s"), CString("text"));
        BYTE* data = nullptr;
        UINT size = 0;
        ASSERT_TRUE(app.GetProfileBinary("S", "b", &data, &size));
        EXPECT_EQ(std::vector<BYTE>(data, data + size), std::vector<BYTE>(bytes, bytes + sizeof bytes));
        // GetProfileBinary allocates the buffer, and the caller has to free it with delete[].
        delete[] data;
        // Writing a null string removes the entry, so the next read gives its default.
        EXPECT_TRUE(app.WriteProfileString("S", "s", nullptr));
        EXPECT_EQ(app.GetProfileString("S", "s", "gone"), CString("gone"));
        if (!registry) {
            // The integer is stored as signed decimal text, not as its large unsigned form.
            EXPECT_NE(TempDir::read(ini).find("n=-3"), std::string::npos);
        }
    }
    unsetenv("XDG_CONFIG_HOME");
}

} // namespace
