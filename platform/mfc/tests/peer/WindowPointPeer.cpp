// A program of ours on an X server for the window-at-a-point tests between processes. It shows
// a popup window at (20, 20), 300 x 200, with child 101 at (10, 10), 100 x 50 and the disabled
// child 102 at (10, 100), 100 x 40, prints "ready", then answers each input line "X Y" with
// what WindowFromPoint finds there: "ours ID" (0 for the popup), "desktop" or "none".
#include "platform/mfc/afxwin.h"
#include "platform/mfc/mfctesting.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    CWnd top, child, disabled;
    if (!top.CreateEx(0, AfxRegisterWndClass(0), "Point peer", WS_POPUP | WS_VISIBLE, 20, 20, 300, 200,
            nullptr, nullptr)
        || !child.CreateEx(
            0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 60), &top, 101)
        || !disabled.CreateEx(
            0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, CRect(10, 100, 110, 140), &top, 102))
        return 1;
    disabled.EnableWindow(FALSE);
    top.UpdateWindow();
    // Ready once the server shows the window.
    QWindow* shown = mfc_testing::widgetOf(top.m_hWnd)->windowHandle();
    QElapsedTimer waited;
    waited.start();
    while (!(shown && shown->isExposed()) && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::printf("ready\n");
    std::fflush(stdout);

    std::string line;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char c;
        if (read(STDIN_FILENO, &c, 1) <= 0) {
            app.quit();
            return;
        }
        if (c != '\n') {
            line += c;
            return;
        }
        POINT p {};
        std::sscanf(line.c_str(), "%d %d", &p.x, &p.y);
        line.clear();
        const HWND h = WindowFromPoint(p);
        if (h == GetDesktopWindow())
            std::printf("desktop\n");
        else if (h == top.m_hWnd)
            std::printf("ours 0\n");
        else if (h)
            std::printf("ours %d\n", ::GetDlgCtrlID(h));
        else
            std::printf("none\n");
        std::fflush(stdout);
    });
    return app.exec();
}
