// The window at a point: children at any depth in their stacking order, hidden and disabled
// windows, the topmost of this program's windows, the desktop where none of ours shows; and
// on an X server, another program's window above or below ours.
#include "platform/mfc/tests/XServer.h"
#include "testing/gui/GuiSupport.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <map>

using namespace gui_test;

namespace
{

struct Windows {
    CWnd top, first, second, hidden, disabled, inner, over, invisible;
    Windows()
    {
        auto child = [](CWnd& w, CWnd* parent, CRect r, UINT id, DWORD style = WS_VISIBLE) {
            EXPECT_TRUE(w.CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD | style, r, parent, id));
        };
        EXPECT_TRUE(top.CreateEx(
            0, AfxRegisterWndClass(0), "Bottom", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
        child(first, &top, CRect(10, 10, 110, 60), 1);
        child(inner, &first, CRect(5, 5, 30, 30), 11);
        child(second, &top, CRect(50, 20, 150, 80), 2); // over the first
        child(hidden, &top, CRect(200, 10, 280, 60), 3, 0);
        child(disabled, &top, CRect(10, 100, 110, 140), 4);
        disabled.EnableWindow(FALSE);
        EXPECT_TRUE(over.CreateEx(
            0, AfxRegisterWndClass(0), "Top", WS_POPUP | WS_VISIBLE, 200, 150, 200, 200, nullptr, nullptr));
        EXPECT_TRUE(invisible.CreateEx(
            0, AfxRegisterWndClass(0), "Hidden", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
        pump();
    }
    ~Windows()
    {
        for (CWnd* w : { &top, &over, &invisible })
            w->DestroyWindow();
        pump();
    }
};

} // namespace

TEST(WindowFromPoint, DepthStackingHiddenDisabledAndTheDesktop)
{
    Windows w;
    const HWND desktop = GetDesktopWindow();
    ASSERT_NE(desktop, nullptr);
    EXPECT_EQ(CWnd::FromHandle(desktop), nullptr); // none of ours
    struct Case {
        POINT at;
        HWND expected;
    } cases[] = {
        { { 20, 20 }, w.inner.m_hWnd }, // a grandchild
        { { 70, 30 }, w.second.m_hWnd }, // the later sibling lies above
        { { 30, 45 }, w.first.m_hWnd },
        { { 220, 30 }, w.top.m_hWnd }, // the hidden child is skipped
        { { 30, 120 }, w.top.m_hWnd }, // the disabled child hands the point to its parent
        { { 250, 180 }, w.over.m_hWnd }, // the top-level window above the other
        { { 35, 35 }, w.inner.m_hWnd }, // the hidden top-level window is skipped
        { { 900, 700 }, desktop },
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowFromPoint(c.at), c.expected) << c.at.x << ", " << c.at.y;

    // Raising the first child changes both answers alike.
    EXPECT_EQ(ChildWindowFromPoint(w.top.m_hWnd, POINT { 70, 30 }), w.second.m_hWnd);
    ::SetWindowPos(w.first.m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(WindowFromPoint(POINT { 70, 30 }), w.first.m_hWnd);
    EXPECT_EQ(ChildWindowFromPoint(w.top.m_hWnd, POINT { 70, 30 }), w.first.m_hWnd);

    // ChildWindowFromPoint takes client coordinates, looks one level deep, and counts hidden
    // and disabled children.
    struct ChildCase {
        POINT at;
        HWND expected;
    } children[] = {
        { { 20, 20 }, w.first.m_hWnd },
        { { 220, 30 }, w.hidden.m_hWnd },
        { { 30, 120 }, w.disabled.m_hWnd },
        { { 5, 190 }, w.top.m_hWnd },
        { { 400, 10 }, nullptr },
    };
    for (const ChildCase& c : children)
        EXPECT_EQ(ChildWindowFromPoint(w.top.m_hWnd, c.at), c.expected) << c.at.x << ", " << c.at.y;

    RECT screen;
    ASSERT_TRUE(GetWindowRect(desktop, &screen));
    EXPECT_GT(screen.right - screen.left, 0);
}

namespace
{

using namespace x_server;

// A line the process prints, within the wait.
QByteArray lineOf(QProcess& p)
{
    while (!p.canReadLine())
        if (!p.waitForReadyRead(kWaitMs))
            return "(nothing: " + p.readAllStandardError() + ")";
    return p.readLine().trimmed();
}

} // namespace

TEST(WindowFromPoint, AnotherProgramsWindowOnAnXServer)
{
    const QString python = "/usr/bin/python3"; // Debian's, with python3-xlib
    if (QStandardPaths::findExecutable("Xvfb").isEmpty() || !QFile::exists(python)
        || QProcess::execute(python, { "-c", "import Xlib" }) != 0)
        GTEST_SKIP() << "Xvfb and python3-xlib are installed by scripts/setup";
    XServer x;
    ASSERT_TRUE(x.start("640x480x24"));
    QProcess ours, theirs;
    ours.setProcessEnvironment(x.environment());
    ours.start(WINDOW_POINT_PEER, {});
    ASSERT_EQ(lineOf(ours), "ready");
    // The other program's window over the lower right part of ours.
    theirs.setProcessEnvironment(x.environment());
    theirs.start(python,
        { QString(SUITE_SOURCE_DIR) + "/platform/mfc/tests/peer/foreign_window.py", "200", "100", "200",
            "150" });
    ASSERT_EQ(lineOf(theirs), "mapped");

    auto at = [&](int px, int py) {
        ours.write(QByteArray::number(px) + " " + QByteArray::number(py) + "\n");
        return lineOf(ours);
    };
    EXPECT_EQ(at(60, 50), "ours 101");
    EXPECT_EQ(at(60, 140), "ours 0"); // the disabled child's parent
    EXPECT_EQ(at(250, 150), "desktop"); // their window covers ours there
    EXPECT_EQ(at(350, 200), "desktop");
    EXPECT_EQ(at(500, 400), "desktop"); // the bare desktop

    theirs.write("lower\n");
    ASSERT_EQ(lineOf(theirs), "lowered");
    EXPECT_EQ(at(250, 150), "ours 0");
    EXPECT_EQ(at(350, 200), "desktop");

    theirs.closeWriteChannel();
    ours.closeWriteChannel();
    EXPECT_TRUE(theirs.waitForFinished(kWaitMs));
    EXPECT_TRUE(ours.waitForFinished(kWaitMs));
}
