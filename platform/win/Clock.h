#pragma once
// Time: GetTickCount and Sleep, and the fake clock that tests install so that polling
// loops with long sleeps and deadlines run at once.
#include "platform/win/wintypes.h"

#ifndef INFINITE
#define INFINITE 0xFFFFFFFFu
#endif

// Milliseconds since an arbitrary start (system start with the real clock); wraps after
// 49.7 days like Windows.
DWORD GetTickCount();
ULONGLONG GetTickCount64();
// Suspends the calling thread; 0 only yields. With a fake clock installed, returns at once
// and moves the fake time on by `ms` (see FakeClock).
void Sleep(DWORD ms);

namespace platform
{

// Replaces the real clock while it lives (one at a time, process-wide):
//
//     platform::FakeClock clock;          // GetTickCount() == clock.now()
//     Sleep(3000);                        // returns at once, clock.now() moved on by 3000
//
// Every time-dependent call of the layer follows it: GetTickCount, Sleep, the time-outs
// of WaitForSingleObject/WaitForMultipleObjects/MsgWaitForMultipleObjects, and timers
// (SetTimer). A timed wait ends when its object is signalled or when the fake time has
// reached its deadline, which happens when any thread sleeps past it or the test calls
// advance(). With setAutoAdvanceWaits(true) a timed wait that cannot be satisfied at once
// moves the clock to its deadline instead of blocking (for single-threaded loops that
// wait on objects nobody signals).
class FakeClock
{
public:
    explicit FakeClock(ULONGLONG startMs = 1000000);
    ~FakeClock();
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    ULONGLONG now() const;
    // Moves the time on and wakes every timed wait and timer that became due.
    void advance(ULONGLONG ms);

    // Sleep() moves the clock on by itself (default). Off: a sleeping thread waits until
    // the test advances the clock past its wake-up time.
    void setSleepAdvances(bool on);
    void setAutoAdvanceWaits(bool on);

    // What the threads slept through Sleep() since installation.
    ULONGLONG sleptMs() const;
    ULONGLONG sleepCount() const;
};

} // namespace platform
