// Threads, kernel objects and waits.
#include "platform/win/windows.h"

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

// Two manual-reset events hold a thread at a known point: the thread sets started, then blocks on
// release until the test lets it go. The destructor closes both handles, so the thread has to be
// past its last use of them before the Gate leaves scope.
struct Gate {
    HANDLE started = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    DWORD seenId = 0;
    ~Gate()
    {
        CloseHandle(started);
        CloseHandle(release);
    }
};

DWORD WINAPI gatedThread(LPVOID p)
{
    auto* gate = static_cast<Gate*>(p);
    // Written before SetEvent and read by the test only after its wait on started, so the event
    // orders the two accesses and the field can be a plain DWORD.
    gate->seenId = GetCurrentThreadId();
    SetEvent(gate->started);
    WaitForSingleObject(gate->release, INFINITE);
    return 42;
}

TEST(Thread, ExitCodeIdAndHandleSignalledAtEnd)
{
    Gate gate;
    DWORD id = 0;
    HANDLE h = CreateThread(nullptr, 0, gatedThread, &gate, 0, &id);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(WaitForSingleObject(gate.started, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(gate.seenId, id);
    EXPECT_NE(id, GetCurrentThreadId());
    EXPECT_EQ(GetThreadId(h), id);

    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(h, &code));
    // The thread is still blocked on release here, so the exit code has to read STILL_ACTIVE and a
    // zero-timeout wait, which only polls, has to time out.
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_TIMEOUT);

    SetEvent(gate.release);
    EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeThread(h, &code));
    EXPECT_EQ(code, 42u);
    EXPECT_TRUE(CloseHandle(h));
    // A closed handle has to be refused rather than used: the second close fails with
    // ERROR_INVALID_HANDLE and a wait on it gives WAIT_FAILED.
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_FAILED);
}

TEST(Thread, SuspendedThreadRunsOnlyAfterResume)
{
    std::atomic<bool> ran { false };
    HANDLE h = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            static_cast<std::atomic<bool>*>(p)->store(true);
            return 7;
        },
        &ran, CREATE_SUSPENDED, nullptr);
    ASSERT_NE(h, nullptr);
    // The wait is bounded because a thread that never starts never signals its handle; the timeout
    // and the unset flag together show that the body has not run.
    EXPECT_EQ(WaitForSingleObject(h, 50), WAIT_TIMEOUT);
    EXPECT_FALSE(ran.load());
    // The return value is the suspend count before the call: CREATE_SUSPENDED made it 1, and
    // dropping it to 0 starts the thread.
    EXPECT_EQ(ResumeThread(h), 1u);
    EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(ran.load());
    CloseHandle(h);
}

// Sets the flag only when its scope is left with destructors run, which is how the test tells
// unwinding from a thread that just stops.
struct Unwound {
    bool* flag;
    ~Unwound() { *flag = true; }
};

TEST(Thread, ExitThreadUnwindsAndSetsTheCode)
{
    // Static because a lambda has to be captureless to convert to a thread function, and such a
    // lambda can still name a static. It outlives the test body, hence the reset before each run.
    static bool unwound;
    unwound = false;
    HANDLE h = CreateThread(
        nullptr, 0,
        [](LPVOID) -> DWORD {
            Unwound u { &unwound };
            ExitThread(9);
        },
        nullptr, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(h, &code);
    EXPECT_EQ(code, 9u);
    EXPECT_TRUE(unwound);
    CloseHandle(h);
}

TEST(Thread, PrioritiesReachTheScheduler)
{
    // Both defaults lie outside what the system calls can report as success, so a thread that
    // never ran fails the checks below.
    struct Seen {
        int policyIdle = -1;
        int niceBelow = -100;
    } seen;
    HANDLE h = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            auto* s = static_cast<Seen*>(p);
            SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
            // On Linux, id 0 here and in sched_getscheduler means the calling thread, so the
            // values have to be read inside the thread, each before the next priority change. A
            // larger nice value means a lower priority.
            s->niceBelow = getpriority(PRIO_PROCESS, 0);
            SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_IDLE);
            s->policyIdle = sched_getscheduler(0);
            return 0;
        },
        &seen, 0, nullptr);
    WaitForSingleObject(h, INFINITE);
    EXPECT_GT(seen.niceBelow, 0);
    EXPECT_EQ(seen.policyIdle, SCHED_IDLE);
    EXPECT_EQ(GetThreadPriority(h), THREAD_PRIORITY_IDLE);
    // Time critical without the right to raise priority is accepted and recorded.
    EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL));
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_TIME_CRITICAL);
    // Puts the test runner's own thread back to normal, so later tests in this process don't run
    // with the changed priority.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
    EXPECT_FALSE(SetThreadPriority(GetCurrentThread(), 5));
    CloseHandle(h);
}

TEST(Event, AutoResetReleasesOneWaiterManualResetAll)
{
    for (BOOL manual : { FALSE, TRUE }) {
        SCOPED_TRACE(manual ? "manual" : "auto");
        HANDLE ev = CreateEvent(nullptr, manual, FALSE, nullptr);
        std::atomic<int> woken { 0 };
        std::vector<std::thread> waiters;
        for (int i = 0; i < 3; ++i)
            waiters.emplace_back([&] {
                // The timeout lets the two waiters that an auto-reset event leaves behind give up,
                // so that every thread can be joined.
                if (WaitForSingleObject(ev, 300) == WAIT_OBJECT_0)
                    ++woken;
            });
        // Gives the waiters time to block first. A late one doesn't change the counts, since a
        // signal stays until a wait takes it or ResetEvent clears it.
        Sleep(20);
        SetEvent(ev);
        for (auto& t : waiters)
            t.join();
        EXPECT_EQ(woken.load(), manual ? 3 : 1);
        EXPECT_EQ(WaitForSingleObject(ev, 0), manual ? WAIT_OBJECT_0 : WAIT_TIMEOUT);
        ResetEvent(ev);
        EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);
        CloseHandle(ev);
    }
}

TEST(Semaphore, CountsAndRefusesToPassItsMaximum)
{
    HANDLE s = CreateSemaphore(nullptr, 1, 2, nullptr);
    EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_TIMEOUT);
    LONG previous = -1;
    // The count goes from 0 to its maximum of 2. One more would make 3, so the next release is
    // refused whole and leaves the count at 2, as the two successful waits and the timeout after
    // them show.
    EXPECT_TRUE(ReleaseSemaphore(s, 2, &previous));
    EXPECT_EQ(previous, 0);
    EXPECT_FALSE(ReleaseSemaphore(s, 1, nullptr));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_TOO_MANY_POSTS);
    EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_TIMEOUT);
    EXPECT_EQ(CreateSemaphore(nullptr, 3, 2, nullptr), nullptr);
    CloseHandle(s);
}

TEST(Wait, MultipleObjectsAnyGivesTheFirstSignalledIndexAllNeedsEvery)
{
    HANDLE a = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HANDLE b = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    HANDLE both[] = { a, b };
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_TIMEOUT);
    SetEvent(b);
    // Only b is signalled, so the wait for all times out, and it must not consume b's auto-reset
    // signal: the wait for any on the next line still finds it at index 1.
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0 + 1);
    SetEvent(b);
    // Signals a late, so the wait for all has to block while b is already signalled and finish
    // only when both are.
    std::thread later([&] {
        Sleep(20);
        SetEvent(a);
    });
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, INFINITE), WAIT_OBJECT_0);
    later.join();
    EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_TIMEOUT); // taken by the wait-all
    EXPECT_EQ(WaitForMultipleObjects(0, both, FALSE, 0), WAIT_FAILED);
    CloseHandle(a);
    CloseHandle(b);
}

TEST(Mutex, RecursiveOwnershipAndAbandonment)
{
    HANDLE m = CreateMutex(nullptr, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0); // recursive
    std::thread other([&] {
        EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_TIMEOUT);
        EXPECT_FALSE(ReleaseMutex(m));
    });
    other.join();
    // Two releases match the two acquisitions, one from creating the mutex as owner and one from
    // the recursive wait; a third finds it unowned and fails.
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_FALSE(ReleaseMutex(m));

    std::thread owner([&] { WaitForSingleObject(m, 0); }); // ends holding it
    owner.join();
    // The abandoned result still hands over ownership, which is why the release after it succeeds.
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_ABANDONED_0);
    EXPECT_TRUE(ReleaseMutex(m));
    CloseHandle(m);
}

TEST(NamedObject, SameNameIsOneObject)
{
    HANDLE a = CreateEvent(nullptr, TRUE, FALSE, "suite-test-event");
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SUCCESS);
    HANDLE b = CreateEvent(nullptr, TRUE, FALSE, "suite-test-event");
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
    HANDLE c = OpenEvent(EVENT_ALL_ACCESS, FALSE, "suite-test-event");
    ASSERT_NE(c, nullptr);
    SetEvent(a);
    EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(c, 0), WAIT_OBJECT_0);
    // Events and semaphores share one set of names, so a name in use by another kind of object
    // gives null.
    EXPECT_EQ(CreateSemaphore(nullptr, 0, 1, "suite-test-event"), nullptr);
    CloseHandle(a);
    CloseHandle(b);
    CloseHandle(c);
    // The name lives as long as its handles: with all three closed there is nothing left to open.
    EXPECT_EQ(OpenEvent(EVENT_ALL_ACCESS, FALSE, "suite-test-event"), nullptr);
}

TEST(NamedObject, MutexIsSeenByOtherProcesses)
{
    // Another process is played by a second open file description of the lock file: flock
    // locks of separate opens conflict as between processes.
    const char* name = "{1AE8DDE7-TEST-MUTEX}";
    // Has to give the same path as CreateMutex uses for its lock file, or the open below finds
    // nothing: a folder per user id under an absolute XDG_RUNTIME_DIR, else under /tmp.
    std::string dir = std::string(getenv("XDG_RUNTIME_DIR") && *getenv("XDG_RUNTIME_DIR") == '/'
                              ? getenv("XDG_RUNTIME_DIR")
                              : "/tmp")
        + "/cdsuite-mutexes-" + std::to_string(getuid());
    std::string file = dir + "/";
    for (unsigned char c : std::string(name)) {
        // Each byte of the name becomes two hex digits, high half first: '{' is 0x7B and gives
        // "7b".
        file += "0123456789abcdef"[c >> 4];
        file += "0123456789abcdef"[c & 15];
    }
    file += ".lock";
    HANDLE first = CreateMutex(nullptr, FALSE, name);
    ASSERT_TRUE(first);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SUCCESS);
    // Opened without O_CREAT, so this succeeds only if CreateMutex has already made the file. The
    // lock marks that the name exists, not who owns the mutex: first was created unowned and still
    // holds it.
    int other = open(file.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(other, 0);
    EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0); // held by the first
    CloseHandle(first);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0); // released with the last handle
    // Now the "other process" holds it: this one finds it existing.
    HANDLE second = CreateMutex(nullptr, FALSE, name);
    ASSERT_TRUE(second);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
    CloseHandle(second);
    close(other);
}

TEST(Tls, ValuesArePerThreadAndFreshSlotsReadNull)
{
    DWORD slot = TlsAlloc();
    ASSERT_NE(slot, TLS_OUT_OF_INDEXES);
    int mine = 1, theirs = 2;
    EXPECT_EQ(TlsGetValue(slot), nullptr);
    TlsSetValue(slot, &mine);
    std::thread other([&] {
        EXPECT_EQ(TlsGetValue(slot), nullptr);
        TlsSetValue(slot, &theirs);
        EXPECT_EQ(TlsGetValue(slot), &theirs);
    });
    other.join();
    EXPECT_EQ(TlsGetValue(slot), &mine);
    TlsFree(slot);
    // A freed slot refuses values. The next allocation is expected to give the same index back,
    // and it has to read null instead of the pointer stored before the free.
    EXPECT_FALSE(TlsSetValue(slot, &mine));
    DWORD again = TlsAlloc();
    EXPECT_EQ(again, slot);
    EXPECT_EQ(TlsGetValue(again), nullptr);
    TlsFree(again);
}

} // namespace
