// The frame demo on a real X server under a window manager (openbox), driven through the X
// server with xdotool: floating bars stay above their frame, a floating bar's own caption
// docks it, keys typed right after a menu, a click or a dialog reach the accelerators, a
// window hidden and shown at once stays mapped, and a second start brings back a first
// instance whose frame the window manager lost. Run by testing/under_window_manager.py
// (ctest platform_mfc_desktop); elsewhere these tests skip.
#include "platform/mfc/bars/MiniFrameWnd.h"
#include "platform/mfc/tests/demo/tests/DemoFixture.h"
#include "testing/gui/GuiSupport.h"

#include <QGuiApplication>
#include <QProcess>
#include <QWindow>
#include <string>
#include <vector>

namespace
{

using gui_test::pumpUntil;

// Runs xdotool with `args` and waits for it: the program handles nothing meanwhile, so what
// xdotool typed waits in the X server's queue as it would behind a busy program.
void xdo(const QStringList& args)
{
    QProcess p;
    p.start("xdotool", args);
    p.waitForFinished(20000);
}

QString num(int n)
{
    return QString::number(n);
}

// The X window of a top-level window of ours.
unsigned long xid(CWnd* w)
{
    return (unsigned long)gui_test::widget(w)->winId();
}

// The window manager's stacking of its clients, bottom first.
std::vector<unsigned long> stacking()
{
    QProcess p;
    p.start("xprop", { "-root", "-notype", "_NET_CLIENT_LIST_STACKING" });
    p.waitForFinished(20000);
    const QString out = QString::fromLatin1(p.readAllStandardOutput());
    std::vector<unsigned long> ids;
    const qsizetype hash = out.indexOf('#');
    for (const QString& part : out.mid(hash + 1).split(',', Qt::SkipEmptyParts))
        ids.push_back(part.trimmed().toULong(nullptr, 16));
    return ids;
}

int stackIndex(unsigned long id)
{
    const std::vector<unsigned long> ids = stacking();
    for (size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == id)
            return (int)i;
    return -1;
}

// Mapped by the X server (the window manager has not lost it).
bool mapped(CWnd* w)
{
    QProcess p;
    p.start("xwininfo", { "-id", "0x" + QString::number(xid(w), 16) });
    p.waitForFinished(20000);
    return p.readAllStandardOutput().contains("IsViewable");
}

class Desktop : public Demo
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != "xcb" || !std::getenv("SUITE_WINDOW_MANAGER"))
            GTEST_SKIP() << "runs under a window manager: ctest -R platform_mfc_desktop";
        Demo::SetUp();
        // One runtime folder for these tests: the program answers other programs on a socket
        // there, set up with its first window.
        static const TempDir runtimeOfAll;
        setenv("XDG_RUNTIME_DIR", runtimeOfAll.path().c_str(), 1);
        // The program's name, so a second start of the demo finds this process's frame.
        app.m_pszExeName = "mfc_frame_demo";
        start();
        frame()->ShowWindow(SW_SHOW);
        ASSERT_TRUE(
            pumpUntil([&] { return exposed(frame()) && exposed(frame()->m_wndProps.m_pMiniFrame); }, 20000));
        settle();
    }
    static bool exposed(CWnd* w)
    {
        QWidget* q = w ? gui_test::widget(w) : nullptr;
        return q && q->windowHandle() && q->windowHandle()->isExposed();
    }
    // Lets the window manager and the program finish what they were doing.
    static void settle(int ms = 300)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    static CRect screenRect(CWnd* w)
    {
        CRect r;
        w->GetWindowRect(&r);
        return r;
    }
    CRect viewRect() { return screenRect(frame()->GetDlgItem(CFrameWnd::AFX_IDW_PANE_FIRST_ID)); }
    int lines() { return (int)doc()->m_lines.GetSize(); }
    void clickView()
    {
        const CPoint c = viewRect().CenterPoint();
        xdo({ "mousemove", num(c.x), num(c.y), "click", "1" });
    }
};

TEST_F(Desktop, FloatingBarsStayAboveTheirFrame)
{
    CMiniFrameWnd* props = frame()->m_wndProps.m_pMiniFrame;
    ASSERT_NE(props, nullptr);
    // Away from the view, so clicks in the view land on the frame.
    frame()->FloatControlBar(&frame()->m_wndProps, CPoint(screenRect(frame()).right + 10, 100));
    settle();
    for (int click = 0; click < 3; ++click) {
        SCOPED_TRACE(click);
        clickView();
        settle();
        const int bar = stackIndex(xid(props)), main = stackIndex(xid(frame()));
        ASSERT_GE(bar, 0);
        ASSERT_GE(main, 0);
        EXPECT_GT(bar, main);
    }
    // A floating bar made now, and the frame activated through the window manager.
    CSizingControlBar& gallery = frame()->m_wndGallery;
    frame()->FloatControlBar(&gallery, CPoint(viewRect().left + 20, viewRect().top + 20));
    settle();
    xdo({ "windowactivate", "--sync", num((int)xid(frame())) });
    settle();
    EXPECT_GT(stackIndex(xid(gallery.m_pMiniFrame)), stackIndex(xid(frame())));
    EXPECT_GT(stackIndex(xid(props)), stackIndex(xid(frame())));
}

TEST_F(Desktop, AFloatingBarsCaptionDocksItAndItsCloseBoxHidesIt)
{
    CSizingControlBar& gallery = frame()->m_wndGallery;
    ASSERT_FALSE(gallery.IsFloating());
    // A double click on the title strip floats the bar.
    CPoint title = screenRect(&gallery).TopLeft() + CPoint(40, 6);
    xdo({ "mousemove", num(title.x), num(title.y), "click", "--repeat", "2", "--delay", "80", "1" });
    ASSERT_TRUE(pumpUntil([&] { return gallery.IsFloating() && exposed(gallery.m_pMiniFrame); }, 5000));
    settle();
    // Its caption is ours: dragged to the frame's right edge, the bar docks there.
    CMiniFrameWnd* mini = gallery.m_pMiniFrame;
    CPoint caption = screenRect(mini).TopLeft() + CPoint(30, CMiniFrameWnd::borderWidth + 5);
    CRect client;
    frame()->GetClientRect(&client);
    frame()->ClientToScreen(&client);
    const CPoint right(client.right - 4, viewRect().CenterPoint().y);
    xdo({ "mousemove", num(caption.x), num(caption.y), "mousedown", "1", "mousemove", num(caption.x + 40),
        num(caption.y + 40), "mousemove", num(right.x - 20), num(right.y), "mousemove", num(right.x),
        num(right.y), "mouseup", "1" });
    ASSERT_TRUE(pumpUntil([&] { return !gallery.IsFloating(); }, 5000));
    EXPECT_EQ(gallery.m_dwDockedSide, (DWORD)CBRS_ALIGN_RIGHT);

    // Floated again by its title strip, a double click on the caption docks it back.
    title = screenRect(&gallery).TopLeft() + CPoint(40, 6);
    xdo({ "mousemove", num(title.x), num(title.y), "click", "--repeat", "2", "--delay", "80", "1" });
    ASSERT_TRUE(pumpUntil([&] { return gallery.IsFloating() && exposed(gallery.m_pMiniFrame); }, 5000));
    settle();
    caption = screenRect(gallery.m_pMiniFrame).TopLeft() + CPoint(30, CMiniFrameWnd::borderWidth + 5);
    xdo({ "mousemove", num(caption.x), num(caption.y), "click", "--repeat", "2", "--delay", "80", "1" });
    ASSERT_TRUE(pumpUntil([&] { return !gallery.IsFloating(); }, 5000));
    EXPECT_EQ(gallery.m_dwDockedSide, (DWORD)CBRS_ALIGN_RIGHT);

    // The close box of a floating bar hides it.
    CMiniFrameWnd* props = frame()->m_wndProps.m_pMiniFrame;
    const CRect box = props->CloseBoxRect();
    CPoint at = box.CenterPoint();
    props->ClientToScreen(&at);
    xdo({ "mousemove", num(at.x), num(at.y), "click", "1" });
    EXPECT_TRUE(pumpUntil([&] { return !frame()->m_wndProps.IsVisible(); }, 5000));
}

TEST_F(Desktop, KeysTypedRightAfterAMenuAClickOrADialogReachTheAccelerators)
{
    clickView();
    settle();
    int expected = lines();
    struct Step {
        const char* what;
        QStringList keys;
        int added;
    } steps[] = {
        { "menu command by keyboard", { "key", "alt+e", "a", "ctrl+l" }, 2 },
        { "menu closed with Return", { "key", "alt+e", "Return", "ctrl+l" }, 2 },
        { "menu closed with Escape", { "key", "alt+e", "Escape", "Escape", "ctrl+l" }, 1 },
        { "two accelerators", { "key", "ctrl+l", "ctrl+l" }, 2 },
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        xdo(s.keys);
        expected += s.added;
        EXPECT_TRUE(pumpUntil([&] { return lines() >= expected; }, 3000));
        settle();
        EXPECT_EQ(lines(), expected);
        expected = lines();
    }
    // A click in the view, then a key at once.
    const CPoint c = viewRect().CenterPoint();
    xdo({ "mousemove", num(c.x), num(c.y), "click", "1", "key", "ctrl+l" });
    expected += 1;
    EXPECT_TRUE(pumpUntil([&] { return lines() >= expected; }, 3000));
    EXPECT_EQ(lines(), expected);

    // A message box closed with Escape, then a key at once.
    QProcess typist;
    typist.start("xdotool", { "sleep", "1", "key", "Escape", "ctrl+l" });
    AfxMessageBox("A box to close", MB_OKCANCEL);
    typist.waitForFinished(20000);
    expected += 1;
    EXPECT_TRUE(pumpUntil([&] { return lines() >= expected; }, 3000));
    EXPECT_EQ(lines(), expected);
}

TEST_F(Desktop, WindowsHiddenAndShownAtOnceStayMapped)
{
    // The hide and the show in one pass of the event loop: the window manager never sees the
    // window withdrawn.
    std::vector<std::unique_ptr<CWnd>> windows;
    for (int i = 0; i < 12; ++i) {
        auto w = std::make_unique<CWnd>();
        ASSERT_TRUE(w->CreateEx(0, AfxRegisterWndClass(0), "Shown again", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
            40 + 20 * i, 40 + 10 * i, 200, 120, nullptr, nullptr));
        windows.push_back(std::move(w));
    }
    ASSERT_TRUE(pumpUntil(
        [&] {
            for (auto& w : windows)
                if (!exposed(w.get()))
                    return false;
            return true;
        },
        20000));
    for (auto& w : windows) {
        w->SetWindowPos(nullptr, 60, 60, 220, 140, SWP_NOZORDER | SWP_HIDEWINDOW);
        w->ShowWindow(SW_SHOWNORMAL);
    }
    settle(800);
    for (auto& w : windows) {
        EXPECT_TRUE(w->IsWindowVisible());
        EXPECT_TRUE(mapped(w.get()));
    }
    for (auto& w : windows)
        w->DestroyWindow();
}

TEST_F(Desktop, ASecondStartBringsBackAFirstInstanceTheWindowManagerLost)
{
    // The window manager drops the frame: unmapped while the program marks it visible.
    xdo({ "windowunmap", "--sync", num((int)xid(frame())) });
    ASSERT_TRUE(pumpUntil([&] { return !exposed(frame()); }, 5000));
    ASSERT_TRUE(frame()->IsWindowVisible());
    QProcess second;
    second.start(QString(SUITE_BINARY_DIR) + "/platform/mfc/mfc_frame_demo", QStringList());
    ASSERT_TRUE(pumpUntil([&] { return second.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(pumpUntil([&] { return exposed(frame()) && mapped(frame()); }, 5000));
}

} // namespace
