#pragma once
// Long work of a main dialog (reading what an add names, building an image) done on a thread of
// its own while the window's thread keeps handling its messages: the windows paint, the
// writer's events arrive, and the dialog takes no input (it is disabled, as under a modal box).
// Long work that must stay on the window's thread (a listing whose events the dialog handles)
// holds the dialog the same way and lets the thread breathe: what waits for it is handled every
// few milliseconds. Commands that change what the work reads (adds) are taken in turn: one that
// arrives while long work or another such command runs waits, and they run in order once
// nothing holds them.
#include "platform/mfc/wnd/Wnd.h"
#include "platform/win/wintypes.h"

#include <chrono>
#include <deque>
#include <functional>

class CLongWork
{
public:
    // `queuedMessage`: the message posted to `dialog` whose handler calls RunQueued.
    CLongWork(CWnd& dialog, UINT queuedMessage);
    CLongWork(const CLongWork&) = delete;
    CLongWork& operator=(const CLongWork&) = delete;

    // Runs `work` on a thread of its own and returns when it is done (in the call when the
    // dialog has no window or no thread can be made). Runs may nest.
    void Run(const std::function<void()>& work);
    bool Running() const { return m_depth > 0; }

    // Long work on the window's thread while the object lives: the dialog is held as under Run.
    class OnWindowThread
    {
    public:
        explicit OnWindowThread(CLongWork& work);
        ~OnWindowThread();
        OnWindowThread(const OnWindowThread&) = delete;
        OnWindowThread& operator=(const OnWindowThread&) = delete;

    private:
        CLongWork& m_work;
    };
    // Called often by long work on the window's thread: handles what waits for the thread once
    // the last time is a few milliseconds ago.
    void Breathe();

    // Runs `command` now, or after the long work and the command under way.
    void RunInTurn(std::function<void()> command);
    // The handler of the queued message: runs the waiting commands that may run now.
    void RunQueued();

private:
    bool MustWait() const { return m_depth > 0 || m_bCommandRunning; }
    void PostQueued();
    void Hold();
    void Release();

    CWnd& m_dialog;
    UINT m_queuedMessage;
    int m_depth = 0;
    bool m_bCommandRunning = false;
    bool m_bPosted = false;
    std::deque<std::function<void()>> m_queued;
    std::chrono::steady_clock::time_point m_lastBreath;
};
