#pragma once
// The one wait loop behind WaitForSingleObject, WaitForMultipleObjects and
// MsgWaitForMultipleObjects.
#include "platform/win/internal/Kernel.h"

namespace winkernel
{

// Waits for one (or all) of the handles, or until `extra` (checked with the lock held)
// says the thread has something else to do, which returns WAIT_OBJECT_0 + count. `wakeAt`
// (lock held) names an earlier clock time at which to look again (timers).
DWORD waitForObjects(DWORD count, const HANDLE* handles, bool waitAll, DWORD milliseconds,
    const std::function<bool(ThreadState&)>& extra, const std::function<uint64_t(ThreadState&)>& wakeAt = {});

} // namespace winkernel
