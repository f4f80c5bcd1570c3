/*
 * Turns the total of frames since start() into a due time on the clock, so that rounding does not
 * add up over many calls; pace() and drain() share one wait that cancel() can end.
 */
#include "platform/outside/player/ClockPacer.h"

#include "platform/win/Clock.h"
#include "platform/win/Sync.h"

namespace player
{

ClockPacer::ClockPacer(int rate, DWORD leadMs)
    : rate_(rate)
    , leadMs_(leadMs)
    , cancel_(::CreateEvent(nullptr, TRUE, FALSE, nullptr))
{
}

ClockPacer::~ClockPacer()
{
    ::CloseHandle(cancel_);
}

void ClockPacer::start()
{
    ::ResetEvent(cancel_);
    startMs_ = GetTickCount64();
    frames_ = 0;
}

bool ClockPacer::waitUntil(uint64_t dueMs)
{
    for (;;) {
        uint64_t now = GetTickCount64();
        // A due time already past still looks at the event, so a cancel is not missed.
        if (now >= dueMs)
            return ::WaitForSingleObject(cancel_, 0) != WAIT_OBJECT_0;
        if (::WaitForSingleObject(cancel_, (DWORD)(dueMs - now)) == WAIT_OBJECT_0)
            return false;
    }
}

bool ClockPacer::pace(uint64_t frames)
{
    frames_ += frames;
    uint64_t playedBy = startMs_ + frames_ * 1000 / (uint64_t)rate_;
    return waitUntil(playedBy > startMs_ + leadMs_ ? playedBy - leadMs_ : startMs_);
}

bool ClockPacer::drain()
{
    // Rounded up: a single frame at 44100 Hz is due after 1 ms, not 0.
    return waitUntil(startMs_ + (frames_ * 1000 + (uint64_t)rate_ - 1) / (uint64_t)rate_);
}

void ClockPacer::cancel()
{
    ::SetEvent(cancel_);
}

} // namespace player
