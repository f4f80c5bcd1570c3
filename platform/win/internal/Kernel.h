#pragma once
// Shared state of the core: one lock guards every kernel object, message queue and window
// record; each thread sleeps on its own condition variable, so a signal wakes exactly the
// threads that wait for it. Internal to platform/win.
#include "platform/win/wintypes.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct tagMSG;

namespace winkernel
{

using Lock = std::unique_lock<std::mutex>;
constexpr uint64_t kForever = UINT64_MAX;

// The one kernel lock.
std::mutex& kernelMutex();

// ---- clock -------------------------------------------------------------------------------

// Milliseconds of the active clock (monotonic; the fake clock's time when one is installed).
uint64_t nowMs();
// The clock time `ms` from now; kForever for INFINITE.
uint64_t deadlineAfter(DWORD ms);

struct ThreadState;

// Sleep() on the active clock.
void sleepMs(DWORD ms);

// Fake clock control (FakeClock); a negative option leaves it as it is.
void installFakeClock(uint64_t start);
void removeFakeClock();
void advanceFakeClock(uint64_t ms);
void setFakeClockOptions(int sleepAdvances, int autoAdvanceWaits);
uint64_t fakeSleptMs();
uint64_t fakeSleepCount();

// Blocks the calling thread, lock held, until it is notified or the clock reaches
// `deadline`. Wake-ups may be spurious: callers re-check their condition.
void waitLocked(Lock& lk, ThreadState& self, uint64_t deadline);

// ---- kernel objects ----------------------------------------------------------------------

struct KernelObject : std::enable_shared_from_this<KernelObject> {
    virtual ~KernelObject() = default;
    // Whether a wait by thread `tid` would be satisfied now.
    virtual bool signalled(DWORD tid) const = 0;
    // Takes the object for a satisfied wait (auto-reset, counts, ownership); true when
    // the wait takes over a mutex whose owner ended without releasing it.
    virtual bool acquire(ThreadState& /*self*/) { return false; }
    // The owning thread ended (mutexes).
    virtual void abandon() { }
    // Wakes the threads that wait on this object (lock held).
    void wakeWaiters();

    std::vector<ThreadState*> waiters;
    std::string name;
};
using ObjectPtr = std::shared_ptr<KernelObject>;

// Handle table: handles are small numbers, never reused while the process lives, so a
// stale handle fails instead of reaching another object.
HANDLE insertHandle(ObjectPtr object);
ObjectPtr lookupHandleLocked(HANDLE handle);
ObjectPtr lookupHandle(HANDLE handle);
bool eraseHandle(HANDLE handle);

struct ThreadObject : KernelObject {
    DWORD id = 0;
    std::atomic<int> linuxTid { 0 };
    bool finished = false;
    DWORD exitCode = 259; // STILL_ACTIVE
    bool exitCodeSet = false;
    int priority = 0;
    DWORD suspendCount = 0;
    bool signalled(DWORD) const override { return finished; }
};

// ---- messages ----------------------------------------------------------------------------

// A message sent from another thread, waiting for the receiver to handle it. Lives on
// the sender's stack until `done`.
struct SentMessage {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result = 0;
    bool done = false;
    ThreadState* sender = nullptr;
};

struct PostedMessage {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
};

struct Timer {
    HWND hwnd;
    UINT_PTR id;
    DWORD interval;
    uint64_t due;
    void* proc; // TIMERPROC or null
};

using WakeHook = std::function<void()>;

struct ThreadState {
    std::shared_ptr<ThreadObject> object;
    DWORD id = 0;
    std::condition_variable cv;
    bool waiting = false; // in waitLocked, on the timed-waiter list of the fake clock

    // Message queue, created on first use.
    bool hasQueue = false;
    std::deque<PostedMessage> posted;
    std::deque<SentMessage*> sent;
    bool quitPending = false;
    int quitCode = 0;
    bool newInput = false; // something arrived since the queue was last looked at
    uint64_t lastCheck = 0; // clock time the queue was last looked at
    std::vector<Timer> timers;
    std::shared_ptr<WakeHook> wakeHook;

    std::vector<std::weak_ptr<KernelObject>> ownedMutexes;
};

// The calling thread's state, created on first use (takes the lock: call it unlocked).
ThreadState& current();
bool hasCurrent();
// The state of a living thread, or null (lock held).
ThreadState* findThreadLocked(DWORD id);
// Creates the state of a thread that CreateThread is about to start; the new thread
// adopts it. Returned with its object filled in.
std::shared_ptr<ThreadState> prepareThread();
void adoptThread(std::shared_ptr<ThreadState> state);
// Drops a prepared state whose thread could not be started.
void forgetThread(const std::shared_ptr<ThreadState>& state);

// Called (lock held) when a thread ends, before its state goes: messages and windows.
void onThreadExitLocked(ThreadState& state);
// Wakes a thread whose queue changed (lock held); returns its hook to call after
// unlocking.
std::shared_ptr<WakeHook> notifyQueueLocked(ThreadState& state);

} // namespace winkernel
