// The end of the main window asks the application's run loop to end (a WM_QUIT), and nothing
// else: modal loops run before and after it as usual.
#include "platform/mfc/afx.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

namespace
{

// A modal loop of its own: ended from inside after a moment, it answers `code`.
int modalLoop(int code)
{
    QEventLoop loop;
    QTimer::singleShot(30, &loop, [&] { loop.exit(code); });
    return loop.exec();
}

// Runs the application's run loop; false when it had not ended after a few seconds.
bool runEnds(CWinApp& app)
{
    bool late = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        late = true;
        QCoreApplication::exit(1);
    });
    guard.start(5000);
    app.Run();
    return !late;
}

HWND makeMain(CWinApp& app, CWnd& w)
{
    EXPECT_TRUE(
        w.CreateEx(0, AfxRegisterWndClass(0), "Main", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
    app.m_pMainWnd = &w;
    return w.m_hWnd;
}

TEST(RunLoop, TheMainWindowsEndEndsTheRunLoopAndNoOtherLoop)
{
    CWinApp app;
    // Left by other tests of this program.
    MSG pending;
    while (::PeekMessage(&pending, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) { }

    // Destroyed before the run loop: loops run as usual, and the run loop ends as it starts.
    CWnd first;
    makeMain(app, first);
    first.DestroyWindow();
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_EQ(modalLoop(7), 7);
    QCoreApplication::processEvents();
    EXPECT_EQ(modalLoop(8), 8);
    EXPECT_TRUE(runEnds(app));

    // Destroyed while the run loop runs: the loop ends, later loops run.
    CWnd second;
    const HWND h = makeMain(app, second);
    int during = -1;
    QTimer::singleShot(20, [&] {
        during = modalLoop(9); // a loop inside the run loop is not ended by anything yet
        second.DestroyWindow();
    });
    EXPECT_TRUE(runEnds(app));
    EXPECT_EQ(during, 9);
    EXPECT_FALSE(::IsWindow(h));
    EXPECT_EQ(modalLoop(10), 10);
}

} // namespace
