// The GUI thread: the core's message queue pumped from Qt's event loop, and work handed to
// the GUI thread by other threads.
#include "platform/mfc/app/WinApp.h"
#include "platform/mfc/internal/App_p.h"
#include "platform/mfc/internal/Dialogs_p.h"
#include "platform/mfc/internal/Dispatch_p.h"
#include "platform/mfc/internal/Errors_p.h"
#include "platform/mfc/internal/Input_p.h"
#include "platform/mfc/internal/Painting_p.h"
#include "platform/mfc/mfctesting.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>

namespace mfc_internal
{

namespace
{

const UINT WM_RUN_ON_GUI = WM_APP + 0x3F00;
HWND g_helper = nullptr;
std::atomic<bool> g_pumpScheduled { false };

LRESULT helperProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_RUN_ON_GUI) {
        (*reinterpret_cast<const std::function<void()>*>(wParam))();
        return 0;
    }
    return ::DefWindowProc(hwnd, msg, wParam, lParam);
}

void pumpNow();

void schedulePump(int delay)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    if (delay > 0) {
        QMetaObject::invokeMethod(
            app, [delay] { QTimer::singleShot(delay, [] { pumpNow(); }); }, Qt::QueuedConnection);
        return;
    }
    if (!g_pumpScheduled.exchange(true))
        QMetaObject::invokeMethod(
            app, [] { pumpNow(); }, Qt::QueuedConnection);
}

// The GUI thread's queue (posted messages, messages sent from other threads, timers)
// drained from Qt's event loop, nested modal loops included.
void pumpNow()
{
    g_pumpScheduled = false;
    platform::PumpResult r = platform::PumpWaitingMessages([](MSG& m) { return m.hwnd && preTranslate(m); });
    // PostQuitMessage ends the program's run loop (and any modal loop inside it); before the
    // run loop starts the WM_QUIT waits for it.
    if (r.quit && runLoopActive()) {
        MSG quit;
        int code = ::PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) ? (int)quit.wParam : 0;
        QCoreApplication::exit(code);
        return;
    }
    if (r.msToNextTimer != INFINITE)
        schedulePump((int)std::min<DWORD>(r.msToNextTimer, 60000) + 1);
}

} // namespace

void setupGuiThread()
{
    static bool done = false;
    static const bool surfaces = (installWindowSurfaces(), true); // whatever the thread
    (void)surfaces;
    if (done || !QCoreApplication::instance() || !isGuiThread())
        return;
    done = true;
    platform::SetThreadWakeHook([] { schedulePump(0); });
    // A real box, unless someone (a test's script) installed a handler already.
    platform::MessageBoxHandler previous = platform::SetMessageBoxHandler(showMessageBox);
    if (previous)
        platform::SetMessageBoxHandler(previous);
    installTemplateDialogHost(); // the engine's in-memory dialogs
    installKeyFilter();
    setErrorBox([](LPCTSTR text, UINT type) { return AfxMessageBox(text, type); });
    platform::WindowRegistration reg;
    reg.proc = helperProc;
    reg.parent = HWND_MESSAGE;
    g_helper = platform::RegisterWindow(reg);
    schedulePump(0);
}

void runOnGuiThread(const std::function<void()>& fn)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        fn();
        return;
    }
    // Through the core's queue: the GUI thread serves it even inside a modal loop or while
    // it waits in SendMessage itself.
    if (g_helper) {
        ::SendMessage(g_helper, WM_RUN_ON_GUI, reinterpret_cast<WPARAM>(&fn), 0);
        return;
    }
    QMetaObject::invokeMethod(app, fn, Qt::BlockingQueuedConnection);
}

} // namespace mfc_internal

void mfc_testing::setUpGuiThread()
{
    mfc_internal::setupGuiThread();
}
