#pragma once
// Paces a stream by the platform clock as a sound card would play it: a writer may run at
// most a short lead ahead of the time the frames take. Waits end early when `cancel` (a
// manual-reset event) is signalled. With a fake clock (platform::FakeClock) the waits
// follow it.
#include "platform/win/wintypes.h"

#include <cstdint>

namespace player
{

class ClockPacer
{
public:
    explicit ClockPacer(int rate, DWORD leadMs = 200);
    ~ClockPacer();
    ClockPacer(const ClockPacer&) = delete;
    ClockPacer& operator=(const ClockPacer&) = delete;

    // A new stream starts now.
    void start();
    // Counts frames written; waits until they are due within the lead. False when cancelled.
    bool pace(uint64_t frames);
    // Waits until every frame counted has been played. False when cancelled.
    bool drain();
    void cancel();
    int rate() const { return rate_; }

private:
    bool waitUntil(uint64_t dueMs);

    int rate_;
    DWORD leadMs_;
    HANDLE cancel_;
    uint64_t startMs_ = 0;
    uint64_t frames_ = 0;
};

} // namespace player
