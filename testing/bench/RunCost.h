#pragma once
// What a piece of work costs: wall time, and CPU time (user + system) of every thread of this
// process and of the child processes it waited for meanwhile, so that an in-process side and
// a side that runs a program are measured alike.
#include <functional>

namespace bench_support
{

struct Cost {
    double wall = 0; // seconds
    double cpu = 0; // seconds
};

// CPU time used so far by this process (all its threads) and its waited-for children.
double cpuSeconds();
double wallSeconds();

// Runs `work` once and measures it.
Cost measure(const std::function<void()>& work);

} // namespace bench_support
