#include "platform/win/internal/Kernel.h"

#include "platform/win/Clock.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace winkernel
{

namespace
{

// Everything here is allocated once and never freed, so threads that outlive main()
// (detached workers) never meet destroyed statics.
struct Globals {
    std::mutex mutex;

    // clock
    std::atomic<bool> fake { false };
    std::atomic<uint64_t> fakeNow { 0 };
    bool sleepAdvances = true;
    bool autoAdvanceWaits = false;
    std::atomic<uint64_t> sleptMs { 0 };
    std::atomic<uint64_t> sleeps { 0 };
    std::vector<ThreadState*> timeWaiters;

    // handles
    std::unordered_map<uintptr_t, ObjectPtr> handles;
    uintptr_t nextHandle = 0x100;

    // threads
    std::unordered_map<DWORD, ThreadState*> threads;
    DWORD nextThreadId = 0x400;
};

Globals& g()
{
    static Globals* globals = new Globals;
    return *globals;
}

uint64_t realNowMs()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void wakeTimeWaitersLocked()
{
    for (ThreadState* t : g().timeWaiters)
        t->cv.notify_one();
}

using Hooks = std::vector<std::shared_ptr<WakeHook>>;

// Moves the fake clock on (lock held). Threads that pump a foreign event loop learn about
// timers that may have become due through their hooks, which the caller runs unlocked.
void advanceLocked(uint64_t ms, Hooks& hooks)
{
    g().fakeNow.fetch_add(ms);
    wakeTimeWaitersLocked();
    for (auto& [id, t] : g().threads)
        if (!t->timers.empty() && t->wakeHook)
            hooks.push_back(t->wakeHook);
}

void runHooks(const Hooks& hooks)
{
    for (auto& h : hooks)
        (*h)();
}

struct Holder {
    std::shared_ptr<ThreadState> state;
    ~Holder();
};
thread_local Holder t_holder;

void registerLocked(const std::shared_ptr<ThreadState>& state)
{
    g().threads[state->id] = state.get();
}

std::shared_ptr<ThreadState> makeState()
{
    auto state = std::make_shared<ThreadState>();
    state->object = std::make_shared<ThreadObject>();
    std::lock_guard<std::mutex> lk(g().mutex);
    state->id = g().nextThreadId;
    g().nextThreadId += 4;
    state->object->id = state->id;
    registerLocked(state);
    return state;
}

Holder::~Holder()
{
    if (!state)
        return;
    {
        Lock lk(g().mutex);
        onThreadExitLocked(*state);
        for (auto& weak : state->ownedMutexes)
            if (auto m = weak.lock())
                m->abandon();
        state->ownedMutexes.clear();
        ThreadObject& obj = *state->object;
        if (!obj.exitCodeSet)
            obj.exitCode = 0;
        obj.finished = true;
        obj.wakeWaiters();
        g().threads.erase(state->id);
    }
    state.reset();
}

} // namespace

std::mutex& kernelMutex()
{
    return g().mutex;
}

// ---- clock -------------------------------------------------------------------------------

uint64_t nowMs()
{
    return g().fake.load() ? g().fakeNow.load() : realNowMs();
}

uint64_t deadlineAfter(DWORD ms)
{
    if (ms == INFINITE)
        return kForever;
    return nowMs() + ms;
}

void waitLocked(Lock& lk, ThreadState& self, uint64_t deadline)
{
    if (!g().fake.load()) {
        if (deadline == kForever) {
            self.cv.wait(lk);
        } else {
            auto until = std::chrono::steady_clock::time_point(std::chrono::milliseconds(deadline));
            self.cv.wait_until(lk, until);
        }
        return;
    }
    if (deadline != kForever && g().autoAdvanceWaits) {
        uint64_t now = g().fakeNow.load();
        Hooks hooks;
        if (deadline > now)
            advanceLocked(deadline - now, hooks);
        if (!hooks.empty()) {
            lk.unlock();
            runHooks(hooks);
            lk.lock();
        }
        return;
    }
    // Fake time: only advance() or another thread's Sleep moves the clock; both notify.
    g().timeWaiters.push_back(&self);
    self.cv.wait(lk);
    auto& w = g().timeWaiters;
    w.erase(std::find(w.begin(), w.end(), &self));
}

void sleepMs(DWORD ms)
{
    if (!g().fake.load()) {
        if (ms == 0) {
            std::this_thread::yield();
            return;
        }
        if (ms == INFINITE) {
            for (;;)
                std::this_thread::sleep_for(std::chrono::hours(24));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    if (ms == 0) {
        std::this_thread::yield();
        return;
    }
    ThreadState& self = current();
    Lock lk(g().mutex);
    g().sleeps.fetch_add(1);
    if (ms != INFINITE)
        g().sleptMs.fetch_add(ms);
    uint64_t target = deadlineAfter(ms);
    if (g().sleepAdvances && target != kForever) {
        Hooks hooks;
        advanceLocked(ms, hooks);
        lk.unlock();
        runHooks(hooks);
        return;
    }
    while (nowMs() < target && g().fake.load())
        waitLocked(lk, self, target);
}

// ---- kernel objects ----------------------------------------------------------------------

void KernelObject::wakeWaiters()
{
    for (ThreadState* t : waiters)
        t->cv.notify_one();
}

HANDLE insertHandle(ObjectPtr object)
{
    std::lock_guard<std::mutex> lk(g().mutex);
    uintptr_t value = g().nextHandle;
    g().nextHandle += 4;
    g().handles.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

ObjectPtr lookupHandleLocked(HANDLE handle)
{
    if (handle == reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2))) // GetCurrentThread()
        return t_holder.state ? t_holder.state->object : nullptr;
    auto it = g().handles.find(reinterpret_cast<uintptr_t>(handle));
    return it == g().handles.end() ? nullptr : it->second;
}

ObjectPtr lookupHandle(HANDLE handle)
{
    if (handle == reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2)))
        current();
    std::lock_guard<std::mutex> lk(g().mutex);
    return lookupHandleLocked(handle);
}

bool eraseHandle(HANDLE handle)
{
    ObjectPtr doomed; // destroyed after unlocking
    std::lock_guard<std::mutex> lk(g().mutex);
    auto it = g().handles.find(reinterpret_cast<uintptr_t>(handle));
    if (it == g().handles.end())
        return false;
    doomed = std::move(it->second);
    g().handles.erase(it);
    return true;
}

// ---- threads -----------------------------------------------------------------------------

ThreadState& current()
{
    if (!t_holder.state) {
        t_holder.state = makeState();
        t_holder.state->object->linuxTid = static_cast<int>(gettid());
    }
    return *t_holder.state;
}

bool hasCurrent()
{
    return static_cast<bool>(t_holder.state);
}

ThreadState* findThreadLocked(DWORD id)
{
    auto it = g().threads.find(id);
    return it == g().threads.end() ? nullptr : it->second;
}

std::shared_ptr<ThreadState> prepareThread()
{
    return makeState();
}

void adoptThread(std::shared_ptr<ThreadState> state)
{
    t_holder.state = std::move(state);
}

void forgetThread(const std::shared_ptr<ThreadState>& state)
{
    std::lock_guard<std::mutex> lk(g().mutex);
    g().threads.erase(state->id);
}

// ---- fake clock control ------------------------------------------------------------------

void installFakeClock(uint64_t start)
{
    Lock lk(g().mutex);
    g().fakeNow = start;
    g().sleepAdvances = true;
    g().autoAdvanceWaits = false;
    g().sleptMs = 0;
    g().sleeps = 0;
    g().fake = true;
}

void removeFakeClock()
{
    Lock lk(g().mutex);
    g().fake = false;
    wakeTimeWaitersLocked();
}

void advanceFakeClock(uint64_t ms)
{
    Hooks hooks;
    {
        Lock lk(g().mutex);
        advanceLocked(ms, hooks);
    }
    runHooks(hooks);
}

void setFakeClockOptions(int sleepAdvances, int autoAdvanceWaits)
{
    Lock lk(g().mutex);
    if (sleepAdvances >= 0)
        g().sleepAdvances = sleepAdvances != 0;
    if (autoAdvanceWaits >= 0)
        g().autoAdvanceWaits = autoAdvanceWaits != 0;
    wakeTimeWaitersLocked();
}

uint64_t fakeSleptMs()
{
    return g().sleptMs.load();
}
uint64_t fakeSleepCount()
{
    return g().sleeps.load();
}

} // namespace winkernel
