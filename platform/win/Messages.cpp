/*
 * Implements per-thread message queues on top of a shared table of threads and windows, all
 * guarded by one kernel mutex. Posting appends to the target's queue and wakes it; sending to
 * another thread queues a record on the sender's stack and blocks until the receiver marks it
 * done. Readers first handle sent messages, then take posted ones, a pending quit and due timers.
 * Window procedures, timer procedures and wake hooks run with the mutex released, because they may
 * call back into these functions. Any queue state read before such a call must therefore be looked
 * up again afterwards.
 */
#include "platform/win/Messages.h"

#include "platform/win/Error.h"
#include "platform/win/internal/Kernel.h"
#include "platform/win/internal/Wait.h"
#include "platform/win/internal/WindowTable.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

using namespace winkernel;

namespace
{

// A depth and not a flag, because a handler can itself handle further sent messages before it
// returns.
thread_local int t_inSend = 0;

// A marker value and not a real window, so it must be compared before any window lookup.
#define FILTER_THREAD_ONLY ((HWND)(LONG_PTR)-1)

// Call it without the kernel mutex. The shared pointer keeps the function alive even if the owning
// thread replaces its hook meanwhile.
void callHook(const std::shared_ptr<WakeHook>& hook)
{
    if (hook && *hook)
        (*hook)();
}

// Takes the lock itself, so the caller must not hold it. The procedure is copied out under the
// lock and called after release; a window that has vanished gives 0, and one without a procedure
// gets the default handling.
LRESULT callProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC proc = nullptr;
    {
        std::lock_guard<std::mutex> lk(kernelMutex());
        WindowPtr w = findWindowLocked(hwnd);
        if (!w)
            return 0;
        proc = w->proc;
    }
    return proc ? proc(hwnd, message, wParam, lParam) : DefWindowProc(hwnd, message, wParam, lParam);
}

// Handles the oldest message sent to this thread (lock held on entry and on return).
void handleOneSentLocked(Lock& lk, ThreadState& self)
{
    SentMessage* m = self.sent.front();
    // Removed before the lock is dropped, so a nested read of the queue inside the handler can't
    // process the same message twice.
    self.sent.pop_front();
    WindowPtr w = findWindowLocked(m->hwnd);
    LRESULT result = 0;
    // The window may have been destroyed since the message was sent. It is then answered with 0
    // and still marked done, or its sender would wait forever.
    if (w && w->threadId == self.id) {
        lk.unlock();
        ++t_inSend;
        result = callProc(m->hwnd, m->message, m->wParam, m->lParam);
        --t_inSend;
        lk.lock();
    }
    m->result = result;
    // The record lives on the sender's stack. It stays valid here because the sender needs the
    // lock to see the flag and return; once the lock is released the record must not be touched.
    m->done = true;
    m->sender->cv.notify_one();
}

void handleSentLocked(Lock& lk, ThreadState& self)
{
    // Checked afresh each round, since more messages can arrive while a handler runs unlocked.
    while (!self.sent.empty())
        handleOneSentLocked(lk, self);
}

bool messageMatches(ThreadState&, HWND msgHwnd, UINT message, HWND filter, UINT min, UINT max)
{
    // WM_QUIT skips both filters, so a narrow filter can't keep a loop from ending. For other
    // messages a range of 0,0 admits all numbers.
    if (message != WM_QUIT) {
        if ((min != 0 || max != 0) && (message < min || message > max))
            return false;
        if (filter == FILTER_THREAD_ONLY) {
            if (msgHwnd)
                return false;
        } else if (filter && !isSelfOrDescendantLocked(filter, msgHwnd)) {
            return false;
        }
    }
    return true;
}

uint64_t earliestTimerLocked(ThreadState& self)
{
    uint64_t due = kForever;
    for (const Timer& t : self.timers)
        due = std::min(due, t.due);
    return due;
}

// Reports a timer that became due since the queue was last looked at. With lastCheck 1000, due
// 1010 and now 1015 it is true; after a look at 1015 it is false, even if the timer was left
// unread. Without the second test a wait would return at once again and again.
bool newTimerDueLocked(ThreadState& self)
{
    uint64_t now = nowMs();
    for (const Timer& t : self.timers)
        if (t.due <= now && t.due > self.lastCheck)
            return true;
    return false;
}

MSG makeMsg(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, DWORD time)
{
    MSG m {};
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = time;
    return m;
}

// One look at the queue (lock held): sent messages are handled, then the first matching
// posted message, WM_QUIT or due timer is taken.
bool takeLocked(Lock& lk, ThreadState& self, MSG* out, HWND filter, UINT min, UINT max, bool remove)
{
    self.hasQueue = true;
    handleSentLocked(lk, self);
    // Cleared after the sent messages, whose handling drops the lock and may let new posts in; the
    // scan below sees those too. What stays queued after this look no longer counts as new, so
    // WaitMessage can block despite it.
    self.newInput = false;
    uint64_t now = nowMs();
    self.lastCheck = now;
    for (auto it = self.posted.begin(); it != self.posted.end(); ++it) {
        if (messageMatches(self, it->hwnd, it->message, filter, min, max)) {
            *out = makeMsg(it->hwnd, it->message, it->wParam, it->lParam, it->time);
            if (remove)
                self.posted.erase(it);
            return true;
        }
    }
    // Reached when no posted message matched, so posted messages that pass the filter are
    // delivered before the quit.
    if (self.quitPending) {
        *out = makeMsg(nullptr, WM_QUIT, static_cast<WPARAM>(self.quitCode), 0, static_cast<DWORD>(now));
        if (remove)
            self.quitPending = false;
        return true;
    }
    // Among the due timers that pass the filter the one overdue longest wins, so a fast timer
    // can't starve a slow one.
    Timer* best = nullptr;
    for (Timer& t : self.timers)
        if (t.due <= now && messageMatches(self, t.hwnd, WM_TIMER, filter, min, max)
            && (!best || t.due < best->due))
            best = &t;
    if (best) {
        *out = makeMsg(
            best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc), static_cast<DWORD>(now));
        // The next tick counts from now and not from the missed due time. A 100 ms timer due at
        // 1000 and read at 1350 fires once and is next due at 1450. A look without removal leaves
        // it due.
        if (remove)
            best->due = now + best->interval;
        return true;
    }
    return false;
}

bool validFilter(HWND filter)
{
    if (!filter || filter == FILTER_THREAD_ONLY)
        return true;
    return findWindowLocked(filter) != nullptr;
}

// Finds the thread that owns the window; null means the last error has been set.
ThreadState* postTargetLocked(HWND hwnd)
{
    WindowPtr w = findWindowLocked(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    ThreadState* t = findThreadLocked(w->threadId);
    if (!t)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return t;
}

// Consumes the lock: it is released on return, so the caller must not touch shared state
// afterwards. The hook is fetched while locked and called once unlocked.
BOOL postLocked(Lock& lk, ThreadState& target, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    target.posted.push_back({ hwnd, message, wParam, lParam, static_cast<DWORD>(nowMs()) });
    target.newInput = true;
    auto hook = notifyQueueLocked(target);
    lk.unlock();
    callHook(hook);
    return TRUE;
}

} // namespace

namespace winkernel
{

// Wakes a thread blocked in a wait here and returns its hook for a thread driven by another event
// loop. The caller has to release the lock and then call the hook.
std::shared_ptr<WakeHook> notifyQueueLocked(ThreadState& state)
{
    state.cv.notify_one();
    return state.wakeHook;
}

void onThreadExitLocked(ThreadState& state)
{
    // Senders blocked on this thread are released with the result 0, as nobody is left to handle
    // their messages.
    for (SentMessage* m : state.sent) {
        m->result = 0;
        m->done = true;
        m->sender->cv.notify_one();
    }
    state.sent.clear();
    for (HWND hwnd : windowsOfThreadLocked(state.id))
        eraseWindowLocked(hwnd);
    state.posted.clear();
    state.timers.clear();
    // From here on PostThreadMessage refuses this thread.
    state.hasQueue = false;
    state.wakeHook.reset();
}

} // namespace winkernel

BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    Lock lk(kernelMutex());
    ThreadState* target = findThreadLocked(threadId);
    if (!target || !target->hasQueue) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    return postLocked(lk, *target, nullptr, message, wParam, lParam);
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!hwnd) {
        ThreadState& self = current();
        Lock lk(kernelMutex());
        // Posting to oneself creates the queue, whereas PostThreadMessage requires that the target
        // already has one.
        self.hasQueue = true;
        return postLocked(lk, self, nullptr, message, wParam, lParam);
    }
    Lock lk(kernelMutex());
    ThreadState* target = postTargetLocked(hwnd);
    if (!target)
        return FALSE;
    return postLocked(lk, *target, hwnd, message, wParam, lParam);
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    ThreadState& self = current();
    Lock lk(kernelMutex());
    WindowPtr w = findWindowLocked(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // A message to the thread's own window bypasses the queue, so it overtakes anything already
    // posted.
    if (w->threadId == self.id) {
        lk.unlock();
        return callProc(hwnd, message, wParam, lParam);
    }
    ThreadState* target = findThreadLocked(w->threadId);
    if (!target) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    self.hasQueue = true;
    // A stack record is enough because this function doesn't return until the receiver, or the
    // receiver's exit, has set done.
    SentMessage sent { hwnd, message, wParam, lParam };
    sent.sender = &self;
    target->sent.push_back(&sent);
    target->newInput = true;
    auto hook = notifyQueueLocked(*target);
    if (hook) {
        lk.unlock();
        callHook(hook);
        lk.lock();
    }
    // The flag is tested before waiting, since the receiver may have finished while the hook ran
    // unlocked. Messages sent to this thread are served one at a time, so done is checked again
    // after each.
    while (!sent.done) {
        if (!self.sent.empty()) {
            handleOneSentLocked(lk, self);
            continue;
        }
        waitLocked(lk, self, kForever);
    }
    return sent.result;
}

BOOL InSendMessage()
{
    return t_inSend > 0;
}

BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    if (!msg)
        return FALSE;
    ThreadState& self = current();
    Lock lk(kernelMutex());
    if (!validFilter(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Unlike GetMessage, a retrieved WM_QUIT gives TRUE here, so the caller has to check the
    // message number.
    return takeLocked(lk, self, msg, hwnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0) ? TRUE
                                                                                                 : FALSE;
}

BOOL GetMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    if (!msg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    ThreadState& self = current();
    Lock lk(kernelMutex());
    for (;;) {
        // Checked on each round because the filter window can be destroyed while the thread waits
        // or handles sent messages.
        if (!validFilter(hwnd)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return -1;
        }
        if (takeLocked(lk, self, msg, hwnd, filterMin, filterMax, true))
            return msg->message == WM_QUIT ? FALSE : TRUE;
        // The wait is bounded by the next timer, because timers put nothing in the queue that
        // could wake the thread.
        waitLocked(lk, self, earliestTimerLocked(self));
    }
}

BOOL WaitMessage()
{
    ThreadState& self = current();
    Lock lk(kernelMutex());
    self.hasQueue = true;
    // Only looks and takes nothing. The flag and lastCheck stay as they are, so the caller must
    // read the queue before waiting again or the next call returns at once.
    while (!self.newInput && self.sent.empty() && !newTimerDueLocked(self))
        waitLocked(lk, self, earliestTimerLocked(self));
    return TRUE;
}

LRESULT DispatchMessage(const MSG* msg)
{
    if (!msg)
        return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        // Only a timer procedure this thread registered is ever called.
        ThreadState& self = current();
        TIMERPROC proc = nullptr;
        {
            std::lock_guard<std::mutex> lk(kernelMutex());
            // Window, id and procedure must all match a live timer. One killed after its message
            // was retrieved is thus not called, and a forged pointer in lParam is ignored.
            for (const Timer& t : self.timers)
                if (t.hwnd == msg->hwnd && t.id == msg->wParam
                    && reinterpret_cast<LPARAM>(t.proc) == msg->lParam)
                    proc = reinterpret_cast<TIMERPROC>(t.proc);
        }
        if (proc)
            proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    // Thread messages have no window to go to and are dropped here; the loop that retrieved them
    // must act on them.
    if (!msg->hwnd)
        return 0;
    DWORD self = GetCurrentThreadId();
    {
        std::lock_guard<std::mutex> lk(kernelMutex());
        WindowPtr w = findWindowLocked(msg->hwnd);
        if (!w || w->threadId != self) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
    }
    return callProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL TranslateMessage(const MSG*)
{
    return FALSE;
}

void PostQuitMessage(int exitCode)
{
    ThreadState& self = current();
    Lock lk(kernelMutex());
    self.hasQueue = true;
    // A flag and not a queued message: several calls collapse into one quit that carries the
    // latest exit code.
    self.quitPending = true;
    self.quitCode = exitCode;
    self.newInput = true;
    auto hook = notifyQueueLocked(self);
    lk.unlock();
    callHook(hook);
}

UINT RegisterWindowMessage(LPCSTR name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string key(name);
    // The cast to unsigned char matters, because tolower is undefined for negative values other
    // than EOF.
    for (char& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static auto* table = new std::unordered_map<std::string, UINT>;
    static UINT next = 0xC000;
    std::lock_guard<std::mutex> lk(kernelMutex());
    auto it = table->find(key);
    if (it != table->end())
        return it->second;
    // The range holds 16384 names. Once it is used up new names fail, while known ones still
    // resolve through the lookup above.
    if (next > 0xFFFF) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    UINT id = next++;
    table->emplace(key, id);
    return id;
}

DWORD MsgWaitForMultipleObjects(
    DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, DWORD wakeMask)
{
    if (count > MAXIMUM_WAIT_OBJECTS || (count > 0 && !handles)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    {
        ThreadState& self = current();
        std::lock_guard<std::mutex> lk(kernelMutex());
        // Creates the queue before waiting, so other threads can post to this one from now on.
        self.hasQueue = true;
    }
    auto input = [wakeMask](ThreadState& self) {
        if ((wakeMask & QS_SENDMESSAGE) && !self.sent.empty())
            return true;
        // One flag stands for all posted and input kinds, so asking for any of them wakes on any
        // new arrival.
        if ((wakeMask & (QS_POSTMESSAGE | QS_ALLPOSTMESSAGE | QS_INPUT)) && self.newInput)
            return true;
        return (wakeMask & QS_TIMER) && newTimerDueLocked(self);
    };
    auto wakeAt = [wakeMask](ThreadState& self) {
        return (wakeMask & QS_TIMER) ? earliestTimerLocked(self) : kForever;
    };
    return waitForObjects(count, handles, waitAll != 0, milliseconds, input, wakeAt);
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC timerProc)
{
    ThreadState& self = current();
    Lock lk(kernelMutex());
    if (hwnd) {
        WindowPtr w = findWindowLocked(hwnd);
        if (!w || w->threadId != self.id) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
    }
    elapse = std::clamp<UINT>(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    self.hasQueue = true;
    // A thread timer with id 0 never matches, so each such call adds a timer. A match is
    // overwritten in place, which restarts its interval.
    auto existing = std::find_if(self.timers.begin(), self.timers.end(),
        [&](const Timer& t) { return t.hwnd == hwnd && t.id == id && (hwnd || id != 0); });
    static UINT_PTR nextThreadTimer = 0x7FFE;
    Timer timer { hwnd, id, elapse, nowMs() + elapse, reinterpret_cast<void*>(timerProc) };
    if (existing != self.timers.end()) {
        *existing = timer;
    } else {
        // The passed id is discarded for a new thread timer. The counter is shared by all threads
        // under the lock, and the first id handed out is 0x7FFF.
        if (!hwnd)
            timer.id = ++nextThreadTimer;
        self.timers.push_back(timer);
    }
    // A window timer may have id 0, but 0 means failure to the caller, so 1 is returned. The timer
    // itself keeps id 0.
    UINT_PTR result = timer.id ? timer.id : 1;
    auto hook = notifyQueueLocked(self);
    lk.unlock();
    callHook(hook);
    return result;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    ThreadState& self = current();
    std::lock_guard<std::mutex> lk(kernelMutex());
    auto it = std::find_if(
        self.timers.begin(), self.timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == self.timers.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    self.timers.erase(it);
    return TRUE;
}

namespace platform
{

void SetThreadWakeHook(std::function<void()> hook)
{
    ThreadState& self = current();
    std::lock_guard<std::mutex> lk(kernelMutex());
    self.hasQueue = true;
    if (hook)
        self.wakeHook = std::make_shared<WakeHook>(std::move(hook));
    else
        self.wakeHook.reset();
}

PumpResult PumpWaitingMessages(const std::function<bool(MSG&)>& preTranslate)
{
    PumpResult result;
    ThreadState& self = current();
    Lock lk(kernelMutex());
    self.hasQueue = true;
    // Messages posted by handlers during this call stay for the next one; otherwise a handler that
    // posts to itself would keep the outer event loop from running.
    size_t budget = self.posted.size();
    for (;;) {
        size_t before = self.sent.size();
        handleSentLocked(lk, self);
        result.handled += static_cast<int>(before);
        self.newInput = false;
        self.lastCheck = nowMs();
        // The emptiness test is needed besides the budget, because a nested pump in a handler may
        // have drained the queue.
        if (budget == 0 || self.posted.empty())
            break;
        PostedMessage p = self.posted.front();
        if (p.message == WM_QUIT)
            break;
        self.posted.pop_front();
        --budget;
        lk.unlock();
        MSG msg = makeMsg(p.hwnd, p.message, p.wParam, p.lParam, p.time);
        if (!preTranslate || !preTranslate(msg))
            DispatchMessage(&msg);
        ++result.handled;
        lk.lock();
    }
    // Timers due now, each once.
    uint64_t now = nowMs();
    std::vector<Timer> due;
    for (Timer& t : self.timers) {
        if (t.due <= now) {
            due.push_back(t);
            // Rescheduled before any dispatch, so a nested pump doesn't fire the same tick again.
            // Copies are collected because handlers can change the timer list while the lock is
            // released.
            t.due = now + t.interval;
        }
    }
    if (!due.empty()) {
        for (const Timer& t : due) {
            // A handler earlier in this round may have killed the timer, and its tick is then
            // skipped.
            bool alive = std::any_of(self.timers.begin(), self.timers.end(),
                [&](const Timer& x) { return x.hwnd == t.hwnd && x.id == t.id; });
            if (!alive)
                continue;
            lk.unlock();
            MSG msg
                = makeMsg(t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), static_cast<DWORD>(now));
            if (!preTranslate || !preTranslate(msg))
                DispatchMessage(&msg);
            ++result.handled;
            lk.lock();
        }
    }
    result.quit = self.quitPending
        || std::any_of(self.posted.begin(), self.posted.end(),
            [](const PostedMessage& p) { return p.message == WM_QUIT; });
    uint64_t next = earliestTimerLocked(self);
    // Read again because the handlers took time. A timer due at 5000 with the clock at 4960 gives
    // 40; one already due gives 0, as the subtraction would wrap. The cap keeps a far timer from
    // being confused with INFINITE, which is left in place when there is no timer.
    now = nowMs();
    if (next != kForever)
        result.msToNextTimer
            = next <= now ? 0 : static_cast<DWORD>(std::min<uint64_t>(next - now, 0x7FFFFFFF));
    return result;
}

} // namespace platform
