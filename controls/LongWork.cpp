#include "controls/LongWork.h"

#include "platform/mfc/app/WinApp.h"
#include "platform/win/Clock.h"
#include "platform/win/Messages.h"
#include "platform/win/Sync.h"
#include "platform/win/Thread.h"

#include <algorithm>
#include <atomic>
#include <utility>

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

CLongWork::CLongWork(CWnd& dialog, UINT queuedMessage)
    : m_dialog(dialog)
    , m_queuedMessage(queuedMessage)
{
}

void CLongWork::Run(const std::function<void()>& work)
{
    LongWorkRun run;
    run.work = &work;
    run.window = m_dialog.m_hWnd;
    HANDLE thread = run.window ? ::CreateThread(nullptr, 0, LongWorkThread, &run, 0, nullptr) : nullptr;
    if (!thread) {
        work();
        return;
    }
    Hold();
    // At least once: what waits for the window's thread is handled even when the work is quick.
    do
        AfxWaitAndPumpMessage();
    while (!run.done.load());
    ::WaitForSingleObject(thread, INFINITE);
    ::CloseHandle(thread);
    Release();
}

void CLongWork::Hold()
{
    // As under a modal box: the dialog paints but takes no input.
    if (m_depth++ == 0) {
        m_lastBreath = std::chrono::steady_clock::now();
        if (m_dialog.m_hWnd)
            m_dialog.EnableWindow(FALSE);
    }
}

void CLongWork::Release()
{
    if (--m_depth == 0) {
        if (m_dialog.m_hWnd)
            m_dialog.EnableWindow(TRUE);
        PostQueued();
    }
}

CLongWork::OnWindowThread::OnWindowThread(CLongWork& work)
    : m_work(work)
{
    m_work.Hold();
}

CLongWork::OnWindowThread::~OnWindowThread()
{
    m_work.Release();
}

void CLongWork::Breathe()
{
    // Often enough that the windows answer within a fraction of what a person notices.
    constexpr auto kBreath = std::chrono::milliseconds(20);
    if (m_depth == 0)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastBreath < kBreath)
        return;
    AfxPumpMessage();
    m_lastBreath = std::chrono::steady_clock::now();
}

void CLongWork::RunInTurn(std::function<void()> command)
{
    // Behind those already waiting, whose turn may have come without their message handled yet.
    if (MustWait() || !m_queued.empty()) {
        m_queued.push_back(std::move(command));
        PostQueued();
        return;
    }
    m_bCommandRunning = true;
    command();
    m_bCommandRunning = false;
    PostQueued();
}

void CLongWork::PostQueued()
{
    if (!m_queued.empty() && !MustWait() && !m_bPosted && m_dialog.m_hWnd) {
        m_bPosted = true;
        m_dialog.PostMessage(m_queuedMessage);
    }
}

void CLongWork::RunQueued()
{
    m_bPosted = false;
    // Posted again when what holds them ends.
    while (!m_queued.empty() && !MustWait()) {
        std::function<void()> command = std::move(m_queued.front());
        m_queued.pop_front();
        m_bCommandRunning = true;
        command();
        m_bCommandRunning = false;
    }
    PostQueued();
}
