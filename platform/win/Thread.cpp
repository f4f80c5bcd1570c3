/*
 * Runs Windows-style threads on pthreads and keeps thread-local slots. CreateThread prepares the
 * thread's state and handle, then starts threadMain, which waits while suspended, applies the
 * stored priority, runs the routine and stores its result. The thread object carries the suspend
 * count, priority and exit code between the thread and those holding its handle. Thread-local
 * values live in a per-thread vector, while a common table tells which slots are in use and in
 * which generation.
 */
#include "platform/win/Thread.h"

#include "platform/win/Error.h"
#include "platform/win/internal/Kernel.h"

#include <algorithm>
#include <climits>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace winkernel;

namespace
{

struct StartRecord {
    std::shared_ptr<ThreadState> state;
    LPTHREAD_START_ROUTINE start;
    LPVOID parameter;
};

// Nice values for the Windows priority levels; idle uses SCHED_IDLE.
int niceFor(int priority)
{
    if (priority <= THREAD_PRIORITY_LOWEST)
        return 10;
    if (priority == THREAD_PRIORITY_BELOW_NORMAL)
        return 5;
    if (priority == THREAD_PRIORITY_NORMAL)
        return 0;
    if (priority == THREAD_PRIORITY_ABOVE_NORMAL)
        return -5;
    if (priority == THREAD_PRIORITY_HIGHEST)
        return -10;
    return -15; // time critical
}

// Best effort: without the right to raise a priority the call changes nothing.
void applyPriority(int linuxTid, int priority)
{
    if (linuxTid <= 0)
        return;
    sched_param param {};
    if (priority == THREAD_PRIORITY_IDLE) {
        sched_setscheduler(linuxTid, SCHED_IDLE, &param);
        return;
    }
    // A nice value has no effect under SCHED_IDLE, so a thread leaving idle goes back to the
    // normal class first. On Linux, setpriority with a thread id changes just that thread.
    if (sched_getscheduler(linuxTid) == SCHED_IDLE)
        sched_setscheduler(linuxTid, SCHED_OTHER, &param);
    setpriority(PRIO_PROCESS, static_cast<id_t>(linuxTid), niceFor(priority));
}

void* threadMain(void* raw)
{
    std::unique_ptr<StartRecord> record(static_cast<StartRecord*>(raw));
    ThreadObject& object = *record->state->object;
    int tid = static_cast<int>(gettid());
    {
        Lock lk(kernelMutex());
        // SetThreadPriority stores the priority and reads this id under the same lock: either it
        // finds the id and applies the priority itself, or it came earlier and the stored value is
        // applied below.
        object.linuxTid = tid;
        // CREATE_SUSPENDED: wait for ResumeThread.
        while (object.suspendCount > 0) {
            // The thread waits on its own object, so wakeWaiters in ResumeThread reaches it; the
            // count is tested again after each wake-up.
            object.waiters.push_back(record->state.get());
            record->state->cv.wait(lk);
            auto& w = object.waiters;
            w.erase(std::find(w.begin(), w.end(), record->state.get()));
        }
    }
    if (object.priority != THREAD_PRIORITY_NORMAL)
        applyPriority(tid, object.priority);
    // Copied out because the record is freed before the routine runs.
    auto start = record->start;
    LPVOID parameter = record->parameter;
    adoptThread(std::move(record->state));
    record.reset();
    DWORD code = start(parameter);
    {
        Lock lk(kernelMutex());
        object.exitCode = code;
        object.exitCodeSet = true;
    }
    return nullptr;
}

std::shared_ptr<ThreadObject> threadOf(HANDLE handle)
{
    auto object = std::dynamic_pointer_cast<ThreadObject>(lookupHandle(handle));
    if (!object)
        SetLastError(ERROR_INVALID_HANDLE);
    return object;
}

} // namespace

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, size_t stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter,
    DWORD creationFlags, LPDWORD threadId)
{
    if (!start) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto state = prepareThread();
    std::shared_ptr<ThreadObject> object = state->object;
    // Set before the thread starts, or it could run past the check in threadMain.
    if (creationFlags & CREATE_SUSPENDED)
        object->suspendCount = 1;
    DWORD id = state->id;
    HANDLE handle = insertHandle(object);

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    // A smaller size, 0 included, leaves the default stack, since pthread_attr_setstacksize
    // refuses values below the minimum.
    if (stackSize >= static_cast<size_t>(PTHREAD_STACK_MIN))
        pthread_attr_setstacksize(&attr, stackSize);
    // Owned by threadMain once the thread exists. If creation fails it is deleted here, and the
    // prepared state and handle are undone as well.
    auto* record = new StartRecord { state, start, parameter };
    pthread_t thread;
    int rc = pthread_create(&thread, &attr, threadMain, record);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete record;
        forgetThread(state);
        eraseHandle(handle);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (threadId)
        *threadId = id;
    return handle;
}

void ExitThread(DWORD exitCode)
{
    ThreadState& self = current();
    {
        // Stored here because pthread_exit does not return to threadMain, which stores the code of
        // a routine that returns. The inner block frees the lock before the stack unwinds.
        Lock lk(kernelMutex());
        self.object->exitCode = exitCode;
        self.object->exitCodeSet = true;
    }
    pthread_exit(nullptr);
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode)
{
    auto object = threadOf(thread);
    if (!object || !exitCode)
        return FALSE;
    // Goes by finished, not exitCodeSet, so a code already stored stays hidden until the thread is
    // marked finished. A thread that ended with 259 looks the same as a running one.
    std::lock_guard<std::mutex> lk(kernelMutex());
    *exitCode = object->finished ? object->exitCode : STILL_ACTIVE;
    return TRUE;
}

DWORD ResumeThread(HANDLE thread)
{
    auto object = threadOf(thread);
    if (!object)
        return static_cast<DWORD>(-1);
    std::lock_guard<std::mutex> lk(kernelMutex());
    // The caller gets the count from before the call: 1 means this call let the thread go, 0 that
    // it was not suspended.
    DWORD previous = object->suspendCount;
    if (previous > 0 && --object->suspendCount == 0)
        object->wakeWaiters();
    return previous;
}

DWORD GetThreadId(HANDLE thread)
{
    auto object = threadOf(thread);
    return object ? object->id : 0;
}

DWORD GetCurrentThreadId()
{
    return current().id;
}

DWORD GetCurrentProcessId()
{
    return static_cast<DWORD>(getpid());
}

HANDLE GetCurrentThread()
{
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));
}

HANDLE GetCurrentProcess()
{
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
}

BOOL SetThreadPriority(HANDLE thread, int priority)
{
    switch (priority) {
    case THREAD_PRIORITY_IDLE:
    case THREAD_PRIORITY_LOWEST:
    case THREAD_PRIORITY_BELOW_NORMAL:
    case THREAD_PRIORITY_NORMAL:
    case THREAD_PRIORITY_ABOVE_NORMAL:
    case THREAD_PRIORITY_HIGHEST:
    case THREAD_PRIORITY_TIME_CRITICAL:
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto object = threadOf(thread);
    if (!object)
        return FALSE;
    int tid;
    {
        std::lock_guard<std::mutex> lk(kernelMutex());
        object->priority = priority;
        // Id 0 makes applyPriority do nothing; Linux may have given a finished thread's id to
        // another.
        tid = object->finished ? 0 : object->linuxTid.load();
    }
    // A thread that has not started yet applies it itself.
    applyPriority(tid, priority);
    return TRUE;
}

int GetThreadPriority(HANDLE thread)
{
    auto object = threadOf(thread);
    if (!object)
        return THREAD_PRIORITY_ERROR_RETURN;
    std::lock_guard<std::mutex> lk(kernelMutex());
    return object->priority;
}

// ---- thread-local storage ----------------------------------------------------------------
// A slot's generation changes with every TlsAlloc, so a fresh slot reads as null on every
// thread, as on Windows, without visiting the other threads.

namespace
{

constexpr DWORD kTlsSlots = 1088;

// Generations start at 0 and TlsAlloc raises one before handing out its slot, so a slot in use has
// at least 1 and an untouched TlsValue, at 0, does not match it.
struct TlsTable {
    std::mutex mutex;
    std::vector<bool> used = std::vector<bool>(kTlsSlots, false);
    std::vector<uint64_t> generation = std::vector<uint64_t>(kTlsSlots, 0);
};

TlsTable& tls()
{
    static auto* table = new TlsTable;
    return *table;
}

struct TlsValue {
    uint64_t generation = 0;
    LPVOID value = nullptr;
};
thread_local std::vector<TlsValue> t_tls;

bool slotGeneration(DWORD index, uint64_t& generation)
{
    if (index >= kTlsSlots)
        return false;
    std::lock_guard<std::mutex> lk(tls().mutex);
    if (!tls().used[index])
        return false;
    generation = tls().generation[index];
    return true;
}

} // namespace

DWORD TlsAlloc()
{
    std::lock_guard<std::mutex> lk(tls().mutex);
    for (DWORD i = 0; i < kTlsSlots; ++i) {
        if (!tls().used[i]) {
            tls().used[i] = true;
            ++tls().generation[i];
            return i;
        }
    }
    SetLastError(ERROR_NO_MORE_ITEMS);
    return TLS_OUT_OF_INDEXES;
}

BOOL TlsFree(DWORD index)
{
    std::lock_guard<std::mutex> lk(tls().mutex);
    if (index >= kTlsSlots || !tls().used[index]) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Values the threads stored stay in their vectors and are not released; the next TlsAlloc of
    // the slot makes them unreadable.
    tls().used[index] = false;
    return TRUE;
}

LPVOID TlsGetValue(DWORD index)
{
    uint64_t generation;
    if (!slotGeneration(index, generation)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Lets the caller tell a stored null from a failure, as both return nullptr.
    SetLastError(ERROR_SUCCESS);
    // If slot 5 was set at generation 1, then freed and allocated again, its generation is 2 and
    // the old value reads as null.
    if (index >= t_tls.size() || t_tls[index].generation != generation)
        return nullptr;
    return t_tls[index].value;
}

BOOL TlsSetValue(DWORD index, LPVOID value)
{
    uint64_t generation;
    if (!slotGeneration(index, generation)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (index >= t_tls.size())
        t_tls.resize(index + 1);
    t_tls[index] = { generation, value };
    return TRUE;
}
