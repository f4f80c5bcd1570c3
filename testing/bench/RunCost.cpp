/*
 * Measures work by the difference between clock readings taken before and after it.
 */
#include "testing/bench/RunCost.h"

#include <sys/resource.h>

#include <chrono>
#include <ctime>

namespace bench_support
{

namespace
{

double seconds(const timeval& t)
{
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

} // namespace

double cpuSeconds()
{
    // The process clock counts every thread exactly; children are known only once reaped.
    timespec self {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &self);
    rusage children {};
    getrusage(RUSAGE_CHILDREN, &children);
    return double(self.tv_sec) + double(self.tv_nsec) / 1e9 + seconds(children.ru_utime)
        + seconds(children.ru_stime);
}

double wallSeconds()
{
    // The steady clock cannot jump back; its epoch is arbitrary, so only differences mean
    // anything.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

Cost measure(const std::function<void()>& work)
{
    const double cpu0 = cpuSeconds();
    const double wall0 = wallSeconds();
    work();
    // The braces evaluate left to right, so the wall readings lie inside the CPU ones and the wall
    // figure leaves out the time those take.
    return { wallSeconds() - wall0, cpuSeconds() - cpu0 };
}

} // namespace bench_support
