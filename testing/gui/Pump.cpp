/*
 * Alternates between testing a condition and handling events. The condition is tested before the
 * clock, so one that already holds succeeds whatever the time limit.
 */
#include "testing/gui/Pump.h"

#include "platform/win/windows.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace gui_test
{

bool pumpUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        if (QCoreApplication::instance()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            continue;
        }
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
        // A condition met by the messages just handled skips the wait of up to 50 ms.
        if (!done())
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    return true;
}

} // namespace gui_test
