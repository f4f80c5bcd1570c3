/*
 * Forwards the time calls and FakeClock's methods to one time source in winkernel, so a FakeClock
 * holds no time itself and its lifetime only decides when the fake source is installed and
 * removed.
 */
#include "platform/win/Clock.h"

#include "platform/win/internal/Kernel.h"

#include <cassert>

DWORD GetTickCount()
{
    // Keeps the low 32 bits, which makes the wrap: 4294967301 ms gives 5.
    return static_cast<DWORD>(winkernel::nowMs());
}

ULONGLONG GetTickCount64()
{
    return winkernel::nowMs();
}

void Sleep(DWORD ms)
{
    winkernel::sleepMs(ms);
}

namespace platform
{

namespace
{
FakeClock* g_installed = nullptr;
}

FakeClock::FakeClock(ULONGLONG startMs)
{
    assert(!g_installed && "one FakeClock at a time");
    g_installed = this;
    winkernel::installFakeClock(startMs);
}

FakeClock::~FakeClock()
{
    winkernel::removeFakeClock();
    g_installed = nullptr;
}

ULONGLONG FakeClock::now() const
{
    return winkernel::nowMs();
}

void FakeClock::advance(ULONGLONG ms)
{
    winkernel::advanceFakeClock(ms);
}

void FakeClock::setSleepAdvances(bool on)
{
    winkernel::setFakeClockOptions(on ? 1 : 0, -1);
}

void FakeClock::setAutoAdvanceWaits(bool on)
{
    winkernel::setFakeClockOptions(-1, on ? 1 : 0);
}

ULONGLONG FakeClock::sleptMs() const
{
    return winkernel::fakeSleptMs();
}

ULONGLONG FakeClock::sleepCount() const
{
    return winkernel::fakeSleepCount();
}

} // namespace platform
