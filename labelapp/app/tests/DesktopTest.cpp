// The program on a real X server under a window manager (openbox), driven through the X server
// with xdotool as a user drives it: the floating Object Properties bar comes back with its
// restored frame and showing it never minimises the frame, keys typed as a menu or a dialog
// closes reach the view, and the start-up Tip of the Day keeps the frame's menus shut. Run by
// testing/under_window_manager.py (ctest zelvane_desktop); elsewhere these tests skip.
#include "labelapp/app/tests/ZelvaneTesting.h"
#include "labelapp/view/ZelvaneView.h"
#include "labeldoc/objects/Shape.h"
#include "platform/mfc/mfctesting.h"
#include "platform/outside/ChildProcess.h"
#include "testing/gui/GuiSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTimer>
#include <QWindow>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using gui_test::pumpUntil;

namespace
{

// Runs xdotool and waits for it: what it typed waits in the X server's queue while the
// program handles nothing, as behind a busy program.
void xdo(const QStringList& args)
{
    QProcess p;
    p.start("xdotool", args);
    p.waitForFinished(20000);
}

QString num(long n)
{
    return QString::number(n);
}

unsigned long xid(CWnd* w)
{
    return (unsigned long)mfc_testing::widgetOf(w->m_hWnd)->winId();
}

// The X server's answer: the window is mapped and shown (not withdrawn, not iconified).
bool viewable(CWnd* w)
{
    QProcess p;
    p.start("xwininfo", { "-id", "0x" + QString::number(xid(w), 16) });
    p.waitForFinished(20000);
    return p.readAllStandardOutput().contains("IsViewable");
}

// Lets the window manager and the program finish what they were doing.
void settle(int ms = 500)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

class ZelvaneDesktop : public zelvane_test::Zelvane
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != "xcb" || !std::getenv("SUITE_WINDOW_MANAGER"))
            GTEST_SKIP() << "runs under a window manager: ctest -R zelvane_desktop";
        Zelvane::SetUp();
        // A second start of the program finds this process's frame by the program's name.
        app_.m_pszExeName = "zelvane";
    }
    void TearDown() override
    {
        if (frame())
            if (CDocument* doc = frame()->GetActiveDocument())
                doc->SetModifiedFlag(FALSE);
        Zelvane::TearDown();
    }
    void startOnScreen()
    {
        start();
        ASSERT_TRUE(pumpUntil([&] { return viewable(frame()) && viewable(bar()); }, 30000));
        settle();
    }
    CWnd* bar() { return frame()->m_wndObjPropertyBar.m_pMiniFrame; }
    CZelvaneView* view() { return static_cast<CZelvaneView*>(frame()->GetActiveView()); }
    CRect screenRect(CWnd* w)
    {
        CRect r;
        w->GetWindowRect(&r);
        return r;
    }
    // The program itself started again beside this process (which keeps answering it), on
    // this display; it ends once it has brought this process's frame back.
    bool secondStart()
    {
        const std::string program = std::string(SUITE_BINARY_DIR) + "/labelapp/zelvane";
        outside::ChildResult result;
        std::atomic<bool> done { false };
        std::thread runner([&] {
            QElapsedTimer clock;
            clock.start();
            outside::ChildOptions options;
            options.environment = { "XDG_CONFIG_HOME=" + config_.path().string(),
                "XDG_RUNTIME_DIR=" + runtime_.path().string(), "ASAN_OPTIONS=detect_leaks=0" };
            options.cancelled = [&] { return clock.elapsed() > 60000; };
            result = outside::RunChild({ program }, options);
            done = true;
        });
        pumpUntil([&] { return done.load(); }, 120000);
        runner.join();
        return result.succeeded();
    }
};

TEST_F(ZelvaneDesktop, TheFloatingBarComesBackWithItsFrameAndShowingItNeverMinimisesTheFrame)
{
    startOnScreen();
    // The user minimises the frame: the window manager takes its floating bar with it.
    xdo({ "windowminimize", "--sync", num((long)xid(frame())) });
    ASSERT_TRUE(pumpUntil([&] { return !viewable(frame()) && !viewable(bar()); }, 10000));

    // A second start brings the frame back, and with it the bar.
    ASSERT_TRUE(secondStart());
    ASSERT_TRUE(pumpUntil([&] { return viewable(frame()); }, 20000));
    EXPECT_TRUE(pumpUntil([&] { return viewable(bar()); }, 10000));

    // View > Property Bar off and on, from the keyboard: the bar goes and comes back, the
    // frame stays on the screen.
    xdo({ "windowactivate", "--sync", num((long)xid(frame())) });
    settle();
    for (bool shown : { false, true }) {
        SCOPED_TRACE(shown);
        xdo({ "key", "--delay", "150", "alt+v", "p" });
        EXPECT_TRUE(
            pumpUntil([&] { return (frame()->m_wndObjPropertyBar.IsVisible() != FALSE) == shown; }, 10000));
        EXPECT_TRUE(pumpUntil([&] { return viewable(bar()) == shown; }, 10000));
        settle(1000);
        EXPECT_TRUE(viewable(frame()));
        EXPECT_FALSE(frame()->IsIconic());
    }
}

TEST_F(ZelvaneDesktop, KeysTypedAsAMenuOrADialogClosesReachTheView)
{
    startOnScreen();
    CZelvaneDoc* doc = view()->GetDocument();
    auto* shape = new CShape(CRect(2000, -2000, 5000, -4000), CShape::rectangle, RGB(200, 0, 0), 0);
    doc->AddObject(shape);
    view()->SelectObject(shape);
    view()->Redraw();
    xdo({ "windowactivate", "--sync", num((long)xid(frame())) });
    view()->SetFocus();
    settle();
    // An About box whose Escape or Return went elsewhere would stay: it is closed and counted.
    int boxesLeftOpen = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (CWnd* about = CWnd::FindWindow(nullptr, "About Kavora Zelvane")) {
            ++boxesLeftOpen;
            about->PostMessage(WM_COMMAND, IDCANCEL);
        }
    });
    closer.start(3000);
    const int step = view()->PixelsToUnits(1);
    struct Step {
        const char* what;
        QStringList keys;
    } steps[] = {
        // Z-order > Bring to front changes nothing of one shape; the arrow typed with it moves it.
        { "menu command by keyboard", { "alt+z", "b", "Right" } },
        { "menu closed with Escape", { "alt+z", "Escape", "Escape", "Right" } },
        { "About box opened and closed with Escape", { "alt+h", "a", "Escape", "Right" } },
        { "About box opened and closed with Return", { "alt+h", "a", "Return", "Right" } },
    };
    // The keys at xdotool's own pace (12 ms apart), as fast typing comes.
    for (int round = 0; round < 3; ++round) {
        for (const Step& s : steps) {
            SCOPED_TRACE(s.what);
            const int x = shape->m_x + step;
            xdo(QStringList { "key" } + s.keys);
            EXPECT_TRUE(pumpUntil([&] { return shape->m_x >= x; }, 5000)) << shape->m_x << " " << x;
            settle(300);
            EXPECT_EQ(shape->m_x, x);
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
            EXPECT_EQ(CWnd::FindWindow(nullptr, "About Kavora Zelvane"), nullptr);
        }
    }
    closer.stop();
    EXPECT_EQ(boxesLeftOpen, 0);
}

TEST_F(ZelvaneDesktop, TheStartUpTipKeepsTheFramesMenusShut)
{
    app_.WriteProfileInt("Tip", "StartUp", 0);
    // Where the menu bar's "&File" title is, on the screen.
    auto fileTitle = [this]() -> QPoint {
        QMenuBar* menuBar = mfc_testing::menuBarOf(frame()->m_hWnd);
        if (!menuBar || menuBar->actions().isEmpty())
            return QPoint(-1, -1);
        return menuBar->mapToGlobal(menuBar->actionGeometry(menuBar->actions().first()).center());
    };
    bool checked = false;
    QTimer::singleShot(0, [&] {
        // Inside the tip's modal loop.
        CWnd* tip = nullptr;
        pumpUntil(
            [&] {
                tip = CWnd::FindWindow(nullptr, "Tip of the Day");
                return tip && frame() && viewable(tip) && viewable(frame());
            },
            30000);
        if (!tip)
            return;
        settle();
        const QPoint at = fileTitle();
        xdo({ "mousemove", num(at.x()), num(at.y()), "click", "1" });
        settle(800);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a click on the frame's menu";
        xdo({ "key", "alt+f" });
        settle(800);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "Alt+F";
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        checked = true;
        tip->PostMessage(WM_COMMAND, IDOK);
    });
    start();
    EXPECT_TRUE(checked);
    // With the tip closed the same click opens the menu.
    ASSERT_TRUE(pumpUntil([&] { return viewable(frame()); }, 10000));
    settle();
    const QPoint at = fileTitle();
    xdo({ "mousemove", num(at.x()), num(at.y()), "click", "1" });
    EXPECT_TRUE(pumpUntil([&] { return QApplication::activePopupWidget() != nullptr; }, 5000));
    xdo({ "key", "Escape" });
    pumpUntil([&] { return QApplication::activePopupWidget() == nullptr; }, 5000);
}

} // namespace
