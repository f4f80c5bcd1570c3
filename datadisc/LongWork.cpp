// The main dialog: long work (reading folders to add, the writer's ISO file and the size of a
// large layout) done on a thread of its own while the window's thread keeps the windows
// painted and the writer's events flowing; the dialog takes no input meanwhile, and adds that
// arrive (drops, File Explorer imports) wait for their turn.
#include "datadisc/TessalyDlg.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/app/WinApp.h"
#include "platform/win/Clock.h"
#include "platform/win/Messages.h"
#include "platform/win/Sync.h"
#include "platform/win/Thread.h"
#include "platform/win/wintypes.h"

#include <atomic>

namespace
{

struct LongWorkRun {
    const std::function<void()>* work = nullptr;
    HWND window = nullptr;
    std::atomic<bool> done { false };
};

DWORD WINAPI LongWorkThread(LPVOID parameter)
{
    auto* run = static_cast<LongWorkRun*>(parameter);
    (*run->work)();
    run->done.store(true);
    ::PostMessage(run->window, WM_NULL, 0, 0); // wakes the window's loop
    return 0;
}

} // namespace

void CTessalyDlg::RunLongWork(const std::function<void()>& work)
{
    LongWorkRun run;
    run.work = &work;
    run.window = m_hWnd;
    HANDLE thread = m_hWnd ? ::CreateThread(nullptr, 0, LongWorkThread, &run, 0, nullptr) : nullptr;
    if (!thread) {
        work();
        return;
    }
    // As under a modal box: the dialog paints but takes no input.
    const bool outermost = m_nLongWork++ == 0;
    if (outermost)
        EnableWindow(FALSE);
    // At least once: what waits for the window's thread is handled even when the work is quick.
    do
        AfxWaitAndPumpMessage();
    while (!run.done.load());
    ::WaitForSingleObject(thread, INFINITE);
    ::CloseHandle(thread);
    if (--m_nLongWork == 0) {
        EnableWindow(TRUE);
        PostQueuedAdds();
    }
}

bool CTessalyDlg::AddsMustWait() const
{
    return m_nLongWork > 0 || m_bAdding;
}

void CTessalyDlg::PostQueuedAdds()
{
    if (!m_queuedAdds.empty() && !AddsMustWait() && !m_bQueuedAddsPosted) {
        m_bQueuedAddsPosted = TRUE;
        PostMessage(WM_RUN_QUEUED_ADDS);
    }
}

LRESULT CTessalyDlg::OnRunQueuedAdds(WPARAM, LPARAM)
{
    m_bQueuedAddsPosted = FALSE;
    // Posted again when the work that holds them ends.
    while (!m_queuedAdds.empty() && !AddsMustWait()) {
        const std::vector<CString> paths = m_queuedAdds.front();
        m_queuedAdds.erase(m_queuedAdds.begin());
        AddPathList(paths);
    }
    return 0;
}
