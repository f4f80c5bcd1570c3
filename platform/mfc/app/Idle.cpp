// Idle processing: after the loop has handled what came and before it waits, the thread's
// OnIdle runs, and the application's sends WM_IDLEUPDATECMDUI so menus' check marks, bar
// buttons and status panes follow the program's state.
#include "platform/mfc/afxwin.h"
#include "platform/mfc/internal/App_p.h"
#include "platform/mfc/internal/Window_p.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

using namespace mfc_internal;

void mfc_internal::installIdleProcessing(CWinThread* thread)
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher || !thread)
        return;
    // Idle once after each wake-up, not on every pass of the loop.
    static bool woke = true;
    static bool running = false;
    QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [] { woke = true; });
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [thread] {
        if (!woke || running || AfxGetThread() != thread)
            return;
        woke = false;
        running = true;
        for (LONG count = 0; count < 16 && thread->OnIdle(count); ++count) { }
        running = false;
    });
}

BOOL CWinApp::OnIdle(LONG count)
{
    if (count > 0)
        return FALSE;
    CWnd* main = m_pMainWnd;
    if (!main || !main->m_hWnd || !main->IsWindowVisible())
        return FALSE;
    HWND mainHwnd = main->m_hWnd;
    main->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    if (!::IsWindow(mainHwnd))
        return FALSE;
    main->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE);
    // Windows the main window owns (floating bars) and their children.
    for (HWND h : topLevelWindows()) {
        Window* w = find(h);
        if (!w || h == mainHwnd || w->owner != mainHwnd || !::IsWindowVisible(h))
            continue;
        ::SendMessage(h, WM_IDLEUPDATECMDUI, TRUE, 0);
        if (CWnd* wnd = CWnd::FromHandle(h))
            wnd->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE);
    }
    return TRUE;
}
