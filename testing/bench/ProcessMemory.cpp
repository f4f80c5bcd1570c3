/*
 * Reads memory figures by field name from /proc/self/status and restarts the kernel's peak through
 * /proc/self/clear_refs.
 */
#include "testing/bench/ProcessMemory.h"

#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <string>

namespace bench_support
{
namespace
{

long statusKb(const char* field)
{
    std::ifstream in("/proc/self/status");
    const std::string prefix = std::string(field) + ":";
    std::string line;
    // The colon in the prefix keeps a longer field name from matching; atol skips the blanks and
    // stops at the unit.
    while (std::getline(in, line))
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::atol(line.c_str() + prefix.size());
    return 0;
}

} // namespace

long residentKb()
{
    return statusKb("VmRSS");
}

long peakKb()
{
    return statusKb("VmHWM");
}

bool resetPeak()
{
    {
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5";
        if (!reset.flush())
            return false;
    }
    // Allow for pages touched between the two readings.
    return peakKb() <= residentKb() + 1024;
}

// Members initialise in declaration order, so the trimmed baseline is read before the peak
// restarts.
PeakRise::PeakRise()
    : before_((malloc_trim(0), residentKb()))
    , exact_(resetPeak())
{
}

double PeakRise::mb() const
{
    return double(peakKb() - before_) / 1024.0;
}

} // namespace bench_support
