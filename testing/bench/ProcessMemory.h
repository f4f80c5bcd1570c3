#pragma once
// The benchmarks' memory figures, read from /proc/self/status: resident memory now and its
// peak since the last reset, and the rise of the peak over a piece of work.
namespace bench_support
{

// VmRSS, in KiB (0 when it cannot be read).
long residentKb();
// VmHWM, the peak resident memory, in KiB (0 when it cannot be read).
long peakKb();
// Starts the peak again from the resident size now; false when the kernel did not take the
// reset (the peak still counts what went before).
bool resetPeak();

// The rise of peak resident memory from the moment it is made: the heap's free memory is given
// back to the system first (so memory the work takes is counted even where the allocator
// would have reused pages it still holds), then the resident size is read and the peak reset.
class PeakRise
{
public:
    PeakRise();
    // The peak since construction less the resident size at construction, in MiB.
    double mb() const;
    // False when the peak could not be reset: the figure then is an upper bound only.
    bool exact() const { return exact_; }

private:
    long before_;
    bool exact_;
};

} // namespace bench_support
