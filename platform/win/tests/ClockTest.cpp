// The fake clock: polling loops with long sleeps and deadlines run at once.
#include "platform/win/windows.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace
{

// The shape of the engine's unit-ready loops: poll, give up after a deadline.
int pollUntil(bool (*ready)(), DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    int polls = 0;
    for (;;) {
        ++polls;
        if (ready())
            return polls;
        if (GetTickCount() - start >= timeoutMs)
            return -polls;
        Sleep(3000);
    }
}

TEST(FakeClock, PollLoopWithThreeSecondSleepsFinishesAtOnce)
{
    platform::FakeClock clock;
    ULONGLONG before = clock.now();
    EXPECT_EQ(pollUntil([] { return false; }, 60000), -21);
    EXPECT_EQ(clock.now() - before, 60000u);
    EXPECT_EQ(clock.sleepCount(), 20u);
    EXPECT_EQ(clock.sleptMs(), 60000u);
}

TEST(FakeClock, TickCountWrapsLikeWindows)
{
    platform::FakeClock clock(0xFFFFFFFFull - 9);
    DWORD start = GetTickCount();
    Sleep(20);
    EXPECT_EQ(GetTickCount(), 10u);
    EXPECT_EQ(GetTickCount() - start, 20u);
    EXPECT_EQ(GetTickCount64(), 0x100000000ull + 10);
}

TEST(FakeClock, TimedWaitEndsWhenTheClockPassesItsDeadline)
{
    platform::FakeClock clock;
    HANDLE never = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    std::atomic<DWORD> result { 0 };
    std::thread waiter([&] { result = WaitForSingleObject(never, 5000) + 1; });
    // Another thread sleeping moves the shared clock past the waiter's deadline.
    while (result == 0)
        Sleep(1000);
    waiter.join();
    EXPECT_EQ(result - 1, WAIT_TIMEOUT);

    clock.setAutoAdvanceWaits(true);
    ULONGLONG before = clock.now();
    EXPECT_EQ(WaitForSingleObject(never, 7000), WAIT_TIMEOUT);
    EXPECT_EQ(clock.now() - before, 7000u);
    SetEvent(never);
    EXPECT_EQ(WaitForSingleObject(never, 7000), WAIT_OBJECT_0);
    EXPECT_EQ(clock.now() - before, 7000u);
    CloseHandle(never);
}

TEST(FakeClock, WithoutSleepAdvancesASleeperWaitsForTheTest)
{
    platform::FakeClock clock;
    clock.setSleepAdvances(false);
    HANDLE done = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    std::thread sleeper([&] {
        Sleep(3000);
        SetEvent(done);
    });
    while (clock.sleepCount() == 0)
        std::this_thread::yield();
    clock.advance(2999);
    EXPECT_EQ(WaitForSingleObject(done, 0), WAIT_TIMEOUT);
    clock.advance(1);
    sleeper.join();
    EXPECT_EQ(WaitForSingleObject(done, 0), WAIT_OBJECT_0);
    CloseHandle(done);
}

TEST(RealClock, TimeOutsTakeRealTime)
{
    HANDLE never = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    DWORD start = GetTickCount();
    EXPECT_EQ(WaitForSingleObject(never, 30), WAIT_TIMEOUT);
    EXPECT_GE(GetTickCount() - start, 29u);
    CloseHandle(never);
}

} // namespace
