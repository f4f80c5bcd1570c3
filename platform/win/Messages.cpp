#include "platform/win/internal/Kernel.h"

namespace winkernel
{

void onThreadExitLocked(ThreadState&)
{
}

std::shared_ptr<WakeHook> notifyQueueLocked(ThreadState& state)
{
    state.cv.notify_one();
    return state.wakeHook;
}

} // namespace winkernel
