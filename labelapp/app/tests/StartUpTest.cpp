// Start-up through the real application: the page tabs under the view, the command line
// (new document, a named file, a missing file, an embedded run) and Print Setup.
#include "labelapp/app/tests/ZelvaneTesting.h"
#include "labelapp/tabs/WndTab.h"
#include "labelapp/view/ZelvaneView.h"
#include "labeldoc/objects/Shape.h"
#include "platform/mfc/mfctesting.h"
#include "platform/win/MessageBox.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using zelvane_test::Zelvane;

namespace
{

// While it lives, the program's command line is `args` (after the program name).
class CommandLine
{
public:
    // The previous count and vector are saved in the initialiser list, before the body overwrites
    // the globals. With args { "-Embedding" }, args_ becomes { "zelvane", "-Embedding" }, argv_
    // holds two pointers and a null, and __argc is 2.
    explicit CommandLine(std::vector<std::string> args)
        : args_(std::move(args))
        , oldArgc_(__argc)
        , oldArgv_(__argv)
    {
        args_.insert(args_.begin(), "zelvane");
        // The pointers are taken after the insertion above, once args_ has its final size.
        // Inserting at the front moves the strings, and a short string keeps its text inside the
        // object, so a pointer taken earlier would go stale.
        for (std::string& a : args_)
            argv_.push_back(a.data());
        // By C convention argv ends in a null pointer that argc does not count, hence __argc is
        // taken from args_ and not from argv_.
        argv_.push_back(nullptr);
        __argc = (int)args_.size();
        __argv = argv_.data();
    }
    // Runs before the members are destroyed, so the globals do not point into freed strings.
    // Nested lifetimes must end in reverse order for the right values to come back.
    ~CommandLine()
    {
        __argc = oldArgc_;
        __argv = oldArgv_;
    }
    // A copied argv_ would still point at the first object's strings, and the globals would be
    // restored twice.
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

private:
    std::vector<std::string> args_;
    std::vector<char*> argv_;
    int oldArgc_;
    char** oldArgv_;
};

// The window's rectangle in client coordinates of its parent, which must exist. It allows a
// child's place to be compared with the parent's client rectangle.
CRect rectInParent(CWnd* wnd)
{
    CRect r;
    wnd->GetWindowRect(&r);
    wnd->GetParent()->ScreenToClient(&r);
    return r;
}

// Every show and hide of a top-level window, with its place when shown.
class ShowRecorder : public QObject
{
public:
    struct Event {
        QWidget* widget;
        bool shown;
        QRect place;
    };
    std::vector<Event> events;
    // Installed on the application object, the filter sees events on their way to other objects
    // too, hence the test for a top-level widget. Returning false lets the event go on to its
    // receiver.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && w->isWindow() && (e->type() == QEvent::Show || e->type() == QEvent::Hide))
            events.push_back({ w, e->type() == QEvent::Show, w->geometry() });
        return false;
    }
};

// The place is written to the ini file before start(), so the frame can read it while it is being
// made. The recorder is installed before start() as well, or the first show would be missed.
TEST_F(Zelvane, TheFrameShowsOnceAtItsSavedPlace)
{
    const char* place[][2] = { { "Left", "40" }, { "Top", "50" }, { "Width", "600" }, { "Height", "400" } };
    for (const auto& entry : place)
        WritePrivateProfileString("MainWindow", entry[0], entry[1], theSettings.GetIniPath());
    ShowRecorder recorder;
    qApp->installEventFilter(&recorder);
    start();
    QCoreApplication::processEvents();
    // Taken off before the checks, so the record covers start-up and not the hide when the frame
    // is destroyed.
    qApp->removeEventFilter(&recorder);
    QWidget* main = mfc_testing::widgetOf(frame()->m_hWnd);
    std::vector<ShowRecorder::Event> seen;
    // Other top-level windows may have been recorded too. The widget is compared by address and
    // not dereferenced, so one that is already gone does no harm.
    for (const auto& e : recorder.events)
        if (e.widget == main)
            seen.push_back(e);
    // Hides are recorded as well, so a show at a default place followed by a hide and a second
    // show would count 3, not 1.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].shown);
    // Where it stands now, as placed, is where it showed.
    EXPECT_EQ(seen[0].place, main->geometry());
    CRect placed;
    frame()->GetWindowRect(&placed);
    EXPECT_EQ(placed.TopLeft(), CPoint(40, 50));
    EXPECT_TRUE(main->isVisible());
}

TEST_F(Zelvane, ThePageTabsUnderTheViewSwitchTheDocumentsPage)
{
    start();
    CsplitterTabWnd& splitter = frame()->m_wndSplitter;
    ASSERT_EQ(splitter.m_tabLabels.GetSize(), 4);
    const char* labels[] = { "Disk", "Front", "Inside", "Back" };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(splitter.m_tabLabels[i], CString(labels[i]));
    auto* view = static_cast<CZelvaneView*>(frame()->GetActiveView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view, splitter.GetPane(0, 0));
    CZelvaneDoc* doc = view->GetDocument();
    EXPECT_EQ(doc->CurrentPageIndex(), 0);

    CwndTab* strip = splitter.m_pTabWnd;
    // The strip is made to paint before its tab widths are checked and before TabLeft() is asked
    // where to click.
    strip->Invalidate();
    strip->UpdateWindow();
    QCoreApplication::processEvents();
    ASSERT_EQ(strip->m_tabWidths.GetSize(), 4);
    // The document starts on page 0, and in the order 2, 3, 1 each page differs from the one
    // before, so a click that did nothing would fail the checks.
    for (int page : { 2, 3, 1 }) {
        // The click has switched the page by the time it returns.
        const int x = strip->TabLeft(page) + strip->Slant() + 5;
        // x lies 5 pixels beyond the slanted edge of the tab, and y = 7 is about half way down the
        // 15-pixel strip.
        strip->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 7));
        EXPECT_EQ(doc->CurrentPageIndex(), page);
        EXPECT_EQ(splitter.m_nCurTab, page);
        // The test runs no message loop that would go idle, so the idle pass is made by hand
        // before the status bar pane is read.
        app_.OnIdle(0);
        EXPECT_EQ(frame()->m_wndStatusBar.GetPaneText(1),
            CMainFrame::PageInfoText(
                doc->StockOfPage(page).m_strName, doc->m_pCurPage->m_nWidth, doc->m_pCurPage->m_nHeight))
            << page;
    }
    // A new document starts again on the first tab and the disc page.
    frame()->SendMessage(WM_COMMAND, ID_FILE_NEW);
    QCoreApplication::processEvents();
    // The last click left page 1 current, so 0 here proves a reset. The doc pointer from before
    // the command is still used: the test relies on the document object being reused.
    EXPECT_EQ(doc->CurrentPageIndex(), 0);
    EXPECT_EQ(splitter.m_nCurTab, 0);

    // The strip keeps 15 pixels at the bottom of the client area however the frame is sized.
    for (CSize size : { CSize(750, 500), CSize(1000, 700), CSize(500, 400) }) {
        frame()->MoveWindow(30, 30, size.cx, size.cy);
        QCoreApplication::processEvents();
        CRect client;
        splitter.GetClientRect(&client);
        // For a client area of 740 by 460 the strip must be (0, 445, 740, 460) and the view (0, 0,
        // 740, 445): they meet at 445 with neither gap nor overlap.
        EXPECT_EQ(rectInParent(strip), CRect(0, client.bottom - 15, client.right, client.bottom));
        EXPECT_EQ(rectInParent(view), CRect(0, 0, client.right, client.bottom - 15));
    }
}

TEST_F(Zelvane, TheCommandLineOpensTheNamedFileAndAMissingOneEndsTheStart)
{
    // A document to open.
    start();
    auto* first = static_cast<CZelvaneView*>(frame()->GetActiveView());
    first->GetDocument()->AddObject(
        new CShape(CRect(100, -200, 1100, -900), CShape::rectangle, RGB(1, 2, 3), RGB(4, 5, 6)));
    const std::string cover = program_.file("cover.zvd");
    ASSERT_TRUE(first->GetDocument()->OnSaveDocument(cover.c_str()));
    // Ends the first run by hand, so that the cases below start from nothing. With m_pMainWnd
    // null, TearDown() does not destroy the frame a second time.
    frame()->DestroyWindow();
    QCoreApplication::processEvents();
    app_.m_pMainWnd = nullptr;
    app_.ExitInstance();

    struct Case {
        std::vector<std::string> args;
        BOOL started;
        bool tipOffered;
        std::string document; // empty: a new one
        size_t boxes;
    };
    const Case cases[] = {
        { {}, TRUE, true, "", 0 },
        { { cover }, TRUE, true, cover, 0 },
        { { "-Embedding" }, TRUE, false, "", 0 },
        { { "/Automation" }, TRUE, false, "", 0 },
        { { program_.file("missing.zvd") }, FALSE, true, "", 1 },
    };
    for (const Case& c : cases) {
        const std::string what = c.args.empty() ? "(none)" : c.args[0];
        CommandLine line(c.args);
        platform::ScriptedMessageBoxes boxes;
        auto app = std::make_unique<CZelvaneApp>();
        app->SetRegistryKey("Kavora Zelvane");
        // Read under the same registry key as the application uses, with 0 when nothing is stored.
        // A value that differs after InitInstance() shows that a tip was read.
        const UINT before = app->GetProfileInt("Tip", "FilePos", 0);
        EXPECT_EQ(app->InitInstance(), c.started) << what;
        // The tip is offered (a tip read, the place after it stored) even when the start failed.
        EXPECT_EQ(app->GetProfileInt("Tip", "FilePos", 0) != before, c.tipOffered) << what;
        EXPECT_EQ(boxes.boxes().size(), c.boxes) << what;
        if (c.started) {
            auto* frame = static_cast<CMainFrame*>(app->m_pMainWnd);
            ASSERT_NE(frame, nullptr) << what;
            auto* view = static_cast<CZelvaneView*>(frame->GetActiveView());
            CZelvaneDoc* doc = view->GetDocument();
            EXPECT_EQ(std::string(doc->GetPathName()), c.document) << what;
            // The saved cover holds the one shape added above, so a count of 1 shows that its
            // content was loaded and not just its name.
            EXPECT_EQ(doc->m_pCurPage->m_objects.GetCount(), c.document.empty() ? 0 : 1) << what;
        }
        // Not tied to c.started, since a failed start may leave a main window too. The window goes
        // before ExitInstance() and before the application object.
        if (CWnd* f = app->m_pMainWnd)
            f->DestroyWindow();
        QCoreApplication::processEvents();
        app->m_pMainWnd = nullptr;
        app->ExitInstance();
    }
}

TEST_F(Zelvane, PrintSetupIsOneOfTheApplicationsCommands)
{
    start();
    // The dialog is answered with Cancel from a script, which must be in place before the command
    // is sent, as SendMessage returns only when the command is done.
    mfc_testing::PrintDialogAnswer cancel;
    cancel.ok = false;
    mfc_testing::scriptPrintDialogs({ cancel });
    frame()->SendMessage(WM_COMMAND, ID_FILE_PRINT_SETUP);
    const auto calls = mfc_testing::printDialogCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].shown);
    EXPECT_TRUE(calls[0].setup);
}

} // namespace
